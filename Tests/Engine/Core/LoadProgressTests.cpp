#include "Engine/Core/LoadProgress.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
void CountReport(void* User)
{
    ++*static_cast<int*>(User);
}
} // namespace

// The innermost scope listens, the outer one again once it ends, and nobody after both.
TEST(LoadProgress, ScopesNest)
{
    int Outer = 0;
    int Inner = 0;
    LoadProgress::Report(); // no listener: nothing happens
    {
        const LoadProgress::FScope OuterScope(&CountReport, &Outer);
        LoadProgress::Report();
        {
            const LoadProgress::FScope InnerScope(&CountReport, &Inner);
            LoadProgress::Report();
            LoadProgress::Report();
        }
        LoadProgress::Report();
    }
    LoadProgress::Report();
    EXPECT_EQ(Outer, 2);
    EXPECT_EQ(Inner, 2);
}

// Work a load hands to another thread never reaches the loading thread's listener.
TEST(LoadProgress, ListenerBelongsToItsThread)
{
    int Reports = 0;
    const LoadProgress::FScope Scope(&CountReport, &Reports);
    std::thread([] { LoadProgress::Report(); }).join();
    EXPECT_EQ(Reports, 0);
    LoadProgress::Report();
    EXPECT_EQ(Reports, 1);
}
