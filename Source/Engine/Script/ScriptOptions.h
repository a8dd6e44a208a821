#pragma once

// TScriptOptions: the named options of a script call that is not a reflected function, such as
// the world's methods (world:addBox{Center=, Extent=}). Each option is declared with a member of
// a C++ record and read into it through the reflected property of the member's type, so its
// values follow the rules and messages of function parameters ("option 'Center': expects a
// Vector table, got number 3"). A class option takes a class or a registered class name, as
// umbrix.class does. Options left out keep the record's value; a std::optional member tells
// whether its option was given.
//
//   struct FBoxOptions { FVector Center; std::optional<FVector> Extent; };
//   static const auto Options = TScriptOptions<FBoxOptions>("world:addBox")
//                                   .Add<&FBoxOptions::Center>("Center")
//                                   .Add<&FBoxOptions::Extent>("Extent", EScriptOption::Required);
//   FBoxOptions Box;
//   if (const TResult<void> Read = Options.Read(L, 2, Box); !Read) ...
//
// Built once (static): reading looks up each option's name in the table, nothing more.

#include "Engine/Core/Result.h"
#include "Engine/Object/ClassBuilder.h"

#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

struct lua_State;

enum class EScriptOption : uint8
{
    Optional,
    Required,
};

class FScriptOptions
{
public:
    // Call names the call in messages ("world:spawn").
    explicit FScriptOptions(const char* InCall) : Call(InCall) {}
    FScriptOptions(FScriptOptions&&) = default;

    // Reads the table at Index (nil or none: no options) into Record. A key that is no option
    // is refused, unless Others is given: it then receives those keys, sorted (the caller
    // handles them; they must be strings). The error names the call ("world:addBox: option
    // ..."); its kind is NotFound for an unknown option or class, else Invalid.
    TResult<void> ReadInto(lua_State* L, int Index, void* Record, std::vector<FString>* Others) const;

    // "world:spawn".
    const FString& GetCall() const { return Call; }

    // " (did you mean 'Location'?)" when Key looks like a misspelled option, else empty.
    FString Suggest(std::string_view Key) const;

protected:
    struct FOption
    {
        FString Name;
        // The value's reflected type; null for a class option.
        std::unique_ptr<FProperty> Property;
        // Where the value goes in the record (for a std::optional member: its value, emplaced).
        void* (*Target)(void* Record);
        // A class option's values are this class or subclasses of it.
        UClass* BaseClass = nullptr;
        bool bRequired = false;
    };
    void AddOption(FOption Option) { Options.push_back(std::move(Option)); }

private:
    TResult<void> ReadOption(lua_State* L, int ValueIndex, const FOption& Option, void* Record) const;

    FString Call;
    std::vector<FOption> Options;
};

namespace ScriptOptionsDetail
{
template <typename M>
struct TMemberTraits;
template <typename R, typename T>
struct TMemberTraits<T R::*>
{
    using Record = R;
    using Type = T;
};
template <typename T>
struct TOptionalValue
{
    using Type = T;
    static constexpr bool bIsOptional = false;
};
template <typename T>
struct TOptionalValue<std::optional<T>>
{
    using Type = T;
    static constexpr bool bIsOptional = true;
};

template <auto Member>
void* TargetOf(void* Record)
{
    using Traits = TMemberTraits<decltype(Member)>;
    auto& Value = static_cast<typename Traits::Record*>(Record)->*Member;
    if constexpr (TOptionalValue<typename Traits::Type>::bIsOptional)
    {
        return &Value.emplace();
    }
    else
    {
        return &Value;
    }
}
} // namespace ScriptOptionsDetail

template <typename TRecord>
class TScriptOptions : public FScriptOptions
{
public:
    explicit TScriptOptions(const char* InCall) : FScriptOptions(InCall) {}

    // An option read through the reflected type of Member (or of the value of a std::optional).
    template <auto Member>
    TScriptOptions&& Add(const char* Name, EScriptOption Kind = EScriptOption::Optional) &&
    {
        using Traits = ScriptOptionsDetail::TMemberTraits<decltype(Member)>;
        static_assert(std::is_same_v<typename Traits::Record, TRecord>,
                      "the member belongs to another record");
        using Value = typename ScriptOptionsDetail::TOptionalValue<typename Traits::Type>::Type;
        AddOption({Name, ObjectRegistration::MakeProperty<Value>(Name, 0, CPF_Parm),
                   &ScriptOptionsDetail::TargetOf<Member>, nullptr, Kind == EScriptOption::Required});
        return std::move(*this);
    }

    // A class option (a UClass* member): a class or a class name, BaseClass or a subclass of it.
    template <auto Member>
    TScriptOptions&& AddClass(const char* Name, UClass* BaseClass,
                              EScriptOption Kind = EScriptOption::Optional) &&
    {
        using Traits = ScriptOptionsDetail::TMemberTraits<decltype(Member)>;
        static_assert(std::is_same_v<typename Traits::Record, TRecord>,
                      "the member belongs to another record");
        static_assert(std::is_same_v<typename Traits::Type, UClass*>,
                      "a class option is read into a UClass*");
        AddOption({Name, nullptr, &ScriptOptionsDetail::TargetOf<Member>, BaseClass,
                   Kind == EScriptOption::Required});
        return std::move(*this);
    }

    TResult<void> Read(lua_State* L, int Index, TRecord& Record, std::vector<FString>* Others = nullptr) const
    {
        return ReadInto(L, Index, &Record, Others);
    }
};
