// "player", "actors" and "lifts": the entries spawned as actors of a class, with their places,
// boxes, motion and properties.

#include "Runner/Level/LevelReader.h"

#include "Runner/Level/LevelDefaults.h"
#include "Runner/Level/LevelFile.h"

namespace LevelReading
{
// A level without "player" succeeds and leaves Level.Player unset, while a present object, even an
// empty one, sets it. The difference between the two is therefore whether the optional holds a
// value, not what is in it.
bool FLevelReader::ReadPlayer(const FJsonValue& Root, FLevelDescription& Level)
{
    const FJsonValue Json = Find(Root, "player");
    if (!Json)
    {
        return true;
    }
    // The optional is filled before its fields are read, so after a false return it can hold a
    // half-read player. Level.Player means something only when the read succeeded.
    FLevelPlayer& Player = Level.Player.emplace();
    // The && chain stops at the first reader that fails, so a later reader can't add a second
    // failure on top of the first.
    return CheckKeys(Json, "/player", {"class", "location", "rotation", "properties"}) &&
           ReadClass(Json, "class", "/player", GetLevelDefaults().Player, Player.Class) &&
           ReadOptional(Json, "location", "/player", Player.Location, &FLevelReader::ReadLocation) &&
           ReadOptional(Json, "rotation", "/player", Player.Rotation, &FLevelReader::ReadRotation) &&
           ReadProperties(Json, "/player", Player.Properties);
}

// Reads the parts in an order that matters at the end: the box must be known before the physics,
// because ReadPhysics looks at Out.Extent.
bool FLevelReader::ReadActor(const FJsonValue& Json, const FString& Pointer, FLevelActor& Out)
{
    if (!CheckKeys(Json, Pointer,
                   {"name", "class", "location", "rotation", "extent", "color", "physics", "properties"}) ||
        !ReadEntryName(Json, Pointer, Out.Name) || !ReadColor(Json, Pointer, Out.Color) ||
        !ReadClass(Json, "class", Pointer, GetLevelDefaults().Actor, Out.Class) ||
        !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
        !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation))
    {
        return false;
    }
    // The box is optional here, unlike a lift's. Leaving Out.Extent unset is how an actor without
    // a box is told apart from one with a box.
    if (const FJsonValue Extent = Find(Json, "extent"))
    {
        if (!ReadExtent(Extent, Pointer + "/extent", Out.Extent.emplace()))
        {
            return false;
        }
    }
    // Moving ReadPhysics above the extent block would refuse each actor with physics, since
    // Out.Extent would still be unset at that point.
    return ReadPhysics(Json, Pointer, Out) && ReadProperties(Json, Pointer, Out.Properties);
}

// Without the key, Out.Physics stays unset. With "physics": {} it is set and MassKg keeps its
// default, so an empty object is enough to turn physics on.
bool FLevelReader::ReadPhysics(const FJsonValue& Actor, const FString& Pointer, FLevelActor& Out)
{
    const FJsonValue Json = Find(Actor, "physics");
    if (!Json)
    {
        return true;
    }
    const FString PhysicsPointer = Pointer + "/physics";
    FLevelPhysics& Physics = Out.Physics.emplace();
    if (!CheckKeys(Json, PhysicsPointer, {"mass"}))
    {
        return false;
    }
    // Tests what ReadActor has already stored, not the JSON. The check comes before the mass, so
    // an actor missing its box gets this message even if its mass is wrong too.
    if (!Out.Extent)
    {
        return Fail(PhysicsPointer, "an actor that simulates physics needs an 'extent' (its box)");
    }
    const FJsonValue Mass = Find(Json, "mass");
    if (!Mass)
    {
        return true;
    }
    if (!ReadNumber(Mass, PhysicsPointer + "/mass", 0., MaxLevelMass, "mass", Physics.MassKg))
    {
        return false;
    }
    // Tests the stored value, so a positive number that became 0 when stored would be refused as
    // well.
    return Physics.MassKg > 0.f || Fail(PhysicsPointer + "/mass", "a mass must be greater than 0 kg");
}

// A missing "yaw" succeeds and leaves Out.Yaw as it was. The range is symmetric, so a lift may
// turn either way.
bool FLevelReader::ReadLiftYaw(const FJsonValue& Motion, const FString& Pointer, FLevelLiftMotion& Out)
{
    const FJsonValue Yaw = Find(Motion, "yaw");
    return !Yaw || ReadNumber(Yaw, Pointer + "/yaw", -MaxLevelAngle, MaxLevelAngle, "angle", Out.Yaw);
}

// A lift must have an "extent", while "motion" may be left out, which leaves Out.Motion unset.
// Once "motion" is given, both its "offset" and its "period" are needed.
bool FLevelReader::ReadLift(const FJsonValue& Json, const FString& Pointer, FLevelLift& Out)
{
    if (!CheckKeys(Json, Pointer,
                   {"name", "class", "location", "rotation", "extent", "motion", "color", "properties"}) ||
        !ReadEntryName(Json, Pointer, Out.Name) || !ReadColor(Json, Pointer, Out.Color) ||
        !ReadClass(Json, "class", Pointer, GetLevelDefaults().Lift, Out.Class) ||
        !ReadOptional(Json, "location", Pointer, Out.Location, &FLevelReader::ReadLocation) ||
        !ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation) ||
        !ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent))
    {
        return false;
    }
    if (const FJsonValue Motion = Find(Json, "motion"))
    {
        const FString MotionPointer = Pointer + "/motion";
        FLevelLiftMotion& M = Out.Motion.emplace();
        if (!CheckKeys(Motion, MotionPointer, {"offset", "period", "yaw"}) ||
            !ReadLiftYaw(Motion, MotionPointer, M) ||
            !ReadRequired(Motion, "offset", MotionPointer, M.Offset, &FLevelReader::ReadLocation))
        {
            return false;
        }
        const FJsonValue Period = Find(Motion, "period");
        // Looked up by hand instead of through ReadRequired, so that the message can say what a
        // period measures: the way there and back, not one way.
        if (!Period)
        {
            return Fail(MotionPointer, "missing key 'period' (seconds for the way there and back)");
        }
        if (!ReadNumber(Period, MotionPointer + "/period", 0., MaxLevelPeriod, "period", M.Period))
        {
            return false;
        }
        // Written as a negated "greater than" so that a NaN, for which each comparison is false,
        // would be refused together with 0.
        if (!(M.Period > 0.f))
        {
            return Fail(MotionPointer + "/period", "a lift's period must be greater than 0 seconds");
        }
    }
    return ReadProperties(Json, Pointer, Out.Properties);
}
} // namespace LevelReading
