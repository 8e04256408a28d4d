/*
 * Converts pictures between column-post pictures, patch_t objects and row-by-row flats, at 8, 16
 * or 32 bits per pixel. In both directions a ColumnReader turns one input column at a time into a
 * list of pixel pointers, null where transparent; BuildColumn then writes that list as posts, or
 * Picture_FlatConvert copies it into a flat. Changes of depth go through PutPixel, which takes the
 * palette from picture_hooks. Patches are put together in the shared imgbuf, which PatchConvert
 * resets on entry, so one patch conversion must end before the next begins. Converted byte blocks
 * are allocated with ZT_STATIC and left to the caller.
 */
#include "resources/r_picformats.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "resources/r_hooks.h"
#include "resources/r_palette.h"
#include "resources/r_patch.h"
#include "resources/r_textures.h"
#include "sdl/i_system.h"

// PutPixel takes the palette from here, and PatchConvert passes every patch_t it makes to
// make_hardware_patch, so both hooks must be callable before conversions that reach them.
picture_hooks_t picture_hooks;

bool Picture_IsPatchFormat(picformatkind_t format)
{
	return Picture_IsInternalPatchFormat(format) || Picture_IsDoomPatchFormat(format);
}

// Pictures of these formats are patch_t objects, not bytes: PostPicture casts its input on the
// strength of this test, so a format added here must really be passed as a patch_t.
bool Picture_IsInternalPatchFormat(picformatkind_t format)
{
	return format == PICFMT_PATCH || format == PICFMT_PATCH16 || format == PICFMT_PATCH32;
}

// These are raw bytes: a header, a table of column offsets and the posts, all little-endian.
bool Picture_IsDoomPatchFormat(picformatkind_t format)
{
	return format == PICFMT_DOOMPATCH || format == PICFMT_DOOMPATCH16 || format == PICFMT_DOOMPATCH32;
}

bool Picture_IsFlatFormat(picformatkind_t format)
{
	return format == PICFMT_FLAT || format == PICFMT_FLAT16 || format == PICFMT_FLAT32;
}

// Gives 0 for a format without a known depth, which Picture_FlatConvert uses to refuse it.
// Elsewhere the result divided by 8 is the byte size of a pixel.
int32_t Picture_FormatBPP(picformatkind_t format)
{
	switch (format)
	{
	case PICFMT_PATCH:
	case PICFMT_FLAT:
	case PICFMT_DOOMPATCH: return 8;
	case PICFMT_PATCH16:
	case PICFMT_FLAT16:
	case PICFMT_DOOMPATCH16: return 16;
	case PICFMT_PNG:
	case PICFMT_PATCH32:
	case PICFMT_FLAT32:
	case PICFMT_DOOMPATCH32: return 32;
	default: return 0;
	}
}

namespace
{

// Width, height, left offset and top offset, 16 bits each; the table of 32-bit column offsets
// starts right after.
constexpr std::size_t kHeaderSize = 8;
// It stands where a post's top delta would be, so no post can have a delta of 255. BuildColumn
// splits tall columns for that reason.
constexpr uint8_t kColumnEnd = 0xFF;
// The most a column-post picture may take while it is built.
constexpr std::size_t kScratchLimit = 64u << 20;

// The result is signed: the bytes FF FF give -1, as offsets need. A width or height above 32767
// therefore comes out negative and counts as an empty picture in the conversions.
int16_t Read16(const uint8_t *p)
{
	return static_cast<int16_t>(p[0] | p[1] << 8);
}

// Each byte is widened to unsigned before its shift, as a top byte of 128 or more shifted by 24
// would not fit a signed int.
uint32_t Read32(const uint8_t *p)
{
	return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
		static_cast<uint32_t>(p[3]) << 24;
}

// Posts of one column, each pixel found by walking them with the rule for
// tall columns: a top delta not above the previous post's top counts from it.
// The walk stops at the end byte, or at end when the column's bytes are bounded.
template <typename Visit>
void WalkPosts(const uint8_t *post, const uint8_t *end, std::size_t pixelbytes, Visit visit)
{
	// Below any delta, so that a first post with delta 0 counts from the top of the picture and
	// not from a previous post.
	int32_t previoustop = -1;
	while ((!end || post < end) && *post != kColumnEnd)
	{
		// A post takes 4 bytes besides its pixels: top delta, length and one unused byte before
		// them, one after. With length 10 and 2 bytes per pixel, 24 bytes must be left or the walk
		// stops before visiting it.
		if (end && (end - post < 4 || static_cast<std::size_t>(end - post) < 4 + post[1] * pixelbytes))
			return;
		const int32_t delta = post[0];
		// After a post at 200, a delta of 210 means row 210, but a delta of 100 means row 300.
		const int32_t top = delta <= previoustop ? previoustop + delta : delta;
		previoustop = top;
		// The visitor ends the walk early by returning false, as Picture_GetPatchPixel does once
		// it has its pixel.
		if (!visit(top, post[1], post + 3))
			return;
		post += 4 + post[1] * pixelbytes;
	}
}

// An input picture with columns: a patch object, or a column-post picture
// bounded by its size when that is known.
struct PostPicture
{
	int32_t width = 0, height = 0, leftoffset = 0, topoffset = 0;
	std::size_t pixelbytes = 1;
	const uint8_t *picture = nullptr; // column-post picture
	std::size_t size = 0;             // its size, 0 when not known
	const patch_t *patch = nullptr;

	PostPicture(picformatkind_t format, const void *input, std::size_t insize)
	{
		pixelbytes = static_cast<std::size_t>(Picture_FormatBPP(format) / 8);
		// A patch_t leaves size at 0, so End gives null and its walks rely on the end byte of each
		// column.
		if (Picture_IsInternalPatchFormat(format))
		{
			patch = static_cast<const patch_t *>(input);
			width = patch->width;
			height = patch->height;
			leftoffset = patch->leftoffset;
			topoffset = patch->topoffset;
			return;
		}
		picture = static_cast<const uint8_t *>(input);
		size = insize;
		if (size != 0 && size < kHeaderSize)
			return; // no header: an empty picture
		width = Read16(picture);
		height = Read16(picture + 2);
		leftoffset = Read16(picture + 4);
		topoffset = Read16(picture + 6);
		// Keeps only the columns whose table entries fit: a 20-byte picture claiming 10 columns is
		// read as (20 - 8) / 4 = 3 wide. PatchConvert and Picture_FlatConvert take their output
		// width from here, so the result shrinks too.
		if (size != 0 && width > 0 && kHeaderSize + 4 * static_cast<std::size_t>(width) > size)
			width = static_cast<int32_t>((size - kHeaderSize) / 4);
	}

	// The column's first post, or null when the column can't be read.
	const uint8_t *Column(int32_t x) const
	{
		if (patch)
			return patch->columns + patch->columnofs[x];
		const uint32_t offset = Read32(picture + kHeaderSize + 4 * static_cast<std::size_t>(x));
		// A column can't start inside the header or table, nor past the end: with 3 columns the
		// first valid offset is 8 + 4 * 3 = 20. With size 0 nothing is checked and the result is
		// never null.
		if (size != 0 && (offset < kHeaderSize + 4 * static_cast<std::size_t>(width) || offset >= size))
			return nullptr;
		return picture + offset;
	}

	const uint8_t *End() const { return size != 0 ? picture + size : nullptr; }
};

// Index 0xFF means transparent only in an 8-bit flat; in 8-bit posts the gaps between posts do
// that job, and 0xFF is an ordinary colour. At 16 and 32 bits the last byte is alpha, and 0 and 1
// count as transparent.
bool Transparent(const uint8_t *pixel, int32_t bpp, bool flat)
{
	switch (bpp)
	{
	case 8: return flat && pixel[0] == 0xFF;
	case 16: return pixel[1] < 2;
	default: return pixel[3] < 2;
	}
}

// Writes one pixel of depth inbpp as outbpp.
void PutPixel(uint8_t *out, int32_t outbpp, const uint8_t *in, int32_t inbpp)
{
	// Going down from 32 bits picks the nearest palette colour and drops alpha, so a
	// half-transparent pixel becomes opaque. Going up to 32 bits takes colour and alpha from the
	// palette entry, and the alpha of a 16-bit pixel is not carried over.
	switch (outbpp)
	{
	case 8:
		out[0] = inbpp == 32 ? NearestPaletteColor(in[0], in[1], in[2], picture_hooks.master_palette()) : in[0];
		break;
	case 16:
		if (inbpp == 16)
			std::memcpy(out, in, 2);
		else
		{
			out[0] = inbpp == 32 ? NearestPaletteColor(in[0], in[1], in[2], picture_hooks.master_palette()) : in[0];
			out[1] = 0xFF;
		}
		break;
	default:
		if (inbpp == 32)
			std::memcpy(out, in, 4);
		else
		{
			const RGBA_t colour = picture_hooks.master_palette()[in[0]];
			out[0] = colour.red;
			out[1] = colour.green;
			out[2] = colour.blue;
			out[3] = colour.alpha;
		}
		break;
	}
}

// Every row's pixel of one input column (null where transparent), for patch
// and flat inputs alike.
class ColumnReader
{
public:
	// A flat is read only in rows [rows.first, rows.second): the others stay transparent.
	ColumnReader(picformatkind_t format, const void *input, std::size_t insize, int32_t width, int32_t height,
		std::pair<int32_t, int32_t> rows)
		: bpp_(Picture_FormatBPP(format)), width_(width),
		  firstrow_(static_cast<std::size_t>(std::clamp(rows.first, 0, std::max(height, 0)))),
		  endrow_(std::max(firstrow_, static_cast<std::size_t>(std::clamp(rows.second, 0, std::max(height, 0))))),
		  pixels_(std::max(height, 0))
	{
		if (Picture_IsPatchFormat(format))
			posts_.emplace(format, input, insize);
		else
			flat_ = static_cast<const uint8_t *>(input);
	}

	// Fills the pixels of column x (mirrored with flip).
	const std::vector<const uint8_t *> &Read(int32_t x, bool flip)
	{
		// Mirroring happens on the input side: with width 10, output column 0 reads input column
		// 9.
		const int32_t column = flip ? width_ - 1 - x : x;
		if (!posts_)
		{
			// No clearing is needed for a flat: each read overwrites the same rows, and the rows
			// outside them have been null since construction.
			ReadFlatColumn(column);
			return pixels_;
		}
		// Posts cover only part of a column, so pointers left from the previous column must go
		// first. The returned list is this reader's own and changes at the next Read; its pointers
		// lead into the input, which must stay alive.
		std::fill(pixels_.begin(), pixels_.end(), nullptr);
		const uint8_t *post = column < posts_->width ? posts_->Column(column) : nullptr;
		if (!post)
			return pixels_;
		const std::size_t bytes = posts_->pixelbytes;
		WalkPosts(post, posts_->End(), bytes, [&](int32_t top, int32_t length, const uint8_t *data) {
			for (int32_t i = 0; i < length; i++)
			{
				const int32_t y = top + i;
				// Rows below the picture are dropped. Where posts overlap, the first opaque pixel
				// stays, because a row already filled is not written again.
				if (y >= 0 && static_cast<std::size_t>(y) < pixels_.size() && !pixels_[y] &&
					!Transparent(data + i * bytes, bpp_, false))
					pixels_[y] = data + i * bytes;
			}
			return true;
		});
		return pixels_;
	}

	int32_t bpp() const { return bpp_; }
	// The row pixels as they are, for a column that is not to be read.
	const std::vector<const uint8_t *> &Unread() const { return pixels_; }

private:
	// A flat's column; the transparency test per depth, outside the loop.
	void ReadFlatColumn(int32_t column)
	{
		const std::size_t bytes = static_cast<std::size_t>(bpp_ / 8);
		const std::size_t stride = static_cast<std::size_t>(width_) * bytes;
		// Starts at the first wanted row and then moves one row's bytes at a time: in a 16-bit
		// flat 10 wide, row 3 of column 2 is at 3 * 20 + 2 * 2 = 64.
		const uint8_t *pixel = flat_ + firstrow_ * stride + static_cast<std::size_t>(column) * bytes;
		switch (bpp_)
		{
		case 8:
			for (std::size_t y = firstrow_; y < endrow_; y++, pixel += stride)
				pixels_[y] = pixel[0] != 0xFF ? pixel : nullptr;
			break;
		case 16:
			for (std::size_t y = firstrow_; y < endrow_; y++, pixel += stride)
				pixels_[y] = pixel[1] >= 2 ? pixel : nullptr;
			break;
		default:
			for (std::size_t y = firstrow_; y < endrow_; y++, pixel += stride)
				pixels_[y] = pixel[3] >= 2 ? pixel : nullptr;
			break;
		}
	}

	int32_t bpp_;
	int32_t width_;
	// The order matters: members are initialised as declared, and endrow_ is computed from
	// firstrow_ so that it never lies above it.
	std::size_t firstrow_, endrow_;
	std::optional<PostPicture> posts_;
	const uint8_t *flat_ = nullptr;
	std::vector<const uint8_t *> pixels_;
};

// The scratch space a column-post picture is built in; refuses to grow past
// its limit instead of writing past it. It keeps its room between pictures.
class Scratch
{
public:
	bool Put(const void *data, std::size_t n)
	{
		// size_ never exceeds the limit, so the subtraction can't wrap. Once a write is refused,
		// all later ones are too until Reset, which lets callers check overflow after a group of
		// writes.
		if (overflow_ || n > kScratchLimit - size_)
		{
			overflow_ = true;
			return false;
		}
		// Growth at least doubles the room, or adds 4096 spare bytes if that gives more, up to the
		// limit: the first 8-byte header makes room for 4104. Resizing may move the data, so a
		// pointer from Reserve is good only until the next Put or Reserve.
		if (size_ + n > room_.size())
			room_.resize(std::min(kScratchLimit, std::max(room_.size() * 2, size_ + n + 4096)));
		std::memcpy(room_.data() + size_, data, n);
		size_ += n;
		return true;
	}
	bool PutByte(uint8_t b) { return Put(&b, 1); }
	// Room for up to n bytes written straight at the pointer, then Commit of
	// what was written; null when n bytes would pass the limit.
	uint8_t *Reserve(std::size_t n)
	{
		if (overflow_ || n > kScratchLimit - size_)
		{
			overflow_ = true;
			return nullptr;
		}
		if (size_ + n > room_.size())
			room_.resize(std::min(kScratchLimit, std::max(room_.size() * 2, size_ + n + 4096)));
		return room_.data() + size_;
	}
	// n must not exceed the last Reserve: nothing is checked here, and the limit test in Put
	// relies on size_ staying within bounds.
	void Commit(std::size_t n) { size_ += n; }
	// Overwrites bytes already put, without growing or moving the end; at + 4 must not pass
	// size().
	void Put32At(std::size_t at, uint32_t value)
	{
		for (int i = 0; i < 4; i++)
			room_[at + i] = static_cast<uint8_t>(value >> (8 * i));
	}
	uint8_t &At(std::size_t at) { return room_[at]; }
	std::size_t size() const { return size_; }
	bool overflow() const { return overflow_; }
	const uint8_t *data() const { return room_.data(); }
	void Reset()
	{
		size_ = 0;
		overflow_ = false;
	}

private:
	std::vector<uint8_t> room_;
	std::size_t size_ = 0;
	bool overflow_ = false;
};

// Its room stays at the largest size reached until Picture_FreeScratch. All patch conversions
// share it, so two threads must not convert at once.
Scratch imgbuf;
} // namespace

void Picture_FreeScratch()
{
	// A fresh Scratch gives the memory back, which Reset would not do.
	imgbuf = Scratch{};
	Picture_ResetPngLookup();
}

namespace
{

// Builds one column's posts from its row pixels; those outside rows
// [firstrow, endrow) are all transparent, and are not looked at.
void BuildColumn(Scratch &out, const std::vector<const uint8_t *> &pixels, int32_t inbpp, int32_t outbpp,
	std::size_t firstrow, std::size_t endrow)
{
	// Reserving for the worst case up front lets the loop write without checks. For 128 rows at 8
	// bits that is 128 * 5 + 2 * 4 + 1 = 649 bytes; only those written are committed.
	const std::size_t outbytes = static_cast<std::size_t>(outbpp / 8);
	const std::size_t rows = pixels.size();
	// At most a post per pixel, the fillers of a tall column and the end.
	uint8_t *const start = out.Reserve(rows * (4 + outbytes) + (rows / 254 + 2) * 4 + 1);
	// The overflow flag is now set, which ends PatchConvert's column loop and makes it give the
	// one-pixel picture.
	if (!start)
		return;
	uint8_t *p = start;
	uint8_t *length = nullptr; // the open post's length byte
	// The top that WalkPosts will hold as previoustop at this point; the two must agree, or
	// relative deltas land on wrong rows.
	int32_t lasttop = -1;
	auto filler = [&p] {
		*p++ = 254;
		*p++ = 0;
		*p++ = 0;
		*p++ = 0;
	};
	for (std::size_t row = firstrow; row < std::min(endrow, rows); row++)
	{
		const int32_t y = static_cast<int32_t>(row);
		if (!pixels[row])
		{
			// Closes the open post with its unused last byte; the next opaque pixel will start a
			// new one.
			if (length)
				*p++ = 0;
			length = nullptr;
			continue;
		}
		// The length is one byte, so a run of 300 pixels from row 0 becomes a post of 255 and one
		// of 45.
		if (!length || *length == 255)
		{
			if (length)
				*p++ = 0;
			int32_t delta = y;
			if (y >= 255)
			{
				// Rows from 255 on need relative deltas, which readers apply only when the delta
				// is not above the previous top. An empty post at 254 makes sure of that. For row
				// 600 in a fresh column: filler at 254, 346 rows remain, a second filler reaches
				// 508, and the delta written is 92, read back as 508 + 92 = 600.
				if (lasttop <= 253)
				{
					filler();
					lasttop = 254;
				}
				delta = y - lasttop;
				while (delta >= 255)
				{
					filler();
					lasttop += 254;
					delta -= 254;
				}
			}
			lasttop = y;
			*p++ = static_cast<uint8_t>(delta);
			// Points into the buffer, so the length grows in place with each pixel. This holds
			// because Reserve has already made all the room this column can need.
			length = p;
			*p++ = 0;
			*p++ = 0;
		}
		PutPixel(p, outbpp, pixels[row], inbpp);
		p += outbytes;
		++*length;
	}
	if (length)
		*p++ = 0;
	*p++ = kColumnEnd;
	out.Commit(static_cast<std::size_t>(p - start));
}

// A column-post picture of one transparent pixel, given for pictures too big to build.
void TransparentDot(Scratch &out)
{
	// Reset also clears the overflow flag; without it the Put below would be refused. The 12 is
	// the only column's offset, 8 + 4 * 1, and leads straight to the end byte.
	out.Reset();
	static constexpr uint8_t kDot[] = {1, 0, 1, 0, 0, 0, 0, 0, 12, 0, 0, 0, kColumnEnd};
	out.Put(kDot, sizeof kDot);
}

void *CopyOut(const Scratch &scratch, std::size_t *outsize)
{
	void *block = Z_Malloc(scratch.size(), ZT_STATIC, nullptr);
	std::memcpy(block, scratch.data(), scratch.size());
	if (outsize)
		*outsize = scratch.size();
	return block;
}

// Equal formats are an error, not a copy, so callers must skip the conversion when the picture
// already has the wanted format.
void CheckFormats(const char *function, picformatkind_t informat, picformatkind_t outformat)
{
	if (informat == PICFMT_NONE)
		I_Error("%s: input format was PICFMT_NONE!", function);
	if (outformat == PICFMT_NONE)
		I_Error("%s: output format was PICFMT_NONE!", function);
	if (informat == outformat)
		I_Error("%s: input and output formats were the same!", function);
}

} // namespace

void *Picture_Convert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t inleftoffset, int32_t intopoffset, uint8_t flags)
{
	CheckFormats("Picture_Convert", informat, outformat);
	if (Picture_IsPatchFormat(outformat))
		return Picture_PatchConvert(informat, picture, outformat, insize, outsize, inwidth, inheight, inleftoffset,
			intopoffset, flags);
	if (Picture_IsFlatFormat(outformat))
		return Picture_FlatConvert(informat, picture, outformat, insize, outsize, inwidth, inheight, inleftoffset,
			intopoffset, flags);
	// Reached for an output such as PICFMT_PNG. Nothing is returned here, so this relies on
	// I_Error not coming back.
	I_Error("Picture_Convert: output format was neither a patch nor a flat!");
}

namespace
{

// Picture_PatchConvert, reading a flat input only inside box.
void *PatchConvert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t inleftoffset, int32_t intopoffset, uint8_t flags,
	const picturebox_t &box)
{
	CheckFormats("Picture_PatchConvert", informat, outformat);
	if (informat > PICFMT_DOOMPATCH32)
		I_Error("Picture_PatchConvert: unknown input bits per pixel?!");
	if (outformat > PICFMT_DOOMPATCH32)
		I_Error("Picture_PatchConvert: unknown output bits per pixel?!");

	int32_t width = inwidth, height = inheight, left = inleftoffset, top = intopoffset;
	if (Picture_IsPatchFormat(informat))
	{
		// A patch carries its own size and offsets, so the ones passed in count only for flats.
		const PostPicture input(informat, picture, insize);
		width = input.width;
		height = input.height;
		left = input.leftoffset;
		top = input.topoffset;
	}
	// An input such as PICFMT_PNG is refused only if it has a size; an empty one goes through and
	// gives a picture without columns.
	if (width > 0 && height > 0 && !Picture_IsPatchFormat(informat) && !Picture_IsFlatFormat(informat))
		I_Error("Picture_PatchConvert: unsupported input format!");

	const int32_t outbpp = Picture_FormatBPP(outformat);
	imgbuf.Reset();
	uint8_t header[kHeaderSize];
	for (int i = 0; i < 4; i++)
	{
		const int32_t value = i == 0 ? width : i == 1 ? height : i == 2 ? left : top;
		header[i * 2] = static_cast<uint8_t>(value);
		header[i * 2 + 1] = static_cast<uint8_t>(value >> 8);
	}
	imgbuf.Put(header, sizeof header);
	const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
	static constexpr uint8_t kNoOffset[4] = {};
	// Holds the table's place, since a column's offset is known only once the columns before it
	// are built.
	for (std::size_t x = 0; x < columns && !imgbuf.overflow(); x++)
		imgbuf.Put(kNoOffset, 4);
	if (columns > 0)
	{
		const bool patch = Picture_IsPatchFormat(informat);
		const std::pair<int32_t, int32_t> rows = patch ? std::pair{0, height} : std::pair{box.top, box.bottom};
		ColumnReader reader(informat, picture, insize, width, height, rows);
		// If the limit was hit while filling the table, no column is built, so Put32At never
		// writes to an entry that isn't there.
		for (std::size_t x = 0; x < columns && !imgbuf.overflow(); x++)
		{
			// The column starts where the data now ends: with 3 columns the first offset is 20.
			imgbuf.Put32At(kHeaderSize + 4 * x, static_cast<uint32_t>(imgbuf.size()));
			const int32_t column = static_cast<int32_t>(x);
			// Columns outside the box get the empty row range 0 to 0, which leaves just the end
			// byte. That range matters: Unread may still hold the pixels of the column read
			// before. A box with top not above bottom empties the whole picture.
			if (height <= 0)
				imgbuf.PutByte(kColumnEnd);
			else if (!patch && (column < box.left || column >= box.right || box.top >= box.bottom))
				BuildColumn(imgbuf, reader.Unread(), reader.bpp(), outbpp, 0, 0);
			else
				BuildColumn(imgbuf, reader.Read(column, flags & PICFLAGS_XFLIP), reader.bpp(), outbpp,
					static_cast<std::size_t>(std::max(rows.first, 0)),
					static_cast<std::size_t>(std::max(rows.second, 0)));
		}
	}
	if (imgbuf.overflow())
	{
		CONS_Alert(ALERT_ERROR, "Picture_PatchConvert: a %dx%d picture is too big to convert\n", width, height);
		TransparentDot(imgbuf);
	}

	std::size_t size = 0;
	void *converted = CopyOut(imgbuf, &size);
	if (!Picture_IsInternalPatchFormat(outformat))
	{
		// For column-post output the size is the byte count of the block; for a patch_t, below, it
		// is just the size of the struct.
		if (outsize)
			*outsize = size;
		return converted;
	}
	patch_t *patch = Patch_CreateDepth(static_cast<const uint8_t *>(converted), size, nullptr,
		static_cast<std::size_t>(outbpp / 8));
	picture_hooks.make_hardware_patch(patch);
	// The byte picture was only a step on the way to the patch_t, and nobody else has its address.
	Z_Free(converted);
	if (outsize)
		*outsize = sizeof(patch_t);
	return patch;
}

} // namespace

void *Picture_PatchConvert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t inleftoffset, int32_t intopoffset, uint8_t flags)
{
	return PatchConvert(informat, picture, outformat, insize, outsize, inwidth, inheight, inleftoffset, intopoffset,
		flags, {0, 0, inwidth, inheight});
}

// Pixels outside box are left out even if opaque, so it must enclose all that was drawn; right and
// bottom are one past the last pixel. The offsets come out as 0, and RotatedPatch_DoRotation sets
// them afterwards.
void *Picture_PatchConvertBoxed(picformatkind_t informat, const void *flat, picformatkind_t outformat,
	std::size_t *outsize, int32_t width, int32_t height, const picturebox_t &box)
{
	return PatchConvert(informat, flat, outformat, 0, outsize, width, height, 0, 0, 0, box);
}

void *Picture_FlatConvert(picformatkind_t informat, const void *picture, picformatkind_t outformat, std::size_t insize,
	std::size_t *outsize, int32_t inwidth, int32_t inheight, int32_t, int32_t, uint8_t flags)
{
	CheckFormats("Picture_FlatConvert", informat, outformat);
	if (Picture_FormatBPP(informat) == 0)
		I_Error("Picture_FlatConvert: unknown input bits per pixel?!");
	const int32_t outbpp = Picture_FormatBPP(outformat);
	if (outbpp == 0)
		I_Error("Picture_FlatConvert: unknown output bits per pixel?!");

	int32_t width = inwidth, height = inheight;
	if (Picture_IsPatchFormat(informat))
	{
		const PostPicture input(informat, picture, insize);
		width = input.width;
		height = input.height;
	}
	const std::size_t outbytes = static_cast<std::size_t>(outbpp / 8);
	// The test for positive sides comes before the casts, as a negative side would turn into a
	// huge count.
	const std::size_t pixels = width > 0 && height > 0
		? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
		: 0;
	auto *flat = static_cast<uint8_t *>(Z_Calloc(pixels * outbytes, ZT_STATIC, nullptr));
	if (outsize)
		*outsize = pixels * outbytes;
	// Zeroed memory already reads as transparent at 16 and 32 bits, where alpha is the last byte.
	// An 8-bit flat marks transparency with index 0xFF instead, and index 0 would be a colour.
	if (outbpp == 8)
		std::memset(flat, 0xFF, pixels);
	// An empty picture returns before the format checks below, so it gives an empty block even for
	// formats they refuse.
	if (pixels == 0)
		return flat;
	if (!Picture_IsPatchFormat(informat) && !Picture_IsFlatFormat(informat))
		I_Error("Picture_FlatConvert: unsupported input format!");
	if (!Picture_IsFlatFormat(outformat))
		I_Error("Picture_FlatConvert: unsupported output format!");

	ColumnReader reader(informat, picture, insize, width, height, {0, height});
	for (int32_t x = 0; x < width; x++)
	{
		const std::vector<const uint8_t *> &column = reader.Read(x, flags & PICFLAGS_XFLIP);
		for (int32_t y = 0; y < height; y++)
			if (column[y])
				PutPixel(flat + (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * width) * outbytes, outbpp,
					column[y], reader.bpp());
	}
	return flat;
}

// Returns a pointer into the patch itself, valid as long as the patch is, or null where no post
// covers the point. Alpha is not tested, so a 16- or 32-bit pixel found here may still be
// transparent.
const void *Picture_GetPatchPixel(const void *patch, picformatkind_t format, int32_t x, int32_t y, uint8_t flags)
{
	if (!patch)
		I_Error("Picture_GetPatchPixel: patch == NULL");
	const PostPicture input(format, patch, 0);
	if (x < 0 || x >= input.width)
		return nullptr;
	const int32_t column = (flags & PICFLAGS_XFLIP) ? input.width - 1 - x : x;
	const uint8_t *found = nullptr;
	// No size is known, so Column can't return null and the walk ends only at the end byte: the
	// patch must be well formed.
	WalkPosts(input.Column(column), nullptr, input.pixelbytes, [&](int32_t top, int32_t length, const uint8_t *data) {
		if (y >= top && y < top + length)
		{
			found = data + static_cast<std::size_t>(y - top) * input.pixelbytes;
			return false;
		}
		return true;
	});
	return found;
}

bool Picture_CheckIfDoomPatch(const uint8_t *bytes, std::size_t size)
{
	// The smallest picture has 8 header bytes, one 4-byte offset and one end byte.
	if (size < 13)
		return false;
	const int32_t width = Read16(bytes);
	const int32_t height = static_cast<uint16_t>(bytes[2] | bytes[3] << 8);
	if (height < 1 || height > 16384 || width < 1 || width > 16384)
		return false;
	const std::size_t table = kHeaderSize + 4 * static_cast<std::size_t>(width);
	if (table > size)
		return false;
	for (int32_t x = 0; x < width; x++)
	{
		// Each column must start after the table and inside the data. The posts are not walked, so
		// a true result speaks only for the header and the table.
		const uint32_t offset = Read32(bytes + kHeaderSize + 4 * static_cast<std::size_t>(x));
		if (offset < table || offset >= size)
			return false;
	}
	return true;
}

void *Picture_TextureToFlat(std::size_t texnum)
{
	if (texnum >= static_cast<std::size_t>(numtextures))
		I_Error("Picture_TextureToFlat: invalid texture number!");
	const auto number = static_cast<int32_t>(texnum);
	// Done before the texture's fields and columns are used below.
	R_CheckTextureCache(number);
	const texture_t *texture = textures[texnum];
	const std::size_t width = static_cast<std::size_t>(texture->width);
	const std::size_t height = static_cast<std::size_t>(texture->height);
	const std::size_t size = width * height;
	auto *flat = static_cast<uint8_t *>(Z_Malloc(size, ZT_STATIC, nullptr));
	std::memset(flat, 0xFF, size);
	// Skipping 0xFF leaves the transparent fill as it was. A row at or below the height gives an
	// index of at least width * height, so posts reaching past the bottom are cut off.
	auto put = [&](std::size_t x, std::size_t y, uint8_t pixel) {
		const std::size_t at = y * width + x;
		if (pixel != 0xFF && at < size)
			flat[at] = pixel;
	};
	for (std::size_t x = 0; x < width; x++)
	{
		const uint8_t *column = R_GetColumn(number, static_cast<int32_t>(x));
		if (!texture->holes)
		{
			for (std::size_t y = 0; y < height; y++)
				put(x, y, column[y]);
			continue;
		}
		// The column pointer leads to the first post's pixels, 3 bytes past the post's start;
		// stepping back reaches its top delta.
		const uint8_t *post = column - 3;
		int32_t prevtop = -1;
		while (post[0] != 0xFF)
		{
			// The same rule for tall columns as in WalkPosts. Unlike in ColumnReader, where posts
			// overlap the later one wins.
			const int32_t top = post[0] <= prevtop ? prevtop + post[0] : post[0];
			for (int32_t i = 0; i < post[1]; i++)
				put(x, static_cast<std::size_t>(top + i), post[3 + i]);
			prevtop = top;
			post += post[1] + 4;
		}
	}
	return flat;
}
