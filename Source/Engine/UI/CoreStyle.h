#pragma once

// FCoreStyle: the engine's built-in brushes by name ("Throbber.Chunk", ...).

#include "Engine/UI/SlateBrush.h"

namespace FCoreStyle
{
// The brush of that name; an unknown name gives the "Default" brush (never null).
const FSlateBrush* GetBrush(FName BrushName);
} // namespace FCoreStyle
