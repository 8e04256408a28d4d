// The base data's first track loaded for the kart benchmarks, with karts on
// its starts.
#pragma once

#include <cstring>
#include <vector>

#include "game/d_main.h"
#include "game/p_setup_level.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "resources/bench_setup.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace kart_track
{

// The track's map text and nodes, copied out of the generated maps archive
// once (the level's own copies go with each level reset).
struct TrackLumps
{
	std::vector<uint8_t> bytes[2];
	vreslump_t lumps[2] = {};
	vres_t vres{};
};

inline vres_t *Track()
{
	static TrackLumps track;
	static const bool found = [] {
		vres_t *map = nullptr;
		Quietly([&] {
			if (W_InitFile(YRVO_DATA_DIR "/maps.pk3", true, true) != INT16_MAX)
				map = vres_GetMap(W_CheckNumForMap("MAP01", true));
		});
		if (!map)
			return false;
		const char *const names[2] = {"TEXTMAP", "ZNODES"};
		for (int i = 0; i < 2; i++)
		{
			const vreslump_t *lump = vres_Find(map, names[i]);
			if (!lump)
				return false;
			track.bytes[i].assign(lump->data, lump->data + lump->size);
			std::strcpy(track.lumps[i].name, names[i]);
			track.lumps[i].data = track.bytes[i].data();
			track.lumps[i].size = track.bytes[i].size();
		}
		vres_Free(map);
		track.vres.numlumps = 2;
		track.vres.lumps = track.lumps;
		return true;
	}();
	return found ? &track.vres : nullptr;
}

// The track loaded with n karts: the first eight on its starts, the others a
// row further back, all facing east along the start straight.
inline bool LoadTrack(int32_t karts)
{
	vres_t *map = Track();
	if (!map)
		return false;
	bool loaded = false;
	Quietly([&] {
		P_ResetLevelState();
		P_ResetPlayers();
		curmapvirt = map;
		loaded = P_LoadMapFromFile();
	});
	if (!loaded)
		return false;
	for (int32_t i = 0; i < karts; i++)
	{
		mapthing_t start{};
		for (std::size_t t = 0; t < nummapthings; t++)
			if (mapthings[t].type == i % 8 + 1)
				start = mapthings[t];
		if (start.type == 0)
			return false;
		start.x = static_cast<int16_t>(start.x - (i / 8) * 320);
		playeringame[i] = 1;
		P_SpawnPlayer(i);
		P_MovePlayerToSpawn(i, &start);
		players[i].kartspeed = static_cast<uint8_t>(i % 2 ? 7 : 5);
		players[i].kartweight = static_cast<uint8_t>(i % 2 ? 3 : 5);
		players[i].mo->momx = players[i].speed = 30 * FRACUNIT;
	}
	return true;
}

} // namespace kart_track
