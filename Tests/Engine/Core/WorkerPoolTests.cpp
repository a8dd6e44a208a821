// The worker pool: participants known before they start and running at once, a job inside a
// job run inline, and the default size from UMBRIX_JOBS and the CPU affinity.

#include "Engine/Core/OS/Threads.h"
#include "Engine/Core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace
{
TEST(WorkerPool, ParticipantsAreToldTheirNumberFirstAndRunAtOnce)
{
    FWorkerPool Pool(4);
    for (const int32 Asked : {1, 3, 4, 0, 6})
    {
        SCOPED_TRACE(Asked);
        std::optional<std::barrier<>> AllHere;
        std::atomic<int32> Arrived{0};
        std::atomic<int32> WrongCount{0};
        int32 Told = 0;
        const int32 Ran = Pool.Run(
            Asked,
            [&](int32 Participant, int32 Count)
            {
                WrongCount += Count != Told || Participant < 0 || Participant >= Count ? 1 : 0;
                ++Arrived;
                AllHere->arrive_and_wait(); // would hang if one ran after another
            },
            [&](int32 Count)
            {
                Told = Count;
                AllHere.emplace(Count);
            });
        EXPECT_EQ(Ran, Asked == 0 ? 4 : Asked);
        EXPECT_EQ(Ran, Told);
        EXPECT_EQ(Arrived, Ran);
        EXPECT_EQ(WrongCount, 0);
    }
    EXPECT_EQ(Pool.GetWorkerCount(), 5) << "grown to the largest job asked for, less the caller";
}

TEST(WorkerPool, AJobInsideAJobRunsInline)
{
    FWorkerPool Pool(3);
    std::atomic<int32> Inner{0}, InnerCounts{0};
    const int32 Ran = Pool.Run(0,
                               [&](int32, int32)
                               {
                                   InnerCounts += Pool.Run(0, [&](int32, int32) { ++Inner; });
                                   FWorkerPool::Process().Run(0, [&](int32, int32) { ++Inner; });
                               });
    EXPECT_EQ(Ran, 3);
    EXPECT_EQ(Inner, 6) << "every participant ran each inner job once, itself";
    EXPECT_EQ(InnerCounts, 3);
    EXPECT_EQ(FWorkerPool::Process().GetWorkerCount(), 0) << "no worker woken from inside a job";
}

TEST(WorkerPool, DefaultSizeComesFromUmbrixJobsElseTheCpuAffinity)
{
    const char* Old = std::getenv("UMBRIX_JOBS");
    const std::optional<std::string> Saved = Old != nullptr ? std::optional<std::string>(Old) : std::nullopt;
    struct FCase
    {
        const char* Jobs;
        int32 Expected; // 0: the processors the thread may run on
    };
    const FCase Cases[] = {{"2", 2},  {"1", 1},  {"16", 16}, {"0", 0},
                           {"-3", 0}, {"2x", 0}, {"", 0},    {"99999", 0}};
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Jobs);
        setenv("UMBRIX_JOBS", Case.Jobs, 1);
        EXPECT_EQ(FWorkerPool::DefaultParticipantCount(),
                  Case.Expected > 0 ? Case.Expected : OS::AvailableProcessorCount());
    }
    unsetenv("UMBRIX_JOBS");
    EXPECT_EQ(FWorkerPool::DefaultParticipantCount(), OS::AvailableProcessorCount());
    EXPECT_GE(OS::AvailableProcessorCount(), 1);
    EXPECT_LE(OS::AvailableProcessorCount(),
              static_cast<int32>(std::max(1u, std::thread::hardware_concurrency())));
    Saved ? setenv("UMBRIX_JOBS", Saved->c_str(), 1) : unsetenv("UMBRIX_JOBS");
}
} // namespace
