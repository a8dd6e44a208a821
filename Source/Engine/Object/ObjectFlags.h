/*
 * Defines four independent sets of single-bit flags and declares the functions that turn three of
 * them into names. Objects, classes and functions use 32-bit unscoped enums, each with an
 * operator| that keeps the enum type; properties use a plain 64-bit integer, as some of their bits
 * lie above bit 31. The same value means different things in different sets, so a word has to stay
 * with its own set. A new class, property or function flag also needs a row in its name table in
 * ObjectFlags.cpp.
 */
#pragma once

// Flag sets of the object model: object, class, property and function flags, with the engine's
// names (used by the registry dump and by content tools).

#include "Engine/Core/CoreTypes.h"

#include <string>
#include <string_view>
#include <vector>

// Object flags.
enum EObjectFlags : uint32
{
    RF_NoFlags = 0,
    RF_Public = 0x1,
    RF_Standalone = 0x2,
    RF_Transient = 0x8,
    RF_ClassDefaultObject = 0x10,
    RF_ArchetypeObject = 0x20,
    RF_DefaultSubObject = 0x40,
    RF_PendingKill = 0x80,
    RF_BeginDestroyed = 0x100,
    RF_MarkAsNative = 0x200,
};
// The built-in | on an unscoped enum gives an integer, which does not convert back to the enum
// implicitly, so the overload casts it back. RF_Public | RF_Standalone, as CreatePackage passes,
// is 0x3.
constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B)
{
    return static_cast<EObjectFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

// Class flags.
enum EClassFlags : uint32
{
    CLASS_None = 0,
    // Not in CLASS_Inherit, so that mask does not carry it from a parent to its subclasses.
    CLASS_Abstract = 0x1,
    CLASS_DefaultConfig = 0x2,
    CLASS_Config = 0x4,
    // Equal in value to RF_Transient, while CPF_Transient is 0x2000: a shared word in the names
    // says nothing about the bit.
    CLASS_Transient = 0x8,
    CLASS_Parsed = 0x10,
    CLASS_Native = 0x80,
    CLASS_NotPlaceable = 0x200,
    CLASS_PerObjectConfig = 0x400,
    CLASS_EditInlineNew = 0x1000,
    CLASS_CollapseCategories = 0x2000,
    CLASS_Interface = 0x4000,
    CLASS_Const = 0x10000,
    CLASS_CompiledFromBlueprint = 0x40000,
    CLASS_MinimalAPI = 0x80000,
    CLASS_RequiredAPI = 0x100000,
    CLASS_DefaultToInstanced = 0x200000,
    CLASS_HasInstancedReference = 0x800000,
    CLASS_Hidden = 0x1000000,
    CLASS_Deprecated = 0x2000000,
    CLASS_HideDropDown = 0x4000000,
    CLASS_GlobalUserConfig = 0x8000000,
    CLASS_Intrinsic = 0x10000000,
    CLASS_Constructed = 0x20000000,
    CLASS_ConfigDoNotCheckDefaults = 0x40000000,
};
// Has to be constexpr and return the enum type, because the CLASS_Inherit constant below is built
// with it.
constexpr EClassFlags operator|(EClassFlags A, EClassFlags B)
{
    return static_cast<EClassFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}
// Flags a class takes over from its parent.
inline constexpr EClassFlags CLASS_Inherit =
    CLASS_Transient | CLASS_DefaultConfig | CLASS_Config | CLASS_PerObjectConfig |
    CLASS_ConfigDoNotCheckDefaults | CLASS_NotPlaceable | CLASS_Const | CLASS_HasInstancedReference |
    CLASS_Deprecated | CLASS_DefaultToInstanced | CLASS_GlobalUserConfig;

// Property flags (64 bits).
using EPropertyFlags = uint64;
// These constants are plain uint64 values, so they combine without an overload, but the compiler
// does not stop a flag of another set from being mixed in.
inline constexpr EPropertyFlags CPF_None = 0;
inline constexpr EPropertyFlags CPF_Edit = 0x1;
inline constexpr EPropertyFlags CPF_ConstParm = 0x2;
inline constexpr EPropertyFlags CPF_BlueprintVisible = 0x4;
inline constexpr EPropertyFlags CPF_ExportObject = 0x8;
inline constexpr EPropertyFlags CPF_BlueprintReadOnly = 0x10;
inline constexpr EPropertyFlags CPF_Net = 0x20;
inline constexpr EPropertyFlags CPF_EditFixedSize = 0x40;
inline constexpr EPropertyFlags CPF_Parm = 0x80;
// On a parameter without CPF_ReferenceParm this means output only; with it the parameter is an
// input too. CPF_ConstParm stops it from counting as an output.
inline constexpr EPropertyFlags CPF_OutParm = 0x100;
inline constexpr EPropertyFlags CPF_ZeroConstructor = 0x200;
// Rules a parameter out as an input. FProperty::IsOutputParm does not look at this bit, so a
// return value counts as an output only if it carries CPF_OutParm too.
inline constexpr EPropertyFlags CPF_ReturnParm = 0x400;
inline constexpr EPropertyFlags CPF_DisableEditOnTemplate = 0x800;
inline constexpr EPropertyFlags CPF_Transient = 0x2000;
inline constexpr EPropertyFlags CPF_Config = 0x4000;
inline constexpr EPropertyFlags CPF_DisableEditOnInstance = 0x10000;
inline constexpr EPropertyFlags CPF_EditConst = 0x20000;
inline constexpr EPropertyFlags CPF_GlobalConfig = 0x40000;
inline constexpr EPropertyFlags CPF_InstancedReference = 0x80000;
inline constexpr EPropertyFlags CPF_DuplicateTransient = 0x200000;
inline constexpr EPropertyFlags CPF_SubobjectReference = 0x400000;
inline constexpr EPropertyFlags CPF_SaveGame = 0x1000000;
inline constexpr EPropertyFlags CPF_NoClear = 0x2000000;
inline constexpr EPropertyFlags CPF_ReferenceParm = 0x8000000;
inline constexpr EPropertyFlags CPF_BlueprintAssignable = 0x10000000;
inline constexpr EPropertyFlags CPF_Deprecated = 0x20000000;
// The constructors of the bool, numeric and object properties add this and CPF_ZeroConstructor
// themselves.
inline constexpr EPropertyFlags CPF_IsPlainOldData = 0x40000000;
// Bit 36: keeping a property word in a uint32 would lose this flag and the two after it.
inline constexpr EPropertyFlags CPF_NoDestructor = 0x1000000000ull;
inline constexpr EPropertyFlags CPF_Protected = 0x80000000000ull;
inline constexpr EPropertyFlags CPF_BlueprintCallable = 0x100000000000ull;
// The flags that only parameters carry.
inline constexpr EPropertyFlags CPF_ParmFlags =
    CPF_Parm | CPF_OutParm | CPF_ReturnParm | CPF_ReferenceParm | CPF_ConstParm;

// Function flags.
enum EFunctionFlags : uint32
{
    FUNC_None = 0,
    FUNC_Final = 0x1,
    FUNC_RequiredAPI = 0x2,
    FUNC_BlueprintAuthorityOnly = 0x4,
    FUNC_BlueprintCosmetic = 0x8,
    FUNC_Net = 0x40,
    FUNC_NetReliable = 0x80,
    FUNC_Exec = 0x200,
    FUNC_Native = 0x400,
    FUNC_Event = 0x800,
    FUNC_Static = 0x2000,
    FUNC_Public = 0x20000,
    FUNC_Private = 0x40000,
    FUNC_Protected = 0x80000,
    FUNC_Delegate = 0x100000,
    FUNC_HasOutParms = 0x400000,
    FUNC_HasDefaults = 0x800000,
    FUNC_BlueprintCallable = 0x4000000,
    FUNC_BlueprintEvent = 0x8000000,
    FUNC_BlueprintPure = 0x10000000,
    FUNC_Const = 0x40000000,
};
constexpr EFunctionFlags operator|(EFunctionFlags A, EFunctionFlags B)
{
    return static_cast<EFunctionFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

namespace ObjectFlagNames
{
// The engine's names of the flags set in a word, lowest bit first ("CPF_Edit", ...). The names
// are static text: the views stay valid for the whole run.
std::vector<std::string_view> PropertyFlags(EPropertyFlags Flags);
// This and ClassFlags both take a bare uint32, so the compiler cannot catch a word handed to the
// wrong one: 0x4 reads as FUNC_BlueprintAuthorityOnly here and as CLASS_Config there.
std::vector<std::string_view> FunctionFlags(uint32 Flags);
std::vector<std::string_view> ClassFlags(uint32 Flags);
} // namespace ObjectFlagNames
