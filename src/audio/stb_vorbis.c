/* The Ogg Vorbis decoder, compiled here once; the rest of the engine includes
   its header only. */
#define STB_VORBIS_NO_STDIO
#include <stb/stb_vorbis.h>
