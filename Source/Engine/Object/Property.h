#pragma once

// Reflected properties: a named, typed slot at an offset inside a container (an object, a record
// or a function's parameter block). Every property knows how to construct, destroy, copy and
// compare its value, so records and parameter blocks can be laid out and handled generically.
// Code that needs the type switches on GetKind() and casts to the matching subclass.

#include "Engine/Core/Name.h"
#include "Engine/Core/Text.h"
#include "Engine/Object/ObjectFlags.h"

#include <memory>

class UClass;
class UEnum;
class UObject;
class UScriptStruct;
class UStruct;

enum class EPropertyKind : uint8
{
    Bool,
    Byte, // uint8, or an enum byte when GetEnum() is set
    Int,
    Float,
    Name,
    Str,
    Text,
    Struct,
    Object,
    WeakObject,
    Array,
};

// How to construct, destroy and copy one value of a C++ type in raw storage.
struct FPropertyTypeOps
{
    void (*Construct)(void* Dest);
    void (*Destruct)(void* Dest);
    void (*Copy)(void* Dest, const void* Src);
};

template <typename T>
const FPropertyTypeOps& TypeOpsFor()
{
    static const FPropertyTypeOps Ops{
        [](void* Dest) { new (Dest) T(); },
        [](void* Dest) { static_cast<T*>(Dest)->~T(); },
        [](void* Dest, const void* Src) { *static_cast<T*>(Dest) = *static_cast<const T*>(Src); },
    };
    return Ops;
}

// The numbers a float property may hold where its value reaches the world (a speed, a scale of
// gravity, a velocity): a value outside [Min, Max] is refused when it is read from a script, a
// level file or an ini file (PropertyValue::Read), as a non-finite number is. On a record
// property (a Vector) it holds for every float of the record. What names the quantity in the
// refusal ("a speed in cm/s"). Ranges are constants of static storage, declared once where the
// world's ranges live (World/WorldRange.h) and attached at registration (InRange).
struct FValueRange
{
    float Min = 0.f;
    float Max = 0.f;
    const char* What = "";

    constexpr bool Contains(double Value) const
    {
        return Value >= static_cast<double>(Min) && Value <= static_cast<double>(Max);
    }
};

class FProperty
{
public:
    FProperty(EPropertyKind InKind, FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InElementSize,
              int32 InAlignment, const FPropertyTypeOps* InOps);
    virtual ~FProperty() = default;
    FProperty(const FProperty&) = delete;
    FProperty& operator=(const FProperty&) = delete;

    EPropertyKind GetKind() const { return Kind; }
    FName GetFName() const { return Name; }
    const FString& GetName() const { return Name.ToString(); }

    // Byte offset of the first element inside the container.
    int32 GetOffset() const { return Offset; }
    // Number of elements: 1, or N for a fixed array.
    int32 GetArrayDim() const { return ArrayDim; }
    int32 GetElementSize() const { return ElementSize; }
    int32 GetSize() const { return ElementSize * ArrayDim; }
    int32 GetMinAlignment() const { return Alignment; }

    EPropertyFlags GetPropertyFlags() const { return Flags; }
    bool HasAnyPropertyFlags(EPropertyFlags Mask) const { return (Flags & Mask) != 0; }
    bool HasAllPropertyFlags(EPropertyFlags Mask) const { return (Flags & Mask) == Mask; }

    // Parameters: an input is anything the caller passes in (by value, by const reference, or a
    // by-reference in/out); an output is anything the callee writes back (out, in/out, return).
    bool IsReturnParm() const { return HasAnyPropertyFlags(CPF_ReturnParm); }
    bool IsInputParm() const;
    bool IsOutputParm() const;

    void* ContainerPtrToValuePtr(void* Container, int32 ArrayIndex = 0) const
    {
        return static_cast<uint8*>(Container) + Offset + ArrayIndex * ElementSize;
    }
    const void* ContainerPtrToValuePtr(const void* Container, int32 ArrayIndex = 0) const
    {
        return static_cast<const uint8*>(Container) + Offset + ArrayIndex * ElementSize;
    }

    // Whole-property operations (every element of a fixed array), on a value pointer.
    virtual void InitializeValue(void* Dest) const;
    virtual void DestroyValue(void* Dest) const;
    virtual void CopyCompleteValue(void* Dest, const void* Src) const;
    // One element.
    virtual void CopySingleValue(void* Dest, const void* Src) const;
    virtual bool Identical(const void* A, const void* B) const = 0;

    // The type as content sees it: "bool", "int32", "uint8", "enum:EMySoundClass", "float",
    // "name", "string", "text", "struct:Vector", "object:Actor", "weak:SceneComponent",
    // "array<object:UmbrixBaseCharacter>"; fixed arrays add "[N]".
    FString GetTypeName() const;
    virtual FString GetElementTypeName() const = 0;

    // Registration-time setters.
    void SetArrayDim(int32 Dim) { ArrayDim = Dim; }
    void SetOffset(int32 InOffset) { Offset = InOffset; }
    void AddPropertyFlags(EPropertyFlags Mask) { Flags |= Mask; }
    // The range of a float or record property (null: any finite float). Range outlives the
    // property (a constant).
    void SetValueRange(const FValueRange* Range) { ValueRange = Range; }
    const FValueRange* GetValueRange() const { return ValueRange; }
    UStruct* GetOwnerStruct() const { return Owner; }
    void SetOwnerStruct(UStruct* InOwner) { Owner = InOwner; }

protected:
    const FPropertyTypeOps* Ops;

private:
    EPropertyKind Kind;
    FName Name;
    int32 Offset;
    int32 ArrayDim = 1;
    int32 ElementSize;
    int32 Alignment;
    EPropertyFlags Flags;
    UStruct* Owner = nullptr;
    const FValueRange* ValueRange = nullptr;
};

// A bool: a whole C++ bool, or one bit of a packed word (FieldMask selects the bit in the byte
// at the offset).
class FBoolProperty final : public FProperty
{
public:
    FBoolProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, uint8 InFieldMask = 0xFF);
    bool IsNativeBool() const { return FieldMask == 0xFF; }
    uint8 GetFieldMask() const { return FieldMask; }
    bool GetPropertyValue(const void* ValuePtr) const;
    void SetPropertyValue(void* ValuePtr, bool bValue) const;
    void InitializeValue(void* Dest) const override;
    void DestroyValue(void*) const override {}
    void CopySingleValue(void* Dest, const void* Src) const override;
    bool Identical(const void* A, const void* B) const override;
    FString GetElementTypeName() const override { return "bool"; }

private:
    uint8 FieldMask;
};

// Numeric properties over a C++ arithmetic type.
template <EPropertyKind K, typename T>
class TNumericProperty : public FProperty
{
public:
    using ValueType = T;
    TNumericProperty(FName InName, int32 InOffset, EPropertyFlags InFlags)
        : FProperty(K, InName, InOffset, InFlags | CPF_IsPlainOldData | CPF_ZeroConstructor, sizeof(T),
                    alignof(T), &TypeOpsFor<T>())
    {
    }
    static T GetPropertyValue(const void* ValuePtr) { return *static_cast<const T*>(ValuePtr); }
    static void SetPropertyValue(void* ValuePtr, T Value) { *static_cast<T*>(ValuePtr) = Value; }
    bool Identical(const void* A, const void* B) const override
    {
        return GetPropertyValue(A) == GetPropertyValue(B);
    }
};

class FIntProperty final : public TNumericProperty<EPropertyKind::Int, int32>
{
public:
    using TNumericProperty::TNumericProperty;
    FString GetElementTypeName() const override { return "int32"; }
};

class FFloatProperty final : public TNumericProperty<EPropertyKind::Float, float>
{
public:
    using TNumericProperty::TNumericProperty;
    FString GetElementTypeName() const override { return "float"; }
};

// A byte, or an enum stored as a byte when an enum is set.
class FByteProperty final : public TNumericProperty<EPropertyKind::Byte, uint8>
{
public:
    FByteProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UEnum* InEnum = nullptr)
        : TNumericProperty(InName, InOffset, InFlags), Enum(InEnum)
    {
    }
    UEnum* GetEnum() const { return Enum; }
    FString GetElementTypeName() const override;

private:
    UEnum* Enum;
};

// Name, string and text: values of a C++ class type compared with ==.
template <EPropertyKind K, typename T>
class TValueProperty : public FProperty
{
public:
    using ValueType = T;
    TValueProperty(FName InName, int32 InOffset, EPropertyFlags InFlags)
        : FProperty(K, InName, InOffset, InFlags, sizeof(T), alignof(T), &TypeOpsFor<T>())
    {
    }
    static const T& GetPropertyValue(const void* ValuePtr) { return *static_cast<const T*>(ValuePtr); }
    static void SetPropertyValue(void* ValuePtr, const T& Value) { *static_cast<T*>(ValuePtr) = Value; }
    bool Identical(const void* A, const void* B) const override
    {
        return GetPropertyValue(A) == GetPropertyValue(B);
    }
};

class FNameProperty final : public TValueProperty<EPropertyKind::Name, FName>
{
public:
    using TValueProperty::TValueProperty;
    FString GetElementTypeName() const override { return "name"; }
};

class FStrProperty final : public TValueProperty<EPropertyKind::Str, FString>
{
public:
    using TValueProperty::TValueProperty;
    FString GetElementTypeName() const override { return "string"; }
};

class FTextProperty final : public TValueProperty<EPropertyKind::Text, FText>
{
public:
    using TValueProperty::TValueProperty;
    FString GetElementTypeName() const override { return "text"; }
};

// A record (a UScriptStruct), compared field by field.
class FStructProperty final : public FProperty
{
public:
    FStructProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UScriptStruct* InStruct);
    UScriptStruct* GetStruct() const { return Struct; }
    bool Identical(const void* A, const void* B) const override;
    FString GetElementTypeName() const override;

private:
    UScriptStruct* Struct;
};

// A strong reference to an object of PropertyClass (or a subclass), stored as a raw pointer.
// The garbage collector clears it when the referenced object is destroyed.
class FObjectProperty final : public FProperty
{
public:
    FObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InClass);
    UClass* GetPropertyClass() const { return PropertyClass; }
    static UObject* GetObjectValue(const void* ValuePtr) { return *static_cast<UObject* const*>(ValuePtr); }
    static void SetObjectValue(void* ValuePtr, UObject* Value) { *static_cast<UObject**>(ValuePtr) = Value; }
    bool Identical(const void* A, const void* B) const override
    {
        return GetObjectValue(A) == GetObjectValue(B);
    }
    FString GetElementTypeName() const override;

private:
    UClass* PropertyClass;
};

// A weak reference (FWeakObjectPtr storage): reads as null once the object is destroyed.
class FWeakObjectProperty final : public FProperty
{
public:
    FWeakObjectProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, UClass* InClass);
    UClass* GetPropertyClass() const { return PropertyClass; }
    static UObject* GetObjectValue(const void* ValuePtr);
    static void SetObjectValue(void* ValuePtr, UObject* Value);
    bool Identical(const void* A, const void* B) const override;
    FString GetElementTypeName() const override;

private:
    UClass* PropertyClass;
};

// How to reach the elements of one dynamic array type in raw storage.
struct FScriptArrayOps
{
    int32 (*Num)(const void* Array);
    void (*Resize)(void* Array, int32 NewNum);
    void* (*GetData)(void* Array);
    void (*RemoveAt)(void* Array, int32 Index);
};

// A dynamic array (TArray) of Inner values.
class FArrayProperty final : public FProperty
{
public:
    FArrayProperty(FName InName, int32 InOffset, EPropertyFlags InFlags, int32 InSize, int32 InAlignment,
                   const FPropertyTypeOps* InOps, const FScriptArrayOps* InArrayOps,
                   std::unique_ptr<FProperty> InInner);
    const FProperty* GetInner() const { return Inner.get(); }
    const FScriptArrayOps& GetArrayOps() const { return *ArrayOps; }
    bool Identical(const void* A, const void* B) const override;
    FString GetElementTypeName() const override;

private:
    const FScriptArrayOps* ArrayOps;
    std::unique_ptr<FProperty> Inner;
};

// Element access to one array value of an FArrayProperty.
class FScriptArrayHelper
{
public:
    FScriptArrayHelper(const FArrayProperty& InProperty, void* InArray) : Property(InProperty), Array(InArray)
    {
    }
    int32 Num() const { return Property.GetArrayOps().Num(Array); }
    bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
    void Resize(int32 NewNum) { Property.GetArrayOps().Resize(Array, NewNum); }
    void RemoveAt(int32 Index) { Property.GetArrayOps().RemoveAt(Array, Index); }
    void* GetRawPtr(int32 Index)
    {
        return static_cast<uint8*>(Property.GetArrayOps().GetData(Array)) +
               static_cast<size_t>(Index) * static_cast<size_t>(Property.GetInner()->GetElementSize());
    }

private:
    const FArrayProperty& Property;
    void* Array;
};

template <typename T>
const T* CastField(const FProperty* Property);

#define UMBRIX_PROPERTY_KIND(TClass, KindValue)                                                              \
    template <>                                                                                              \
    inline const TClass* CastField<TClass>(const FProperty* Property)                                        \
    {                                                                                                        \
        return Property && Property->GetKind() == KindValue ? static_cast<const TClass*>(Property)           \
                                                            : nullptr;                                       \
    }
UMBRIX_PROPERTY_KIND(FBoolProperty, EPropertyKind::Bool)
UMBRIX_PROPERTY_KIND(FByteProperty, EPropertyKind::Byte)
UMBRIX_PROPERTY_KIND(FIntProperty, EPropertyKind::Int)
UMBRIX_PROPERTY_KIND(FFloatProperty, EPropertyKind::Float)
UMBRIX_PROPERTY_KIND(FNameProperty, EPropertyKind::Name)
UMBRIX_PROPERTY_KIND(FStrProperty, EPropertyKind::Str)
UMBRIX_PROPERTY_KIND(FTextProperty, EPropertyKind::Text)
UMBRIX_PROPERTY_KIND(FStructProperty, EPropertyKind::Struct)
UMBRIX_PROPERTY_KIND(FObjectProperty, EPropertyKind::Object)
UMBRIX_PROPERTY_KIND(FWeakObjectProperty, EPropertyKind::WeakObject)
UMBRIX_PROPERTY_KIND(FArrayProperty, EPropertyKind::Array)
#undef UMBRIX_PROPERTY_KIND
