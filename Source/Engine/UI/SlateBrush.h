#pragma once

// FSlateBrush: how to draw a piece of a widget: the image resource it draws.

#include "Engine/Core/Name.h"

struct FSlateBrush
{
    FName ResourceName;
};
