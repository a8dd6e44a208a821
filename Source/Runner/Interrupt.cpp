#include "Runner/Interrupt.h"

#include "Engine/AI/RecastNavMesh.h"
#include "Engine/Core/AtomicFile.h"
#include "Engine/Core/OS/Process.h"
#include "Engine/Script/ScriptState.h"

namespace Runner
{
namespace
{
OS::FSignalFlag GInterruptFlag;

extern "C" void OnInterrupt(int)
{
    // Only async-signal-safe work here. The handler stays installed: a signal can arrive twice
    // (once for the process, once for its group), and the second must not kill the process
    // before it has reported the interrupt.
    FScriptState::RequestInterrupt();
    GInterruptFlag.Raise();
}
} // namespace

const OS::FSignalFlag& InterruptFlag()
{
    return GInterruptFlag;
}

void InstallInterruptHandler()
{
    // Long native work looks at the request too.
    ARecastNavMesh::SetBuildCancelCheck([] { return FScriptState::IsInterruptRequested(); });
    // A save waiting for the config folder's lock (another process holds it) gives up too.
    AtomicFile::FFolderLock::SetWaitCancelCheck([] { return FScriptState::IsInterruptRequested(); });
    // A script that goes on where no hook reaches (a looping message handler or finalizer) is
    // ended with the status its stop would have given.
    ScriptLimits::SetStuckExit(InterruptedExitStatus, 1);
    GInterruptFlag.Open();
    OS::SetSignalHandler(OS::ESignal::Interrupt, &OnInterrupt);
}
} // namespace Runner
