// Test entry point: builds the registry (as the engine does at start-up) before any test runs.

#include "Engine/Object/Registry.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Death tests re-run the binary; "threadsafe" keeps them independent of the parent's state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Registry::ProcessNewlyLoadedObjects();
    return RUN_ALL_TESTS();
}
