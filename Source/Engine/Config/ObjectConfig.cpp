#include "Engine/Config/ObjectConfig.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Config/PropertyText.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Object/Class.h"
#include "Engine/Object/WeakObjectPtr.h"

#include <memory>
#include <unordered_map>

namespace
{
FString ElementKey(const FProperty& Property, int32 Index)
{
    return Property.GetArrayDim() > 1 ? Property.GetName() + "[" + std::to_string(Index) + "]"
                                      : Property.GetName();
}

template <typename F>
void ForEachConfigProperty(const UObject& Object, F&& Visit)
{
    Object.GetClass()->ForEachProperty(
        [&](const FProperty& P)
        {
            if (P.HasAnyPropertyFlags(CPF_Config) && PropertyText::IsSupported(P))
            {
                Visit(P);
            }
        });
}

void LoadDynamicArray(const FArrayProperty& Property, void* ArrayPtr, FName ConfigName,
                      const FString& Section, FConfigResult& Result)
{
    std::vector<FConfigEntryRef> Lines;
    if (!FConfigCache::Get().FindArray(ConfigName, Section, Property.GetName(), Lines))
    {
        return; // neither file mentions it: the property keeps its value
    }
    const FProperty& Inner = *Property.GetInner();
    FScriptArrayHelper Array(Property, ArrayPtr);
    Array.Resize(0);
    for (const FConfigEntryRef& Entry : Lines)
    {
        const int32 Index = Array.Num();
        Array.Resize(Index + 1);
        if (const TResult<void> Read = PropertyText::Read(Inner, Array.GetRawPtr(Index), Entry.Line->Value);
            !Read)
        {
            Array.RemoveAt(Index);
            Result.Warn(*Entry.File, Entry.Line->LineNumber,
                        "[" + Section + "] " + Property.GetName() + ": " + Read.GetError().Message +
                            "; element skipped");
        }
    }
}
// Reads Text into a scratch value of Property (one element) and hands it to Use; false when it
// does not read.
template <typename F>
bool WithScratchValue(const FProperty& Property, std::string_view Text, F&& Use)
{
    std::vector<std::max_align_t> Storage(
        (static_cast<size_t>(Property.GetSize()) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    void* Value = Storage.data();
    Property.InitializeValue(Value);
    const bool bRead = static_cast<bool>(PropertyText::Read(Property, Value, Text));
    if (bRead)
    {
        Use(static_cast<const void*>(Value));
    }
    Property.DestroyValue(Value);
    return bRead;
}

// The group of an array element for a merging save: a record whose first field is a name (an
// action's or axis's mappings, an axis key's shaping) belongs to that name, ignoring case as
// names compare. Other arrays merge whole.
std::function<FString(std::string_view)> GroupOfElement(const FProperty& Inner)
{
    const FStructProperty* Record = CastField<FStructProperty>(&Inner);
    if (Record == nullptr || Record->GetStruct()->GetOwnProperties().empty() ||
        Record->GetStruct()->GetSuperStruct() != nullptr)
    {
        return {};
    }
    const FNameProperty* Key =
        CastField<FNameProperty>(Record->GetStruct()->GetOwnProperties().front().get());
    if (Key == nullptr)
    {
        return {};
    }
    return [Record, Key](std::string_view Text)
    {
        FString Group;
        // An element that does not read is a group of its own text.
        if (!WithScratchValue(
                *Record, Text,
                [&](const void* Value)
                {
                    Group = StringUtil::ToLowerCopy(
                        static_cast<const FName*>(Key->ContainerPtrToValuePtr(Value))->ToString());
                }))
        {
            Group = "\n" + FString(Text);
        }
        return Group;
    };
}

// The owner's own text of a value read from a file (see FConfigEdit::Rewrite).
std::function<std::optional<FString>(std::string_view)> RewriteAs(const FProperty& Property)
{
    return [&Property](std::string_view Text)
    {
        std::optional<FString> Written;
        WithScratchValue(Property, Text,
                         [&](const void* Value) { Written = PropertyText::Export(Property, Value); });
        return Written;
    };
}

// Every config property of Object as the edits a save makes, in declaration order.
std::vector<FConfigEdit> MakeEdits(const UObject& Object)
{
    std::vector<FConfigEdit> Edits;
    ForEachConfigProperty(
        Object,
        [&](const FProperty& P)
        {
            if (const FArrayProperty* Array = CastField<FArrayProperty>(&P);
                Array != nullptr && P.GetArrayDim() == 1)
            {
                FConfigEdit Edit;
                Edit.Key = P.GetName();
                Edit.bArray = true;
                FScriptArrayHelper Helper(*Array, const_cast<void*>(P.ContainerPtrToValuePtr(&Object)));
                for (int32 I = 0; I < Helper.Num(); ++I)
                {
                    Edit.Values.push_back(PropertyText::Export(*Array->GetInner(), Helper.GetRawPtr(I)));
                }
                const FProperty* Inner = Array->GetInner();
                Edit.Accepts = [Inner](std::string_view Text)
                { return PropertyText::CanImport(*Inner, Text); };
                Edit.Rewrite = RewriteAs(*Inner);
                Edit.GroupOf = GroupOfElement(*Inner);
                Edits.push_back(std::move(Edit));
                return;
            }
            for (int32 I = 0; I < P.GetArrayDim(); ++I)
            {
                FConfigEdit Edit;
                Edit.Key = ElementKey(P, I);
                Edit.Values.push_back(PropertyText::Export(P, P.ContainerPtrToValuePtr(&Object, I)));
                Edit.Accepts = [&P](std::string_view Text) { return PropertyText::CanImport(P, Text); };
                Edit.Rewrite = RewriteAs(P);
                Edits.push_back(std::move(Edit));
            }
        });
    return Edits;
}

// What an object's config properties were when it last loaded or saved them, by key in the
// form a save writes: a save compares with it to write only what changed since over what the file
// holds now (see FConfigCache). It holds while the object lives and the cache's folders stay
// the same (after a new config or content folder the next save writes every value as it is).
struct FRemembered
{
    FWeakObjectPtr Object;
    uint32 Generation = 0;
    FName ConfigName;
    FString Section;
    std::unordered_map<FString, std::vector<FString>> Values;
};

std::unordered_map<const UObject*, FRemembered>& RememberedByObject()
{
    static std::unordered_map<const UObject*, FRemembered> Map;
    return Map;
}

void Remember(FRemembered Values)
{
    const UObject* Object = Values.Object.GetEvenIfPendingKill();
    if (Object != nullptr)
    {
        RememberedByObject().insert_or_assign(Object, std::move(Values));
    }
}

const FRemembered* FindRemembered(const UObject& Object, FName ConfigName, const FString& Section)
{
    const auto It = RememberedByObject().find(&Object);
    if (It == RememberedByObject().end())
    {
        return nullptr;
    }
    const FRemembered& R = It->second;
    const bool bSameObject = R.Object.GetEvenIfPendingKill() == &Object;
    if (!bSameObject || R.Generation != FConfigCache::Get().GetGeneration() || R.ConfigName != ConfigName ||
        R.Section != Section)
    {
        return nullptr;
    }
    return &R;
}
} // namespace

namespace ObjectConfig
{
FString GetConfigSection(const UObject& Object)
{
    return Object.GetClass()->GetPathName();
}

FConfigResult LoadConfig(UObject& Object)
{
    return LoadConfig(Object, Object.GetClass()->GetConfigName(), GetConfigSection(Object));
}

FConfigResult SaveConfig(const UObject& Object)
{
    return SaveConfig(Object, Object.GetClass()->GetConfigName(), GetConfigSection(Object));
}

FConfigResult LoadConfig(UObject& Object, FName ConfigName, const FString& Section)
{
    FConfigCache& Cache = FConfigCache::Get();
    FConfigResult Result;
    Result.Append(Cache.GetLoadReport(ConfigName));
    ForEachConfigProperty(
        Object,
        [&](const FProperty& P)
        {
            if (const FArrayProperty* Array = CastField<FArrayProperty>(&P);
                Array != nullptr && P.GetArrayDim() == 1)
            {
                LoadDynamicArray(*Array, P.ContainerPtrToValuePtr(&Object), ConfigName, Section, Result);
                return;
            }
            for (int32 I = 0; I < P.GetArrayDim(); ++I)
            {
                const FString Key = ElementKey(P, I);
                const FConfigEntryRef Entry = Cache.FindValue(ConfigName, Section, Key);
                if (Entry.Line == nullptr)
                {
                    continue;
                }
                if (const TResult<void> Read =
                        PropertyText::Read(P, P.ContainerPtrToValuePtr(&Object, I), Entry.Line->Value);
                    !Read)
                {
                    Result.Warn(*Entry.File, Entry.Line->LineNumber,
                                "[" + Section + "] " + Key + ": " + Read.GetError().Message +
                                    "; the value is left as it was");
                }
            }
        });
    FRemembered Loaded;
    Loaded.Object = &Object;
    Loaded.Generation = Cache.GetGeneration();
    Loaded.ConfigName = ConfigName;
    Loaded.Section = Section;
    for (FConfigEdit& Edit : MakeEdits(Object))
    {
        Loaded.Values.emplace(std::move(Edit.Key), std::move(Edit.Values));
    }
    Remember(std::move(Loaded));
    return Result;
}

FConfigResult SaveConfig(const UObject& Object, FName ConfigName, const FString& Section)
{
    std::vector<FConfigEdit> Edits = MakeEdits(Object);
    const FRemembered* Loaded = FindRemembered(Object, ConfigName, Section);
    auto Saved = std::make_shared<FRemembered>();
    Saved->Object = &Object;
    Saved->Generation = FConfigCache::Get().GetGeneration();
    Saved->ConfigName = ConfigName;
    Saved->Section = Section;
    for (FConfigEdit& Edit : Edits)
    {
        if (Loaded != nullptr)
        {
            if (const auto It = Loaded->Values.find(Edit.Key); It != Loaded->Values.end())
            {
                Edit.Loaded = It->second;
            }
        }
        Saved->Values.emplace(Edit.Key, Edit.Values);
    }
    // Once the file holds them, the values saved are what the next save compares with.
    return FConfigCache::Get().Save(ConfigName, Section, Edits,
                                    [Saved](bool bWritten)
                                    {
                                        if (bWritten)
                                        {
                                            Remember(std::move(*Saved));
                                        }
                                    });
}
} // namespace ObjectConfig
