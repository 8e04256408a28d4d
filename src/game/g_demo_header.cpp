// Reading the parts of a replay header that playback, ghosts, staff briefs
// and the replay browser share; every read goes through DemoReader.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "game/g_demo_reader.h"
#include "math/m_random.h"
#include "resources/r_skins.h"
#include "sdl/i_system.h"

namespace
{

// The program's version and subversion, from its "major.minor" version text.
constexpr uint8_t VersionPart(const char *text, int part)
{
	// Walks past as many dots as the part number asks for: in "2.14" part 0 starts at "2" and part
	// 1 at "14". A text with too few dots runs to its end and gives 0.
	while (part > 0 && *text)
		if (*text++ == '.')
			part--;
	uint8_t value = 0;
	// Stops at the first non-digit, so "14" gives 1, then 1 * 10 + 4 = 14. The value is kept in
	// eight bits, like the two version bytes it is compared with.
	for (; *text >= '0' && *text <= '9'; text++)
		value = static_cast<uint8_t>(value * 10 + (*text - '0'));
	return value;
}

// djb2 in its xor form over the lower-cased name.
uint32_t NameHash(const char *name)
{
	uint32_t h = 5381;
	for (; *name; name++)
		h = (h * 33) ^ static_cast<uint8_t>(std::tolower(static_cast<unsigned char>(*name)));
	return h;
}

} // namespace

demopreamble_status_t G_ReadDemoPreamble(DemoReader &r, demopreamble_t &out)
{
	const uint8_t *magic = r.take(sizeof DEMOMAGIC);
	if (!magic)
		return demopreamble_status_t::corrupt;
	if (std::memcmp(magic, DEMOMAGIC, sizeof DEMOMAGIC) != 0)
		return demopreamble_status_t::notreplay;
	out.version = r.u8();
	out.subversion = r.u8();
	out.format = r.u16();
	// One check covers the three reads above, and it must come before the format range is judged.
	if (!r.ok())
		return demopreamble_status_t::corrupt;
	if (out.format < DEMOFORMAT_OLDEST || out.format > DEMOFORMAT)
		return demopreamble_status_t::badformat;
	r.fixedtext(out.title, 64);
	r.skip(16); // the body digest
	const uint8_t *play = r.take(4);
	if (!play)
		return demopreamble_status_t::corrupt;
	if (std::memcmp(play, "PLAY", 4) != 0)
		return demopreamble_status_t::notplay;
	return demopreamble_status_t::ok;
}

bool G_DemoVersionMatches(const demopreamble_t &preamble)
{
	return preamble.version == VersionPart(YRVO_VERSION_STRING, 0) &&
		preamble.subversion == VersionPart(YRVO_VERSION_STRING, 1);
}

void G_ReadDemoMapInfo(DemoReader &r, demomapinfo_t &out)
{
	out.mapname = r.ztext(64);
	r.skip(16); // the map digest
	out.flags = r.u16();
	out.gametype = r.ztext(32);
	out.laps = r.u8();
}

void G_SkipDemoAddons(DemoReader &r)
{
	// The ok test ends the loop at a damaged entry instead of running the count down on a failed
	// reader.
	for (uint8_t files = r.u8(); files > 0 && r.ok(); files--)
	{
		r.skiptext(512);
		r.skip(16);
	}
}

// The caller owns the list and releases it with std::free, to match the calloc here. The count
// stays 0 until the whole list has been read, so a null return goes with no entries.
demoskin_t *G_LoadDemoSkins(const demobuffersizes_t &sizes, DemoReader &r, uint8_t *count, bool closest)
{
	*count = 0;
	const uint8_t total = r.u8();
	if (!r.ok() || total == 0)
		return nullptr;
	auto *list = static_cast<demoskin_t *>(std::calloc(total, sizeof(demoskin_t)));
	if (!list)
		I_Error("G_LoadDemoSkins: Insufficient memory to allocate list");
	for (uint8_t i = 0; i < total; i++)
	{
		// The 6 is the speed byte, the weight byte and the four flag bytes that follow the name.
		if (r.left() < sizes.skin_name + 6)
		{
			std::free(list);
			r.fail();
			return nullptr;
		}
		demoskin_t &entry = list[i];
		char name[SKINNAMESIZE + 1] = {};
		char wide[64] = {};
		r.fixedtext(wide, sizes.skin_name < sizeof wide ? sizes.skin_name : sizeof wide - 1);
		std::memcpy(name, wide, SKINNAMESIZE);
		std::memcpy(entry.name, name, sizeof entry.name - 1);
		entry.namehash = NameHash(entry.name);
		entry.kartspeed = r.u8();
		entry.kartweight = r.u8();
		entry.flags = r.u32();
		// A skin of the same name comes first; the closest by stats is looked for only on request.
		// 255 means no skin, so a number of 255 or more is stored as 255 too.
		int32_t mapping = R_SkinAvailableEx(entry.name, false);
		if (mapping < 0 && closest)
			mapping = GetSkinNumClosestToStats(entry.kartspeed, entry.kartweight, entry.flags, true);
		entry.mapping = mapping >= 0 && mapping < 255 ? static_cast<uint8_t>(mapping) : 255;
	}
	const uint8_t *availability = r.take(32);
	if (!availability)
	{
		std::free(list);
		return nullptr;
	}
	// One bit per entry, lowest bit first: entry 10 is bit 2 of byte 1. The count is a byte, so
	// the last index, 254, falls in byte 31 of the 32.
	for (uint16_t i = 0; i < total; i++)
		list[i].unlockrequired = (availability[i / 8] >> (i % 8)) & 1;
	*count = total;
	return list;
}

void G_ReadDemoTimeSlots(DemoReader &r, uint16_t flags, uint32_t *time, uint32_t *lap)
{
	*time = *lap = 0xFFFFFFFF;
	if (flags & DF_TIMEATTACK)
		*time = r.u32();
	// The slots lie in this order and a missing one takes no bytes, so the flags must come from
	// the same header.
	if (flags & DF_BESTLAP)
		*lap = r.u32();
}

void G_SkipDemoVars(DemoReader &r)
{
	for (uint16_t vars = r.u16(); vars > 0 && r.ok(); vars--)
	{
		r.skiptext(SIZE_MAX);
		r.skiptext(SIZE_MAX);
		r.skip(1);
	}
}

void G_SkipDemoGrandPrixAndUnlocks(DemoReader &r, uint16_t flags, uint16_t format)
{
	// Three bytes, or seven from format 13 on, where playback also reads a 32-bit catcherdamage
	// here.
	if (flags & DF_GRANDPRIX)
		r.skip(3 + (format >= 13 ? 4 : 0));
	r.skip(r.u32());
	r.skip(1); // the music variation
}
