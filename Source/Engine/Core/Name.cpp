#include "Engine/Core/Name.h"

#include "Engine/Core/StringUtil.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace
{
// Case-insensitive hashing and comparison (ASCII, as StringUtil::ToLower), so a lookup needs no
// lowered copy of its text: creating a name that exists allocates nothing. Registration creates
// thousands of names at start-up, most of them again and again.
struct FNoCaseHash
{
    size_t operator()(std::string_view Text) const noexcept
    {
        uint64 Hash = 14695981039346656037ull; // FNV-1a
        for (const char C : Text)
        {
            Hash = (Hash ^ static_cast<unsigned char>(StringUtil::ToLower(C))) * 1099511628211ull;
        }
        return static_cast<size_t>(Hash);
    }
};

struct FNoCaseEqual
{
    bool operator()(std::string_view A, std::string_view B) const noexcept
    {
        return StringUtil::EqualsIgnoreCase(A, B);
    }
};

struct FNameTable
{
    FNameTable()
    {
        // Room for the names registration makes, so the table does not rehash as it fills.
        ByText.reserve(2048);
        ByText.emplace(Entries.front(), 0u);
    }

    std::mutex Mutex;
    // A deque keeps every entry's address stable, so ToString can hand out references and the
    // keys below can view the entries' text.
    std::deque<FString> Entries{FString("None")};
    std::unordered_map<std::string_view, uint32, FNoCaseHash, FNoCaseEqual> ByText;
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
    std::lock_guard Lock(T.Mutex);
    if (const auto It = T.ByText.find(Text); It != T.ByText.end())
    {
        Index = It->second;
        return;
    }
    Index = static_cast<uint32>(T.Entries.size());
    T.Entries.emplace_back(Text);
    T.ByText.emplace(T.Entries.back(), Index);
}

FName FName::Find(std::string_view Text)
{
    if (Text.empty())
    {
        return FName();
    }
    FNameTable& T = Table();
    std::lock_guard Lock(T.Mutex);
    const auto It = T.ByText.find(Text);
    return It == T.ByText.end() ? FName() : FName(It->second);
}

const FString& FName::ToString() const
{
    FNameTable& T = Table();
    std::lock_guard Lock(T.Mutex);
    return T.Entries[Index];
}
