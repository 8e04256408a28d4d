/*
 * Adds the animation control chunk (acTL) to PNG files written through libpng. The chunk stands
 * near the start of the file, yet its counts may be known only at the end, so a placeholder is
 * written with the header and its position remembered. After the final chunk the code seeks back
 * and writes the real counts over it. The output therefore needs working seek and tell functions,
 * held in the apng_info record beside the counts and the flags that track progress.
 */
#include "core/apng.h"

#include <cstdio>
#include <cstdlib>

// Stands in when no hook is set, so that write_placeholder can call the hook without a null check.
static int apng_set_acTL_dummy(png_structp, png_infop, png_uint_32, png_uint_32)
{
	return 0;
}

void apng_default_flush(png_structp png)
{
	if (!png)
		return;
	if (auto *file = static_cast<std::FILE *>(png_get_io_ptr(png)))
		std::fflush(file);
}

void apng_default_seek(png_structp png, long position)
{
	if (!png)
		return;
	auto *file = static_cast<std::FILE *>(png_get_io_ptr(png));
	// png_error does not return, so a caller continues only after a successful seek.
	if (!file || std::fseek(file, position, SEEK_SET) != 0)
		png_error(png, "Seek Error");
}

long apng_default_tell(png_structp png)
{
	if (!png)
		png_error(nullptr, "Call to apng_default_tell with NULL pngp failed");
	auto *file = static_cast<std::FILE *>(png_get_io_ptr(png));
	long position = file ? std::ftell(file) : -1;
	if (position < 0)
		png_error(png, "Tell Error");
	return position;
}

apng_info *apng_create_info_struct(png_structp png)
{
	// The zeroed record means that no counts are set and no placeholder is written yet.
	auto *ainfo = static_cast<apng_info *>(std::calloc(1, sizeof(apng_info)));
	if (!ainfo)
		return nullptr;
	if (png)
	{
		// Selects libpng's own stdio output with no stream attached. Until apng_set_write_fn
		// supplies one, the default seek and tell end in a libpng error.
		png_set_write_fn(png, nullptr, nullptr, nullptr);
		ainfo->output_flush_fn = apng_default_flush;
		ainfo->output_seek_fn = apng_default_seek;
		ainfo->output_tell_fn = apng_default_tell;
	}
	ainfo->set_acTL_fn = apng_set_acTL_dummy;
	return ainfo;
}

void apng_destroy_info_struct(png_structp png, apng_info **ainfo)
{
	if (png && ainfo)
		std::free(*ainfo);
}

// Output through the caller's own write function is no standard stream: the
// defaults would treat the caller's record as one. Flushing it then does
// nothing, and seeking it without a seek function fails as a libpng error.
static void apng_no_flush(png_structp) {}

static void apng_unseekable_seek(png_structp png, long)
{
	png_error(png, "Seek Error");
}

static long apng_unseekable_tell(png_structp png)
{
	png_error(png, "Tell Error");
}

void apng_set_write_fn(png_structp png, apng_info *ainfo, png_voidp stream, png_rw_ptr write_fn,
	apng_flush_ptr flush_fn, apng_seek_ptr seek_fn, apng_tell_ptr tell_fn)
{
	if (!png || !ainfo)
		return;
	bool own_output = write_fn != nullptr;
	if (!flush_fn && own_output)
		flush_fn = apng_no_flush;
	png_set_write_fn(png, stream, write_fn, flush_fn);
	ainfo->output_flush_fn = flush_fn ? flush_fn : apng_default_flush;
	if (seek_fn)
	{
		ainfo->output_seek_fn = seek_fn;
		// The default tell would take the caller's stream for a FILE, so a seek function given
		// without a tell function gets one that reports an error.
		ainfo->output_tell_fn = tell_fn ? tell_fn : apng_unseekable_tell;
	}
	else if (own_output)
	{
		// These fail only for animated output: when no counts are set, neither seek nor tell is
		// called.
		ainfo->output_seek_fn = apng_unseekable_seek;
		ainfo->output_tell_fn = apng_unseekable_tell;
	}
	else
	{
		ainfo->output_seek_fn = apng_default_seek;
		ainfo->output_tell_fn = apng_default_tell;
	}
}

void apng_set_set_acTL_fn(png_structp, apng_info *ainfo, apng_set_acTL_ptr hook)
{
	if (ainfo)
		ainfo->set_acTL_fn = hook ? hook : apng_set_acTL_dummy;
}

png_uint_32 apng_set_acTL(png_structp png, png_infop info, apng_info *ainfo, png_uint_32 frames, png_uint_32 plays)
{
	if (!png || !info || !ainfo)
		return 0;
	// Only stores the counts. The first call must come before the header is written, or no
	// placeholder is made; a later call can still change the numbers until apng_write_end.
	ainfo->num_frames = frames;
	ainfo->num_plays = plays;
	ainfo->valid |= APNG_ACTL_SET;
	return 1;
}

void apng_write_IEND(png_structp png)
{
	png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
}

void apng_write_acTL(png_structp png, png_uint_32 frames, png_uint_32 plays)
{
	png_byte data[8];
	// PNG integers are stored with the high byte first: 3 frames and 0 plays give the bytes 0 0 0
	// 3 0 0 0 0.
	png_save_uint_32(data, frames);
	png_save_uint_32(data + 4, plays);
	png_write_chunk(png, reinterpret_cast<png_const_bytep>("acTL"), data, sizeof data);
}

void apng_seek(png_structp png, apng_info *ainfo, long position)
{
	ainfo->output_seek_fn(png, position);
}

long apng_tell(png_structp png, apng_info *ainfo)
{
	return ainfo->output_tell_fn(png);
}

void apng_flush(png_structp png, apng_info *ainfo)
{
	if (ainfo->output_flush_fn)
		ainfo->output_flush_fn(png);
}

static void write_placeholder(png_structp png, png_infop info, apng_info *ainfo)
{
	// Does nothing without counts, and the second flag keeps a repeated header call from writing
	// another placeholder.
	if (!(ainfo->valid & APNG_ACTL_SET) || (ainfo->mode & APNG_ACTL_WRITTEN))
		return;
	// The position must be taken before the chunk is written, as the rewrite starts at its first
	// byte. Both versions carry 8 data bytes, so the real chunk covers the placeholder exactly.
	ainfo->start_acTL = apng_tell(png, ainfo);
	apng_write_acTL(png, 0, 0);
	ainfo->set_acTL_fn(png, info, 0x7FFFFFFF, 0);
	ainfo->mode |= APNG_ACTL_WRITTEN;
}

void apng_write_info_before_PLTE(png_structp png, png_infop info, apng_info *ainfo)
{
	if (!png || !info || !ainfo)
		return;
	png_write_info_before_PLTE(png, info);
	write_placeholder(png, info, ainfo);
}

void apng_write_info(png_structp png, png_infop info, apng_info *ainfo)
{
	if (!png || !info || !ainfo)
		return;
	apng_write_info_before_PLTE(png, info, ainfo);
	// libpng remembers that the part before the palette is written and adds only the rest, which
	// leaves the placeholder between the two.
	png_write_info(png, info);
}

void apng_write_end(png_structp png, png_infop, apng_info *ainfo)
{
	if (!png || !ainfo)
		return;
	apng_write_IEND(png);
	// Without a placeholder there is nothing to rewrite.
	if (!(ainfo->mode & APNG_ACTL_WRITTEN))
		return;
	// Buffered output has to go out before the position moves back. The rewrite leaves the
	// position just after the acTL chunk, not at the end of the file, so nothing more may be
	// written after this call.
	apng_flush(png, ainfo);
	apng_seek(png, ainfo, ainfo->start_acTL);
	apng_write_acTL(png, ainfo->num_frames, ainfo->num_plays);
	apng_flush(png, ainfo);
}
