// Replay rewind: light snapshots of the players every 9 tics shown while the
// viewer scrubs back, and the return to a chosen tic by replaying up to it.
#include <algorithm>
#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "state/m_menustate.h"
#include "world/p_specials.h"

namespace
{

constexpr int32_t SNAPSHOT_EVERY = 9;
constexpr std::size_t SNAPSHOT_CAP = 1024;

// A player in game and not spectating when the snapshot was taken.
struct rewindslot_t
{
	rewindslot_t(int32_t number, const player_t &p, const mobj_t *mo)
		: slot(number), hasmobj(mo != nullptr), player(p), mobj(mo ? *mo : mobj_t{})
	{
	}
	int32_t slot;
	bool hasmobj;
	player_t player;
	mobj_t mobj;
};

// Only the players present are kept: a snapshot costs the bytes it copies.
struct rewindsnapshot_t
{
	uint32_t leveltime = 0;
	std::vector<rewindslot_t> slots;

	// The slot's record; null when it was absent.
	const rewindslot_t *Find(int32_t slot) const
	{
		for (const rewindslot_t &s : slots)
			if (s.slot == slot)
				return &s;
		return nullptr;
	}
};

// Newest first.
std::deque<std::unique_ptr<rewindsnapshot_t>> snapshots;
int32_t countdown = SNAPSHOT_EVERY - 1;
// Dropped snapshots kept for reuse while the replay plays: a confirmed rewind
// restarts it and takes them all again, into memory already in use.
std::vector<std::unique_ptr<rewindsnapshot_t>> spares;

void Drop(std::unique_ptr<rewindsnapshot_t> snapshot)
{
	if (spares.size() < SNAPSHOT_CAP)
		spares.push_back(std::move(snapshot));
}

std::unique_ptr<rewindsnapshot_t> NewSnapshot()
{
	if (spares.empty())
		return std::make_unique<rewindsnapshot_t>();
	std::unique_ptr<rewindsnapshot_t> snapshot = std::move(spares.back());
	spares.pop_back();
	snapshot->slots.clear();
	return snapshot;
}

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
		else
			Drop(std::move(snapshots[i]));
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
	const rewindslot_t *older = s0.Find(slot);
	if (!older || !older->hasmobj)
	{
		mo->renderflags |= RF_DONTDRAW;
		return;
	}
	const rewindslot_t &a = *older;
	const rewindslot_t *newer = s1.Find(slot);
	const rewindslot_t &b = newer && newer->hasmobj ? *newer : a;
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
	std::unique_ptr<rewindsnapshot_t> snapshot = NewSnapshot();
	snapshot->leveltime = leveltime;
	int32_t present = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		present += Present(slot) ? 1 : 0;
	snapshot->slots.reserve(static_cast<std::size_t>(present));
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Present(slot))
			snapshot->slots.emplace_back(slot, players[slot], players[slot].mo);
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

	// From the newest rewind point not later than the tic, or else from the replay's start.
	if (tic > starttime)
		sound_disabled = true;
	demo.rewinding = true;
	if (!G_RewindToPoint(tic))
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
	// The replay's own snapshots; its rewind points go as its playback starts.
	for (std::unique_ptr<rewindsnapshot_t> &snapshot : snapshots)
		Drop(std::move(snapshot));
	snapshots.clear();
}

void G_FreeDemoRewind()
{
	snapshots.clear();
	spares.clear();
}

void G_ResetDemoRewind()
{
	G_FreeDemoRewind();
	countdown = SNAPSHOT_EVERY - 1;
}

std::size_t G_RewindSnapshotCount()
{
	return snapshots.size();
}
