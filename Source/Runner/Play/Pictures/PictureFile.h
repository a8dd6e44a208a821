#pragma once

// Writes a picture's text to a file; an Io error "<path>: cannot write the picture: <why>" when
// it cannot.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Result.h"

TResult<void> WritePictureFile(const FString& Path, const FString& Text);
