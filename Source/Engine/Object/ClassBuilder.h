#pragma once

// Registration: each class, record and enum declares its reflected members in one static
// function beside its definition, with names as literals and types deduced from the members and
// function signatures, so a registration cannot disagree with the C++ type:
//
//   IMPLEMENT_UCLASS(ALiftBase, "/Script/UmbrixGame", nullptr, CLASS_None)
//   void ALiftBase::RegisterReflection(TClassBuilder<ALiftBase>& B)
//   {
//       UMBRIX_PROPERTY(B, BasedCharacters, CPF_None);
//       B.Function<&ALiftBase::HasBasedCharacters>("HasBasedCharacters", FUNC_BlueprintCallable);
//       B.Function<&ALiftBase::AddBasedCharacter_Implementation>(
//           "AddBasedCharacter", FUNC_Event | FUNC_BlueprintEvent, {"BasedCharacter"});
//   }
//
// Parameters are named in declaration order; the result becomes the output "ReturnValue".
// By value is an input, `const T&` a constant reference input, `T&` an output; mark an in/out
// reference with Ref("Name"). The registered name of a class is its native name without the
// prefix letter (AUmbrixBaseCharacter is "UmbrixBaseCharacter").

#include "Engine/Core/Array.h"
#include "Engine/Core/Assert.h"
#include "Engine/Object/Enum.h"
#include "Engine/Object/Object.h"
#include "Engine/Object/Package.h"
#include "Engine/Object/Registry.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <cstddef>
#include <initializer_list>
#include <tuple>
#include <type_traits>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Records the engine core declares without a StaticStruct member (FVector, FRotator, ...).
template <typename T>
struct TBaseStructure;

template <typename T>
concept CHasStaticStruct = requires
{
    {
        T::StaticStruct()
        } -> std::same_as<UScriptStruct*>;
};

template <typename T>
UScriptStruct* StructOf()
{
    if constexpr (CHasStaticStruct<T>)
    {
        return T::StaticStruct();
    }
    else
    {
        return TBaseStructure<T>::Get();
    }
}

namespace ObjectRegistration
{
template <typename T>
struct TIsArray : std::false_type
{
};
template <typename E>
struct TIsArray<std::vector<E>> : std::true_type
{
    using Element = E;
};
template <typename T>
struct TIsWeak : std::false_type
{
};
template <typename E>
struct TIsWeak<TWeakObjectPtr<E>> : std::true_type
{
    using Element = E;
};
template <typename T>
struct TIsEnumAsByte : std::false_type
{
};
template <typename E>
struct TIsEnumAsByte<TEnumAsByte<E>> : std::true_type
{
    using Enum = E;
};

template <typename E>
const FScriptArrayOps& ArrayOpsFor()
{
    static const FScriptArrayOps Ops{
        [](const void* A) { return static_cast<int32>(static_cast<const std::vector<E>*>(A)->size()); },
        [](void* A, int32 N) { static_cast<std::vector<E>*>(A)->resize(static_cast<size_t>(N < 0 ? 0 : N)); },
        [](void* A) -> void* { return static_cast<std::vector<E>*>(A)->data(); },
        [](void* A, int32 I)
        {
            auto* V = static_cast<std::vector<E>*>(A);
            V->erase(V->begin() + I);
        },
    };
    return Ops;
}

// The reflected property for a C++ member or parameter type.
template <typename T>
std::unique_ptr<FProperty> MakeProperty(FName Name, int32 Offset, EPropertyFlags Flags)
{
    if constexpr (std::is_array_v<T>)
    {
        auto P = MakeProperty<std::remove_extent_t<T>>(Name, Offset, Flags);
        P->SetArrayDim(static_cast<int32>(std::extent_v<T>));
        return P;
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        return std::make_unique<FBoolProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, int32>)
    {
        return std::make_unique<FIntProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, float>)
    {
        return std::make_unique<FFloatProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, uint8>)
    {
        return std::make_unique<FByteProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_enum_v<T>)
    {
        static_assert(sizeof(T) == 1, "reflected enums are stored in one byte: give the enum uint8 storage");
        return std::make_unique<FByteProperty>(Name, Offset, Flags, StaticEnum<T>());
    }
    else if constexpr (TIsEnumAsByte<T>::value)
    {
        return std::make_unique<FByteProperty>(Name, Offset, Flags,
                                               StaticEnum<typename TIsEnumAsByte<T>::Enum>());
    }
    else if constexpr (std::is_same_v<T, FName>)
    {
        return std::make_unique<FNameProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, FString>)
    {
        return std::make_unique<FStrProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_same_v<T, FText>)
    {
        return std::make_unique<FTextProperty>(Name, Offset, Flags);
    }
    else if constexpr (std::is_pointer_v<T>)
    {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        static_assert(std::is_base_of_v<UObject, Pointee>, "reflected pointers must point to objects");
        return std::make_unique<FObjectProperty>(Name, Offset, Flags, Pointee::StaticClass());
    }
    else if constexpr (TIsWeak<T>::value)
    {
        return std::make_unique<FWeakObjectProperty>(Name, Offset, Flags, TIsWeak<T>::Element::StaticClass());
    }
    else if constexpr (TIsArray<T>::value)
    {
        using E = typename TIsArray<T>::Element;
        static_assert(!TIsArray<E>::value, "arrays of arrays are not reflected");
        return std::make_unique<FArrayProperty>(
            Name, Offset, Flags, static_cast<int32>(sizeof(T)), static_cast<int32>(alignof(T)),
            &TypeOpsFor<T>(), &ArrayOpsFor<E>(), MakeProperty<E>(Name, 0, Flags & ~CPF_ParmFlags));
    }
    else
    {
        return std::make_unique<FStructProperty>(Name, Offset, Flags, StructOf<T>());
    }
}

// Finds the byte and bit that a one-bit field occupies, by setting it in a zeroed buffer.
// Records only: a class has a vtable, and its storage cannot stand in for an object.
template <typename S>
std::pair<int32, uint8> FindBitField(void (*SetBit)(void*))
{
    static_assert(!std::is_polymorphic_v<S>,
                  "one-bit fields are reflected on records; use bool members on classes");
    alignas(S) unsigned char Buffer[sizeof(S)] = {};
    SetBit(Buffer);
    for (size_t I = 0; I < sizeof(S); ++I)
    {
        if (Buffer[I] != 0)
        {
            UMBRIX_CHECK((Buffer[I] & (Buffer[I] - 1)) == 0, "a bit field must be exactly one bit wide");
            return {static_cast<int32>(I), static_cast<uint8>(Buffer[I])};
        }
    }
    UMBRIX_FATAL("the bit field setter set no bit");
}

// The registered short name of a native class: its native name without the prefix letter.
FString StripNativePrefix(const char* NativeName);
} // namespace ObjectRegistration

// One parameter's name, in declaration order, with extra flags (Ref) or a declared default.
struct FParamDecl
{
    FParamDecl(const char* InName) : Name(InName) {}
    FParamDecl(const char* InName, EPropertyFlags InFlags, const char* InDefault = nullptr)
        : Name(InName), ExtraFlags(InFlags), Default(InDefault)
    {
    }
    const char* Name;
    EPropertyFlags ExtraFlags = CPF_None;
    const char* Default = nullptr;
};
// A by-reference in/out parameter (`T&` that the caller also passes in).
inline FParamDecl Ref(const char* Name)
{
    return FParamDecl(Name, CPF_ReferenceParm);
}
// A parameter with the default value a script node shows ("0.2", "true").
inline FParamDecl WithDefault(const char* Name, const char* Value)
{
    return FParamDecl(Name, CPF_None, Value);
}

namespace ObjectRegistration
{
template <typename F>
struct TFunctionTraits;

template <typename R, typename... A>
struct TFunctionTraits<R (*)(A...)>
{
    using Return = R;
    using Args = std::tuple<A...>;
    using Class = void;
    static constexpr bool IsStatic = true;
    static constexpr bool IsConst = false;
};
template <typename R, typename C, typename... A>
struct TFunctionTraits<R (C::*)(A...)>
{
    using Return = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool IsStatic = false;
    static constexpr bool IsConst = false;
};
template <typename R, typename C, typename... A>
struct TFunctionTraits<R (C::*)(A...) const>
{
    using Return = R;
    using Args = std::tuple<A...>;
    using Class = C;
    static constexpr bool IsStatic = false;
    static constexpr bool IsConst = true;
};

template <typename A>
constexpr EPropertyFlags ParamFlagsFor()
{
    if constexpr (std::is_lvalue_reference_v<A> && std::is_const_v<std::remove_reference_t<A>>)
    {
        return CPF_Parm | CPF_OutParm | CPF_ReferenceParm | CPF_ConstParm;
    }
    else if constexpr (std::is_lvalue_reference_v<A>)
    {
        return CPF_Parm | CPF_OutParm;
    }
    else
    {
        return CPF_Parm;
    }
}

template <typename Tuple, size_t... I>
void AddParams(UFunction& Function, std::initializer_list<FParamDecl> Decls, std::index_sequence<I...>)
{
    [[maybe_unused]] const FParamDecl* D = Decls.begin();
    (
        [&]
        {
            using A = std::tuple_element_t<I, Tuple>;
            static_assert(!std::is_rvalue_reference_v<A>, "parameters are passed by value or by reference");
            EPropertyFlags Flags = ParamFlagsFor<A>() | D[I].ExtraFlags;
            Function.AddParam(MakeProperty<std::remove_cvref_t<A>>(D[I].Name, 0, Flags));
            if (D[I].Default)
            {
                Function.SetMetaData(FString("CPP_Default_") + D[I].Name, D[I].Default);
                Function.AddFunctionFlags(FUNC_HasDefaults);
            }
        }(),
        ...);
}

// The native entry of a function: reads each parameter from the frame in declaration order,
// calls the C++ function and writes the result into the frame. Outputs are written in place.
template <auto Fn>
struct TNativeThunk
{
    using Traits = TFunctionTraits<decltype(Fn)>;

    static void Exec(UObject* Context, FFrame& Stack)
    {
        Call(Context, Stack, std::make_index_sequence<std::tuple_size_v<typename Traits::Args>>{});
    }

    template <size_t... I>
    static void Call([[maybe_unused]] UObject* Context, FFrame& Stack, std::index_sequence<I...>)
    {
        // Braced initialisation evaluates in order: parameters are read in declaration order.
        std::tuple<std::remove_cvref_t<std::tuple_element_t<I, typename Traits::Args>>&...> Refs{
            Stack
                .StepCompiledInRef<std::remove_cvref_t<std::tuple_element_t<I, typename Traits::Args>>>()...};
        auto Invoke = [&]() -> decltype(auto)
        {
            if constexpr (Traits::IsStatic)
            {
                return Fn(std::get<I>(Refs)...);
            }
            else
            {
                return (static_cast<typename Traits::Class*>(Context)->*Fn)(std::get<I>(Refs)...);
            }
        };
        if constexpr (std::is_void_v<typename Traits::Return>)
        {
            Invoke();
        }
        else
        {
            Stack.ReturnRef<std::remove_cvref_t<typename Traits::Return>>() = Invoke();
        }
    }
};

void FinishFunction(UFunction& Function);
} // namespace ObjectRegistration

// Members shared by the class and record builders.
template <typename T, typename Derived>
class TStructBuilderBase
{
public:
    // Use UMBRIX_PROPERTY, which passes the name, the type and the offset of a member.
    template <typename M>
    Derived& Property(const char* Name, size_t Offset, EPropertyFlags Flags)
    {
        Last =
            Target->AddProperty(ObjectRegistration::MakeProperty<M>(Name, static_cast<int32>(Offset), Flags));
        return static_cast<Derived&>(*this);
    }
    // Holds the property registered last (a float or a record of floats) to Range:
    //   UMBRIX_PROPERTY(B, GravityScale, Tuning).InRange(WorldRange::GravityScale);
    Derived& InRange(const FValueRange& Range)
    {
        UMBRIX_CHECK(Last != nullptr && (Last->GetKind() == EPropertyKind::Float ||
                                         Last->GetKind() == EPropertyKind::Struct),
                     "a value range is for a float or a record of floats");
        Last->SetValueRange(&Range);
        return static_cast<Derived&>(*this);
    }
    // Use UMBRIX_BITFIELD for one-bit fields packed in a word.
    Derived& BitField(const char* Name, void (*SetBit)(void*), EPropertyFlags Flags)
    {
        const auto [Offset, Mask] = ObjectRegistration::FindBitField<T>(SetBit);
        Last = Target->AddProperty(std::make_unique<FBoolProperty>(Name, Offset, Flags, Mask));
        return static_cast<Derived&>(*this);
    }

protected:
    explicit TStructBuilderBase(UStruct* InTarget) : Target(InTarget) {}
    UStruct* Target;
    FProperty* Last = nullptr;
};

template <typename T>
class TClassBuilder : public TStructBuilderBase<T, TClassBuilder<T>>
{
public:
    explicit TClassBuilder(UClass* InClass) : TStructBuilderBase<T, TClassBuilder<T>>(InClass), Class(InClass)
    {
    }
    UClass* GetClass() const { return Class; }

    // A function with a native body. FUNC_Native, FUNC_Static, FUNC_Const, FUNC_HasOutParms and
    // FUNC_Public (unless another access is given) follow from the signature; a function that is
    // not an event cannot be overridden and is FUNC_Final; a pure function is also callable.
    template <auto Fn>
    TClassBuilder& Function(const char* Name, uint32 Flags, std::initializer_list<FParamDecl> Params = {})
    {
        using Traits = ObjectRegistration::TFunctionTraits<decltype(Fn)>;
        static_assert(Traits::IsStatic || std::is_base_of_v<typename Traits::Class, T>,
                      "a member function must belong to the class or one of its parents");
        uint32 All = Flags | FUNC_Native;
        All |= Traits::IsStatic ? FUNC_Static : 0u;
        All |= Traits::IsConst ? FUNC_Const : 0u;
        auto F = NewFunction<typename Traits::Args>(Name, All, Params);
        if constexpr (!std::is_void_v<typename Traits::Return>)
        {
            F->AddParam(ObjectRegistration::MakeProperty<std::remove_cvref_t<typename Traits::Return>>(
                "ReturnValue", 0, CPF_Parm | CPF_OutParm | CPF_ReturnParm));
        }
        F->SetNativeFunc(&ObjectRegistration::TNativeThunk<Fn>::Exec);
        ObjectRegistration::FinishFunction(*F);
        Class->AddFunction(std::move(F));
        return *this;
    }

    // A script event with no native body (content implements it, or nothing happens).
    // Signature is the C++ function type of the event, e.g. void(const FHitResult&).
    template <typename Signature>
    TClassBuilder& Event(const char* Name, uint32 Flags, std::initializer_list<FParamDecl> Params = {})
    {
        using Traits = ObjectRegistration::TFunctionTraits<Signature*>;
        static_assert(std::is_void_v<typename Traits::Return>, "script events return nothing");
        auto F = NewFunction<typename Traits::Args>(Name, Flags | FUNC_Event | FUNC_BlueprintEvent, Params);
        ObjectRegistration::FinishFunction(*F);
        Class->AddFunction(std::move(F));
        return *this;
    }

    // Types declared with this class.
    TClassBuilder& Enum(UEnum* E)
    {
        E->SetOwnerClass(Class);
        Class->AddChildEnum(E);
        return *this;
    }
    TClassBuilder& Struct(UScriptStruct* S)
    {
        S->SetOwnerClass(Class);
        Class->AddChildStruct(S);
        return *this;
    }

private:
    template <typename Args>
    std::unique_ptr<UFunction> NewFunction(const char* Name, uint32 Flags,
                                           std::initializer_list<FParamDecl> Params)
    {
        constexpr size_t Arity = std::tuple_size_v<Args>;
        UMBRIX_CHECK(Params.size() == Arity, FString("function ") + Name + ": give one name per parameter");
        auto F = std::make_unique<UFunction>(Name, Class, Flags);
        ObjectRegistration::AddParams<Args>(*F, Params, std::make_index_sequence<Arity>{});
        return F;
    }
    UClass* Class;
};

template <typename T>
class TStructBuilder : public TStructBuilderBase<T, TStructBuilder<T>>
{
public:
    explicit TStructBuilder(UScriptStruct* InStruct) : TStructBuilderBase<T, TStructBuilder<T>>(InStruct) {}
};

#define UMBRIX_OFFSET_OF(Type, Member) offsetof(Type, Member)

// Registers the member `Member` of ThisClass under its own name.
#define UMBRIX_PROPERTY(Builder, Member, Flags)                                                              \
    (Builder).template Property<decltype(ThisClass::Member)>(#Member, UMBRIX_OFFSET_OF(ThisClass, Member),   \
                                                             Flags)

// Registers the one-bit field `Member` of ThisClass under its own name.
#define UMBRIX_BITFIELD(Builder, Member, Flags)                                                              \
    (Builder).BitField(                                                                                      \
        #Member, [](void* Storage) { static_cast<ThisClass*>(Storage)->Member = 1; }, Flags)

namespace ObjectRegistration
{
struct FNativeClassParams
{
    const char* NativeName;
    const char* PackagePath;
    const char* ConfigName; // null: the parent's
    uint32 ClassFlags;
    UClass* SuperClass;
    FClassConstructor Constructor;
};
// Creates the class object (steps the class builders share) and caches it in Cache.
UClass* CreateNativeClass(UClass*& Cache, const FNativeClassParams& Params);

template <typename T>
UObject* ConstructInstance(const FObjectInitializer& Initializer)
{
    return new T(Initializer);
}

template <typename T>
void ConstructNativeClass(UClass*& Cache)
{
    static_assert(std::is_same_v<typename T::ThisClass, T>, "the class body must start with DECLARE_UCLASS");
    static_assert(std::is_same_v<typename T::Super, FNoSuperClass> || std::is_base_of_v<typename T::Super, T>,
                  "DECLARE_UCLASS names a parent the class does not derive from");
    UClass* SuperClass = nullptr;
    if constexpr (!std::is_same_v<typename T::Super, FNoSuperClass>)
    {
        SuperClass = T::Super::StaticClass();
    }
    if (Cache != nullptr)
    {
        return; // constructed while the parent was being constructed
    }
    FClassConstructor Constructor = nullptr;
    if constexpr (!std::is_abstract_v<T>)
    {
        Constructor = &ConstructInstance<T>;
    }
    UClass* Class =
        CreateNativeClass(Cache, {T::StaticNativeName(), T::StaticPackagePath(), T::StaticConfigName(),
                                  T::StaticClassFlags(), SuperClass, Constructor});
    TClassBuilder<T> Builder(Class);
    T::RegisterReflection(Builder);
    Class->Link();
}

UScriptStruct* CreateNativeStruct(UScriptStruct*& Cache, const char* NativeName, const char* PackagePath,
                                  int32 Size, int32 Alignment, const FPropertyTypeOps* Ops);

template <typename S, typename Register>
UScriptStruct* ConstructNativeStruct(UScriptStruct*& Cache, const char* NativeName, const char* PackagePath,
                                     Register&& RegisterFn)
{
    if (Cache == nullptr)
    {
        UScriptStruct* Struct =
            CreateNativeStruct(Cache, NativeName, PackagePath, static_cast<int32>(sizeof(S)),
                               static_cast<int32>(alignof(S)), &TypeOpsFor<S>());
        TStructBuilder<S> Builder(Struct);
        RegisterFn(Builder);
    }
    return Cache;
}

// A namespaced enum ("EName::Entry") with values 0, 1, ... in order and the generated last
// entry "EName::EName_MAX"; or a plain enum with its entries as given.
UEnum* CreateNamespacedEnum(const char* EnumName, const char* PackagePath,
                            std::initializer_list<const char*> Entries);
UEnum* CreatePlainEnum(const char* EnumName, const char* PackagePath,
                       std::initializer_list<std::pair<const char*, int64>> Entries);
} // namespace ObjectRegistration

// In the class body's .cpp: defines StaticClass and the class's registration attributes.
// ConfigName null takes the parent's config file name.
#define IMPLEMENT_UCLASS(TClass, PackagePath, ConfigName, Flags)                                             \
    const char* TClass::StaticPackagePath()                                                                  \
    {                                                                                                        \
        return PackagePath;                                                                                  \
    }                                                                                                        \
    const char* TClass::StaticConfigName()                                                                   \
    {                                                                                                        \
        return ConfigName;                                                                                   \
    }                                                                                                        \
    uint32 TClass::StaticClassFlags()                                                                        \
    {                                                                                                        \
        return Flags;                                                                                        \
    }                                                                                                        \
    UClass* TClass::StaticClass()                                                                            \
    {                                                                                                        \
        static UClass* Class = nullptr;                                                                      \
        if (Class == nullptr)                                                                                \
        {                                                                                                    \
            ::ObjectRegistration::ConstructNativeClass<TClass>(Class);                                       \
        }                                                                                                    \
        return Class;                                                                                        \
    }

// Queues a class's construction for start-up (ProcessNewlyLoadedObjects).
#define UMBRIX_DEFER_CLASS_REGISTRATION(TClass)                                                              \
    static const bool UMBRIX_CONCAT(GDeferred_, TClass) =                                                    \
        (::Registry::DeferClassRegistration(#TClass, [] { TClass::StaticClass(); }), true)

#define UMBRIX_CONCAT_INNER(A, B) A##B
#define UMBRIX_CONCAT(A, B) UMBRIX_CONCAT_INNER(A, B)

// In a record's body: its registration entry points.
#define DECLARE_USTRUCT(TStruct)                                                                             \
public:                                                                                                      \
    using ThisClass = TStruct;                                                                               \
    static UScriptStruct* StaticStruct();                                                                    \
    static void RegisterReflection(TStructBuilder<TStruct>& Builder);

#define IMPLEMENT_USTRUCT(TStruct, PackagePath)                                                              \
    UScriptStruct* TStruct::StaticStruct()                                                                   \
    {                                                                                                        \
        static UScriptStruct* Struct = nullptr;                                                              \
        return ::ObjectRegistration::ConstructNativeStruct<TStruct>(                                         \
            Struct, #TStruct, PackagePath,                                                                   \
            [](TStructBuilder<TStruct>& Builder) { TStruct::RegisterReflection(Builder); });                 \
    }

// Declares the registered UEnum of a C++ enum (put it right after the enum, in the header).
#define UMBRIX_DECLARE_ENUM(TEnum)                                                                           \
    template <>                                                                                              \
    UEnum* StaticEnum<TEnum>();
// Defines it in a .cpp. Entries of a namespaced enum: UMBRIX_IMPLEMENT_NAMESPACED_ENUM(
//   EMySoundClass::Type, "EMySoundClass", "/Script/UmbrixGame", {"Master", "Music", ...}).
#define UMBRIX_IMPLEMENT_NAMESPACED_ENUM(TEnum, Name, PackagePath, ...)                                      \
    template <>                                                                                              \
    UEnum* StaticEnum<TEnum>()                                                                               \
    {                                                                                                        \
        static UEnum* Enum = ::ObjectRegistration::CreateNamespacedEnum(Name, PackagePath, __VA_ARGS__);     \
        return Enum;                                                                                         \
    }
#define UMBRIX_IMPLEMENT_PLAIN_ENUM(TEnum, Name, PackagePath, ...)                                           \
    template <>                                                                                              \
    UEnum* StaticEnum<TEnum>()                                                                               \
    {                                                                                                        \
        static UEnum* Enum = ::ObjectRegistration::CreatePlainEnum(Name, PackagePath, __VA_ARGS__);          \
        return Enum;                                                                                         \
    }
