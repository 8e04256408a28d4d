// Karts for the benchmarks: a row of 16 fixture rooms, or a grid of rooms,
// holding n karts, one a room. The engine's hooks are installed once.
#pragma once

#include "fixtures/node_writer.h"
#include "game/d_main.h"
#include "game/p_setup_level.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "world/map_lumps.h"

#include <utility>

// Loads the level and spawns n karts, kart i at place(i) in whole units; false when the map did not load.
template <typename Place>
bool LoadKartsOn(MapLumps &level, int32_t karts, Place place)
{
	P_ResetLevelState();
	P_ResetPlayers();
	curmapvirt = &level.vres;
	if (!P_LoadMapFromFile())
		return false;
	for (int32_t i = 0; i < karts; i++)
	{
		const auto [x, y] = place(i);
		mapthing_t start{};
		start.x = static_cast<int16_t>(x);
		start.y = static_cast<int16_t>(y);
		playeringame[i] = 1;
		P_SpawnPlayer(i);
		P_MovePlayerToSpawn(i, &start);
	}
	return true;
}

// False when the map did not load.
inline bool LoadKartRow(int32_t karts)
{
	static MapLumps level(yrvo::fixtures::MakeRoomRow(16).map);
	return LoadKartsOn(level, karts, [](int32_t i) { return std::pair<int32_t, int32_t>{64 + 128 * i, 64}; });
}

// A grid of Columns x Rows fixture rooms (128 units each, 160 apart, row by
// row): the middle of room n in whole units.
template <int32_t Columns>
int32_t GridRoomX(int32_t n)
{
	return 160 * (n % Columns) + 64;
}
template <int32_t Columns>
int32_t GridRoomY(int32_t n)
{
	return 160 * (n / Columns) + 64;
}

// The grid with a kart in each of its first rooms; false when the map did not load.
template <int32_t Columns, int32_t Rows>
bool LoadKartGrid(int32_t karts)
{
	static MapLumps level(yrvo::fixtures::RoomGrid(Columns, Rows));
	return LoadKartsOn(level, karts, [](int32_t i) {
		return std::pair<int32_t, int32_t>{GridRoomX<Columns>(i), GridRoomY<Columns>(i)};
	});
}
