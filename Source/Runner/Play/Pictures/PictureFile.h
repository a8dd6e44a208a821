#pragma once

// Writes a picture's text to a file; false with "<path>: cannot write the picture: <why>".

#include "Engine/Core/CoreTypes.h"

bool WritePictureFile(const FString& Path, const FString& Text, FString& OutError);
