// The base data's first track loaded from its archive, with karts placed on
// its starts and commands built as a machine builds them.
#pragma once

#include <algorithm>
#include <string>

#include "kart/k_zuda.h"
#include "player_fixture.h"
#include "playsim/p_map.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "worlddigest/world_digest.h"

class Track : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		ASSERT_TRUE(LoadBaseArchive("maps")) << log;
		LoadTrack();
	}

	// The track loaded as the current map (from the archive SetUp added).
	void LoadTrack()
	{
		vres_t *map = vres_GetMap(W_CheckNumForMap("MAP01", true));
		ASSERT_NE(map, nullptr);
		for (const char *name : {"TEXTMAP", "ZNODES"})
		{
			const vreslump_t *lump = vres_Find(map, name);
			ASSERT_NE(lump, nullptr) << name;
			yrvo::fixtures::Bytes bytes(lump->data, lump->data + lump->size);
			if (std::string(name) == "TEXTMAP")
				bytes = EditText(bytes);
			UseLumps().Add(name, bytes);
		}
		vres_Free(map);
		UseTextures({"WALLBRIK", "WALLSTRP", "QZCURB1"});
		ASSERT_TRUE(LoadCurrentMap()) << log;
	}

	// The track's map text as a test changes it (sector fields only: the
	// nodes stay those of the track).
	virtual yrvo::fixtures::Bytes EditText(const yrvo::fixtures::Bytes &text) { return text; }

	// Player n on start n + 1.
	player_t *Start(int32_t n)
	{
		for (std::size_t i = 0; i < nummapthings; i++)
			if (mapthings[i].type == n + 1)
			{
				yrvo::test::JoinPlayer(n);
				P_MapStart(); // as the level start spawns its players
				P_SpawnPlayer(n);
				P_MovePlayerToSpawn(n, &mapthings[i]);
				P_MapEnd();
				players[n].kartspeed = players[n].kartweight = 5; // a middle character
				return &players[n];
			}
		ADD_FAILURE() << "no start " << n + 1;
		return nullptr;
	}

	// The command a machine builds: its turning, and the angle it predicts
	// from it (turns are whole angle units, so the prediction is exact).
	static void Steer(player_t *player, uint16_t buttons, int16_t turning, uint8_t latency = 0)
	{
		player->oldcmd = player->cmd;
		const int32_t steering = K_UpdateSteeringValue(player->steering, turning);
		const binangle_t predicted = player->controlangle +
			(static_cast<binangle_t>(K_GetZudaTurnValue(player, steering)) << 16);
		player->cmd = Command(buttons, turning, static_cast<uint16_t>(predicted >> 16), latency);
	}
};

// Corners of the ring's centre line, driven anticlockwise from the south straight.
struct corner_t
{
	int x, y;
};
inline constexpr corner_t kCorners[] = {{1664, 384}, {1664, 1664}, {384, 1664}, {384, 384}, {1088, 384}};
// True when the kart is within 160 units of the corner.
inline bool ReachedCorner(const mobj_t *mo, std::size_t corner)
{
	return FixedHypot(kCorners[corner].x * FRACUNIT - mo->x, kCorners[corner].y * FRACUNIT - mo->y) < 160 * FRACUNIT;
}
// The turning that steers the kart toward the corner.
inline int16_t TurnToCorner(const mobj_t *mo, std::size_t corner)
{
	const binangle_t to = R_PointToAngle2(mo->x, mo->y, kCorners[corner].x * FRACUNIT, kCorners[corner].y * FRACUNIT);
	return static_cast<int16_t>(std::clamp(static_cast<int32_t>(to - mo->angle) / (1 << 18), -800, 800));
}
