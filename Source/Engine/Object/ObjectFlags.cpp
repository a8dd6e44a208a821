/*
 * Turns a flag word into the names of the bits set in it. The three public functions each hold a
 * fixed table of bit and name pairs and hand it, with the word, to the shared Names template,
 * which walks the rows from top to bottom. A set bit that has no row is dropped silently, so a
 * flag added to the header needs a row here as well.
 */
#include "Engine/Object/ObjectFlags.h"

#include <bit>
#include <utility>

namespace
{
// T is deduced from both the word and the table, so the two must agree, and it must be an unsigned
// integer because std::popcount takes no enum. Passing the table as an array reference keeps its
// length N, so no end marker is needed.
template <typename T, size_t N>
std::vector<std::string_view> Names(T Flags, const std::pair<T, const char*> (&Table)[N])
{
    std::vector<std::string_view> Out;
    // Each row stands for one distinct bit, so the count of set bits is the most names that can
    // come out and the vector allocates at most once. A zero word gives an empty list.
    Out.reserve(static_cast<size_t>(std::popcount(Flags)));
    for (const auto& [Bit, Name] : Table)
    {
        // The test runs in the full width of T, so high property bits count: 0x1000000001 gives
        // CPF_Edit, then CPF_NoDestructor.
        if ((Flags & Bit) != 0)
        {
            Out.emplace_back(Name);
        }
    }
    return Out;
}
} // namespace

namespace ObjectFlagNames
{
std::vector<std::string_view> PropertyFlags(EPropertyFlags Flags)
{
    // Nothing sorts the result: the header's promise of lowest bit first holds only while the rows
    // stay in ascending value.
    static const std::pair<EPropertyFlags, const char*> Table[] = {
        {CPF_Edit, "CPF_Edit"},
        {CPF_ConstParm, "CPF_ConstParm"},
        {CPF_BlueprintVisible, "CPF_BlueprintVisible"},
        {CPF_ExportObject, "CPF_ExportObject"},
        {CPF_BlueprintReadOnly, "CPF_BlueprintReadOnly"},
        {CPF_Net, "CPF_Net"},
        {CPF_EditFixedSize, "CPF_EditFixedSize"},
        {CPF_Parm, "CPF_Parm"},
        {CPF_OutParm, "CPF_OutParm"},
        {CPF_ZeroConstructor, "CPF_ZeroConstructor"},
        {CPF_ReturnParm, "CPF_ReturnParm"},
        {CPF_DisableEditOnTemplate, "CPF_DisableEditOnTemplate"},
        {CPF_Transient, "CPF_Transient"},
        {CPF_Config, "CPF_Config"},
        {CPF_DisableEditOnInstance, "CPF_DisableEditOnInstance"},
        {CPF_EditConst, "CPF_EditConst"},
        {CPF_GlobalConfig, "CPF_GlobalConfig"},
        {CPF_InstancedReference, "CPF_InstancedReference"},
        {CPF_DuplicateTransient, "CPF_DuplicateTransient"},
        {CPF_SubobjectReference, "CPF_SubobjectReference"},
        {CPF_SaveGame, "CPF_SaveGame"},
        {CPF_NoClear, "CPF_NoClear"},
        {CPF_ReferenceParm, "CPF_ReferenceParm"},
        {CPF_BlueprintAssignable, "CPF_BlueprintAssignable"},
        {CPF_Deprecated, "CPF_Deprecated"},
        {CPF_IsPlainOldData, "CPF_IsPlainOldData"},
        {CPF_NoDestructor, "CPF_NoDestructor"},
        {CPF_Protected, "CPF_Protected"},
        {CPF_BlueprintCallable, "CPF_BlueprintCallable"},
    };
    return Names(Flags, Table);
}

std::vector<std::string_view> FunctionFlags(uint32 Flags)
{
    // The rows hold uint32 rather than EFunctionFlags to match the parameter; the enumerators
    // convert implicitly. For example, 0x2400 gives FUNC_Native (0x400), then FUNC_Static
    // (0x2000).
    static const std::pair<uint32, const char*> Table[] = {
        {FUNC_Final, "FUNC_Final"},
        {FUNC_RequiredAPI, "FUNC_RequiredAPI"},
        {FUNC_BlueprintAuthorityOnly, "FUNC_BlueprintAuthorityOnly"},
        {FUNC_BlueprintCosmetic, "FUNC_BlueprintCosmetic"},
        {FUNC_Net, "FUNC_Net"},
        {FUNC_NetReliable, "FUNC_NetReliable"},
        {FUNC_Exec, "FUNC_Exec"},
        {FUNC_Native, "FUNC_Native"},
        {FUNC_Event, "FUNC_Event"},
        {FUNC_Static, "FUNC_Static"},
        {FUNC_Public, "FUNC_Public"},
        {FUNC_Private, "FUNC_Private"},
        {FUNC_Protected, "FUNC_Protected"},
        {FUNC_Delegate, "FUNC_Delegate"},
        {FUNC_HasOutParms, "FUNC_HasOutParms"},
        {FUNC_HasDefaults, "FUNC_HasDefaults"},
        {FUNC_BlueprintCallable, "FUNC_BlueprintCallable"},
        {FUNC_BlueprintEvent, "FUNC_BlueprintEvent"},
        {FUNC_BlueprintPure, "FUNC_BlueprintPure"},
        {FUNC_Const, "FUNC_Const"},
    };
    return Names(Flags, Table);
}

std::vector<std::string_view> ClassFlags(uint32 Flags)
{
    // Combined masks have no row of their own: CLASS_Inherit comes out as the names of its single
    // bits.
    static const std::pair<uint32, const char*> Table[] = {
        {CLASS_Abstract, "CLASS_Abstract"},
        {CLASS_DefaultConfig, "CLASS_DefaultConfig"},
        {CLASS_Config, "CLASS_Config"},
        {CLASS_Transient, "CLASS_Transient"},
        {CLASS_Parsed, "CLASS_Parsed"},
        {CLASS_Native, "CLASS_Native"},
        {CLASS_NotPlaceable, "CLASS_NotPlaceable"},
        {CLASS_PerObjectConfig, "CLASS_PerObjectConfig"},
        {CLASS_EditInlineNew, "CLASS_EditInlineNew"},
        {CLASS_CollapseCategories, "CLASS_CollapseCategories"},
        {CLASS_Interface, "CLASS_Interface"},
        {CLASS_Const, "CLASS_Const"},
        {CLASS_CompiledFromBlueprint, "CLASS_CompiledFromBlueprint"},
        {CLASS_MinimalAPI, "CLASS_MinimalAPI"},
        {CLASS_RequiredAPI, "CLASS_RequiredAPI"},
        {CLASS_DefaultToInstanced, "CLASS_DefaultToInstanced"},
        {CLASS_HasInstancedReference, "CLASS_HasInstancedReference"},
        {CLASS_Hidden, "CLASS_Hidden"},
        {CLASS_Deprecated, "CLASS_Deprecated"},
        {CLASS_HideDropDown, "CLASS_HideDropDown"},
        {CLASS_GlobalUserConfig, "CLASS_GlobalUserConfig"},
        {CLASS_Intrinsic, "CLASS_Intrinsic"},
        {CLASS_Constructed, "CLASS_Constructed"},
        {CLASS_ConfigDoNotCheckDefaults, "CLASS_ConfigDoNotCheckDefaults"},
    };
    return Names(Flags, Table);
}
} // namespace ObjectFlagNames
