/*
 * Implements the reflected type objects: name lookups that climb from a type to its parents,
 * registration of properties and functions, and calls made through a block of parameters.
 * Registration has to come first, because AddParam fixes each parameter's offset and records in
 * Layout which ones need constructing or destroying. FParamBlock prepares and releases its storage
 * from that Layout, and InvokeScriptBody passes parameter storage to a script body or a native
 * entry. Types own their properties and functions through unique_ptr; the maps, layouts and
 * returned pointers refer to the same objects without owning them.
 */
#include "Engine/Object/Class.h"

#include "Engine/Object/Object.h"
#include "Engine/Object/Package.h"

#include <algorithm>
#include <cstdlib>

FString UField::GetPathName() const
{
    return Package ? Package->GetName() + "." + GetName() : GetName();
}

// ---------------------------------------------------------------------------------------------

bool UStruct::IsChildOf(const UStruct* Other) const
{
    // The walk starts at this type, so a type counts as a child of itself. A null Other gives
    // false, since the loop ends before comparing null.
    for (const UStruct* S = this; S != nullptr; S = S->SuperStruct)
    {
        if (S == Other)
        {
            return true;
        }
    }
    return false;
}

FProperty* UStruct::FindPropertyByName(FName PropertyName) const
{
    for (const UStruct* S = this; S != nullptr; S = S->SuperStruct)
    {
        for (const auto& P : S->OwnProperties)
        {
            if (P->GetFName() == PropertyName)
            {
                return P.get();
            }
        }
    }
    return nullptr;
}

FProperty* UStruct::AddProperty(std::unique_ptr<FProperty> Property)
{
    // The lookup includes the parents, so a property cannot reuse an inherited name, while
    // AddFunction lets a function do so.
    UMBRIX_CHECK(FindPropertyByName(Property->GetFName()) == nullptr,
                 "property '" + Property->GetName() + "' is registered twice on '" + GetName() + "'");
    Property->SetOwnerStruct(this);
    OwnProperties.push_back(std::move(Property));
    // The pointer stays valid as more properties are added: a growing vector moves the
    // unique_ptrs, not the properties they own.
    return OwnProperties.back().get();
}

// ---------------------------------------------------------------------------------------------

UScriptStruct::UScriptStruct(FName InName, UPackage* InPackage, int32 InSize, int32 InAlignment,
                             const FPropertyTypeOps* InOps)
    : UStruct(InName, InPackage, nullptr), Size(InSize), Alignment(InAlignment), Ops(InOps)
{
}

bool UScriptStruct::CompareScriptStruct(const void* A, const void* B) const
{
    bool bSame = true;
    ForEachProperty(
        [&](const FProperty& P)
        {
            // The visit is not stopped at the first difference; bSame turns the remaining
            // comparisons into no-ops. Fixed arrays are compared element by element, and a record
            // without properties compares equal.
            for (int32 I = 0; bSame && I < P.GetArrayDim(); ++I)
            {
                bSame = P.Identical(P.ContainerPtrToValuePtr(A, I), P.ContainerPtrToValuePtr(B, I));
            }
        });
    return bSame;
}

void UScriptStruct::SetTextForm(FExportText InExport, FImportText InImport)
{
    ExportTextFn = std::move(InExport);
    ImportTextFn = std::move(InImport);
}

// ---------------------------------------------------------------------------------------------

UClass::UClass(FName InName, UPackage* InPackage, UClass* InSuper, uint32 InClassFlags, FName InConfigName,
               FClassConstructor InConstructor)
    : UStruct(InName, InPackage, InSuper), ClassFlags(InClassFlags), ConfigName(InConfigName),
      ClassConstructor(InConstructor)
{
    // The required outer class is inherited here; a class without a parent keeps null until
    // SetClassWithin is called.
    if (InSuper)
    {
        ClassWithin = InSuper->ClassWithin;
    }
}

UClass::~UClass() = default;

UClass* UClass::GetNativeClass()
{
    UClass* C = this;
    while (C && C->IsScriptClass())
    {
        C = C->GetSuperClass();
    }
    return C;
}

UObject* UClass::GetDefaultObject(bool bCreateIfNeeded)
{
    // A class without a construction entry, such as an abstract native one, has no default object,
    // so callers can get null even with bCreateIfNeeded.
    if (ClassDefaultObject == nullptr && bCreateIfNeeded && ClassConstructor != nullptr)
    {
        ClassDefaultObject = StaticConstructObject(this, GetPackage(), FName("Default__" + GetName()),
                                                   RF_ClassDefaultObject | RF_Public);
    }
    return ClassDefaultObject;
}

UFunction* UClass::FindFunctionByName(FName FunctionName, bool bIncludeSuper) const
{
    for (const UClass* C = this; C != nullptr; C = bIncludeSuper ? C->GetSuperClass() : nullptr)
    {
        const auto It = C->FunctionMap.find(FunctionName);
        if (It != C->FunctionMap.end())
        {
            return It->second;
        }
    }
    return nullptr;
}

UFunction* UClass::AddFunction(std::unique_ptr<UFunction> Function)
{
    // Only this class's own map is checked, because a function with a parent's name is an
    // override.
    UMBRIX_CHECK(FunctionMap.find(Function->GetFName()) == FunctionMap.end(),
                 "function '" + Function->GetName() + "' is registered twice on '" + GetName() + "'");
    // The overridden function is looked up once, now, so the parent's functions must already be
    // registered. ConstructNativeClass ensures this by obtaining the parent class first.
    if (UClass* Super = GetSuperClass())
    {
        Function->SetSuperFunction(Super->FindFunctionByName(Function->GetFName()));
    }
    UFunction* Raw = Function.get();
    FunctionMap.emplace(Raw->GetFName(), Raw);
    Functions.push_back(std::move(Function));
    return Raw;
}

// ---------------------------------------------------------------------------------------------

UFunction::UFunction(FName InName, UClass* InOwnerClass, uint32 InFunctionFlags)
    : UStruct(InName, InOwnerClass ? InOwnerClass->GetPackage() : nullptr, nullptr),
      FunctionFlags(InFunctionFlags), OuterClass(InOwnerClass)
{
}

FString UFunction::GetPathName() const
{
    return (OuterClass ? OuterClass->GetPathName() : FString()) + ":" + GetName();
}

const std::vector<std::unique_ptr<FProperty>>& UFunction::GetParams() const
{
    // With a Signature set, its parameters stand in for this function's own, so code that reads
    // parameters should come through here and not use OwnProperties.
    return Signature ? Signature->GetParams() : OwnProperties;
}

FProperty* UFunction::FindParam(FName ParamName) const
{
    for (const auto& P : GetParams())
    {
        if (P->GetFName() == ParamName)
        {
            return P.get();
        }
    }
    return nullptr;
}

FProperty* UFunction::GetReturnProperty() const
{
    const auto& Params = GetParams();
    // Only the last entry is examined, so the result must be added after all the parameters, as
    // TClassBuilder::Function does.
    return !Params.empty() && Params.back()->IsReturnParm() ? Params.back().get() : nullptr;
}

FProperty* UFunction::AddParam(std::unique_ptr<FProperty> Param)
{
    const int32 Align = Param->GetMinAlignment();
    // Rounds up to the parameter's alignment. From Size 1 and Alignment 1, a 4-byte parameter
    // aligned to 4 lands at (1 + 3) / 4 * 4 = 4.
    const int32 Offset = (Layout.Size + Align - 1) / Align * Align;
    Param->SetOffset(Offset);
    Layout.Alignment = std::max(Layout.Alignment, Align);
    // Size is padded after every parameter, not just the last. In that example it becomes 8; a
    // one-byte parameter then sits at 8 and makes it 12, so another one-byte parameter goes to 12,
    // not 9.
    Layout.Size = (Offset + Param->GetSize() + Layout.Alignment - 1) / Layout.Alignment * Layout.Alignment;
    Layout.Offsets.push_back(Offset);
    if (Param->IsReturnParm())
    {
        Layout.ReturnOffset = Offset;
    }
    // Zeroed storage is already a valid value for a CPF_ZeroConstructor parameter, so it needs no
    // initialising. The raw pointers kept in these lists survive the std::move below, which
    // transfers ownership without moving the property.
    if (!Param->HasAnyPropertyFlags(CPF_ZeroConstructor))
    {
        Layout.Constructed.push_back(Param.get());
    }
    if (!Param->HasAnyPropertyFlags(CPF_IsPlainOldData | CPF_NoDestructor))
    {
        Layout.Destroyed.push_back(Param.get());
    }
    Layout.bPlainData = Layout.Constructed.empty() && Layout.Destroyed.empty();
    Layout.bSmallPlainData =
        Layout.bPlainData && Layout.Size <= FParmsLayout::SmallSize && Layout.Alignment <= 16;
    // ParamFlagsFor also marks constant references CPF_OutParm, and results carry it too, so
    // either one sets this function flag.
    if (Param->HasAnyPropertyFlags(CPF_OutParm))
    {
        FunctionFlags |= FUNC_HasOutParms;
    }
    return AddProperty(std::move(Param));
}

void UFunction::SetScriptBody(FScriptBody InBody)
{
    ScriptBody = std::move(InBody);
    bHasScriptBody = static_cast<bool>(ScriptBody);
}

void UFunction::InvokeScriptBody(UObject* Object, void* Parms)
{
    // A static function has no instance, so whatever object the caller passed is replaced by the
    // owner class's default object.
    if (HasAnyFunctionFlags(FUNC_Static) && OuterClass)
    {
        Object = OuterClass->GetDefaultObject();
    }
    // A script body takes precedence over the native entry. Setting an empty body clears
    // bHasScriptBody and brings the native entry back; with neither, the call does nothing and
    // leaves Parms untouched.
    if (bHasScriptBody)
    {
        ScriptBody(Object, this, Parms);
    }
    else if (NativeFunc)
    {
        FFrame Stack(this, Parms);
        NativeFunc(Object, Stack);
    }
}

const FString* UFunction::FindMetaData(const FString& Key) const
{
    const auto It = MetaData.find(Key);
    return It == MetaData.end() ? nullptr : &It->second;
}

// ---------------------------------------------------------------------------------------------

void FFrame::CheckStep(size_t ExpectedSize) const
{
    const auto& Params = Node->GetParams();
    // The result is stored as the last parameter but is not an input, so reaching it counts as
    // reading too far.
    UMBRIX_CHECK(NextParam < static_cast<int32>(Params.size()) &&
                     !Params[static_cast<size_t>(NextParam)]->IsReturnParm(),
                 "native entry of '" + Node->GetName() + "' reads more parameters than it declares");
    const FProperty& P = *Params[static_cast<size_t>(NextParam)];
    // Sizes are compared, not types: this catches a read of the wrong width, but not an int32 read
    // as a float.
    UMBRIX_CHECK(static_cast<size_t>(P.GetSize()) == ExpectedSize, "native entry of '" + Node->GetName() +
                                                                       "': parameter '" + P.GetName() +
                                                                       "' has another size");
}

void FFrame::CheckReturn(size_t ExpectedSize) const
{
    const FProperty* P = Node->GetReturnProperty();
    UMBRIX_CHECK(P != nullptr && static_cast<size_t>(P->GetSize()) == ExpectedSize,
                 "native entry of '" + Node->GetName() + "' writes a result it does not declare");
}

// ---------------------------------------------------------------------------------------------

void FParamBlock::Prepare()
{
    const auto Size = static_cast<size_t>(Layout->Size);
    if (Size > InlineSize || Layout->Alignment > 16)
    {
        const auto Align = std::max<size_t>(static_cast<size_t>(Layout->Alignment), 16);
        // std::aligned_alloc is given a size that is a multiple of the alignment: 100 bytes
        // aligned to 32 become 128. The outer max keeps the request above zero when there are no
        // parameters.
        Heap = static_cast<uint8*>(
            std::aligned_alloc(Align, std::max<size_t>((Size + Align - 1) / Align * Align, Align)));
        UMBRIX_CHECK(Heap != nullptr, "out of memory for the parameters of '" + Function->GetName() + "'");
        Data = Heap;
    }
    // Zeroing must precede the loop: it is the whole initialisation of the parameters left out of
    // Constructed, and would wipe the values of those in it.
    std::memset(Data, 0, Size);
    for (const FProperty* P : Layout->Constructed)
    {
        P->InitializeValue(P->ContainerPtrToValuePtr(Data));
    }
}

void FParamBlock::Release()
{
    // Values are destroyed before their storage is freed. Destroyed is a separate list from
    // Constructed because a parameter that starts out as zeros may still own something by the end
    // of the call.
    for (const FProperty* P : Layout->Destroyed)
    {
        P->DestroyValue(P->ContainerPtrToValuePtr(Data));
    }
    std::free(Heap);
}

void* FParamBlock::CheckedPtr(FName ParamName, size_t Size)
{
    // The name is searched for on each access, through FindParam, so a shared Signature is
    // honoured here as well.
    const FProperty* P = Function->FindParam(ParamName);
    UMBRIX_CHECK(P != nullptr,
                 "function '" + Function->GetName() + "' has no parameter '" + ParamName.ToString() + "'");
    UMBRIX_CHECK(static_cast<size_t>(P->GetSize()) == Size, "parameter '" + ParamName.ToString() + "' of '" +
                                                                Function->GetName() + "' has another type");
    return P->ContainerPtrToValuePtr(Data);
}
