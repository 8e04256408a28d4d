// The replay browser's summary: title, map, rules and standings of a replay
// file, every read bounded by the file's bytes.
#include "game/g_demo_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_demo_reader.h"
#include "game/g_game.h"
#include "game/g_jsonrecord.h"
#include "info/info_colors.h"
#include "info/info_gametypes.h"
#include "render/r_draw.h"

namespace
{

// Thrown by Refuse and caught in G_LoadDemoInfo, so that the readers between them need no failure
// returns.
struct refusal_t
{
	std::string text;
};

// The format must hold one %s, for the path. The text is copied into the exception because the
// buffer ends with this call.
[[noreturn]] void Refuse(const char *format, const char *path)
{
	char text[512];
	std::snprintf(text, sizeof text, format, path);
	throw refusal_t{text};
}

uint8_t Character(const demoskin_t *skins, uint8_t numskins, uint32_t entry)
{
	// An entry number beyond the list falls back to entry 0, and an entry without a skin of its
	// own (255) to skin 0. The list must not be empty, which G_LoadDemoSkins ensures by returning
	// null for zero entries.
	const uint8_t mapping = skins[entry < numskins ? entry : 0].mapping;
	return mapping == 255 ? 0 : mapping;
}

// The game speed a settings snapshot names, 1 when it names none.
uint8_t SpeedOf(DemoReader &r, const char *path)
{
	uint8_t speed = 1;
	// Goes through the whole list even after a match, because the reader must end up behind the
	// snapshot. If the name occurs twice, the last recognised value counts.
	for (uint16_t vars = r.u16(); vars > 0 && r.ok(); vars--)
	{
		const std::string name = r.ztext(r.left());
		const std::string value = r.ztext(r.left());
		r.skip(1);
		if (!r.ok())
			break;
		if (name != "gamespeed")
			continue;
		static const struct
		{
			const char *text;
			int8_t value;
		} gears[] = {{"Auto Gear", -1}, {"Gear 1", 0}, {"Gear 2", 1}, {"Gear 3", 2}};
		for (const auto &gear : gears)
			if (strcasecmp(value.c_str(), gear.text) == 0)
				speed = static_cast<uint8_t>(gear.value);
	}
	if (!r.ok())
		Refuse("%s is corrupt.\n", path);
	return speed;
}

void ReadOldStandings(menudemo_t *pdemo, DemoReader &r, const demoskin_t *skins, uint8_t numskins)
{
	// The entry is claimed before it is filled, so the caller must have checked that numstandings
	// is below 16.
	menudemostanding_t &s = pdemo->standings[pdemo->numstandings++];
	s.ranking = r.u8();
	r.fixedtext(s.name, 16);
	s.skin = Character(skins, numskins, r.u8());
	char color[17] = {};
	r.fixedtext(color, 16);
	// An unknown colour name gives 0 and leaves the colour at the 0 it had from the cleared
	// summary.
	if (const uint16_t number = R_GetColorByName(color))
		s.color = number;
	s.timeorscore = r.u32();
}

void ReadInfoArea(menudemo_t *pdemo, DemoReader &r, const demoskin_t *skins, uint8_t numskins)
{
	const char *path = pdemo->filepath;
	// Two bytes are the least that can hold another record, so a single byte left over ends the
	// area. An area that runs out with no byte left is refused below.
	while (r.left() >= 2)
	{
		const uint8_t type = r.u8();
		if (type == 0)
		{
			// 38 is one old standing: ranking 1, name 16, skin 1, colour 16 and time or score 4.
			if (r.left() < 38)
				Refuse("%s is corrupt.\n", path);
			// The record gets a reader of its own that ends after its 38 bytes, while the main
			// reader steps over it. A seventeenth standing is thus skipped without losing the
			// place.
			DemoReader record(r.data(), r.pos() + 38, r.pos());
			r.skip(38);
			if (pdemo->numstandings < 16)
				ReadOldStandings(pdemo, record, skins, numskins);
			continue;
		}
		const uint32_t length = r.u32();
		const uint8_t *bytes = r.take(length);
		if (!bytes)
			Refuse("%s is corrupt.\n", path);
		// Types other than 0 and 1 carry a length as well, so unknown ones are passed over.
		if (type == 1 && !load_ubjson_standing(pdemo, bytes, length, skins, numskins))
			Refuse("%s is corrupt.\n", path);
	}
	if (r.left() == 0)
		Refuse("%s is corrupt.\n", path);
}

void ReadSummary(menudemo_t *pdemo, const uint8_t *data, std::size_t size, bool acceptsingleplayer)
{
	const char *path = pdemo->filepath;
	if (size < 12)
		Refuse("%s is corrupt.\n", path);
	DemoReader r(data, size);
	demopreamble_t preamble;
	switch (G_ReadDemoPreamble(r, preamble))
	{
	case demopreamble_status_t::ok: break;
	case demopreamble_status_t::notreplay: Refuse("%s is not a Quelvarine replay file.\n", path);
	case demopreamble_status_t::badformat: Refuse("%s is an incompatible replay format and cannot be played.\n", path);
	case demopreamble_status_t::notplay: Refuse("%s is the wrong type of recording and cannot be played.\n", path);
	case demopreamble_status_t::corrupt: Refuse("%s is corrupt.\n", path);
	}
	pdemo->type = G_DemoVersionMatches(preamble) ? MD_LOADED : MD_OUTDATED;
	std::memcpy(pdemo->title, preamble.title, sizeof pdemo->title);
	demomapinfo_t map;
	map.mapname = r.ztext(64);
	r.skip(16);
	if (!r.ok() || r.left() < 1)
		Refuse("%s is corrupt.\n", path);
	map.flags = r.u16();
	if (!(map.flags & DF_MULTIPLAYER) && !acceptsingleplayer)
		Refuse("%s is not a multiplayer replay and can't be listed on this menu fully yet.\n", path);
	pdemo->map = G_MapNumber(map.mapname.c_str());
	map.gametype = r.ztext(32);
	pdemo->numlaps = r.u8();
	{
		// The check works on a copy of the reader, so however far it reads, G_SkipDemoAddons still
		// starts at the head of the list.
		DemoReader addons = r;
		pdemo->addonstatus = G_CheckDemoExtraFiles(addons, true);
	}
	G_SkipDemoAddons(r);
	pdemo->gametype = G_GetGametypeByName(map.gametype.c_str());
	uint8_t numskins = 0;
	// The list is owned here because any Refuse further down leaves by an exception, and the
	// calloc block must then go back to std::free.
	std::unique_ptr<demoskin_t, decltype(&std::free)> skins(
		G_LoadDemoSkins(DemoBufferSizes(preamble.format), r, &numskins, false), &std::free);
	if (!skins)
		Refuse("%s has an invalid skin list.\n", path);
	uint32_t time, lap;
	G_ReadDemoTimeSlots(r, map.flags, &time, &lap);
	r.skip(29 * 4);
	// Counted from the start of the file, not from this place, which is why the info area gets a
	// new reader over all the data.
	const uint32_t infooffset = r.u32();
	if (!r.ok() || r.left() < 2)
		Refuse("%s is corrupt.\n", path);
	pdemo->kartspeed = SpeedOf(r, path);
	if (map.flags & DF_ENCORE)
		pdemo->kartspeed |= 0x40;
	pdemo->gp = (map.flags & DF_GRANDPRIX) != 0;
	DemoReader info(data, size, infooffset);
	if (infooffset > size)
		Refuse("%s is corrupt.\n", path);
	ReadInfoArea(pdemo, info, skins.get(), numskins);
}

} // namespace

// Standings are appended one by one, so those read before a bad entry stay in pdemo although the
// result is false.
bool load_ubjson_standing(menudemo_t *pdemo, const uint8_t *data, std::size_t size, const demoskin_t *skins,
	uint8_t numskins)
{
	try
	{
		const nlohmann::json doc = yrvo::jsonrecord::ubjson_document(std::as_bytes(std::span(data, size)));
		for (const nlohmann::json &entry : doc.at("standings"))
		{
			// Leaving the loop at 16 counts as success: further standings are dropped, not treated
			// as an error.
			if (pdemo->numstandings >= 16)
				break;
			menudemostanding_t s{};
			s.ranking = entry.at("ranking").get<uint8_t>();
			std::snprintf(s.name, sizeof s.name, "%s", entry.at("name").get<std::string>().c_str());
			s.skin = Character(skins, numskins, entry.at("demoskin").get<uint32_t>());
			const std::string color = entry.at("skincolor").get<std::string>();
			// Starts at 1, so a name that matches nothing leaves colour 0.
			for (int32_t i = 1; i < numskincolors; i++)
				if (color == skincolors[i].name)
				{
					s.color = static_cast<uint16_t>(i);
					break;
				}
			s.timeorscore = entry.at("timeorscore").get<uint32_t>();
			pdemo->standings[pdemo->numstandings++] = s;
		}
		return true;
	}
	catch (const nlohmann::json::exception &)
	{
		// Catches broken UBJSON, a missing key and a value of the wrong type alike, since the
		// library derives all of these from this exception.
		return false;
	}
}

void G_LoadDemoInfo(menudemo_t *pdemo, bool acceptsingleplayer)
{
	// The path is saved before the summary is cleared and put back after, because it is both the
	// input and a field of the struct. The last byte is forced to zero in case the caller filled
	// the whole array.
	char path[sizeof pdemo->filepath];
	std::memcpy(path, pdemo->filepath, sizeof path);
	path[sizeof path - 1] = '\0';
	*pdemo = menudemo_t{};
	std::memcpy(pdemo->filepath, path, sizeof path);
	uint8_t *data = nullptr;
	const std::size_t size = FIL_ReadFile(path, &data);
	try
	{
		if (!data)
			Refuse("Failed to read file '%s'.\n", path);
		ReadSummary(pdemo, data, size, acceptsingleplayer);
	}
	catch (const refusal_t &refusal)
	{
		CONS_Alert(ALERT_ERROR, "%s", refusal.text.c_str());
		// Type and title alone are overwritten. Other fields keep what was read before the
		// refusal, so callers have to look at the type first.
		pdemo->type = MD_INVALID;
		std::snprintf(pdemo->title, sizeof pdemo->title, "INVALID REPLAY");
	}
	// Reached after success and refusal alike, since the catch above does not leave the function.
	Z_Free(data);
}
