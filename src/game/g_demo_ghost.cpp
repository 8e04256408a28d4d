// Ghosts: earlier time-attack runs raced along beside the live round, and the
// summary of a staff replay.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_demo_reader.h"
#include "world/p_mapheader.h"

staffbrief_t *G_GetStaffGhostBrief(const uint8_t *data, std::size_t size)
{
	DemoReader r(data, size);
	demopreamble_t preamble;
	if (G_ReadDemoPreamble(r, preamble) != demopreamble_status_t::ok)
		return nullptr;
	const demobuffersizes_t sizes = DemoBufferSizes(preamble.format);
	demomapinfo_t map;
	G_ReadDemoMapInfo(r, map);
	if (!(map.flags & DF_GHOST))
		return nullptr;
	G_SkipDemoAddons(r);
	r.skip(static_cast<std::size_t>(r.u8()) * (sizes.skin_name + 6) + 32);
	uint32_t time, lap;
	G_ReadDemoTimeSlots(r, map.flags, &time, &lap);
	r.skip(29 * 4 + 4);
	G_SkipDemoVars(r);
	G_SkipDemoGrandPrixAndUnlocks(r, map.flags, preamble.format);
	const uint8_t slot = r.u8();
	const uint8_t flags = r.u8();
	if (!r.ok() || slot != 0 || (flags & (0x01 | 0x08)))
		return nullptr;
	char name[64] = {};
	r.fixedtext(name, std::min<std::size_t>(sizes.player_name, sizeof name - 1));
	if (!r.ok())
		return nullptr;
	auto *brief = static_cast<staffbrief_t *>(Z_Calloc(sizeof(staffbrief_t), ZT_STATIC, nullptr));
	brief->time = time;
	brief->lap = lap;
	std::snprintf(brief->name, sizeof brief->name, "%s", name);
	return brief;
}
