#pragma once

// A temporary config folder for one test: the config cache reads and writes there (and reads
// its defaults from a content folder of its own, unless the shipped defaults are wanted), and
// everything is put back and removed when the test ends.

#include "Engine/Config/ConfigCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// Uses up every file descriptor the process may open while it lives (within a lowered limit),
// so that the next open fails with EMFILE: a write failure that root cannot get around.
class FTempDescriptorLimit
{
public:
    FTempDescriptorLimit()
    {
        ::getrlimit(RLIMIT_NOFILE, &Previous);
        rlimit Lowered = Previous;
        Lowered.rlim_cur = std::min<rlim_t>(Previous.rlim_cur, 256);
        ::setrlimit(RLIMIT_NOFILE, &Lowered);
        for (int Fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); Fd >= 0;
             Fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
        {
            Held.push_back(Fd);
        }
    }
    ~FTempDescriptorLimit()
    {
        for (const int Fd : Held)
        {
            ::close(Fd);
        }
        ::setrlimit(RLIMIT_NOFILE, &Previous);
    }
    FTempDescriptorLimit(const FTempDescriptorLimit&) = delete;
    FTempDescriptorLimit& operator=(const FTempDescriptorLimit&) = delete;

private:
    rlimit Previous{};
    std::vector<int> Held;
};

class FTempConfigFolder
{
public:
    enum class EDefaults
    {
        Shipped, // the source tree's Content/Config
        Empty,   // a content folder of the test's own (write defaults with WriteDefault)
    };

    explicit FTempConfigFolder(EDefaults Defaults = EDefaults::Empty)
        : PreviousConfigDir(FConfigCache::Get().GetConfigDir()),
          PreviousContentDir(FConfigCache::Get().GetContentDir())
    {
        std::random_device Random;
        Root = std::filesystem::temp_directory_path() /
               ("umbrix-test-" + std::to_string(::getpid()) + "-" + std::to_string(Random()));
        std::filesystem::create_directories(Root / "Config");
        std::filesystem::create_directories(Root / "Content" / "Config");
        FConfigCache::Get().SetConfigDir(ConfigDir());
        if (Defaults == EDefaults::Empty)
        {
            FConfigCache::Get().SetContentDir((Root / "Content").string());
        }
    }
    ~FTempConfigFolder()
    {
        FConfigCache::Get().SetConfigDir(PreviousConfigDir);
        FConfigCache::Get().SetContentDir(PreviousContentDir);
        std::error_code Ignored;
        std::filesystem::remove_all(Root, Ignored);
    }
    FTempConfigFolder(const FTempConfigFolder&) = delete;
    FTempConfigFolder& operator=(const FTempConfigFolder&) = delete;

    std::string ConfigDir() const { return (Root / "Config").string(); }
    std::string UserFile(const std::string& ConfigName) const
    {
        return ConfigDir() + "/" + ConfigName + ".ini";
    }

    // Writes the user's file of a config name (and forgets what the cache had read).
    void WriteUser(const std::string& ConfigName, std::string_view Text) const
    {
        Write(UserFile(ConfigName), Text);
    }
    // Writes Content/Config/Default<ConfigName>.ini (only with EDefaults::Empty).
    void WriteDefault(const std::string& ConfigName, std::string_view Text) const
    {
        Write((Root / "Content" / "Config" / ("Default" + ConfigName + ".ini")).string(), Text);
    }
    std::string ReadUser(const std::string& ConfigName) const { return Read(UserFile(ConfigName)); }
    bool UserFileExists(const std::string& ConfigName) const
    {
        return std::filesystem::exists(UserFile(ConfigName));
    }

    static std::string Read(const std::string& Path)
    {
        std::ifstream In(Path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& Path, std::string_view Text)
    {
        std::ofstream(Path, std::ios::binary) << Text;
        FConfigCache::Get().Forget();
    }

private:
    std::filesystem::path Root;
    FString PreviousConfigDir;
    FString PreviousContentDir;
};

// Whether Text has a line that is exactly Line.
inline bool HasLine(const std::string& Text, std::string_view Line)
{
    size_t Start = 0;
    while (Start <= Text.size())
    {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
        {
            End = Text.size();
        }
        if (std::string_view(Text).substr(Start, End - Start) == Line)
        {
            return true;
        }
        Start = End + 1;
    }
    return false;
}
