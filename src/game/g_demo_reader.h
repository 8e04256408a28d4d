// Reading replays: the header parts, ghost tics and the bounded reader they use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "game/g_demo.h"
#include "io/bytereader.h"

// The replay reader is the bounded byte reader.
using DemoReader = ByteReader;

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
