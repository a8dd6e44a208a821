#include "Engine/World/LatentActionManager.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Diagnostics.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

IMPLEMENT_USTRUCT(FLatentActionInfo, "/Script/Engine")
UMBRIX_IMPLEMENT_NAMESPACED_ENUM(EMoveComponentAction::Type, "EMoveComponentAction", "/Script/Engine",
                                 {"Move", "Stop", "Return"})

void FLatentActionInfo::RegisterReflection(TStructBuilder<FLatentActionInfo>& B)
{
    UMBRIX_PROPERTY(B, Linkage, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, UUID, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, ExecutionFunction, CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, CallbackTarget, CPF_BlueprintVisible);
}

namespace
{
// The action's C++ class name ("FMoveComponentToDynamicAction"), for reports.
FString ActionTypeName(const FPendingLatentAction& Action)
{
    const char* Mangled = typeid(Action).name();
    int Status = 0;
    const std::unique_ptr<char, decltype(&std::free)> Demangled(
        abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status), &std::free);
    return Status == 0 && Demangled ? FString(Demangled.get()) : FString(Mangled);
}

const bool GDeferredLatentInfo =
    (Registry::DeferStructRegistration("FLatentActionInfo", [] { FLatentActionInfo::StaticStruct(); }), true);
// Enums have no deferred list of their own: the record's queue constructs it at start-up too.
const bool GDeferredMoveComponentAction =
    (Registry::DeferStructRegistration("EMoveComponentAction",
                                       [] { StaticEnum<EMoveComponentAction::Type>(); }),
     true);
} // namespace

FLatentResponse& FLatentResponse::FinishAndTriggerIf(bool Condition, FName ExecutionFunction, int32 Linkage,
                                                     const FWeakObjectPtr& CallbackTarget)
{
    if (Condition)
    {
        bRemoveAction = true;
        bTrigger = true;
        TriggerFunction = ExecutionFunction;
        TriggerLinkage = Linkage;
        TriggerTarget = CallbackTarget;
    }
    return *this;
}

FLatentResponse& FLatentResponse::DoneIf(bool Condition)
{
    bRemoveAction = bRemoveAction || Condition;
    return *this;
}

FLatentActionManager::~FLatentActionManager()
{
    for (FEntry& E : Actions)
    {
        if (E.Action)
        {
            E.Action->NotifyActionAborted();
        }
    }
}

FPendingLatentAction* FLatentActionManager::FindExistingActionRaw(const UObject* CallbackTarget,
                                                                  int32 UUID) const
{
    for (const FEntry& E : Actions)
    {
        if (E.Action && E.TargetKey == CallbackTarget && E.UUID == UUID &&
            E.CallbackTarget.Get() == CallbackTarget)
        {
            return E.Action.get();
        }
    }
    return nullptr;
}

void FLatentActionManager::AddNewAction(UObject* CallbackTarget, int32 UUID,
                                        std::unique_ptr<FPendingLatentAction> Action)
{
    if (CallbackTarget == nullptr && Action)
    {
        // The update drops an action whose target is gone, and a null target is never live.
        Diagnostics::Report(EDiagnosticKind::Ignored, nullptr, "latent actions",
                            ActionTypeName(*Action) + " (UUID " + std::to_string(UUID) +
                                ") has no LatentInfo.CallbackTarget: ignored, it never runs and no "
                                "link fires");
    }
    Actions.push_back({FWeakObjectPtr(CallbackTarget), CallbackTarget, UUID, std::move(Action)});
}

void FLatentActionManager::ProcessLatentActions(float DeltaTime)
{
    bProcessing = true;
    // Actions added while updating (a link that starts a new one) wait for the next frame.
    const size_t Count = Actions.size();
    for (size_t I = 0; I < Count; ++I)
    {
        if (!Actions[I].Action)
        {
            continue;
        }
        if (!Actions[I].CallbackTarget.IsValid())
        {
            Actions[I].Action->NotifyObjectDestroyed();
            Actions[I].Action.reset();
            continue;
        }
        FLatentResponse Response(DeltaTime);
        Actions[I].Action->UpdateOperation(Response);
        if (Response.bRemoveAction)
        {
            // Destroy the action before firing: the link may start a new one for the same node.
            Actions[I].Action.reset();
            if (Response.bTrigger)
            {
                if (UObject* Target = Response.TriggerTarget.Get())
                {
                    if (UFunction* Function = Target->FindFunction(Response.TriggerFunction))
                    {
                        FParamBlock Parms(Function);
                        if (Function->NumParms() >= 1)
                        {
                            *static_cast<int32*>(Parms.GetValuePtr(*Function->GetParams()[0])) =
                                Response.TriggerLinkage;
                        }
                        Target->ProcessEvent(Function, Parms.GetData());
                    }
                    else
                    {
                        Diagnostics::Report(
                            EDiagnosticKind::Ignored, Target, "latent actions",
                            "the link's ExecutionFunction '" + Response.TriggerFunction.ToString() +
                                "' is not a function of " + Target->GetClass()->GetName() + " '" +
                                Target->GetName() + "': the finished action's link (Linkage " +
                                std::to_string(Response.TriggerLinkage) + ") is ignored");
                    }
                }
            }
        }
    }
    bProcessing = false;
    std::erase_if(Actions, [](const FEntry& E) { return !E.Action; });
}

void FLatentActionManager::RemoveActionsForObject(const UObject* Object)
{
    for (FEntry& E : Actions)
    {
        if (E.Action && E.TargetKey == Object)
        {
            E.Action->NotifyObjectDestroyed();
            E.Action.reset();
        }
    }
    if (!bProcessing)
    {
        std::erase_if(Actions, [](const FEntry& E) { return !E.Action; });
    }
}
