#pragma once

// UFunction: a reflected function. Its properties are its parameters in declaration order, the
// result last as the output "ReturnValue"; they are laid out in one parameter block, as a C
// struct of those members would be. A call fills a block and hands it to the function's body:
// a native entry (which reads the parameters from the call frame in declaration order and
// writes outputs and the result back into the block), or a script body, or nothing for an
// event that content did not implement.

#include "Engine/Object/Struct.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

class FFrame;
class UObject;
class UFunction;

using FNativeFuncPtr = void (*)(UObject* Context, FFrame& Stack);
// A script's body for a function: reads its inputs from and writes its outputs to the block.
using FScriptBody = std::function<void(UObject* Self, UFunction* Function, void* Parms)>;

// How one function's parameter block is laid out and prepared. Built as the parameters are
// registered, so a call computes nothing: the offset of every parameter in declaration order
// (what a native entry reads, one after the other), the result's offset, and the few parameters
// that need more than zeroed memory to be constructed, or anything at all to be destroyed.
// Numbers, booleans, enum bytes and object references need neither.
struct FParmsLayout
{
    int32 Size = 0;
    int32 Alignment = 1;
    std::vector<int32> Offsets;
    int32 ReturnOffset = INDEX_NONE;
    std::vector<const FProperty*> Constructed;
    std::vector<const FProperty*> Destroyed;
    // Neither list has an entry: the block is zeroed memory and nothing else.
    bool bPlainData = true;
    // Plain data of at most SmallSize bytes, aligned to at most 16: a block is SmallSize zeroed
    // bytes on the stack and needs nothing else (what most calls are; tested once a call).
    static constexpr int32 SmallSize = 32;
    bool bSmallPlainData = true;
};

class UFunction final : public UStruct
{
public:
    UFunction(FName InName, UClass* InOwnerClass, uint32 InFunctionFlags);

    FString GetPathName() const override;

    uint32 GetFunctionFlags() const { return FunctionFlags; }
    bool HasAnyFunctionFlags(uint32 Mask) const { return (FunctionFlags & Mask) != 0; }
    bool HasAllFunctionFlags(uint32 Mask) const { return (FunctionFlags & Mask) == Mask; }
    void AddFunctionFlags(uint32 Mask) { FunctionFlags |= Mask; }
    UClass* GetOuterClass() const { return OuterClass; }

    // Parameters in declaration order (the signature's, for a script override).
    const std::vector<std::unique_ptr<FProperty>>& GetParams() const;
    int32 NumParms() const { return static_cast<int32>(GetParams().size()); }
    FProperty* FindParam(FName ParamName) const;
    FProperty* GetReturnProperty() const;
    const FParmsLayout& GetParmsLayout() const { return *ActiveLayout; }
    int32 GetParmsSize() const { return GetParmsLayout().Size; }
    int32 GetParmsAlignment() const { return GetParmsLayout().Alignment; }

    // Registration: appends a parameter at the next aligned offset of the block.
    FProperty* AddParam(std::unique_ptr<FProperty> Param);

    // Native entry, script body: at most one of them runs (the script body wins).
    void SetNativeFunc(FNativeFuncPtr InFunc) { NativeFunc = InFunc; }
    FNativeFuncPtr GetNativeFunc() const { return NativeFunc; }
    void SetScriptBody(FScriptBody InBody);
    bool HasScriptBody() const { return bHasScriptBody; }
    bool HasBody() const { return NativeFunc != nullptr || HasScriptBody(); }

    // A script class's override takes the parameter list of the function it overrides.
    void SetSignature(const UFunction* InSignature)
    {
        Signature = InSignature;
        ActiveLayout = Signature ? &Signature->Layout : &Layout;
    }
    const UFunction* GetSignature() const { return Signature; }
    // The function of the same name on the parent class that this one overrides, or null.
    UFunction* GetSuperFunction() const { return SuperFunction; }
    void SetSuperFunction(UFunction* InSuper) { SuperFunction = InSuper; }

    // Runs this function's own body on Object (no lookup by name), with a block laid out for it.
    // A script body of a static function runs on the class default object; a native static
    // entry takes no object (its C++ function is static), so it gets Object as it is.
    void Invoke(UObject* Object, void* Parms);

    // Free-form attributes ("Latent", "LatentInfo", default values "CPP_Default_<Param>").
    void SetMetaData(const FString& Key, FString Value) { MetaData[Key] = std::move(Value); }
    const FString* FindMetaData(const FString& Key) const;
    const std::map<FString, FString>& GetMetaData() const { return MetaData; }

private:
    void InvokeScriptBody(UObject* Object, void* Parms);

    uint32 FunctionFlags;
    UClass* OuterClass;
    FParmsLayout Layout;
    // The signature's layout, or Layout: what GetParmsLayout returns, read once a call.
    const FParmsLayout* ActiveLayout = &Layout;
    FNativeFuncPtr NativeFunc = nullptr;
    // Kept beside the body so that a call tests a flag, not the std::function.
    bool bHasScriptBody = false;
    FScriptBody ScriptBody;
    const UFunction* Signature = nullptr;
    UFunction* SuperFunction = nullptr;
    std::map<FString, FString> MetaData;
};

// The call frame a native entry reads its parameters from, one after the other in declaration
// order. Reads are inline offsets into the block; builds with assertions (no NDEBUG) also check
// that the entry reads no more parameters than declared and that each has the size it expects.
class FFrame
{
public:
    FFrame(const UFunction* InNode, void* InLocals)
        : Node(InNode), Layout(&InNode->GetParmsLayout()), Locals(static_cast<uint8*>(InLocals))
    {
    }

    // The storage of the next parameter, as a T.
    template <typename T>
    T& StepCompiledInRef()
    {
#ifndef NDEBUG
        CheckStep(sizeof(T));
#endif
        return *reinterpret_cast<T*>(Locals + Layout->Offsets[static_cast<size_t>(NextParam++)]);
    }
    // The storage of the result.
    template <typename T>
    T& ReturnRef()
    {
#ifndef NDEBUG
        CheckReturn(sizeof(T));
#endif
        return *reinterpret_cast<T*>(Locals + Layout->ReturnOffset);
    }
    const UFunction* GetNode() const
    {
        return Node;
    }

private:
    void CheckStep(size_t ExpectedSize) const;
    void CheckReturn(size_t ExpectedSize) const;
    const UFunction* Node;
    const FParmsLayout* Layout;
    uint8* Locals;
    int32 NextParam = 0;
};

inline void UFunction::Invoke(UObject* Object, void* Parms)
{
    if (bHasScriptBody || NativeFunc == nullptr) [[unlikely]]
    {
        InvokeScriptBody(Object, Parms);
        return;
    }
    FFrame Stack(this, Parms);
    NativeFunc(Object, Stack);
}

// A parameter block for one call of a function: laid out, every parameter constructed to its
// zero value, destroyed at the end of its scope. Small blocks live inline, so a block on the
// stack costs no allocation; plain-data parameters are zeroed memory and destroy as nothing.
class FParamBlock
{
public:
    explicit FParamBlock(const UFunction* InFunction)
        : Function(InFunction), Layout(&InFunction->GetParmsLayout())
    {
        Data = Inline;
        if (Layout->bSmallPlainData) [[likely]]
        {
            // A fixed-size clear of a small block is a few stores, not a call.
            std::memset(Inline, 0, FParmsLayout::SmallSize);
        }
        else
        {
            Prepare();
        }
    }
    ~FParamBlock()
    {
        if (!Layout->bSmallPlainData) [[unlikely]]
        {
            Release();
        }
    }
    FParamBlock(const FParamBlock&) = delete;
    FParamBlock& operator=(const FParamBlock&) = delete;

    void* GetData() { return Data; }
    const UFunction* GetFunction() const { return Function; }
    void* GetValuePtr(const FProperty& Param) { return Param.ContainerPtrToValuePtr(Data); }

    // Typed access by parameter name; a name the function lacks, or a size that disagrees with
    // the parameter, is a programmer's mistake.
    template <typename T>
    T& Get(FName ParamName)
    {
        return *static_cast<T*>(CheckedPtr(ParamName, sizeof(T)));
    }

private:
    // Any other block: on the heap when it is too large or too aligned for Inline, zeroed, its
    // parameters constructed; Release destroys them and frees the heap block.
    void Prepare();
    void Release();
    void* CheckedPtr(FName ParamName, size_t Size);
    static constexpr size_t InlineSize = 256;
    static_assert(FParmsLayout::SmallSize <= InlineSize);
    const UFunction* Function;
    const FParmsLayout* Layout;
    alignas(16) uint8 Inline[InlineSize];
    uint8* Heap = nullptr;
    uint8* Data;
};
