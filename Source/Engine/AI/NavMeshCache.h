#pragma once

// FNavMeshCache: built navmeshes kept on disk between runs, one file per build input, so that the
// second play of a level loads its mesh instead of building it.
//
// A file is named by the key of its input (navmesh-<32 hex digits>.bin): a 128-bit hash of
// everything the build reads (the boxes, the areas and their classes' flags and costs, the agent,
// the build settings and FNavMesh::FormatVersion). A changed level has a new key, so an old file
// is simply not found. The file starts with a header (magic, format version, the key again, the
// payload's size and checksum) that Load checks before it trusts a byte: a truncated, corrupt,
// foreign (another key's) or old-format file is refused with the reason, and the caller builds
// afresh. Files are written whole (AtomicFile): two processes that store the same mesh at once
// leave one valid file.
//
// The folder: $XDG_CACHE_HOME/umbrix, else ~/.cache/umbrix.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

#include <array>
#include <string_view>

class FNavMeshCache
{
public:
    using FKey = std::array<uint64, 2>;

    explicit FNavMeshCache(FString InFolder) : Folder(std::move(InFolder)) {}

    // $XDG_CACHE_HOME/umbrix when XDG_CACHE_HOME is set and not empty, else $HOME/.cache/umbrix;
    // empty when neither variable is set.
    static FString DefaultFolder();

    // The key of a build input: the hash of its canonical bytes.
    static FKey MakeKey(std::string_view InputBytes);

    const FString& GetFolder() const { return Folder; }
    FString PathOf(const FKey& Key) const;

    // The bytes stored under Key. NotFound when there is no file for the key (or no cache
    // folder): nothing to report, the caller builds. Any other error is a file that is there but
    // unusable (Io when it cannot be read, Invalid when it is truncated, foreign, of another
    // version or key, or corrupt); its message names the file and says why.
    TResult<FString> Load(const FKey& Key) const;

    // Stores Payload under Key. An error when there is no cache folder (NotFound) or the file
    // cannot be written (Io).
    TResult<void> Store(const FKey& Key, std::string_view Payload) const;

    // Bytes before the payload in a file (what Load checks first).
    static constexpr size_t HeaderSize = 48;

private:
    FString Folder;
};
