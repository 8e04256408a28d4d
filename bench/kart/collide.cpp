// Kart contact: one tic of sixteen karts packed into one fixture room, so
// that every pair meets in the contact code and bounces apart, beside the
// same tic with the karts one a room (target: within 2x). Before each tic the
// karts are put back in place, rolling, and ready to bounce again.
#include <benchmark/benchmark.h>

#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

#include "kart_rooms.h"

namespace
{

constexpr int32_t kKarts = 16;

struct Spot
{
	fixed16_t x, y;
};

// A 4 x 4 block 6 units apart in the first room: every kart overlaps every other.
Spot Packed(int32_t i)
{
	return {(40 + 6 * (i % 4)) * FRACUNIT, (40 + 6 * (i / 4)) * FRACUNIT};
}

// One kart a room, as the row spawns them.
Spot Apart(int32_t i)
{
	return {(64 + 128 * i) * FRACUNIT, 64 * FRACUNIT};
}

void RunTics(benchmark::State &state, Spot (*spot)(int32_t))
{
	if (!LoadKartRow(kKarts))
	{
		state.SkipWithError("the map did not load");
		return;
	}
	for (int32_t i = 0; i < kKarts; i++)
		players[i].kartspeed = players[i].kartweight = static_cast<uint8_t>(1 + i % 9);
	for (auto _ : state)
	{
		P_MapStart();
		for (int32_t i = 0; i < kKarts; i++)
		{
			player_t *p = &players[i];
			const Spot s = spot(i);
			P_SetOrigin(p->mo, s.x, s.y, p->mo->floorz);
			p->mo->momx = FRACUNIT * (i % 3 - 1);
			p->mo->momy = FRACUNIT;
			p->mo->momz = 0;
			p->justbumped = 0;
			p->flashing = 0;
		}
		P_MapEnd();
		P_Ticker(true);
	}
	P_ResetLevelState();
}

void BM_PackedKartsTic(benchmark::State &state)
{
	RunTics(state, Packed);
}
BENCHMARK(BM_PackedKartsTic);

void BM_KartsApartTic(benchmark::State &state)
{
	RunTics(state, Apart);
}
BENCHMARK(BM_KartsApartTic);

} // namespace
