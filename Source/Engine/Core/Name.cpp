#include "Engine/Core/Name.h"

#include "Engine/Core/StringUtil.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace
{
struct FNameTable
{
    std::mutex Mutex;
    // A deque keeps every entry's address stable, so ToString can hand out references.
    std::deque<FString> Entries{FString("None")};
    std::unordered_map<FString, uint32> ByLowerText{{FString("none"), 0u}};
};

FNameTable& Table()
{
    // Never destroyed: names are used by static objects until the process ends.
    static FNameTable* Instance = new FNameTable;
    return *Instance;
}
} // namespace

FName::FName(std::string_view Text)
{
    if (Text.empty())
    {
        return;
    }
    FNameTable& T = Table();
    FString Key = StringUtil::ToLowerCopy(Text);
    std::lock_guard Lock(T.Mutex);
    auto [It, Inserted] = T.ByLowerText.try_emplace(std::move(Key), static_cast<uint32>(T.Entries.size()));
    if (Inserted)
    {
        T.Entries.emplace_back(Text);
    }
    Index = It->second;
}

FName FName::Find(std::string_view Text)
{
    if (Text.empty())
    {
        return FName();
    }
    FNameTable& T = Table();
    const FString Key = StringUtil::ToLowerCopy(Text);
    std::lock_guard Lock(T.Mutex);
    const auto It = T.ByLowerText.find(Key);
    return It == T.ByLowerText.end() ? FName() : FName(It->second);
}

const FString& FName::ToString() const
{
    FNameTable& T = Table();
    std::lock_guard Lock(T.Mutex);
    return T.Entries[Index];
}
