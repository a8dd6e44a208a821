// The implementation of stb_vorbis (libstb-dev's single-file Ogg Vorbis decoder), compiled here
// alone: it is third-party C, so CMakeLists.txt turns off our warnings for this one file.
// OggVorbisDecoder.cpp is its only user.

// No FILE* entry points: sounds are decoded from memory.
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
