// The implementation of stb_vorbis (libstb-dev's single-file Ogg Vorbis decoder), compiled here
// alone: it is third-party C, so CMakeLists.txt turns off our warnings for this one file.
// OggVorbisDecoder.cpp is its only user (FVorbisDecoder: from memory, or a file through stdio for a
// streamed sound).

#include <stb/stb_vorbis.h>
