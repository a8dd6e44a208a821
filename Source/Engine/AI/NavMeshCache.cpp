#include "Engine/AI/NavMeshCache.h"

#include "Engine/AI/NavMesh.h"
#include "Engine/Core/AtomicFile.h"
#include "Engine/Core/OS/FileStatus.h"

#include <xxhash.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Header layout (little-endian as the machine writes it; a file from another byte order fails
// the magic or version check):
//   0  8 bytes  magic "UMBXNAVM"
//   8  uint32   FNavMesh::FormatVersion
//  12  uint32   0
//  16  2 uint64 key
//  32  uint64   payload size
//  40  uint64   XXH3-64 of the payload
constexpr char Magic[8] = {'U', 'M', 'B', 'X', 'N', 'A', 'V', 'M'};

template <typename T>
void Put(FString& Out, const T& Value)
{
    Out.append(reinterpret_cast<const char*>(&Value), sizeof(T));
}
template <typename T>
T Get(std::string_view Bytes, size_t Offset)
{
    T Value;
    std::memcpy(&Value, Bytes.data() + Offset, sizeof(T));
    return Value;
}

FString Hex(const FNavMeshCache::FKey& Key)
{
    char Buffer[40];
    std::snprintf(Buffer, sizeof(Buffer), "%016llx%016llx", static_cast<unsigned long long>(Key[0]),
                  static_cast<unsigned long long>(Key[1]));
    return Buffer;
}
} // namespace

FString FNavMeshCache::DefaultFolder()
{
    if (const char* Xdg = std::getenv("XDG_CACHE_HOME"); Xdg != nullptr && *Xdg != '\0')
    {
        return FString(Xdg) + "/umbrix";
    }
    if (const char* Home = std::getenv("HOME"); Home != nullptr && *Home != '\0')
    {
        return FString(Home) + "/.cache/umbrix";
    }
    return {};
}

FNavMeshCache::FKey FNavMeshCache::MakeKey(std::string_view InputBytes)
{
    const XXH128_hash_t Hash = XXH3_128bits(InputBytes.data(), InputBytes.size());
    return {Hash.high64, Hash.low64};
}

FString FNavMeshCache::PathOf(const FKey& Key) const
{
    return Folder + "/navmesh-" + Hex(Key) + ".bin";
}

TResult<FString> FNavMeshCache::Load(const FKey& Key) const
{
    using FResult = TResult<FString>;
    if (Folder.empty())
    {
        return FResult::Error(EErrorKind::NotFound, "navmesh cache: no cache folder");
    }
    const FString Path = PathOf(Key);
    const auto Reject = [&](const FString& Why, EErrorKind Kind = EErrorKind::Invalid)
    { return FResult::Error(Kind, "navmesh cache: " + Path + " " + Why); };
    OS::FFileStatus Info;
    if (const int Error = OS::PathStatus(Path.c_str(), Info); Error != 0)
    {
        return Error == ENOENT || Error == ENOTDIR
                   ? FResult::Error(EErrorKind::NotFound, "navmesh cache: no file " + Path)
                   : Reject(FString("cannot be read: ") + std::strerror(Error), EErrorKind::Io);
    }
    if (!Info.bRegular)
    {
        return Reject("is not a regular file");
    }
    std::FILE* File = std::fopen(Path.c_str(), "rb");
    if (File == nullptr)
    {
        return Reject(FString("cannot be read: ") + std::strerror(errno), EErrorKind::Io);
    }
    FString Bytes;
    char Chunk[65536];
    size_t Read = 0;
    if (Info.Size > 0)
    {
        Bytes.reserve(static_cast<size_t>(Info.Size));
    }
    while ((Read = std::fread(Chunk, 1, sizeof(Chunk), File)) > 0)
    {
        Bytes.append(Chunk, Read);
    }
    const bool bReadFailed = std::ferror(File) != 0;
    std::fclose(File);
    if (bReadFailed)
    {
        return Reject("cannot be read", EErrorKind::Io);
    }

    if (Bytes.size() < HeaderSize)
    {
        return Reject("is truncated (" + std::to_string(Bytes.size()) + " bytes, shorter than its header)");
    }
    if (std::memcmp(Bytes.data(), Magic, sizeof(Magic)) != 0)
    {
        return Reject("is not a navmesh cache file");
    }
    const uint32 Version = Get<uint32>(Bytes, 8);
    if (Version != FNavMesh::FormatVersion)
    {
        return Reject("has format version " + std::to_string(Version) + ", not " +
                      std::to_string(FNavMesh::FormatVersion));
    }
    if (Get<uint64>(Bytes, 16) != Key[0] || Get<uint64>(Bytes, 24) != Key[1])
    {
        return Reject("holds the navmesh of another input (its key differs)");
    }
    const uint64 Size = Get<uint64>(Bytes, 32);
    const uint64 Have = Bytes.size() - HeaderSize;
    if (Size != Have)
    {
        return Reject(Have < Size ? "is truncated (" + std::to_string(Have) + " of " + std::to_string(Size) +
                                        " payload bytes)"
                                  : "has " + std::to_string(Have - Size) + " bytes after its payload");
    }
    const std::string_view Payload(Bytes.data() + HeaderSize, Bytes.size() - HeaderSize);
    if (XXH3_64bits(Payload.data(), Payload.size()) != Get<uint64>(Bytes, 40))
    {
        return Reject("is corrupt (its checksum does not match)");
    }
    return FString(Payload);
}

TResult<void> FNavMeshCache::Store(const FKey& Key, std::string_view Payload) const
{
    if (Folder.empty())
    {
        return TResult<void>::Error(
            EErrorKind::NotFound, "navmesh cache: no cache folder (neither XDG_CACHE_HOME nor HOME is set)");
    }
    FString Bytes;
    Bytes.reserve(HeaderSize + Payload.size());
    Bytes.append(Magic, sizeof(Magic));
    Put(Bytes, FNavMesh::FormatVersion);
    Put(Bytes, uint32{0});
    Put(Bytes, Key[0]);
    Put(Bytes, Key[1]);
    Put(Bytes, static_cast<uint64>(Payload.size()));
    Put(Bytes, static_cast<uint64>(XXH3_64bits(Payload.data(), Payload.size())));
    Bytes.append(Payload);
    if (TResult<void> Written = AtomicFile::Write(PathOf(Key), Bytes); !Written)
    {
        return Prefixed("navmesh cache: ", Written.GetError());
    }
    return TResult<void>::Ok();
}
