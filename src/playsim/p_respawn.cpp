// Collected items coming back.
#include "playsim/p_respawn.h"

#include <algorithm>

#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "resources/p_mapheader.h"

// Two ways back for collected things share one tic function. Taken item boxes are reset together
// by giving them a fuse once about four fifths are gone, while other items wait in a ring queue
// whose tail is spawned again after a delay that depends on the number of players.
respawn_hooks_t respawn_hooks;

namespace
{

mapthing_game_t Game()
{
	return mapthing_hooks.game ? mapthing_hooks.game() : mapthing_game_t{};
}

int32_t *Counter(int32_t *(*hook)())
{
	return hook ? hook() : nullptr;
}

// The taken boxes reappear through their fuse.
void ResetBoxes(bool spheres)
{
	int32_t *mapboxes = Counter(respawn_hooks.map_boxes);
	int32_t *gotboxes = Counter(respawn_hooks.got_boxes);
	const int32_t placed = mapboxes ? *mapboxes : 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *box = reinterpret_cast<mobj_t *>(th);
		if (P_MobjWasRemoved(box) || box->type != MT_RANDOMITEM || !(box->flags2 & MF2_BOSSFLEE) ||
			(box->flags2 & MF2_DONTRESPAWN) || !(box->flags & MF_NOCLIPTHING) || box->fuse)
			continue;
		// A running fuse also keeps a box from being reset twice.
		box->fuse = placed < 2 ? 70 : 35;
		P_SetMobjState(box, spheres ? box->info->raisestate : box->info->spawnstate);
		// The state change may remove the box, so it is checked before being touched again.
		if (P_MobjWasRemoved(box))
			continue;
		box->renderflags |= RF_DONTDRAW;
		if (gotboxes && *gotboxes > 0)
			(*gotboxes)--;
	}
}

} // namespace

void P_RespawnBattleBoxes()
{
	ResetBoxes(Game().spheres);
}

int32_t P_ItemRespawnDelay()
{
	const mapthing_game_t game = Game();
	uint8_t n = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		n += playeringame[i] && !players[i].spectator;
	// Four players wait 1400 - 700 = 700 tics; from seven on it stays at 175.
	if (game.spheres)
		return n < 3 ? 1050 : std::max(1400 - 175 * n, 175);
	if (n == 0)
		return 1050;
	if (n == 1)
		return -1;
	// Two players wait 4,200 tics, four wait 4200 / (9 / 3 + 1) = 1,050.
	int32_t t = 4200 / ((n - 1) * (n - 1) / 3 + 1);
	const mapheader_t *header = game.header;
	// Scaled against three laps: five laps turn 1,050 into 630.
	if (header && header->numlaps != 3 && !(header->levelflags & LF_SECTIONRACE))
		t = static_cast<uint16_t>(3 * t) / std::max<uint16_t>(header->numlaps, 1);
	return std::max(t, 70);
}

void P_RespawnSpecials()
{
	const mapthing_game_t game = Game();
	if (!game.circuit)
	{
		const int32_t *mapboxes = Counter(respawn_hooks.map_boxes);
		const int32_t *gotboxes = Counter(respawn_hooks.got_boxes);
		// Rounded down: of 3 boxes, 2 suffice.
		if (mapboxes && gotboxes && *mapboxes > 0 && *gotboxes >= (4 * *mapboxes) / 5)
			ResetBoxes(game.spheres);
	}
	const int32_t delay = P_ItemRespawnDelay();
	// Equal ends mean an empty queue.
	if (delay < 0 || iquehead == iquetail)
		return;
	if (leveltime - itemrespawntime[iquetail] < static_cast<uint32_t>(delay))
		return;
	if (mapthing_t *mthing = itemrespawnque[iquetail])
		P_SpawnMapThing(mthing);
	// The slot is used up even when it holds no map thing.
	iquetail = (iquetail + 1) % ITEMQUESIZE;
}
