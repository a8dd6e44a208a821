/*
 * Moves pictures between memory and PNG files and composes new ones on the CPU. Writing encodes
 * through stb, with zlib doing the compression, into a byte vector that then goes to disk; reading
 * loads the whole file and decodes it to RGBA. MakeContactSheet lays out cells on a filled ground
 * and uses DrawText for the title and labels. Pixels are handled throughout as tightly packed rows
 * of four bytes, and file failures come back as errors that begin with the path.
 */
#include "Engine/Render/PictureFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

namespace
{
// stb's PNG writer deflates with zlib, at its fastest level: stb's own deflate took half the time
// of a drawn frame at 1280x720, zlib's level 1 a tenth of it, for files about a quarter larger.
// The output is the same for the same picture (zlib is deterministic).
unsigned char* Deflate(unsigned char* Data, int Length, int* OutLength, int /*Quality*/)
{
    // compressBound gives the worst-case size for this input, so compress2 cannot run out of room;
    // it then lowers Size to the bytes really used.
    uLongf Size = compressBound(static_cast<uLong>(Length));
    // Must come from malloc: stb releases the returned block with free, its default.
    auto* Out = static_cast<unsigned char*>(std::malloc(Size));
    if (Out == nullptr || compress2(Out, &Size, Data, static_cast<uLong>(Length), Z_BEST_SPEED) != Z_OK)
    {
        // Out may be null here, which free accepts. The null result makes stb give up, and
        // WritePng then reports an encoding error.
        std::free(Out);
        return nullptr;
    }
    *OutLength = static_cast<int>(Size);
    return Out;
}
} // namespace

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
// stb reads this macro while its implementation is compiled, so it has to be defined before the
// include below.
#define STBIW_ZLIB_COMPRESS Deflate
#include <stb_image_write.h>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_easy_font.h>
#include <stb_image.h>

namespace
{
// stb's output callback: Context is the vector that WritePng passes in. Appending keeps the bytes
// right however many pieces stb delivers.
void AppendBytes(void* Context, void* Data, int Size)
{
    auto* Out = static_cast<std::vector<uint8>*>(Context);
    const auto* Bytes = static_cast<const uint8*>(Data);
    Out->insert(Out->end(), Bytes, Bytes + Size);
}
} // namespace

TResult<void> WritePng(const FString& Path, const FImage& Image)
{
    // One filter for every row (Paeth, the best for drawn pictures) instead of stb trying all
    // five on each: a third of the time of writing a frame.
    stbi_write_force_png_filter = 4;
    std::vector<uint8> Encoded;
    if (stbi_write_png_to_func(&AppendBytes, &Encoded, Image.Width, Image.Height, 4, Image.Pixels.data(),
                               Image.Width * 4) == 0)
    {
        return FError{EErrorKind::Invalid, Path + ": the picture could not be encoded as PNG"};
    }
    // Opened only after encoding has succeeded, since "wb" empties an existing file at once; a
    // picture that cannot be encoded leaves the old file as it was.
    std::FILE* File = std::fopen(Path.c_str(), "wb");
    if (File == nullptr)
    {
        return FError{EErrorKind::Io, Path + ": cannot write the picture (" + std::strerror(errno) + ")"};
    }
    const bool bWritten = std::fwrite(Encoded.data(), 1, Encoded.size(), File) == Encoded.size();
    // fclose flushes what is still buffered, so a full disk may show up only here; its result
    // counts as much as that of fwrite.
    const int CloseError = std::fclose(File) == 0 ? 0 : errno;
    if (!bWritten || CloseError != 0)
    {
        // The close error is preferred; when only fwrite fell short, EIO stands in for the reason.
        return FError{EErrorKind::Io, Path + ": cannot write the picture (" +
                                          std::strerror(CloseError != 0 ? CloseError : EIO) + ")"};
    }
    return TResult<void>::Ok();
}

TResult<FImage> ReadPng(const FString& Path)
{
    std::FILE* File = std::fopen(Path.c_str(), "rb");
    if (File == nullptr)
    {
        return FError{EErrorKind::NotFound,
                      Path + ": cannot read the picture (" + std::strerror(errno) + ")"};
    }
    std::vector<uint8> Bytes;
    uint8 Buffer[65536];
    size_t Read = 0;
    while ((Read = std::fread(Buffer, 1, sizeof(Buffer), File)) > 0)
    {
        Bytes.insert(Bytes.end(), Buffer, Buffer + Read);
    }
    std::fclose(File);
    int Width = 0;
    int Height = 0;
    int Channels = 0;
    // The final 4 makes stb expand grey, palette or RGB files to RGBA; Channels receives the
    // file's own count, which is not needed afterwards.
    stbi_uc* Pixels =
        stbi_load_from_memory(Bytes.data(), static_cast<int>(Bytes.size()), &Width, &Height, &Channels, 4);
    if (Pixels == nullptr)
    {
        return FError{EErrorKind::Invalid, Path + ": not a PNG picture (" + stbi_failure_reason() + ")"};
    }
    FImage Image;
    Image.Width = Width;
    Image.Height = Height;
    // Copies the pixels into the image's own vector, so stb's block can be released right after.
    Image.Pixels.assign(Pixels, Pixels + static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4);
    stbi_image_free(Pixels);
    return Image;
}

// Averages the stored bytes as they are, without converting from sRGB to linear light.
FImage ShrinkImage(const FImage& Image, int32 Factor)
{
    Factor = std::max(Factor, 1);
    FImage Out;
    // Division rounds down, so leftover columns at the right are dropped: 1283 pixels at factor 4
    // give 320, and the last 3 are ignored. A side shorter than Factor still gives one pixel.
    Out.Width = std::max(Image.Width / Factor, 1);
    Out.Height = std::max(Image.Height / Factor, 1);
    Out.Pixels.resize(static_cast<size_t>(Out.Width) * static_cast<size_t>(Out.Height) * 4);
    for (int32 Y = 0; Y < Out.Height; ++Y)
    {
        for (int32 X = 0; X < Out.Width; ++X)
        {
            uint32 Sum[4] = {};
            int32 Count = 0;
            // The bounds on the source matter when a side is shorter than Factor: the block is cut
            // at the edge and Count holds the pixels really summed.
            for (int32 DY = 0; DY < Factor && Y * Factor + DY < Image.Height; ++DY)
            {
                for (int32 DX = 0; DX < Factor && X * Factor + DX < Image.Width; ++DX)
                {
                    const uint8* P = Image.At(X * Factor + DX, Y * Factor + DY);
                    for (int C = 0; C < 4; ++C)
                    {
                        Sum[C] += P[C];
                    }
                    ++Count;
                }
            }
            uint8* P = Out.At(X, Y);
            for (int C = 0; C < 4; ++C)
            {
                // Adding half of Count rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 =
                // 3. The floor of 1 avoids dividing by zero when the source has no pixels.
                P[C] = static_cast<uint8>((Sum[C] + static_cast<uint32>(Count) / 2) /
                                          static_cast<uint32>(std::max(Count, 1)));
            }
        }
    }
    return Out;
}

void DrawText(FImage& Image, int32 X, int32 Y, const char* Text, int32 Scale, const uint8 (&Color)[3])
{
    // stb_easy_font's quads: 4 vertices of 16 bytes (x, y, z as floats and an unused colour).
    // At most some 30 quads a character.
    std::vector<char> Vertices((std::strlen(Text) + 1) * 30 * 64);
    unsigned char Unused[4] = {255, 255, 255, 255};
    const int Quads = stb_easy_font_print(0.f, 0.f, const_cast<char*>(Text), Unused, Vertices.data(),
                                          static_cast<int>(Vertices.size()));
    for (int Q = 0; Q < Quads; ++Q)
    {
        float Corner[2][2];
        for (int V = 0; V < 2; ++V)
        {
            // Vertices 0 and 2 are opposite corners.
            std::memcpy(Corner[V], Vertices.data() + (Q * 4 + V * 2) * 16, sizeof(float) * 2);
        }
        // Corners are cut to whole font units before scaling, so strokes land on multiples of
        // Scale: corner 3 at scale 2 and X 8 gives 14.
        const int32 X0 = X + static_cast<int32>(Corner[0][0]) * Scale;
        const int32 Y0 = Y + static_cast<int32>(Corner[0][1]) * Scale;
        const int32 X1 = X + static_cast<int32>(Corner[1][0]) * Scale;
        const int32 Y1 = Y + static_cast<int32>(Corner[1][1]) * Scale;
        // Clamping to the picture cuts off text that runs over an edge, and keeps At within the
        // pixels. X1 and Y1 are exclusive.
        for (int32 PY = std::max(Y0, 0); PY < std::min(Y1, Image.Height); ++PY)
        {
            for (int32 PX = std::max(X0, 0); PX < std::min(X1, Image.Width); ++PX)
            {
                uint8* P = Image.At(PX, PY);
                P[0] = Color[0];
                P[1] = Color[1];
                P[2] = Color[2];
                P[3] = 255;
            }
        }
    }
}

FImage MakeContactSheet(const std::vector<FContactSheetCell>& Cells, int32 Columns, const FString& Title)
{
    constexpr int32 Margin = 8;
    constexpr int32 LabelHeight = 14;
    constexpr int32 TitleHeight = 22;
    constexpr uint8 Ground[3] = {24, 24, 28};
    constexpr uint8 Ink[3] = {235, 235, 235};
    Columns = std::max(Columns, 1);
    // The first cell sets the size of the whole grid; with no cells, 160 x 90 stands in.
    const int32 CellWidth = Cells.empty() ? 160 : Cells.front().Image.Width;
    const int32 CellHeight = Cells.empty() ? 90 : Cells.front().Image.Height;
    // Rounds up so that a part-filled last row counts: 7 cells in 3 columns make 3 rows.
    const int32 Rows = (static_cast<int32>(Cells.size()) + Columns - 1) / Columns;
    FImage Sheet;
    Sheet.Width = Margin + Columns * (CellWidth + Margin);
    // At least one row is reserved, so an empty list still gives a titled sheet.
    Sheet.Height = TitleHeight + Margin + std::max(Rows, 1) * (LabelHeight + CellHeight + Margin);
    Sheet.Pixels.resize(static_cast<size_t>(Sheet.Width) * static_cast<size_t>(Sheet.Height) * 4);
    for (size_t I = 0; I < Sheet.Pixels.size(); I += 4)
    {
        Sheet.Pixels[I] = Ground[0];
        Sheet.Pixels[I + 1] = Ground[1];
        Sheet.Pixels[I + 2] = Ground[2];
        Sheet.Pixels[I + 3] = 255;
    }
    DrawText(Sheet, Margin, 6, Title.c_str(), 2, Ink);
    for (size_t I = 0; I < Cells.size(); ++I)
    {
        const int32 Column = static_cast<int32>(I) % Columns;
        const int32 Row = static_cast<int32>(I) / Columns;
        // With 160 x 90 cells in 3 columns, cell 4 falls in column 1, row 1: X = 8 + 168 = 176 and
        // Y = 30 + 112 = 142.
        const int32 X = Margin + Column * (CellWidth + Margin);
        const int32 Y = TitleHeight + Margin + Row * (LabelHeight + CellHeight + Margin);
        DrawText(Sheet, X, Y + 2, Cells[I].Label.c_str(), 1, Ink);
        const FImage& Cell = Cells[I].Image;
        // A cell larger than the first is cropped and a smaller one leaves ground showing, so no
        // cell's picture spills into its neighbour.
        for (int32 CY = 0; CY < std::min(Cell.Height, CellHeight); ++CY)
        {
            for (int32 CX = 0; CX < std::min(Cell.Width, CellWidth); ++CX)
            {
                std::memcpy(Sheet.At(X + CX, Y + LabelHeight + CY), Cell.At(CX, CY), 4);
            }
        }
    }
    return Sheet;
}
