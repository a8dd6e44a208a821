#pragma once

// Pictures to files: PNG through stb_image_write, and the contact sheet: a grid of frames, each
// under the line of text that says what it is (its game time), the first thing a designer looks
// at after a play.

#include "Engine/Core/Result.h"
#include "Engine/Render/RenderScene.h"

// Writes Image as a PNG file at Path (replacing it); an Io error naming the path when it cannot.
TResult<void> WritePng(const FString& Path, const FImage& Image);

// A PNG file's pixels (8-bit RGBA), for tests and tools; an error naming the path.
TResult<FImage> ReadPng(const FString& Path);

// Image scaled down by a whole Factor (each output pixel the mean of Factor x Factor pixels).
FImage ShrinkImage(const FImage& Image, int32 Factor);

// Text in stb's small bitmap font (about 7 pixels high at Scale 1), over the picture at X, Y
// (its top left), in an opaque colour (sRGB bytes).
void DrawText(FImage& Image, int32 X, int32 Y, const char* Text, int32 Scale, const uint8 (&Color)[3]);

struct FContactSheetCell
{
    FImage Image;
    FString Label;
};

// The cells in a grid of Columns columns, each under its label, on a dark ground. All cells
// are expected to be the same size (the first one's).
FImage MakeContactSheet(const std::vector<FContactSheetCell>& Cells, int32 Columns, const FString& Title);
