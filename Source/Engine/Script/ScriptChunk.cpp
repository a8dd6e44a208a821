/*
 * Fetches script text from a file or standard input and compiles text into Lua functions. Both
 * readers pass their text through AsScriptText; LoadText strips nothing itself, so it expects text
 * already prepared that way. Read failures come back as FError values, while load failures come
 * back as a Lua status with the message on the stack.
 */
#include "Engine/Script/ScriptChunk.h"

#include "Engine/Core/RegularFile.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Hands the parser one line at a time, so that the line it is at when it fails is known.
struct FLineReader
{
    // A view, not a copy: ReadLine hands Lua pointers into it, so the source text must stay alive
    // until lua_load returns.
    std::string_view Rest;
    int Line = 0;
};

const char* ReadLine(lua_State*, void* Data, size_t* Size)
{
    auto& Reader = *static_cast<FLineReader*>(Data);
    // A null piece of size zero is how a Lua reader signals the end.
    if (Reader.Rest.empty())
    {
        *Size = 0;
        return nullptr;
    }
    const size_t End = Reader.Rest.find('\n');
    // The newline stays in its piece, since Lua counts lines by it; a last line without one is
    // taken whole. "a\nb" comes as "a\n" and "b", leaving Line at 2.
    const size_t Length = End == std::string_view::npos ? Reader.Rest.size() : End + 1;
    const char* Piece = Reader.Rest.data();
    Reader.Rest.remove_prefix(Length);
    ++Reader.Line;
    *Size = Length;
    return Piece;
}

// The chunk's name as Lua shows it in messages (short: "file", "name", [string "..."]).
FString ShownName(const char* ChunkName)
{
    if (*ChunkName == '@' || *ChunkName == '=')
    {
        return ChunkName + 1;
    }
    std::string_view Text(ChunkName);
    // Without a newline, find gives the largest size_t, so the minimum picks 40.
    Text = Text.substr(0, std::min(Text.find('\n'), size_t{40}));
    return "[string \"" + FString(Text) + "\"]";
}
} // namespace

namespace Script
{
int LoadText(lua_State* L, std::string_view Source, const char* ChunkName)
{
    FLineReader Reader{Source};
    const int Status = lua_load(L, &ReadLine, &Reader, ChunkName, "t");
    if (Status == LUA_ERRSYNTAX || Status == LUA_ERRRUN)
    {
        // A message with a colon already carries its place and is left alone; only the bare
        // overflow text is replaced.
        const char* Message = lua_tostring(L, -1);
        if (Message != nullptr && std::strstr(Message, "C stack overflow") != nullptr &&
            std::strchr(Message, ':') == nullptr)
        {
            // The old message goes first, so that the caller finds exactly one value on the stack,
            // as after any other failure.
            lua_pop(L, 1);
            lua_pushfstring(L, "%s:%d: the code is nested too deeply (C stack overflow)",
                            ShownName(ChunkName).c_str(), Reader.Line);
            return LUA_ERRSYNTAX;
        }
    }
    return Status;
}

namespace
{
// Script text as the stock interpreter reads it: no byte order mark, a "#!" line blanked.
FString AsScriptText(FString Text)
{
    // The byte order mark goes first, or it would hide a '#' behind it.
    if (Text.starts_with("\xEF\xBB\xBF"))
    {
        Text.erase(0, 3);
    }
    if (Text.starts_with('#'))
    {
        Text.erase(0, std::min(Text.find('\n'), Text.size()));
    }
    return Text;
}
} // namespace

TResult<FString> ReadScriptFile(const FString& Path)
{
    FRegularFileRead Read = ReadRegularFile(Path);
    switch (Read.Error)
    {
    case ERegularFileError::None:
        break;
    case ERegularFileError::Missing:
        return FError{EErrorKind::NotFound, "cannot open " + Path + ": no such file"};
    case ERegularFileError::IsFolder:
    case ERegularFileError::NotRegular:
        return FError{EErrorKind::Invalid,
                      "cannot open " + Path + ": not a regular file (a script is a text file)"};
    case ERegularFileError::TooLarge:
        return FError{EErrorKind::Limit, "cannot read " + Path + ": " + Read.Why};
    case ERegularFileError::CannotRead:
        return FError{EErrorKind::Io, "cannot read " + Path + ": " + Read.Why};
    }
    return AsScriptText(std::move(Read.Text));
}

TResult<FString> ReadScriptInput()
{
    FString Text;
    char Buffer[65536];
    // fread gives 0 both at the end and on an error, hence the ferror check after the loop.
    while (const size_t Read = std::fread(Buffer, 1, sizeof(Buffer), stdin))
    {
        Text.append(Buffer, Read);
    }
    if (std::ferror(stdin))
    {
        return FError{EErrorKind::Io, "cannot read the script from standard input"};
    }
    return AsScriptText(std::move(Text));
}

FString LimitErrorLength(std::string_view Message)
{
    if (Message.size() <= MaxErrorLength)
    {
        return FString(Message);
    }
    // A message of 5000 bytes keeps 4096 and reports 904 cut, so the result is a little longer
    // than MaxErrorLength.
    return FString(Message.substr(0, MaxErrorLength)) + "... (" +
           std::to_string(Message.size() - MaxErrorLength) + " more bytes of the message cut)";
}
} // namespace Script
