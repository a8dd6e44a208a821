#include "Engine/Config/ObjectConfig.h"

#include "Engine/Config/ConfigCache.h"
#include "Engine/Config/PropertyText.h"
#include "Engine/Object/Object.h"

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
    return Result;
}

FConfigResult SaveConfig(const UObject& Object, FName ConfigName, const FString& Section)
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
                Edits.push_back(std::move(Edit));
                return;
            }
            for (int32 I = 0; I < P.GetArrayDim(); ++I)
            {
                FConfigEdit Edit;
                Edit.Key = ElementKey(P, I);
                Edit.Values.push_back(PropertyText::Export(P, P.ContainerPtrToValuePtr(&Object, I)));
                Edit.Accepts = [&P](std::string_view Text) { return PropertyText::CanImport(P, Text); };
                Edits.push_back(std::move(Edit));
            }
        });
    return FConfigCache::Get().Save(ConfigName, Section, Edits);
}
} // namespace ObjectConfig
