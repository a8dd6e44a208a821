#pragma once

// EVisibility: whether a widget is drawn, takes space and can be clicked.

#include "Engine/Core/CoreTypes.h"

enum class EVisibility : uint8
{
    Visible,              // drawn, takes space, clickable
    Collapsed,            // not drawn and takes no space
    Hidden,               // not drawn but takes its space
    HitTestInvisible,     // drawn, clicks go through it and its children
    SelfHitTestInvisible, // drawn, clicks go through it but not its children
};

// Whether a widget of that visibility is drawn.
constexpr bool IsDrawn(EVisibility Visibility)
{
    return Visibility != EVisibility::Collapsed && Visibility != EVisibility::Hidden;
}

const char* LexToString(EVisibility Visibility);
