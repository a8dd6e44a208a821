/*
 * Builds classes at run time from a parent class and a list of script bodies, and lets an override
 * call what it replaced. The new class borrows its parent's constructor, config name and
 * inheritable flags, gets one function per body, and is linked and registered last. An error on
 * the way therefore drops the unfinished class before any lookup can find it.
 */
#include "Engine/Object/ScriptClass.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/Registry.h"

namespace ScriptClass
{
FResult CreateScriptClass(UClass* Parent, FName Name, std::vector<FBody> Bodies)
{
    if (Parent == nullptr)
    {
        return FResult::Error(EErrorKind::NotFound,
                              "script class '" + Name.ToString() + "': no parent class");
    }
    if (Name.IsNone() || Registry::IsNameTaken(Name.ToString()))
    {
        return FResult::Error(EErrorKind::Invalid,
                              "script class '" + Name.ToString() + "': the name is already registered");
    }
    if (Parent->GetClassConstructor() == nullptr)
    {
        return FResult::Error(EErrorKind::Unsupported, "script class '" + Name.ToString() + "': parent '" +
                                                           Parent->GetName() + "' cannot be instantiated");
    }
    const uint32 Flags = (Parent->GetClassFlags() & CLASS_Inherit) | CLASS_CompiledFromBlueprint;
    auto Owned = std::make_unique<UClass>(Name, FindOrCreateCompiledInPackage("/Game/Scripts"), Parent, Flags,
                                          Parent->GetConfigName(), Parent->GetClassConstructor());
    UClass* Class = Owned.get();
    for (FBody& B : Bodies)
    {
        // The false keeps the search to this class; with the parent's functions included, every
        // override would look like a repeat.
        if (Class->FindFunctionByName(B.FunctionName, false) != nullptr)
        {
            return FResult::Error(EErrorKind::Invalid, "script class '" + Name.ToString() + "': '" +
                                                           B.FunctionName.ToString() + "' is given twice");
        }
        UFunction* Overridden = Parent->FindFunctionByName(B.FunctionName);
        std::unique_ptr<UFunction> F;
        if (Overridden)
        {
            F = std::make_unique<UFunction>(B.FunctionName, Class,
                                            Overridden->GetFunctionFlags() & ~FUNC_Native);
            // Points straight at the function that owns the parameters, however long the chain: if
            // B overrides native A and C overrides B, B takes A as its signature and C takes A
            // too, not B.
            F->SetSignature(Overridden->GetSignature() ? Overridden->GetSignature() : Overridden);
        }
        else
        {
            F = std::make_unique<UFunction>(B.FunctionName, Class,
                                            FUNC_Public | FUNC_BlueprintCallable | FUNC_Event);
            F->AddParam(ObjectRegistration::MakeProperty<int32>("Linkage", 0, CPF_Parm));
        }
        F->SetScriptBody(std::move(B.Body));
        Class->AddFunction(std::move(F));
    }
    // Runs after the last AddFunction, so that linking sees the complete set of functions.
    Class->Link();
    Registry::AddClass(std::move(Owned));
    return Class;
}

bool CallSuper(UObject* Object, UFunction* Override, void* Parms)
{
    UFunction* Parent = Override ? Override->GetSuperFunction() : nullptr;
    if (Parent == nullptr)
    {
        return false;
    }
    // Parms goes through unchanged, so it must be laid out for the signature the override shares
    // with its parent.
    Parent->Invoke(Object, Parms);
    return true;
}
} // namespace ScriptClass
