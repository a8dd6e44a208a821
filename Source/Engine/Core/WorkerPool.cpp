#include "Engine/Core/WorkerPool.h"

#include "Engine/Core/OS/Process.h"
#include "Engine/Core/OS/Threads.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
// Jobs the calling thread is inside (as any participant of any pool): a job started there runs
// inline.
thread_local int32 GJobDepth = 0;

struct FJobScope
{
    FJobScope() { ++GJobDepth; }
    ~FJobScope() { --GJobDepth; }
    FJobScope(const FJobScope&) = delete;
    FJobScope& operator=(const FJobScope&) = delete;
};
} // namespace

struct FWorkerPool::FJob
{
    const FBody* Body = nullptr;
    int32 ParticipantCount = 1;
    // The workers' participants still running.
    std::optional<std::latch> WorkersDone;
};

struct FWorkerPool::FWorker
{
    std::thread Thread;
    std::condition_variable Wake;
    // Set by Run (under the pool's mutex), cleared by the worker when it takes it.
    FJob* Job = nullptr;
    int32 Participant = 0;
};

FWorkerPool::FWorkerPool(int32 InDefaultParticipants)
    : DefaultParticipants(std::max<int32>(1, InDefaultParticipants)), OwnerProcess(OS::CurrentProcessId())
{
}

FWorkerPool::~FWorkerPool()
{
    if (OS::CurrentProcessId() != OwnerProcess)
    {
        // A forked child: the threads are the parent's, there is nothing to join or free safely.
        for (std::unique_ptr<FWorker>& Worker : Workers)
        {
            static_cast<void>(Worker.release());
        }
        return;
    }
    {
        std::lock_guard Lock(Mutex);
        bStopping = true;
        for (std::unique_ptr<FWorker>& Worker : Workers)
        {
            Worker->Wake.notify_one();
        }
    }
    for (std::unique_ptr<FWorker>& Worker : Workers)
    {
        Worker->Thread.join();
    }
}

FWorkerPool& FWorkerPool::Process()
{
    static FWorkerPool Pool(DefaultParticipantCount());
    return Pool;
}

int32 FWorkerPool::DefaultParticipantCount()
{
    if (const char* Jobs = std::getenv("UMBRIX_JOBS"); Jobs != nullptr)
    {
        int32 Value = 0;
        const char* End = Jobs + std::strlen(Jobs);
        const auto [Stop, Error] = std::from_chars(Jobs, End, Value);
        if (Error == std::errc() && Stop == End && Value >= 1 && Value <= 1024)
        {
            return Value;
        }
    }
    return std::max<int32>(1, OS::AvailableProcessorCount());
}

int32 FWorkerPool::GetWorkerCount() const
{
    std::lock_guard Lock(Mutex);
    return static_cast<int32>(Workers.size());
}

int32 FWorkerPool::Run(int32 MaxParticipants, const FBody& Body, const FPrepare& Prepare)
{
    const bool bInline = GJobDepth > 0 || OS::CurrentProcessId() != OwnerProcess;
    const int32 Wanted = bInline ? 1 : MaxParticipants > 0 ? MaxParticipants : DefaultParticipants;
    if (Wanted <= 1)
    {
        // No worker and no lock (a forked child's copy of the lock may be held by a thread it
        // does not have).
        if (Prepare)
        {
            Prepare(1);
        }
        const FJobScope Scope;
        Body(0, 1);
        return 1;
    }
    FJob Job;
    Job.Body = &Body;
    std::vector<FWorker*> Taken;
    {
        std::lock_guard Lock(Mutex);
        while (static_cast<int32>(Taken.size()) + 1 < Wanted && !Idle.empty())
        {
            Taken.push_back(Workers[Idle.back()].get());
            Idle.pop_back();
        }
        // New workers only while the pool is smaller than this job: a second job at once does
        // not grow it past the largest job.
        while (static_cast<int32>(Taken.size()) + 1 < Wanted &&
               static_cast<int32>(Workers.size()) + 1 < Wanted)
        {
            auto Worker = std::make_unique<FWorker>();
            FWorker* Raw = Worker.get();
            try
            {
                Raw->Thread = std::thread(&FWorkerPool::WorkerMain, this, std::ref(*Raw));
            }
            catch (const std::system_error&)
            {
                break; // the system has no more threads to give: fewer participants
            }
            Workers.push_back(std::move(Worker));
            Taken.push_back(Raw);
        }
    }
    Job.ParticipantCount = static_cast<int32>(Taken.size()) + 1;
    Job.WorkersDone.emplace(static_cast<std::ptrdiff_t>(Taken.size()));
    if (Prepare)
    {
        Prepare(Job.ParticipantCount);
    }
    {
        std::lock_guard Lock(Mutex);
        for (size_t I = 0; I < Taken.size(); ++I)
        {
            Taken[I]->Job = &Job;
            Taken[I]->Participant = static_cast<int32>(I) + 1;
        }
    }
    // Woken after the lock is free, so that they do not queue for it one after another.
    for (FWorker* Worker : Taken)
    {
        Worker->Wake.notify_one();
    }
    {
        const FJobScope Scope;
        Body(0, Job.ParticipantCount);
    }
    Job.WorkersDone->wait();
    return Job.ParticipantCount;
}

void FWorkerPool::WorkerMain(FWorker& Worker)
{
    std::unique_lock Lock(Mutex);
    for (;;)
    {
        Worker.Wake.wait(Lock, [&] { return Worker.Job != nullptr || bStopping; });
        if (Worker.Job == nullptr)
        {
            return; // stopping, no job left
        }
        FJob* Job = std::exchange(Worker.Job, nullptr);
        const int32 Participant = Worker.Participant;
        Lock.unlock();
        {
            const FJobScope Scope;
            (*Job->Body)(Participant, Job->ParticipantCount);
        }
        Lock.lock();
        // Idle again before the job's caller may return: Job is not touched after this.
        for (size_t I = 0; I < Workers.size(); ++I)
        {
            if (Workers[I].get() == &Worker)
            {
                Idle.push_back(I);
                break;
            }
        }
        Job->WorkersDone->count_down();
    }
}
