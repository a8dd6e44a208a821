/*
 * Turns the sound parts of a level's JSON into the level's structures and checks each value on the
 * way. A check that passes returns an empty FSoundCheck; one that fails returns the mistake with
 * its JSON pointer, and callers hand it straight up, so reading stops at the first mistake and
 * outputs may be left partly filled. The steps depend on each other: sound class paths are listed
 * first, sounds then store indices into that list, and character sounds are checked against the
 * sounds already read. No state is kept between calls, so the caller has to keep this order. Sound
 * files are not opened here; their paths are just joined to the level's folder.
 */
#include "Runner/Level/LevelSounds.h"

#include "Engine/Core/StringUtil.h"
#include "Runner/Level/JsonPointer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace LevelSounds
{
namespace
{
using LevelJson::FJsonValue;

FLevelSoundError Error(FString Pointer, FString Message)
{
    return {std::move(Pointer), std::move(Message)};
}

FString Got(const FJsonValue& Json)
{
    return FString(" (got ") + Json.TypeName() + ")";
}

// Refuses a value that isn't an object before looking at its keys, so callers can go on to look up
// fields without testing the type again.
FSoundCheck CheckKeys(const FJsonValue& Json, const FString& Pointer,
                      std::initializer_list<const char*> Allowed)
{
    if (!Json.IsObject())
    {
        return Error(Pointer, "expected an object" + Got(Json));
    }
    for (FJsonValue Item = Json.First(); Item; Item = Item.Next())
    {
        const std::string_view Key = Item.GetKey();
        // The whole key is compared, case included, so "Loop" is unknown where "loop" is allowed.
        // A field added to a reader must also be added to the list it passes here, or levels using
        // it are refused.
        if (std::none_of(Allowed.begin(), Allowed.end(), [&](const char* A) { return Key == A; }))
        {
            FString List;
            for (const char* Name : Allowed)
            {
                List += (List.empty() ? "" : ", ") + FString(Name);
            }
            return Error(Pointer + PointerSegment(Key),
                         "unknown key '" + FString(Key) + "' (known keys: " + List + ")");
        }
    }
    return {};
}

// Refuses an empty string as well as a value of another type. Callers rely on this: ReadSound
// calls front() on the result, and ReadSoundClassEntry uses an empty string to mean "no parent".
FSoundCheck ReadString(const FJsonValue& Json, const FString& Pointer, FString& Out)
{
    if (!Json.IsString() || Json.GetString().empty())
    {
        return Error(Pointer, "expected a non-empty string" + Got(Json));
    }
    Out = FString(Json.GetString());
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would be -61 there, below 0x20,
    // and accented letters would count as control characters. Out already holds the text when this
    // check fails.
    if (std::any_of(Out.begin(), Out.end(), [](char C) { return static_cast<uint8>(C) < 0x20 || C == 0x7F; }))
    {
        return Error(Pointer, "the string holds a control character");
    }
    return {};
}

FSoundCheck ReadBool(const FJsonValue& Json, const FString& Pointer, bool& Out)
{
    if (!Json.IsBoolean())
    {
        return Error(Pointer, "expected true or false" + Got(Json));
    }
    Out = Json.GetBool();
    return {};
}

// Both bounds are allowed values. Out is left alone on failure, so a default in it survives.
FSoundCheck ReadNumber(const FJsonValue& Json, const FString& Pointer, float Min, float Max, float& Out)
{
    if (!Json.IsNumber())
    {
        return Error(Pointer, "expected a number" + Got(Json));
    }
    const double Value = Json.GetDouble();
    // Compared as a double, before narrowing. With a limit of 16, the number 16.0000001 is refused
    // here, though as a float it would round to 16 and pass. NaN needs the isfinite test, since it
    // is neither below Min nor above Max.
    if (!std::isfinite(Value) || Value < static_cast<double>(Min) || Value > static_cast<double>(Max))
    {
        // The message prints the bounds as whole numbers, which fits the limits passed in this
        // code. A limit with a fraction would be shown cut off.
        return Error(Pointer, Json.Dump() + " is outside the range " +
                                  std::to_string(static_cast<int64>(Min)) + " to " +
                                  std::to_string(static_cast<int64>(Max)));
    }
    Out = static_cast<float>(Value);
    return {};
}

FSoundCheck ReadLocation(const FJsonValue& Json, const FString& Pointer, FVector& Out)
{
    // The size is checked before the loop, which steps through exactly three elements without
    // testing whether there is a next one.
    if (!Json.IsArray() || Json.Size() != 3)
    {
        return Error(Pointer, "expected a 3-number array [x, y, z]" + Got(Json));
    }
    float V[3];
    FJsonValue Element = Json.First();
    for (size_t I = 0; I < 3; ++I, Element = Element.Next())
    {
        if (FSoundCheck Bad = ReadNumber(Element, Pointer + IndexSegment(I), -MaxDistance, MaxDistance, V[I]))
        {
            return Bad;
        }
    }
    // Written after all three numbers have passed, so a bad z doesn't leave Out with a new x and
    // y.
    Out = {V[0], V[1], V[2]};
    return {};
}

// The index of Path among Classes (ignoring case, as sound class paths compare), or none.
std::optional<size_t> FindClass(const std::vector<FString>& Classes, std::string_view Path)
{
    // Takes the first match. ReadSoundClasses refuses a path listed twice, so for its lists there
    // is just one.
    for (size_t I = 0; I < Classes.size(); ++I)
    {
        if (StringUtil::EqualsIgnoreCase(Classes[I], Path))
        {
            return I;
        }
    }
    return std::nullopt;
}

bool IsSoundName(std::string_view Name)
{
    // Spelled out as ASCII ranges, so the result doesn't depend on the locale and any byte of a
    // non-ASCII letter is refused.
    return !Name.empty() && Name.size() <= 64 &&
           std::all_of(Name.begin(), Name.end(),
                       [](char C)
                       {
                           return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') ||
                                  (C >= '0' && C <= '9') || C == '_' || C == '-';
                       });
}

// Keys left out keep the defaults in FLevelSound, such as a volume of 1 and an inner radius of
// 400; "file" alone is required. LevelFileName is used just for its folder.
FSoundCheck ReadSound(const FJsonValue& Json, const FString& Pointer, std::string_view LevelFileName,
                      const std::vector<FString>& SoundClasses, FLevelSound& Out)
{
    if (FSoundCheck Bad = CheckKeys(
            Json, Pointer,
            {"file", "class", "loop", "volume", "autoplay", "location", "innerRadius", "falloffDistance"}))
    {
        return Bad;
    }
    const FJsonValue File = Json.Find("file");
    if (!File)
    {
        return Error(Pointer, "missing key 'file' (a WAV or Ogg Vorbis file beside the level)");
    }
    if (FSoundCheck Bad = ReadString(File, Pointer + "/file", Out.File))
    {
        return Bad;
    }
    const std::filesystem::path Relative(Out.File);
    // front() is allowed here because ReadString has refused an empty string. The root name test
    // catches a Windows path such as "C:wind.ogg", which names a drive without being absolute.
    if (Relative.is_absolute() || Relative.has_root_name() || Out.File.front() == '/')
    {
        return Error(Pointer + "/file", "'" + Out.File + "' must be a path relative to the level file");
    }
    // Out.File keeps the text as written, while FilePath gets the folder. "audio/../wind.ogg" in
    // "Levels/Arena.json" becomes "Levels/wind.ogg".
    Out.FilePath = (std::filesystem::path(LevelFileName).parent_path() / Relative).lexically_normal();
    if (const FJsonValue Class = Json.Find("class"))
    {
        FString Path;
        if (FSoundCheck Bad = ReadString(Class, Pointer + "/class", Path))
        {
            return Bad;
        }
        // Stores the position in SoundClasses, not the path, so that list must not be reordered
        // after the sounds have been read.
        Out.Class = FindClass(SoundClasses, Path);
        if (!Out.Class)
        {
            return Error(Pointer + "/class", "unknown sound class '" + Path +
                                                 "' (a sound's class is one of the "
                                                 "level's \"soundClasses\")");
        }
    }
    struct FFlag
    {
        const char* Key;
        bool* Value;
    };
    // Pairs each key with a pointer to its field in Out, so the flags share one piece of code. A
    // missing key leaves the field's default.
    for (const FFlag Flag : {FFlag{"loop", &Out.bLoop}, FFlag{"autoplay", &Out.bAutoplay}})
    {
        if (const FJsonValue Value = Json.Find(Flag.Key))
        {
            if (FSoundCheck Bad = ReadBool(Value, Pointer + PointerSegment(Flag.Key), *Flag.Value))
            {
                return Bad;
            }
        }
    }
    struct FNumber
    {
        const char* Key;
        float Max;
        float* Value;
    };
    // The lower bound is 0 for all three, so a silent sound or a zero radius is accepted; just the
    // upper bound differs. The two distances are not compared with each other.
    for (const FNumber Number :
         {FNumber{"volume", MaxVolume, &Out.Volume}, FNumber{"innerRadius", MaxDistance, &Out.InnerRadius},
          FNumber{"falloffDistance", MaxDistance, &Out.FalloffDistance}})
    {
        if (const FJsonValue Value = Json.Find(Number.Key))
        {
            if (FSoundCheck Bad =
                    ReadNumber(Value, Pointer + PointerSegment(Number.Key), 0.f, Number.Max, *Number.Value))
            {
                return Bad;
            }
        }
    }
    if (const FJsonValue Location = Json.Find("location"))
    {
        // A set Location is what makes the sound 3D, and emplace sets it before the numbers are
        // read. A failed read therefore leaves it set, and the sound must not be used.
        if (FSoundCheck Bad = ReadLocation(Location, Pointer + "/location", Out.Location.emplace()))
        {
            return Bad;
        }
    }
    return {};
}
} // namespace

// Path is checked here just as a string; whether it has the form of an object path is left to the
// caller.
FSoundCheck ReadSoundClassEntry(const FJsonValue& Json, const FString& Pointer, FString& Path,
                                FString& Parent)
{
    if (FSoundCheck Bad = CheckKeys(Json, Pointer, {"path", "parent"}))
    {
        return Bad;
    }
    const FJsonValue PathJson = Json.Find("path");
    if (!PathJson)
    {
        return Error(Pointer, "missing key 'path' (the sound class's object path)");
    }
    if (FSoundCheck Bad = ReadString(PathJson, Pointer + "/path", Path))
    {
        return Bad;
    }
    // Clears what the caller may have left in Parent. Since ReadString refuses an empty "parent",
    // an empty result can only mean that the key was left out.
    Parent.clear();
    const FJsonValue ParentJson = Json.Find("parent");
    return ParentJson ? ReadString(ParentJson, Pointer + "/parent", Parent) : FSoundCheck();
}

// Works in two passes: first each parent path becomes an index, then the chains of indices are
// followed to look for a cycle. Pairs are added to Out in the first pass, so they are still there
// when the second one fails.
FSoundCheck ResolveSoundClassParents(const std::vector<FString>& SoundClasses,
                                     const std::vector<FString>& Parents,
                                     std::vector<std::pair<size_t, size_t>>& Out)
{
    std::vector<std::optional<size_t>> ParentOf(SoundClasses.size());
    // Parents may be shorter than SoundClasses. Classes past its end keep an empty ParentOf, the
    // same as an empty parent path.
    for (size_t I = 0; I < Parents.size() && I < SoundClasses.size(); ++I)
    {
        if (Parents[I].empty())
        {
            continue;
        }
        ParentOf[I] = FindClass(SoundClasses, Parents[I]);
        if (!ParentOf[I])
        {
            return Error("/soundClasses" + IndexSegment(I) + "/parent",
                         "unknown parent '" + Parents[I] +
                             "' (a parent is one of the level's \"soundClasses\")");
        }
        Out.emplace_back(I, *ParentOf[I]);
    }
    // A cycle: following parents from a class comes back to it. Each class is walked at most
    // once past the classes already known to end (Done), so a long list costs linear time.
    std::vector<uint8> State(SoundClasses.size(), 0); // 0 unknown, 1 on the walk, 2 ends
    // Remembers the classes marked 1 on this walk so that they can be marked 2 afterwards. With 0
    // -> 1 -> 2, the walk from 0 covers all three, and the walks from 1 and 2 stop at once.
    std::vector<size_t> Walk;
    for (size_t Start = 0; Start < SoundClasses.size(); ++Start)
    {
        Walk.clear();
        std::optional<size_t> At = Start;
        // Ends in one of three ways: at a class without a parent, at a class known to end, or at a
        // class already on this walk.
        while (At && State[*At] == 0)
        {
            State[*At] = 1;
            Walk.push_back(*At);
            At = ParentOf[*At];
        }
        // Earlier walks have turned their 1s into 2s, so a 1 found here belongs to this walk and
        // proves a cycle. A class that is its own parent is caught after one step. With 0 -> 1 ->
        // 2 -> 1 the message names class 1, where the walk closes, not class 0, where it began.
        if (At && State[*At] == 1)
        {
            return Error("/soundClasses" + IndexSegment(*At) + "/parent",
                         "the sound class '" + SoundClasses[*At] +
                             "' is its own ancestor (its parents lead back to it)");
        }
        // Without this, the marks would stay at 1, and a later class sharing a parent with this
        // walk would be reported as a cycle.
        for (const size_t Class : Walk)
        {
            State[Class] = 2;
        }
    }
    return {};
}

// Keeps the sounds in the order of the JSON object. An empty object is accepted and adds nothing.
FSoundCheck ReadSounds(const FJsonValue& Json, std::string_view LevelFileName,
                       const std::vector<FString>& SoundClasses, std::vector<FLevelSound>& Out)
{
    if (!Json.IsObject())
    {
        return Error("/sounds", "expected an object of sounds by name" + Got(Json));
    }
    Out.reserve(Json.Size());
    for (FJsonValue Item = Json.First(); Item; Item = Item.Next())
    {
        const std::string_view Name = Item.GetKey();
        const FString Pointer = "/sounds" + PointerSegment(Name);
        if (!IsSoundName(Name))
        {
            return Error(Pointer, "'" + FString(Name) +
                                      "' is not a sound name: use up to 64 letters, digits, '_' and '-'");
        }
        // The reference stays valid while ReadSound runs because nothing else is added to Out
        // meanwhile. The entry is added before it is checked, so a failed read leaves it as the
        // last, incomplete one.
        FLevelSound& Sound = Out.emplace_back();
        Sound.Name = FString(Name);
        if (FSoundCheck Bad = ReadSound(Item, Pointer, LevelFileName, SoundClasses, Sound))
        {
            return Bad;
        }
    }
    return {};
}

// Each key is optional: a sound left out keeps its name as it was, and the two numbers keep their
// defaults.
FSoundCheck ReadCharacterSounds(const FJsonValue& Json, const std::vector<FLevelSound>& Sounds,
                                FLevelCharacterSounds& Out)
{
    const FString Pointer = "/characterSounds";
    if (FSoundCheck Bad = CheckKeys(
            Json, Pointer, {"footstep", "footstepDistance", "jump", "land", "landSpeedFull", "liftMotion"}))
    {
        return Bad;
    }
    struct FName_
    {
        const char* Key;
        FString* Value;
    };
    for (const FName_ Key : {FName_{"footstep", &Out.Footstep}, FName_{"jump", &Out.Jump},
                             FName_{"land", &Out.Land}, FName_{"liftMotion", &Out.LiftMotion}})
    {
        const FJsonValue Value = Json.Find(Key.Key);
        if (!Value)
        {
            continue;
        }
        const FString At = Pointer + PointerSegment(Key.Key);
        if (FSoundCheck Bad = ReadString(Value, At, *Key.Value))
        {
            return Bad;
        }
        // Compares names exactly, unlike sound classes: with a sound called "Step", the name
        // "step" is unknown.
        if (std::none_of(Sounds.begin(), Sounds.end(),
                         [&](const FLevelSound& S) { return S.Name == *Key.Value; }))
        {
            return Error(At, "unknown sound '" + *Key.Value + "' (one of the level's \"sounds\")");
        }
    }
    if (const FJsonValue Value = Json.Find("footstepDistance"))
    {
        // The lower bound of 1 rules out a distance of 0, which would leave no space between one
        // footstep and the next.
        if (FSoundCheck Bad =
                ReadNumber(Value, Pointer + "/footstepDistance", 1.f, 10000.f, Out.FootstepDistance))
        {
            return Bad;
        }
    }
    if (const FJsonValue Value = Json.Find("landSpeedFull"))
    {
        // LandSpeedFull is the divisor for the landing volume, so it must not be 0. With the
        // default of 1000, a landing at 500 cm/s plays at half volume.
        if (FSoundCheck Bad = ReadNumber(Value, Pointer + "/landSpeedFull", 1.f, 100000.f, Out.LandSpeedFull))
        {
            return Bad;
        }
    }
    return {};
}
} // namespace LevelSounds
