/*
 * Turns presented RGB frames into palette indices and appends them to one animated GIF through
 * stdio. GIF_open() writes the header and fixes size, sampling step and options. A frame then
 * passes through palette choice, index conversion, cropping, delay and LZW into gif.frame, which
 * goes to the file in one write. The global gif carries the state between calls, including the
 * previous indices that the next frame is compared with. GIF_close() adds the trailer; a failed
 * write closes the file earlier, and frames are then ignored until another GIF_open().
 */
#include "media/m_anigif.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "hardware/hw_main.h"
#include "hud/st_stuff.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{

constexpr uint8_t kLoopExtension[19] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03,
	0x01, 0xFF, 0xFF, 0x00};

// LZW with the GIF's variable code width, packed least significant bit first
// into data sub-blocks of at most 255 bytes.
class LzwEncoder
{
public:
	explicit LzwEncoder(std::vector<uint8_t> &out) : out_(out), table_(kTableSize, 0) {}

	void begin()
	{
		out_.push_back(8); // minimum code size
		width_ = 9;
		next_ = 258;
		std::fill(table_.begin(), table_.end(), 0);
		working_ = kNone;
		emit(256);
	}
	void pixel(uint8_t p)
	{
		if (working_ == kNone)
		{
			working_ = p;
			return;
		}
		const uint32_t key = static_cast<uint32_t>(working_) << 8 | p;
		// A multiplicative hash spreads the keys of one prefix over the table:
		// keys that differ only in their pixel's low bits would otherwise
		// crowd one run of slots.
		uint32_t index = (key * 2654435761u) >> (32 - kTableBits);
		while (table_[index] && (table_[index] >> 12) != key)
			index = (index + 1) & (kTableSize - 1);
		if (table_[index])
		{
			working_ = static_cast<uint16_t>(table_[index] & 0xFFF);
			return;
		}
		// Widens when the decoder does. The decoder learns each string one code later than this
		// table, so with next_ at 512 a code still takes 9 bits and at 513 it takes 10.
		if ((1u << width_) < next_)
			width_++;
		emit(working_);
		table_[index] = key << 12 | next_;
		next_++;
		working_ = p;
		// Code 4095 is the last that fits 12 bits, so a clear code restarts the table. working_
		// keeps p, a plain pixel value that needs no table entry.
		if (next_ >= 4096)
		{
			emit(256);
			width_ = 9;
			next_ = 258;
			std::fill(table_.begin(), table_.end(), 0);
		}
	}
	// Needs at least one pixel() since begin(), or kNone would go out as a code.
	void end()
	{
		if ((1u << width_) < next_)
			width_++;
		emit(working_);
		// The last code lets the decoder add a string that has no counterpart here, hence the + 1:
		// with next_ at 512 the last code takes 9 bits and the end code 10.
		if ((1u << width_) < next_ + 1u)
			width_++;
		emit(257);
		if (bits_)
			block_.push_back(static_cast<uint8_t>(buffer_));
		buffer_ = 0;
		bits_ = 0;
		flush();
		out_.push_back(0); // block terminator
	}

private:
	static constexpr uint32_t kTableBits = 14, kTableSize = 1u << kTableBits;
	static constexpr uint16_t kNone = 0xFFFF;

	void emit(uint32_t code)
	{
		buffer_ |= code << bits_;
		bits_ += width_;
		while (bits_ >= 8)
		{
			block_.push_back(static_cast<uint8_t>(buffer_));
			buffer_ >>= 8;
			bits_ -= 8;
		}
		// Fewer than 8 bits wait between calls, so a code of up to 12 bits completes at most two
		// bytes. Flushing from 248 keeps the block under 255 even with the odd byte end() adds.
		if (block_.size() >= 248)
			flush();
	}
	void flush()
	{
		if (block_.empty())
			return;
		out_.push_back(static_cast<uint8_t>(block_.size()));
		out_.insert(out_.end(), block_.begin(), block_.end());
		block_.clear();
	}

	std::vector<uint8_t> &out_;
	// Open-addressed slots: prefix code and pixel (20 bits) above the 12-bit code of that string.
	// 0 marks a free slot, as stored codes start at 258. At most 3838 strings exist between
	// clears, so the 16384 slots never fill and probing ends.
	std::vector<uint32_t> table_;
	std::vector<uint8_t> block_;
	uint32_t buffer_ = 0;
	uint32_t bits_ = 0;
	uint32_t width_ = 9;
	uint32_t next_ = 258;
	uint16_t working_ = kNone;
};

using Rect = GifRect;

struct GifFile
{
	std::FILE *file = nullptr;
	std::string path;
	bool optimize = false, downscale = false, localtables = false, colorprofile = false;
	uint8_t dynamicdelay = 0;
	int32_t step = 1; // sampling step d
	int32_t width = 0, height = 0;
	const RGBA_t *headerpalette = nullptr;
	int32_t frames = 0;
	uint64_t prevframetime = 0;
	uint32_t delayus = 0;
	std::vector<uint8_t> current, previous; // palette indices of the presented frame and the last written
	std::vector<uint8_t> frame;             // one frame block, written at once
};
GifFile gif;
// Created by the first Convert() and freed by GIF_close(). After a failed write it stays and
// serves the next file.
colorlookup_t *lookup = nullptr;

// Low byte first, as GIF stores numbers: 320 becomes 0x40, 0x01.
void Put16(std::vector<uint8_t> &out, int32_t value)
{
	out.push_back(static_cast<uint8_t>(value));
	out.push_back(static_cast<uint8_t>(value >> 8));
}

const RGBA_t *FramePalette()
{
	if (!gif.localtables)
		return gif.headerpalette;
	if (rendermode == render_opengl)
		return pLocalPalette;
	const RGBA_t *base = gif.colorprofile ? pLocalPalette : pMasterPalette;
	// Raised to 1 so that count - 1 below cannot wrap.
	const std::size_t count = std::max<std::size_t>(V_PaletteCount(), 1);
	return base + std::min(static_cast<std::size_t>(std::max(st_palette, 0)), count - 1) * 256;
}

// Reads gif.width * gif.height pixels, the size fixed at opening, so rgb must hold three times as
// many bytes.
void Convert(const uint8_t *rgb, const RGBA_t *palette)
{
	if (!lookup)
		lookup = new colorlookup_t;
	InitColorLUT(lookup, palette, true);
	const std::size_t pixels = static_cast<std::size_t>(gif.width) * gif.height;
	gif.current.resize(pixels);
	for (std::size_t i = 0; i < pixels; i++)
		gif.current[i] = GetColorLUTDirect(lookup, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
}

} // namespace

// Trims equal rows from both ends, then narrows the columns over the rows left. If only (2,3) and
// (5,6) differ, given as x,y, the result is {2, 3, 4, 4}.
GifRect GIF_ChangedRect(const uint8_t *current, const uint8_t *previous, int32_t w, int32_t h)
{
	const auto row = [&](const uint8_t *screen, int32_t y) { return screen + std::size_t(y) * w; };
	int32_t top = 0;
	while (top < h && std::memcmp(row(current, top), row(previous, top), w) == 0)
		top++;
	if (top == h || h < 2)
		return {0, 0, 1, 1};
	int32_t bottom = h - 1;
	while (bottom > top && std::memcmp(row(current, bottom), row(previous, bottom), w) == 0)
		bottom--;
	int32_t left = w, right = -1;
	// Each row is searched only outside the bounds found so far, and the loop stops once they span
	// the full width.
	for (int32_t y = top; y <= bottom && (left > 0 || right < w - 1); y++)
	{
		const uint8_t *a = row(current, y), *b = row(previous, y);
		for (int32_t x = 0; x < left; x++)
			if (a[x] != b[x])
			{
				left = x;
				break;
			}
		for (int32_t x = w - 1; x > right; x--)
			if (a[x] != b[x])
			{
				right = x;
				break;
			}
	}
	if (right < left)
		return {0, 0, 1, 1};
	return {left, top, right - left + 1, bottom - top + 1};
}

namespace
{

// One axis of the rectangle on whole d-steps inside the screen.
void AlignAxis(int32_t &start, int32_t &length, int32_t size, int32_t d)
{
	// Start moves down to a step and length grows by as much, so the old end stays covered: start
	// 5, length 4, d 3 becomes start 3, length 6.
	length += start % d;
	start -= start % d;
	length = (length + d - 1) / d * d;
	const int32_t room = (size - start) / d * d;
	length = std::max(d, std::min(length, room));
	// A start beyond the last whole step has no room, so one step is pulled back inside: with size
	// 16 and d 3, start 15 becomes 13, and 13 / 3 = 4 is the last of the 16 / 3 = 5 columns.
	if (start + length > size)
		start = std::max(0, size - length);
}

uint16_t Delay()
{
	const uint64_t now = I_GetPreciseTime();
	// Clock ticks per microsecond, at least 1 because it is a divisor.
	const uint64_t persecond = std::max<uint64_t>(1, I_GetPrecisePrecision() / 1000000);
	const uint64_t elapsed = (now - gif.prevframetime) / persecond;
	switch (gif.dynamicdelay)
	{
	case 1:
	{
		const uint64_t hundredths = elapsed / 10000;
		return static_cast<uint16_t>(hundredths < 4 ? 3 : std::min<uint64_t>(hundredths, 0xFFFF));
	}
	case 2:
	{
		// The part below a hundredth is carried over: two gaps of 28571 us give 2 with 8571 left,
		// then 3 with 7142 left.
		const uint64_t sum = gif.delayus + elapsed;
		if (sum < 10000)
		{
			gif.delayus = static_cast<uint32_t>(sum);
			return 0;
		}
		gif.delayus = static_cast<uint32_t>(sum % 10000);
		return static_cast<uint16_t>(std::min<uint64_t>(sum / 10000, 0xFFFF));
	}
	default:
	{
		// Subtracting truncated running totals keeps rounding errors from adding up: frames 0, 1
		// and 2 get 2, 3 and 3.
		const float rate = 2.857143f;
		return static_cast<uint16_t>(static_cast<int>((gif.frames + 1) * rate) - static_cast<int>(gif.frames * rate));
	}
	}
}

void Encode(const Rect &rect)
{
	LzwEncoder lzw(gif.frame);
	lzw.begin();
	for (int32_t y = rect.top; y < rect.top + rect.height; y += gif.step)
	{
		const uint8_t *line = gif.current.data() + std::size_t(y) * gif.width;
		for (int32_t x = rect.left; x < rect.left + rect.width; x += gif.step)
			lzw.pixel(line[x]);
	}
	lzw.end();
}

// A write that failed ends the file where it stands.
bool Fail(const char *why)
{
	// gif.frames is kept, so GIF_frames() still tells how many were written.
	CONS_Alert(ALERT_ERROR, "Couldn't write the GIF %s: %s\n", gif.path.c_str(), why);
	std::fclose(gif.file);
	gif.file = nullptr;
	return false;
}

bool WriteFrame(const uint8_t *rgb)
{
	const RGBA_t *palette = FramePalette();
	const bool changed = gif.localtables && std::memcmp(palette, gif.headerpalette, 256 * sizeof(RGBA_t)) != 0;
	Convert(rgb, palette);
	Rect rect{0, 0, gif.width, gif.height};
	// The first frame and one with its own colour table go out whole.
	if (gif.optimize && gif.frames > 0 && !changed && gif.previous.size() == gif.current.size())
		rect = GIF_ChangedRect(gif.current.data(), gif.previous.data(), gif.width, gif.height);
	// Encode() must produce exactly as many pixels as the descriptor states. Unaligned, a width of
	// 16 at step 3 would yield 6 samples against 16 / 3 = 5.
	if (gif.step > 1)
	{
		AlignAxis(rect.left, rect.width, gif.width, gif.step);
		AlignAxis(rect.top, rect.height, gif.height, gif.step);
	}
	gif.frame.clear();
	// The disposal setting leaves the frame in place, so a later, smaller rectangle can be drawn
	// over it.
	gif.frame.insert(gif.frame.end(), {0x21, 0xF9, 0x04, 0x04});
	Put16(gif.frame, Delay());
	gif.frame.insert(gif.frame.end(), {0x00, 0x00});
	gif.frame.push_back(0x2C);
	for (int32_t value : {rect.left, rect.top, rect.width, rect.height})
		Put16(gif.frame, value / gif.step);
	gif.frame.push_back(changed ? 0x87 : 0x00);
	if (changed)
		for (int i = 0; i < 256; i++)
			gif.frame.insert(gif.frame.end(), {palette[i].red, palette[i].green, palette[i].blue});
	Encode(rect);
	// Flushing here makes a full disk show up at this frame instead of at closing.
	if (std::fwrite(gif.frame.data(), 1, gif.frame.size(), gif.file) != gif.frame.size() || std::fflush(gif.file) != 0)
		return Fail(std::strerror(errno));
	gif.frames++;
	gif.prevframetime = I_GetPreciseTime();
	// The indices just written become the reference, and the old buffer is reused for the next
	// conversion.
	std::swap(gif.previous, gif.current);
	return true;
}

} // namespace

bool GIF_open(const char *path)
{
	const RGBA_t *headerpalette = cv_screenshot_colorprofile.value || rendermode == render_opengl ? pLocalPalette
																								  : pMasterPalette;
	if (gif.file || !headerpalette)
		return false;
	std::FILE *file = std::fopen(path, "wb");
	if (!file)
		return false;
	gif = GifFile{};
	gif.file = file;
	gif.path = path;
	gif.optimize = cv_gif_optimize.value != 0;
	gif.downscale = cv_gif_downscale.value != 0;
	gif.localtables = cv_gif_localcolortable.value != 0;
	gif.colorprofile = cv_screenshot_colorprofile.value != 0;
	gif.dynamicdelay = static_cast<uint8_t>(cv_gif_dynamicdelay.value);
	gif.headerpalette = headerpalette;
	// Fixed for the whole file, since the header's size is derived from it.
	gif.step = gif.downscale ? std::max(1, vid.dupx) : 1;
	gif.width = vid.width;
	gif.height = vid.height;
	std::vector<uint8_t> header = {'G', 'I', 'F', '8', '9', 'a'};
	Put16(header, gif.width / gif.step);
	Put16(header, gif.height / gif.step);
	header.insert(header.end(), {0xF7, 0, 0});
	for (int i = 0; i < 256; i++)
		header.insert(header.end(), {gif.headerpalette[i].red, gif.headerpalette[i].green, gif.headerpalette[i].blue});
	header.insert(header.end(), std::begin(kLoopExtension), std::end(kLoopExtension));
	if (std::fwrite(header.data(), 1, header.size(), file) != header.size())
	{
		std::fclose(file);
		std::remove(path);
		gif = GifFile{};
		return false;
	}
	gif.prevframetime = I_GetPreciseTime();
	return true;
}

bool GIF_frame_rgb24(uint32_t, uint32_t, const uint8_t *rgb)
{
	return !gif.file || !rgb || WriteFrame(rgb);
}

bool GIF_frame()
{
	if (!gif.file)
		return true;
	uint8_t *rgb = HWR_GetScreenshot();
	// A frame that could not be read back is skipped and does not count as a failed write.
	if (!rgb)
		return true;
	const bool written = WriteFrame(rgb);
	delete[] rgb;
	return written;
}

bool GIF_close()
{
	if (!gif.file)
		return false;
	std::fputc(';', gif.file);
	std::fclose(gif.file);
	CONS_Printf("Animated gif closed; wrote %d frames\n", gif.frames);
	// The count outlives the reset so that GIF_frames() can report the closed file.
	const int32_t frames = gif.frames;
	gif = GifFile{};
	gif.frames = frames;
	delete lookup;
	lookup = nullptr;
	return true;
}

int32_t GIF_frames()
{
	return gif.frames;
}

void GIF_Reset()
{
	// Closing keeps the frame count, so the state is cleared once more afterwards.
	GIF_close();
	gif = GifFile{};
}
