/*
 * Records RGB frames into an animated PNG, compressing them with zlib and writing the chunks
 * through libpng. APNG_open() sets up the structures in the global out, each frame adds a control
 * chunk and a data chunk, and APNG_close() sets the final frame count and releases everything.
 * libpng reports errors by jumping, so each public function that writes arms its own setjmp()
 * first. After a failed frame the file stays open, but further frames are ignored until it is
 * closed.
 */
#include "media/m_apng.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/apng.h"
#include "screen/screen.h"

namespace
{

struct ApngFile
{
	std::FILE *file = nullptr;
	png_structp png = nullptr;
	png_infop info = nullptr;
	apng_info *ainfo = nullptr;
	uint32_t width = 0, height = 0, step = 1; // frame size and sampling step
	// sequence numbers fcTL and fdAT chunks together: frame 0 uses 0, frame 1 uses 1 and 2, frame
	// 2 uses 3 and 4.
	uint32_t frames = 0, sequence = 0;
	uint16_t delay = 1; // 35ths of a second
	bool failed = false;
};
ApngFile out;
uint32_t last_frames = 0;

// Only logs. When it returns, libpng jumps to the setjmp() point armed last.
void ApngError(png_structp png, png_const_charp message)
{
	CONS_Debug(DBG_RENDER, "libpng error at %p: %s\n", static_cast<void *>(png), message);
}

void ApngWarning(png_structp png, png_const_charp message)
{
	CONS_Debug(DBG_RENDER, "libpng warning at %p: %s\n", static_cast<void *>(png), message);
}

void Release()
{
	if (out.png)
	{
		// Must come before the write struct is destroyed, because the call still needs out.png.
		apng_destroy_info_struct(out.png, &out.ainfo);
		png_destroy_write_struct(&out.png, out.info ? &out.info : nullptr);
	}
	if (out.file)
		std::fclose(out.file);
	// Saved before out is cleared, for APNG_frames().
	last_frames = out.frames;
	out = ApngFile{};
}

// The frame's rows, each with its filter byte (none), every step-th pixel of every step-th row.
std::vector<uint8_t> FilteredRows(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	std::vector<uint8_t> rows;
	rows.reserve(static_cast<std::size_t>(out.height) * (out.width * 3 + 1));
	for (uint32_t y = 0; y < out.height; y++)
	{
		rows.push_back(0);
		// Clamping keeps a frame smaller than the opening size in bounds by repeating its edge: at
		// step 2, column 160 of a 320-pixel row reads pixel 319.
		const uint32_t sy = std::min(y * out.step, height - 1);
		for (uint32_t x = 0; x < out.width; x++)
		{
			const uint8_t *p = rgb + (static_cast<std::size_t>(sy) * width + std::min(x * out.step, width - 1)) * 3;
			rows.insert(rows.end(), p, p + 3);
		}
	}
	return rows;
}

// The rows deflated with the four "apng_*" settings.
std::vector<uint8_t> Deflated(const std::vector<uint8_t> &rows)
{
	z_stream z{};
	if (deflateInit2(&z, cv_zlib_levela.value, Z_DEFLATED, cv_zlib_window_bitsa.value, cv_zlib_memorya.value,
			cv_zlib_strategya.value) != Z_OK)
		return {};
	// With room for the worst case, a single deflate() call with Z_FINISH can complete the stream.
	std::vector<uint8_t> packed(deflateBound(&z, rows.size()));
	z.next_in = const_cast<Bytef *>(rows.data());
	z.avail_in = static_cast<uInt>(rows.size());
	z.next_out = packed.data();
	z.avail_out = static_cast<uInt>(packed.size());
	const int status = deflate(&z, Z_FINISH);
	packed.resize(z.total_out);
	deflateEnd(&z);
	// Empty stands for failure, as a finished zlib stream is never empty.
	return status == Z_STREAM_END ? packed : std::vector<uint8_t>{};
}

void WriteFrameControl()
{
	png_byte fctl[26];
	png_save_uint_32(fctl, out.sequence++);
	png_save_uint_32(fctl + 4, out.width);
	png_save_uint_32(fctl + 8, out.height);
	// Both offsets are 0 because each frame covers the whole image.
	png_save_uint_32(fctl + 12, 0);
	png_save_uint_32(fctl + 16, 0);
	png_save_uint_16(fctl + 20, out.delay);
	png_save_uint_16(fctl + 22, 35);
	fctl[24] = 0; // dispose: none
	fctl[25] = 0; // blend: source
	png_write_chunk(out.png, reinterpret_cast<png_const_bytep>("fcTL"), fctl, sizeof fctl);
}

void WriteFrameData(const std::vector<uint8_t> &packed)
{
	// The first frame is the ordinary PNG image, which viewers without animation support can show.
	// Later ones go into fdAT, led by a sequence number.
	if (out.frames == 0)
	{
		png_write_chunk(out.png, reinterpret_cast<png_const_bytep>("IDAT"), packed.data(), packed.size());
		return;
	}
	// A library error jumps out of here: the buffer is the module's, never a local's.
	static std::vector<uint8_t> fdat;
	fdat.resize(4 + packed.size());
	png_save_uint_32(fdat.data(), out.sequence++);
	std::copy(packed.begin(), packed.end(), fdat.begin() + 4);
	png_write_chunk(out.png, reinterpret_cast<png_const_bytep>("fdAT"), fdat.data(), fdat.size());
}

} // namespace

bool APNG_open(const char *path)
{
	if (out.file)
		return false;
	out.file = std::fopen(path, "wb");
	if (!out.file)
		return false;
	out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, ApngError, ApngWarning);
	out.info = out.png ? png_create_info_struct(out.png) : nullptr;
	out.ainfo = out.info ? apng_create_info_struct(out.png) : nullptr;
	if (!out.ainfo || setjmp(png_jmpbuf(out.png)))
	{
		Release();
		std::remove(path);
		return false;
	}
	png_init_io(out.png, out.file);
	out.step = 1;
	if (cv_apng_downscale.value)
		out.step = static_cast<uint32_t>(std::max(1, vid.dupx));
	// At least 1, even when the screen is smaller than the step.
	out.width = std::max<uint32_t>(1, static_cast<uint32_t>(vid.width) / out.step);
	out.height = std::max<uint32_t>(1, static_cast<uint32_t>(vid.height) / out.step);
	out.delay = static_cast<uint16_t>(std::max(1, cv_apng_delay.value));
	png_set_IHDR(out.png, out.info, out.width, out.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
		PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	// The frame count is not known yet; APNG_close() sets it.
	apng_set_acTL(out.png, out.info, out.ainfo, 0, 0);
	apng_write_info(out.png, out.info, out.ainfo);
	return true;
}

void APNG_frame_rgb24(uint32_t width, uint32_t height, const uint8_t *rgb)
{
	if (!out.file || out.failed || !rgb || !width || !height)
		return;
	const std::vector<uint8_t> packed = Deflated(FilteredRows(width, height, rgb));
	// The jump point must be set anew here, since the one from APNG_open() died with that call.
	// packed is finished before setjmp() and not changed after it, so it is still valid after a
	// jump.
	if (packed.empty() || setjmp(png_jmpbuf(out.png)))
	{
		out.failed = true;
		CONS_Alert(ALERT_ERROR, "Couldn't write an aPNG frame; the recording ends at %u frames\n", out.frames);
		return;
	}
	WriteFrameControl();
	WriteFrameData(packed);
	out.frames++;
}

bool APNG_close()
{
	if (!out.file)
		return false;
	// A recording that failed gets no end chunks. An error while writing them lands here too and
	// falls through to the release.
	if (!out.failed && !setjmp(png_jmpbuf(out.png)))
	{
		apng_set_acTL(out.png, out.info, out.ainfo, out.frames, 0);
		apng_write_end(out.png, out.info, out.ainfo);
	}
	// Read before Release() resets out.
	const uint32_t frames = out.frames;
	Release();
	CONS_Printf("Animated PNG closed; wrote %u frames\n", frames);
	return true;
}

uint32_t APNG_frames()
{
	return out.file ? out.frames : last_frames;
}

void APNG_Reset()
{
	// Closing stores the count in last_frames, so it is zeroed afterwards.
	APNG_close();
	last_frames = 0;
}
