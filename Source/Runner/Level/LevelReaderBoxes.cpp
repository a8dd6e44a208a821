// "boxes" (static blocking boxes) and "navAreas".

#include "Runner/Level/LevelReader.h"

#include "Runner/Level/LevelDefaults.h"

namespace LevelReading
{
// "extent" is the one key a box must have. The first reader to fail ends the chain, so Out may be
// partly filled when this returns false.
bool FLevelReader::ReadBox(const FJsonValue& Json, const FString& Pointer, FLevelBox& Out)
{
    return CheckKeys(Json, Pointer, {"center", "extent", "rotation", "color"}) &&
           ReadOptional(Json, "center", Pointer, Out.Center, &FLevelReader::ReadLocation) &&
           ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent) &&
           ReadOptional(Json, "rotation", Pointer, Out.Rotation, &FLevelReader::ReadRotation) &&
           ReadColor(Json, Pointer, Out.Color);
}

// Needs both "extent" and "area"; "center" may be left out.
bool FLevelReader::ReadNavArea(const FJsonValue& Json, const FString& Pointer, FLevelNavArea& Out)
{
    if (!CheckKeys(Json, Pointer, {"center", "extent", "area"}) ||
        !ReadOptional(Json, "center", Pointer, Out.Center, &FLevelReader::ReadLocation) ||
        !ReadRequired(Json, "extent", Pointer, Out.Extent, &FLevelReader::ReadExtent))
    {
        return false;
    }
    // Caught before ReadClass because an area has no default class to fall back on, unlike a
    // player, actor or lift. The message offers a class from the level defaults as an example
    // instead.
    if (!Find(Json, "area"))
    {
        return Fail(Pointer, "missing key 'area' (a navigation area class, such as \"" +
                                 GetLevelDefaults().NavAreaExample + "\")");
    }
    return ReadClass(Json, "area", Pointer, "", Out.Area);
}
} // namespace LevelReading
