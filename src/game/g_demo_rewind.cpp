// Replay rewind: light snapshots of the players every 9 tics shown while the
// viewer scrubs back, and the return to a chosen tic by replaying up to it.
#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "menus/m_menu.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "world/p_specials.h"

namespace
{

constexpr int32_t SNAPSHOT_EVERY = 9;
constexpr std::size_t SNAPSHOT_CAP = 1024;

struct rewindslot_t
{
	bool present = false; // in game and not spectating
	bool hasmobj = false;
	player_t player;
	mobj_t mobj;
};

struct rewindsnapshot_t
{
	uint32_t leveltime = 0;
	rewindslot_t slots[MAXPLAYERS];
};

// Newest first.
std::deque<std::unique_ptr<rewindsnapshot_t>> snapshots;
int32_t countdown = SNAPSHOT_EVERY - 1;

// Past the cap, every second snapshot of the older half goes: the list still
// spans the whole replay, more thinly where it is older.
void Thin()
{
	if (snapshots.size() <= SNAPSHOT_CAP)
		return;
	const std::size_t half = snapshots.size() / 2;
	std::deque<std::unique_ptr<rewindsnapshot_t>> kept;
	for (std::size_t i = 0; i < snapshots.size(); i++)
		if (i < half || (i - half) % 2 == 0)
			kept.push_back(std::move(snapshots[i]));
	snapshots.swap(kept);
}

bool Present(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

fixed16_t Between(fixed16_t from, fixed16_t to, fixed16_t weight)
{
	return from + FixedMul(to - from, weight);
}

binangle_t Between(binangle_t from, binangle_t to, fixed16_t weight)
{
	return from + static_cast<binangle_t>(FixedMul(static_cast<fixed16_t>(to - from), weight));
}

void ShowAt(int32_t slot, const rewindsnapshot_t &s0, const rewindsnapshot_t &s1, fixed16_t weight)
{
	player_t &player = players[slot];
	mobj_t *mo = player.mo;
	if (P_MobjWasRemoved(mo))
		return;
	const rewindslot_t &a = s0.slots[slot];
	if (!a.present || !a.hasmobj)
	{
		mo->renderflags |= RF_DONTDRAW;
		return;
	}
	const rewindslot_t &b = s1.slots[slot].present && s1.slots[slot].hasmobj ? s1.slots[slot] : a;
	mo->renderflags &= ~RF_DONTDRAW;
	P_UnsetThingPosition(mo);
	mo->x = Between(a.mobj.x, b.mobj.x, weight);
	mo->y = Between(a.mobj.y, b.mobj.y, weight);
	mo->z = Between(a.mobj.z, b.mobj.z, weight);
	P_SetThingPosition(mo);
	mo->angle = Between(a.mobj.angle, b.mobj.angle, weight);
	player.drawangle = Between(a.player.drawangle, b.player.drawangle, weight);
	mo->sprite = a.mobj.sprite;
	mo->frame = a.mobj.frame;
	mo->sprite2 = a.mobj.sprite2;
	mo->hitlag = a.mobj.hitlag;
	player.realtime = a.player.realtime;
}

void ResetCameras()
{
	for (int32_t view = r_splitscreen; view >= 0; view--)
		if (playeringame[displayplayers[view]])
			P_ResetCamera(&players[displayplayers[view]], &camera[view]);
}

} // namespace

void G_StoreRewindInfo()
{
	if (countdown-- > 0)
		return;
	countdown = SNAPSHOT_EVERY - 1;
	auto snapshot = std::make_unique<rewindsnapshot_t>();
	snapshot->leveltime = leveltime;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!Present(slot))
			continue;
		rewindslot_t &s = snapshot->slots[slot];
		s.present = true;
		s.player = players[slot];
		if (const mobj_t *mo = players[slot].mo)
		{
			s.hasmobj = true;
			s.mobj = *mo;
		}
	}
	snapshots.push_front(std::move(snapshot));
	Thin();
}

void G_PreviewRewind(uint32_t tic)
{
	if (snapshots.empty())
		return;
	std::size_t at = 0;
	while (at + 1 < snapshots.size() && snapshots[at]->leveltime > tic)
		at++;
	const rewindsnapshot_t &s0 = *snapshots[at];
	const rewindsnapshot_t &s1 = at > 0 ? *snapshots[at - 1] : s0;
	const fixed16_t weight = &s0 == &s1
		? 0
		: FixedDiv(static_cast<fixed16_t>(tic - s0.leveltime), static_cast<fixed16_t>(s1.leveltime - s0.leveltime));
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Present(slot))
			ShowAt(slot, s0, s1, weight);
	ResetCameras();
}

void G_ConfirmRewind(uint32_t tic)
{
	const bool menu = menuactive, nosound = sound_disabled;
	int32_t views[std::size(displayplayers)];
	std::copy(std::begin(displayplayers), std::end(displayplayers), views);
	const uint8_t splits = r_splitscreen;
	menuactive = false;
	CV_StealthSetValue(&cv_renderview, 0);

	// Stand-in: network rewind points come with the network game-state save;
	// until then every rewind replays from the first tic.
	if (tic > starttime)
		sound_disabled = true;
	demo.rewinding = true;
	G_DoPlayDemoEx(nullptr, LUMPERROR);
	for (uint32_t run = 0; tic != 0 && run < tic && leveltime < tic && demo.playback; run++)
		G_Ticker(true);

	demo.rewinding = false;
	menuactive = menu;
	sound_disabled = nosound;
	wipegamestate = gamestate;
	COM_BufInsertText("renderview on\n");
	r_splitscreen = splits;
	std::copy(std::begin(views), std::end(views), displayplayers);
	R_ExecuteSetViewSize();
	G_ResetViews();
	ResetCameras();
}

void G_InitDemoRewind()
{
	// Stand-in: the network module's rewind points (CL_ClearRewinds) come with its game-state save.
	snapshots.clear();
}

void G_ResetDemoRewind()
{
	snapshots.clear();
	countdown = SNAPSHOT_EVERY - 1;
}

std::size_t G_RewindSnapshotCount()
{
	return snapshots.size();
}
