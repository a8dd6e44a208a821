#include "Engine/Core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

TEST(Result, AValueOrAnErrorWithItsKind)
{
    const TResult<int> Value = 42;
    ASSERT_TRUE(Value);
    EXPECT_EQ(Value.GetValue(), 42);

    const TResult<int> Missing = TResult<int>::Error(EErrorKind::NotFound, "a.json: no such file");
    ASSERT_FALSE(Missing);
    EXPECT_EQ(Missing.GetError().Kind, EErrorKind::NotFound);
    EXPECT_EQ(Missing.GetError().Message, "a.json: no such file");

    // A move-only value moves in and out.
    TResult<std::unique_ptr<int>> Owned = std::make_unique<int>(7);
    ASSERT_TRUE(Owned);
    const std::unique_ptr<int> Taken = std::move(Owned.GetValue());
    EXPECT_EQ(*Taken, 7);
}

TEST(Result, VoidSucceedsByDefault)
{
    const TResult<void> Done;
    EXPECT_TRUE(Done);
    EXPECT_TRUE(TResult<void>::Ok());
    const TResult<void> Failed = FError{EErrorKind::Io, "disk full"};
    ASSERT_FALSE(Failed);
    EXPECT_EQ(Failed.GetError().Kind, EErrorKind::Io);
}

TEST(Result, PrefixedKeepsTheKindAndAddsThePlace)
{
    const FError Inner{EErrorKind::Limit, "too large"};
    const FError Outer = Prefixed("level.json: ", Inner);
    EXPECT_EQ(Outer.Kind, EErrorKind::Limit);
    EXPECT_EQ(Outer.Message, "level.json: too large");
    std::ostringstream Printed;
    Printed << Outer;
    EXPECT_EQ(Printed.str(), "level.json: too large");
}
