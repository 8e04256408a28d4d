// Animated PNG support for libpng's writer: writes the animation-control
// chunk "acTL" before the first image data with a placeholder frame count and,
// when the file is finished, seeks back and rewrites it with the real counts.
// Writing the frames themselves is left to the caller.
#pragma once

#include <png.h>

#include <cstdint>

constexpr png_uint_32 APNG_ACTL_WRITTEN = 0x1; // in mode: the placeholder is out
constexpr png_uint_32 APNG_ACTL_SET = 0x1;     // in valid: apng_set_acTL stored the counts

using apng_flush_ptr = void (*)(png_structp png);
using apng_seek_ptr = void (*)(png_structp png, long position);
using apng_tell_ptr = long (*)(png_structp png);
// Told about the placeholder chunk; returns a result the writer ignores.
using apng_set_acTL_ptr = int (*)(png_structp png, png_infop info, png_uint_32 frames, png_uint_32 plays);

struct apng_info
{
	png_uint_32 mode;
	png_uint_32 valid;
	png_uint_32 num_frames;
	png_uint_32 num_plays; // 0 plays for ever
	long start_acTL;       // output position of the placeholder chunk
	apng_flush_ptr output_flush_fn;
	apng_seek_ptr output_seek_fn;
	apng_tell_ptr output_tell_fn;
	apng_set_acTL_ptr set_acTL_fn;
};

// A new zero-filled record, or none when memory runs out. With png given,
// also resets libpng's output to its defaults (so png_init_io comes after)
// and installs the default flush, seek and tell on the standard stream.
apng_info *apng_create_info_struct(png_structp png);
void apng_destroy_info_struct(png_structp png, apng_info **ainfo);

// Sets libpng's output and the record's functions; seek and tell are replaced
// as a pair, and a missing function falls back to the default.
void apng_set_write_fn(png_structp png, apng_info *ainfo, png_voidp stream, png_rw_ptr write_fn,
	apng_flush_ptr flush_fn, apng_seek_ptr seek_fn, apng_tell_ptr tell_fn);
void apng_set_set_acTL_fn(png_structp png, apng_info *ainfo, apng_set_acTL_ptr hook);

// Stores the counts for the final chunk; 1, or 0 when a record is missing.
png_uint_32 apng_set_acTL(png_structp png, png_infop info, apng_info *ainfo, png_uint_32 frames, png_uint_32 plays);

// In place of png_write_info_before_PLTE and png_write_info: add the
// placeholder "acTL" chunk once when the counts were set.
void apng_write_info_before_PLTE(png_structp png, png_infop info, apng_info *ainfo);
void apng_write_info(png_structp png, png_infop info, apng_info *ainfo);
// Writes "IEND" and rewrites the placeholder with the real counts; the
// output is left just after the rewritten chunk.
void apng_write_end(png_structp png, png_infop info, apng_info *ainfo);

void apng_write_IEND(png_structp png);
void apng_write_acTL(png_structp png, png_uint_32 frames, png_uint_32 plays);

void apng_seek(png_structp png, apng_info *ainfo, long position);
long apng_tell(png_structp png, apng_info *ainfo);
void apng_flush(png_structp png, apng_info *ainfo);

// Output functions on the standard stream (FILE) that libpng writes to.
void apng_default_flush(png_structp png);
void apng_default_seek(png_structp png, long position);
long apng_default_tell(png_structp png);
