#pragma once

// FLevelDescription: everything a level file (Content/Levels/*.json) says, as plain data: the
// static geometry, the actors to spawn with their classes and property values, the player, the
// AI characters with their behavior trees, the lifts with their motion, what the machine offers
// (display modes, sound classes), the level's script and culture. LevelFile.h reads it from
// JSON; README.md ("Level files") documents the format and its defaults.
//
// Units: distances in engine units (centimetres), angles in degrees, times in seconds.
//
// How a description is meant to be applied to a world (ApplyLevel(UWorld*, const
// FLevelDescription&), written on top of the world API), in this order, so that every step
// finds what the previous ones made:
//   1. Culture: make Culture the text formatter's current culture.
//   2. Machine: hand DisplayModes (or, when bDisplayModesFail, a failing mode query) to the
//      rendering layer, and create one sound class object per SoundClasses path and register it
//      with the audio device, in file order (the volume push visits them in that order).
//   3. Game mode: spawn GameMode.Class and make it the world's game mode.
//   4. Geometry: one static blocking box per Boxes entry, one navigation area per NavAreas entry
//      (tagged with its Area class), then build the navigation mesh once.
//   5. Lifts, then actors: spawn Class at Location/Rotation (with a blocking box root of Extent
//      when it has one, so it can be stood on), named Name when it has one, then
//      ApplyProperties(Actor, Properties). A lift with a Motion is moved every frame to
//      Location + Offset * (1 - cos(2 pi t / Period)) / 2, t the world's game time: it starts
//      at rest at Location, reaches Location + Offset after Period / 2 and is back after Period.
//   6. Player: spawn the pawn, ApplyProperties, have the first player controller possess it.
//   7. AI: spawn each pawn, ApplyProperties, spawn its Controller class and possess the pawn,
//      then run its BehaviorTree: the move tasks one after another, in order, each moving to
//      Goal within AcceptanceRadius; the tree ends after the last task.
//   8. Script: run ScriptPath (a level read from text names it relative to its own name; the
//      embedded default level's script is EmbeddedDefaultLevelScript()).
// A level whose script defines script classes that the level names is read with
// ELevelClassCheck::Deferred, its script run first, then ResolveLevelClasses (LevelFile.h).
// A class a level leaves out is the game module's default (LevelDefaults.h).
// UClass pointers below are filled by class resolution; classes are never unregistered, so
// they stay valid for the whole process.

#include "Engine/Core/Color.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Vector.h"
#include "Runner/Level/LevelPlace.h"
#include "Runner/Level/LevelSounds.h"

#include <filesystem>
#include <optional>
#include <vector>

class UClass;

// A class named by a level file, with where it was named (for messages) and, once resolved
// against the registry, the class itself.
struct FLevelClassRef
{
    // As written ("Character", "/Script/Engine.Character"), or the default when absent
    // (LevelDefaults.h).
    FString Name;
    // Where messages about the class point: "Default.json: /lifts/0/class" (the key's place, also
    // when the key was left out and the class is the default).
    FLevelPlace Source;
    // Null until ResolveLevelClasses has checked the class.
    UClass* Class = nullptr;
};

// One property value from a level's "properties": the property's registered name and its value
// as JSON text. ResolveLevelClasses checks it against the class it is for; ApplyProperties
// (PropertyImport.h) writes it into an object.
struct FPropertyValue
{
    FString Name;
    FString JsonText;
    // "Default.json: /player/properties/BaseSpeed": prefixed to every message about the value.
    FLevelPlace Source;
};
// In file order.
using FPropertyValues = std::vector<FPropertyValue>;

// A static blocking box (floors, walls, ledges, beams, ramps).
struct FLevelBox
{
    FVector Center;
    FVector Extent;    // half size, every component at least Collision::MinHalfSize
    FRotator Rotation; // turns the box about its centre; default none
    // How pictures of the level colour it (linear RGB); none: the renderer's default for its kind.
    std::optional<FLinearColor> Color;
};

// A region of the navigation mesh tagged with a navigation area class.
struct FLevelNavArea
{
    FVector Center;
    FVector Extent;
    FLevelClassRef Area; // derives from NavArea
};

// An actor to spawn.
// "physics": the actor's box simulates physics (falls, rests, can be pushed and carried).
struct FLevelPhysics
{
    float MassKg = 20.f; // finite, above 0
};

struct FLevelActor
{
    FString Name;         // empty: the world picks a unique "<Class>_<N>"
    FLevelClassRef Class; // derives from Actor
    FVector Location;
    FRotator Rotation;
    // A blocking box root of this half size; none: the class's own root.
    std::optional<FVector> Extent;
    FPropertyValues Properties;
    std::optional<FLinearColor> Color; // as a box's
    // The box root simulates physics; needs Extent.
    std::optional<FLevelPhysics> Physics;
};

// How a lift moves: from its location to location + Offset and back, once per Period.
struct FLevelLiftMotion
{
    FVector Offset;
    float Period = 0.f; // seconds, greater than 0
    // Degrees the lift turns about its vertical axis in each period, on and on (360: one turn
    // a period); 0: it does not turn.
    float Yaw = 0.f;
};

struct FLevelLift
{
    FString Name;
    FLevelClassRef Class; // derives from the lift base class (LevelDefaults.h)
    FVector Location;
    FRotator Rotation;
    FVector Extent;                         // the platform's half size (a lift is always stood on)
    std::optional<FLevelLiftMotion> Motion; // none: the lift stays where it is
    FPropertyValues Properties;
    std::optional<FLinearColor> Color; // as a box's
};

// The pawn the player controller possesses.
struct FLevelPlayer
{
    FLevelClassRef Class; // derives from Pawn
    FVector Location;
    FRotator Rotation;
    FPropertyValues Properties;
};

// One behavior tree task: move to Goal; the task class decides what a failed start means.
struct FLevelMoveTask
{
    FLevelClassRef Task; // derives from BTTask_MoveTo
    FVector Goal;
    float AcceptanceRadius = 5.f; // engine units, 0 or more
};

struct FLevelAICharacter
{
    FString Name;
    FLevelClassRef Class;      // derives from Pawn
    FLevelClassRef Controller; // derives from AIController
    FVector Location;
    FRotator Rotation;
    std::vector<FLevelMoveTask> BehaviorTree; // run in order; empty: the character stands still
    FPropertyValues Properties;
    std::optional<FLinearColor> Color; // as a box's
};

// A display mode of the rendering layer (each size and rate combination is its own entry).
struct FLevelDisplayMode
{
    uint32 Width = 0;
    uint32 Height = 0;
    uint32 RefreshRate = 60; // Hz
};

struct FLevelDescription
{
    // Shown in the timeline; default: the file's stem ("Default" for Default.json).
    FString Name;
    // The level file as it was named when read: errors found while building the level name it.
    FString FileName;
    // Culture of the text formatter (an ICU locale name such as "en", "de", "fr-CA").
    FString Culture = "en";
    // Kill height (cm): a body that simulates physics and falls below it is destroyed.
    float KillZ = -100000.f;
    // The level's Lua script as written (relative to the level file), and resolved against the
    // level file's folder. Both empty when the level has no script.
    FString Script;
    std::filesystem::path ScriptPath;
    FLevelClassRef GameMode; // derives from GameMode

    // What the machine running the level offers. Default (no "displayModes" key): one mode,
    // 1920 x 1080 at 60 Hz; an empty list is a machine that offers none. The first mode is the
    // size the game viewport opens at (Runner/Play/PlaySession.h).
    std::vector<FLevelDisplayMode> DisplayModes;
    // The rendering layer reports failure when asked for its display modes.
    bool bDisplayModesFail = false;
    // Object paths of the audio device's sound classes ("/Game/Audio/SFX/SFX_Explosion").
    std::vector<FString> SoundClasses;
    // (child, parent) indices into SoundClasses: the classes that sit under another.
    std::vector<std::pair<size_t, size_t>> SoundClassParents;
    // The sounds the level names, in file order, and which of them its characters make.
    std::vector<FLevelSound> Sounds;
    FLevelCharacterSounds CharacterSounds;

    std::vector<FLevelBox> Boxes;
    std::vector<FLevelNavArea> NavAreas;
    std::optional<FLevelPlayer> Player; // none: nobody is possessed by the player
    std::vector<FLevelActor> Actors;
    std::vector<FLevelLift> Lifts;
    std::vector<FLevelAICharacter> AI;

    // Whether every FLevelClassRef::Class is set and every property value has been checked.
    bool bClassesResolved = false;
};
