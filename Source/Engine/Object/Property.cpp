/*
 * Tells input from output parameters, handles property values in raw storage and builds type
 * names. The base class loops over the elements of a fixed array and calls the Ops table for each;
 * bool properties have no such table and override those steps, because a value may be a single
 * bit. Value pointers passed in already include the property's offset. A struct property reads its
 * struct's size and alignment once, at construction, so that layout has to be final by then.
 */
#include "Engine/Object/Property.h"

#include "Engine/Object/Class.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/WeakObjectPtr.h"

// Keeps InOps as a pointer, so the table has to outlive the property; TypeOpsFor returns one of
// static storage.
FProperty::FProperty(EPropertyKind InKind, FName InName, int32 InOffset, EPropertyFlags InFlags,
                     int32 InElementSize, int32 InAlignment, const FPropertyTypeOps* InOps)
    : Ops(InOps), Kind(InKind), Name(InName), Offset(InOffset), ElementSize(InElementSize),
      Alignment(InAlignment), Flags(InFlags)
{
}

// CPF_Parm alone is an input; with CPF_OutParm added it is output only; with CPF_ReferenceParm
// added as well it is in/out, so an input again.
bool FProperty::IsInputParm() const
{
    if (!HasAnyPropertyFlags(CPF_Parm) || IsReturnParm())
    {
        return false;
    }
    return !HasAnyPropertyFlags(CPF_OutParm) || HasAnyPropertyFlags(CPF_ReferenceParm);
}

bool FProperty::IsOutputParm() const
{
    return HasAnyPropertyFlags(CPF_OutParm) && !HasAnyPropertyFlags(CPF_ConstParm);
}

// Dest is raw storage: the TypeOpsFor tables use placement new, so running this over a live value
// would skip its destructor. With ArrayDim 3 and ElementSize 4, the elements start at bytes 0, 4
// and 8.
void FProperty::InitializeValue(void* Dest) const
{
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        Ops->Construct(static_cast<uint8*>(Dest) + I * ElementSize);
    }
}

void FProperty::DestroyValue(void* Dest) const
{
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        Ops->Destruct(static_cast<uint8*>(Dest) + I * ElementSize);
    }
}

// Goes through the virtual CopySingleValue instead of Ops, so it also works for bool properties,
// whose Ops is null.
void FProperty::CopyCompleteValue(void* Dest, const void* Src) const
{
    for (int32 I = 0; I < ArrayDim; ++I)
    {
        CopySingleValue(static_cast<uint8*>(Dest) + I * ElementSize,
                        static_cast<const uint8*>(Src) + I * ElementSize);
    }
}

// The TypeOpsFor tables copy by assignment, so Dest must already hold a constructed value.
void FProperty::CopySingleValue(void* Dest, const void* Src) const
{
    Ops->Copy(Dest, Src);
}

FString FProperty::GetTypeName() const
{
    FString Type = GetElementTypeName();
    if (ArrayDim > 1)
    {
        Type += "[" + std::to_string(ArrayDim) + "]";
    }
    return Type;
}

// ---------------------------------------------------------------------------------------------

FBoolProperty::FBoolProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, uint8 InFieldMask)
    : FProperty(EPropertyKind::Bool, InName, InOffset, InFlags | CPF_IsPlainOldData | CPF_ZeroConstructor, 1,
                1, nullptr),
      FieldMask(InFieldMask)
{
}

bool FBoolProperty::GetPropertyValue(const void* ValuePtr) const
{
    if (IsNativeBool())
    {
        return *static_cast<const bool*>(ValuePtr);
    }
    return (*static_cast<const uint8*>(ValuePtr) & FieldMask) != 0;
}

void FBoolProperty::SetPropertyValue(void* ValuePtr, bool bValue) const
{
    if (IsNativeBool())
    {
        *static_cast<bool*>(ValuePtr) = bValue;
        return;
    }
    uint8& Byte = *static_cast<uint8*>(ValuePtr);
    // Changes only the masked bit, since the rest of the byte belongs to other values: with mask
    // 0x04, setting turns 0x09 into 0x0D and clearing turns it back.
    Byte = bValue ? static_cast<uint8>(Byte | FieldMask) : static_cast<uint8>(Byte & ~FieldMask);
}

void FBoolProperty::InitializeValue(void* Dest) const
{
    for (int32 I = 0; I < GetArrayDim(); ++I)
    {
        SetPropertyValue(static_cast<uint8*>(Dest) + I, false);
    }
}

void FBoolProperty::CopySingleValue(void* Dest, const void* Src) const
{
    SetPropertyValue(Dest, GetPropertyValue(Src));
}

// Compares decoded values, so differences in the neighbouring bits of a packed byte do not count.
// Only one element is read.
bool FBoolProperty::Identical(const void* A, const void* B) const
{
    return GetPropertyValue(A) == GetPropertyValue(B);
}

FString FByteProperty::GetElementTypeName() const
{
    return Enum ? "enum:" + Enum->GetName() : FString("uint8");
}

// ---------------------------------------------------------------------------------------------

FStructProperty::FStructProperty(FName InName, int32 InOffset, EPropertyFlags InFlags,
                                 UScriptStruct* InStruct)
    : FProperty(EPropertyKind::Struct, InName, InOffset, InFlags, InStruct->GetStructureSize(),
                InStruct->GetMinAlignment(), InStruct->GetOps()),
      Struct(InStruct)
{
}

bool FStructProperty::Identical(const void* A, const void* B) const
{
    return Struct->CompareScriptStruct(A, B);
}

FString FStructProperty::GetElementTypeName() const
{
    return "struct:" + Struct->GetName();
}

// The slot holds a bare pointer, which its type table constructs as null.
FObjectProperty::FObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InClass)
    : FProperty(EPropertyKind::Object, InName, InOffset, InFlags | CPF_IsPlainOldData | CPF_ZeroConstructor,
                sizeof(UObject*), alignof(UObject*), &TypeOpsFor<UObject*>()),
      PropertyClass(InClass)
{
}

FString FObjectProperty::GetElementTypeName() const
{
    return "object:" + PropertyClass->GetName();
}

FWeakObjectProperty::FWeakObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags,
                                         UClass* InClass)
    : FProperty(EPropertyKind::WeakObject, InName, InOffset, InFlags, sizeof(FWeakObjectPtr),
                alignof(FWeakObjectPtr), &TypeOpsFor<FWeakObjectPtr>()),
      PropertyClass(InClass)
{
}

UObject* FWeakObjectProperty::GetObjectValue(const void* ValuePtr)
{
    return static_cast<const FWeakObjectPtr*>(ValuePtr)->Get();
}

// Assigns rather than constructs, so the slot must already hold an FWeakObjectPtr. The method is
// static and cannot see PropertyClass, so matching the class of Value is up to the caller.
void FWeakObjectProperty::SetObjectValue(void* ValuePtr, UObject* Value)
{
    *static_cast<FWeakObjectPtr*>(ValuePtr) = Value;
}

bool FWeakObjectProperty::Identical(const void* A, const void* B) const
{
    return *static_cast<const FWeakObjectPtr*>(A) == *static_cast<const FWeakObjectPtr*>(B);
}

FString FWeakObjectProperty::GetElementTypeName() const
{
    return "weak:" + PropertyClass->GetName();
}

// InSize, InAlignment and InOps describe the array object itself, while InArrayOps reaches its
// elements. The property takes ownership of InInner, which must not be null because comparing and
// naming both go through it.
FArrayProperty::FArrayProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize,
                               int32 InAlignment, const FPropertyTypeOps* InOps,
                               const FScriptArrayOps* InArrayOps, std::unique_ptr<FProperty> InInner)
    : FProperty(EPropertyKind::Array, InName, InOffset, InFlags, InSize, InAlignment, InOps),
      ArrayOps(InArrayOps), Inner(std::move(InInner))
{
}

bool FArrayProperty::Identical(const void* A, const void* B) const
{
    // The casts are needed because the helper takes a mutable pointer; only Num and GetRawPtr are
    // called on it here.
    FScriptArrayHelper HA(*this, const_cast<void*>(A));
    FScriptArrayHelper HB(*this, const_cast<void*>(B));
    // Comes first so that every index below is valid in both arrays; two empty arrays skip the
    // loop and are identical.
    if (HA.Num() != HB.Num())
    {
        return false;
    }
    for (int32 I = 0; I < HA.Num(); ++I)
    {
        if (!Inner->Identical(HA.GetRawPtr(I), HB.GetRawPtr(I)))
        {
            return false;
        }
    }
    return true;
}

// With an int32 Inner this gives "array<int32>", and GetTypeName then adds "[2]" if the array
// property itself has ArrayDim 2.
FString FArrayProperty::GetElementTypeName() const
{
    return "array<" + Inner->GetTypeName() + ">";
}
