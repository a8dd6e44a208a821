#pragma once

// FWorkerPool: threads that run one job's participants at once. Whoever runs work on threads
// (the navmesh's tile build and crossing graph, `umbrix test -j`) takes a pool from its caller,
// or the process's pool, and never starts threads of its own, so that a process runs no more
// workers than UMBRIX_JOBS or its CPU affinity allows.
//
// A job is a body run by N participants: the calling thread is participant 0, N - 1 workers the
// others. N is fixed before any participant starts and every participant runs at the same time
// (each worker taken is the job's alone until it returns), so participants may wait for each
// other (a barrier of N). Workers start on first need and stay until the pool is destroyed.
//
// A job run from inside a job (on a worker, or by a participant 0 that is still in its job) runs
// inline, as one participant: it cannot wait for workers that may all be busy with its own
// parent. Two jobs from two threads at once share the workers; the later one gets those still
// idle, at least itself.
//
// A process forked from one with workers has none (fork copies only the calling thread): its
// jobs run inline.
//
// Bodies must not throw (a worker has nowhere to take an exception to).

#include "Engine/Core/CoreTypes.h"

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class FWorkerPool
{
public:
    // Participant (0 to ParticipantCount - 1) of a job of ParticipantCount.
    using FBody = std::function<void(int32 Participant, int32 ParticipantCount)>;
    // Told the number of participants before any of them starts (to size a barrier).
    using FPrepare = std::function<void(int32 ParticipantCount)>;

    // A pool whose jobs take DefaultParticipants (at least 1) unless they ask for a number.
    explicit FWorkerPool(int32 DefaultParticipants);
    // Waits for the workers to finish their jobs and stops them.
    ~FWorkerPool();
    FWorkerPool(const FWorkerPool&) = delete;
    FWorkerPool& operator=(const FWorkerPool&) = delete;

    // The process's pool, of DefaultParticipantCount() participants (read on first use).
    static FWorkerPool& Process();

    // UMBRIX_JOBS when it is a whole number from 1 to 1024, else the processors the process may
    // run on (its CPU affinity, sched_getaffinity), at least 1.
    static int32 DefaultParticipantCount();

    int32 GetDefaultParticipants() const { return DefaultParticipants; }
    // Worker threads started so far (the calling thread of a job is not one).
    int32 GetWorkerCount() const;

    // Runs Body on up to MaxParticipants participants at once (0: the pool's default), the
    // calling thread among them, and returns once every one has returned: how many took part.
    // Fewer when workers are busy with another job, the system gives no more threads, or the
    // call is made from inside a job (then 1). An explicit MaxParticipants above the default
    // starts workers up to it. Prepare, when given, runs on the calling thread before any
    // participant starts.
    int32 Run(int32 MaxParticipants, const FBody& Body, const FPrepare& Prepare = {});

private:
    struct FJob;
    struct FWorker;

    void WorkerMain(FWorker& Worker);

    const int32 DefaultParticipants;
    // The process the workers run in.
    const int32 OwnerProcess;
    mutable std::mutex Mutex;
    std::vector<std::unique_ptr<FWorker>> Workers;
    // Indices into Workers of those waiting for a job.
    std::vector<size_t> Idle;
    bool bStopping = false;
};
