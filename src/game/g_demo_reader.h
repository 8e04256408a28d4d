// The one reader of replay bytes: every read is bounded by the data, and a read
// past its end fails the reader (and every read after it) instead of reading on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/g_demo.h"

class DemoReader
{
public:
	DemoReader() = default;
	DemoReader(const uint8_t *data, std::size_t size, std::size_t pos = 0)
		: start_(data), p_(data + (pos < size ? pos : size)), end_(data + size)
	{
	}
	bool ok() const { return ok_; }
	void fail() { ok_ = false; }
	std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
	std::size_t pos() const { return static_cast<std::size_t>(p_ - start_); }
	const uint8_t *data() const { return start_; }
	std::size_t size() const { return static_cast<std::size_t>(end_ - start_); }
	bool skip(std::size_t n)
	{
		if (!ok_ || left() < n)
			return ok_ = false;
		p_ += n;
		return true;
	}
	const uint8_t *take(std::size_t n)
	{
		const uint8_t *at = p_;
		return skip(n) ? at : nullptr;
	}
	// The next byte without reading it; -1 at the end or after a failure.
	int32_t peek() const { return ok_ && p_ < end_ ? *p_ : -1; }
	uint8_t u8()
	{
		const uint8_t *b = take(1);
		return b ? b[0] : 0;
	}
	uint16_t u16()
	{
		const uint8_t *b = take(2);
		return b ? static_cast<uint16_t>(b[0] | b[1] << 8) : 0;
	}
	uint32_t u32()
	{
		const uint8_t *b = take(4);
		return b ? static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
				static_cast<uint32_t>(b[3]) << 24
				 : 0;
	}
	// A field of width bytes into out (width + 1 bytes), ended at its first zero.
	void fixedtext(char *out, std::size_t width)
	{
		const uint8_t *b = take(width);
		const std::size_t length = b ? strnlen(reinterpret_cast<const char *>(b), width) : 0;
		if (length)
			std::memcpy(out, b, length);
		out[length] = '\0';
	}
	// A zero-ended text of at most max characters (no zero after max).
	std::string ztext(std::size_t max)
	{
		std::string text;
		for (std::size_t i = 0; i < max && ok_; i++)
		{
			const uint8_t c = u8();
			if (c == 0 || !ok_)
				break;
			text += static_cast<char>(c);
		}
		return text;
	}
	void skiptext(std::size_t max) { ztext(max); }

private:
	const uint8_t *start_ = nullptr;
	const uint8_t *p_ = nullptr;
	const uint8_t *end_ = nullptr;
	bool ok_ = true;
};

// A ghost tic's place: absolute with GZT_XYZ, else the last place moved by
// the displacement, which the tic repeats unless it changed.
struct ghostpos_t
{
	int32_t x = 0, y = 0, z = 0;
};
inline void G_ReadGhostPosition(DemoReader &r, uint8_t ziptic, ghostpos_t &pos, ghostpos_t &mom)
{
	if (ziptic & GZT_XYZ)
	{
		pos.x = static_cast<int32_t>(r.u32());
		pos.y = static_cast<int32_t>(r.u32());
		pos.z = static_cast<int32_t>(r.u32());
		return;
	}
	if (ziptic & GZT_MOMXY)
	{
		mom.x = static_cast<int32_t>(r.u32());
		mom.y = static_cast<int32_t>(r.u32());
	}
	if (ziptic & GZT_MOMZ)
		mom.z = static_cast<int32_t>(r.u32());
	pos.x += mom.x;
	pos.y += mom.y;
	pos.z += mom.z;
}

// The start of a replay: magic, version, format, title and "PLAY".
enum class demopreamble_status_t
{
	ok,
	corrupt,
	notreplay,
	badformat,
	notplay,
};
struct demopreamble_t
{
	uint8_t version = 0, subversion = 0;
	uint16_t format = 0;
	char title[65] = {};
};
demopreamble_status_t G_ReadDemoPreamble(DemoReader &r, demopreamble_t &out);
// True when the replay was written by this program's version and subversion.
bool G_DemoVersionMatches(const demopreamble_t &preamble);

// The header part after "PLAY": map, flags, gametype and laps.
struct demomapinfo_t
{
	std::string mapname;
	uint16_t flags = 0;
	std::string gametype;
	uint8_t laps = 0;
};
void G_ReadDemoMapInfo(DemoReader &r, demomapinfo_t &out);
// The add-on list, skipped.
void G_SkipDemoAddons(DemoReader &r);
// The character list; null when it is missing, empty or cut. The caller frees it (std::free).
demoskin_t *G_LoadDemoSkins(const demobuffersizes_t &sizes, DemoReader &r, uint8_t *count, bool closest);
// The time slots the flags promise, each 0xFFFFFFFF when absent.
void G_ReadDemoTimeSlots(DemoReader &r, uint16_t flags, uint32_t *time, uint32_t *lap);
// The settings snapshot, skipped record by record.
void G_SkipDemoVars(DemoReader &r);
// The Grand Prix block (when flagged), the unlock table and the music variation, skipped.
void G_SkipDemoGrandPrixAndUnlocks(DemoReader &r, uint16_t flags, uint16_t format);
// The add-on status of a replay's list (0 fine, 1 missing, 2 out of order,
// 3 both, 4 cannot be loaded, 5 more loaded than listed, 6 the list is cut);
// quick leaves the disk alone.
uint8_t G_CheckDemoExtraFiles(DemoReader &r, bool quick);
// Adds the listed add-ons not loaded yet, through the run-time add path.
void G_LoadDemoExtraFiles(DemoReader &r);
