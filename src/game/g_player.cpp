// The player record's life cycle: joining, rebirth, and the start a spawning player takes.
#include <algorithm>
#include <cstring>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "game/g_player_scripts.h"
#include "info/info_maincfg.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "math/m_vector.h"
#include "net/d_clisrv.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"
#include "state/d_netstate.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "kart/k_roulette.h"
#include "kart/k_follower.h"

namespace
{
constexpr randclass_t PR_PLAYERSTARTS = 7;
constexpr int32_t LUA_HOOK_PLAYERSPAWN = 14;
constexpr int32_t MAXSPAWNTRIES_BATTLE = 64, MAXSPAWNTRIES_TEAM = 32;

bool ValidPlayer(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS;
}

// A rebirth copies and clears whole records through the C library's
// routines: compilers expand them inline as string instructions, which run
// several times slower on a record of this size.
void *(*const volatile library_memcpy)(void *, const void *, std::size_t) = std::memcpy;
// Because the pointer is volatile, the compiler must load it at each use and cannot assume its
// target, which keeps the call from being turned into inline code.
void *(*const volatile library_memset)(void *, int, std::size_t) = std::memset;

// The pflags a rebirth keeps always, and after the intro.
constexpr uint32_t PF_KEPT = PF_AUTOROULETTE | PF_KICKSTARTACCEL | PF_WANTSTOJOIN | PF_ANALOGSTICK | PF_AUTORING |
	PF_SHRINKME | PF_SHRINKACTIVE;
// Added to PF_KEPT only for a respawn after the intro, so a new map or a rebirth during the intro
// drops these flags.
constexpr uint32_t PF_KEPTAFTERINTRO = PF_STASIS | PF_FAULT | PF_ELIMINATED | PF_NOCONTEST | PF_LOSTLIFE;

// The first matching rule wins: a gametype with spheres starts at 0 even when the catcher or
// circuit rule is set as well.
uint8_t StartingRings()
{
	if (gametyperules & GTR_SPHERES)
		return 0;
	if (gametyperules & GTR_CATCHER)
		return 20;
	if (modeattacking && (gametyperules & GTR_CIRCUIT))
		return 20;
	return 10;
}

// The slot is emptied through P_SetTarget2 even if the object was already removed, so that the
// counted reference is released too.
void RemoveObject(mobj_t **slot)
{
	if (*slot && !P_MobjWasRemoved(*slot))
		P_RemoveMobj(*slot);
	P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
}

// A team player of this machine takes its team's colour in its own colour setting.
void MatchTeamColour(int32_t playernum)
{
	const player_t &p = players[playernum];
	const uint16_t team = p.ctfteam == 1 ? skincolor_redteam : p.ctfteam == 2 ? skincolor_blueteam : 0;
	if (!team || p.dye == team)
		return;
	// splitscreen counts the extra local players, hence the inclusive bound. A player of another
	// machine matches no entry, so no setting changes here.
	for (int32_t local = 0; local <= splitscreen && local < MAXSPLITSCREENPLAYERS; local++)
		if (g_localplayers[local] == playernum)
			CV_SetValue(&cv_playercolor[local], team);
}
} // namespace

// Makes a newcomer a spectator when a match is already under way, which is judged by finding any
// active player whose jointime is 2 or more. When all have only just joined, nobody is forced out.
// Bots and replays are exempt.
void G_SpectatePlayerOnJoin(int32_t playernum)
{
	if (!ValidPlayer(playernum) || !(netgame || (gametyperules & GTR_TEAMS)) || demo.playback)
		return;
	player_t &player = players[playernum];
	if (player.bot)
		return;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && players[i].jointime >= 2)
		{
			player.spectator = true;
			return;
		}
}

// Rebuilds the record by taking a snapshot, clearing everything and copying back what should
// survive. A field that is not copied below restarts at zero, so a new field that must outlive a
// respawn needs its own line in the right group: always, within a map, or after the intro.
void G_PlayerReborn(int32_t playernum, bool betweenmaps)
{
	if (!ValidPlayer(playernum))
		return;
	player_t *p = &players[playernum];
	if (p->jointime <= 1)
	{
		// Runs before the snapshot, so that the spectator flag it may set is carried over with the
		// rest.
		G_SpectatePlayerOnJoin(playernum);
		// A player who has just joined is treated as between maps: kart stats come from the skin,
		// and neither lap progress nor a script call follows.
		betweenmaps = true;
	}
	// True only for a respawn within a level whose intro is over; the copies of race progress
	// below depend on it.
	const bool afterintro = !betweenmaps && leveltime >= introtime;
	player_t old;
	library_memcpy(&old, p, sizeof old);

	// Objects and counted references have to be released before the clear, which would wipe the
	// pointers without lowering any count.
	if (!betweenmaps)
	{
		K_RemoveFollower(p);
		RemoveObject(&p->followmobj);
		P_RemovePlayerIndicators(p);
		for (mobj_t **counted : {&p->awayviewmobj, &p->whip, &p->servanthand, &p->swarmcontroller, &p->pippitattacker})
			P_SetTarget2(counted, static_cast<mobj_t *>(nullptr));
	}
	else
	{
		// Released only here. In a respawn within the map these three are copied back after the
		// clear, so their counts stay right without another call.
		for (mobj_t **counted : {&p->skyboxviewpoint, &p->skyboxcenterpoint, &p->hovervedevar})
			P_SetTarget2(counted, static_cast<mobj_t *>(nullptr));
	}

	// From here on only old holds the previous values; p has nothing but zeros until they are
	// copied.
	library_memset(p, 0, sizeof *p);
	// Kept always.
	p->score = old.score;
	p->lives = old.lives;
	p->xtralife = old.xtralife;
	p->ctfteam = old.ctfteam;
	p->jointime = old.jointime;
	p->splitscreenindex = old.splitscreenindex;
	p->spectator = old.spectator;
	p->steering = old.steering;
	p->controlangle = old.controlangle;
	p->dye = old.dye;
	p->skin = old.skin;
	p->lastfakeskin = old.lastfakeskin;
	std::memcpy(p->availabilities, old.availabilities, sizeof p->availabilities);
	p->followerskin = old.followerskin;
	p->followerready = old.followerready;
	p->followercolor = old.followercolor;
	p->followitem = old.followitem;
	p->totalring = old.totalring;
	p->bot = old.bot;
	p->botstate = old.botstate;
	p->griefvalue = old.griefvalue;
	p->griefstrikes = old.griefstrikes;
	std::memcpy(p->public_key, old.public_key, sizeof p->public_key);
	p->checkpointid = old.checkpointid;
	p->respawn.flip = old.respawn.flip;
	p->roulette = old.roulette;
	// The roulette is copied whole first, so the stop works on the player's former roulette and
	// not on a blank one.
	if (!afterintro)
		K_StopRoulette(&p->roulette);
	// A respawn during the level keeps a running tally; a new map or intro starts clean.
	if (afterintro && old.tally.active)
		p->tally = old.tally;

	// An out-of-range skin gives null, and the kart stats then fall back to those in the snapshot.
	const skin_t *skin = old.skin >= 0 && old.skin < MAXSKINS ? &skins[old.skin] : nullptr;
	if (betweenmaps)
	{
		p->fakeskin = 255;
		p->kartspeed = skin ? skin->kartspeed : old.kartspeed;
		p->kartweight = skin ? skin->kartweight : old.kartweight;
		p->charflags = skin ? skin->flags : old.charflags;
	}
	else
	{
		p->fakeskin = old.fakeskin;
		p->kartspeed = old.kartspeed;
		p->kartweight = old.kartweight;
		// Within a map the current flags stay, except for a SF_IRONMAN skin, whose flags are read
		// again from the skin table; changes made to them during play end here.
		p->charflags = skin && (skin->flags & SF_IRONMAN) ? skin->flags : old.charflags;
		p->currentlaptime = old.currentlaptime;
		p->bestlap = old.bestlap;
		p->lastlap = old.lastlap;
		p->spectatorreentry = old.spectatorreentry;
		// The counted references move to the new record as they are.
		p->skyboxviewpoint = old.skyboxviewpoint;
		p->skyboxcenterpoint = old.skyboxcenterpoint;
		p->hovervedevar = old.hovervedevar;
	}

	if (afterintro)
	{
		p->exiting = old.exiting;
		p->laps = old.laps;
		p->latestlap = old.latestlap;
		p->lappoints = old.lappoints;
		p->cheatchecknum = old.cheatchecknum;
		p->lastsafelap = old.lastsafelap;
		p->lastsafecheatcheck = old.lastsafecheatcheck;
		p->lapcooldown = old.lapcooldown;
		p->roundscore = old.roundscore;
		p->spheres = old.spheres;
		p->exitholdtics = old.exitholdtics;
		p->karthud[khud_fault] = old.karthud[khud_fault];
		if (old.exiting > 0)
			p->karthud[khud_finish] = old.karthud[khud_finish];
		// With the bit of value 2 set in the old itemflags, the item is not carried over and type
		// and amount stay zero.
		if (!(old.itemflags & 2))
		{
			p->itemtype = old.itemtype;
			p->itemamount = old.itemamount;
		}
		// Only a negative timer survives; a positive one ends with the rebirth.
		if (old.growshrinktimer < 0)
			p->growshrinktimer = old.growshrinktimer;
		if (!old.spectator)
			p->roundevents = old.roundevents;
		p->roundconditions = old.roundconditions; // a respawn keeps what the round did
		p->pflags = old.pflags & (PF_KEPT | PF_KEPTAFTERINTRO);
	}
	else
		p->pflags = old.pflags & PF_KEPT;

	p->playerstate = PST_LIVE;
	p->panim = PA_STILL;
	p->rings = static_cast<int8_t>(StartingRings());
	// These fields start from values other than zero, so they must be set after the clear.
	p->bolzanblame = p->lastdraft = p->pitblame = -1;
	p->ringvolume = p->ringtransparency = 255;
	p->topaccel = 12 * FRACUNIT;
	p->botstate.rubberband = FRACUNIT;

	if (gametyperules & GTR_TEAMS)
		MatchTeamColour(playernum);
	if (!betweenmaps && !p->spectator)
	{
		// joinedround is read from the snapshot because the record's own copy was cleared and is
		// not restored. Value 1 picks the enter script; unless it is set again, later rebirths
		// pick the respawn script. The call comes last so that the script sees the finished
		// record.
		void (*script)(int32_t) = old.joinedround == 1 ? playerscript_hooks.enter : playerscript_hooks.respawn;
		if (script)
			script(playernum);
	}
}

// Both hooks are null until something fills them in, and G_PlayerReborn skips a null one.
playerscripthooks_t playerscript_hooks = {};

// The order matters: the slot is cleared first, then its console is recorded, because both party
// calls look it up. G_DestroyParty leaves the local members already on that console alone, so a
// second split-screen player is added beside the first.
void G_AddPlayer(int32_t playernum, int32_t console)
{
	if (!ValidPlayer(playernum) || console < 0 || console >= MAXPLAYERS)
		return;
	CL_ClearPlayer(playernum);
	playerconsole[playernum] = static_cast<uint8_t>(console);
	G_DestroyParty(playernum);
	playeringame[playernum] = 1;
	G_BuildLocalSplitscreenParty(playernum);
	players[playernum].playerstate = PST_REBORN;
	// A jointime of 0 makes G_PlayerReborn treat the player as new and consider the spectator
	// rule.
	players[playernum].jointime = 0;
	demo_extradata[playernum] |= DXD_ADDPLAYER;
}

// Hands missiles in flight over to the owner's new object and marks each with MF2_BEYONDTHEGRAVE.
// Objects that are not missiles keep their old target.
void G_ChangePlayerReferences(mobj_t *oldmo, mobj_t *newmo)
{
	if (!oldmo || !newmo)
		return;
	// The list is circular and its head is a marker, not an object, so the walk ends on coming
	// back to it.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// Valid only while the thinker is the first part of mobj_t.
		auto *mo = reinterpret_cast<mobj_t *>(th);
		if (th->function == P_RemoveThinkerDelayed || !(mo->flags & MF_MISSILE) || mo->target != oldmo)
			continue;
		P_SetTarget2(&mo->target, newmo);
		mo->flags2 |= MF2_BEYONDTHEGRAVE;
	}
}

// Returns what the Lua spawn hook answers; false also means that the slot is invalid or not in the
// game. G_DoReborn makes the same calls but ignores the answer.
bool G_SpawnPlayer(int32_t playernum)
{
	if (!ValidPlayer(playernum) || !playeringame[playernum])
		return false;
	P_SpawnPlayer(playernum);
	G_MovePlayerToSpawnOrCheatcheck(playernum);
	return LUA_HookPlayer(&players[playernum], LUA_HOOK_PLAYERSPAWN);
}

void G_DoReborn(int32_t playernum)
{
	if (!ValidPlayer(playernum))
		return;
	player_t *player = &players[playernum];
	mobj_t *oldmo = player->mo;
	if (oldmo)
	{
		// The old object stays allocated while missiles still point at it.
		oldmo->player = nullptr;
		// The object's link to the player is cut before the removal and the player's link after
		// it, so neither side keeps pointing at the other.
		P_RemoveMobj(oldmo);
		player->mo = nullptr;
	}
	// Tested only after the old object is gone, so a slot that has left the game loses its object
	// without getting a new one.
	if (!playeringame[playernum])
		return;
	P_SpawnPlayer(playernum);
	G_MovePlayerToSpawnOrCheatcheck(playernum);
	LUA_HookPlayer(player, LUA_HOOK_PLAYERSPAWN);
	// Has to wait for the spawn, which supplies the new object; if there is none, the missiles
	// keep their old target.
	if (oldmo)
		G_ChangePlayerReferences(oldmo, player->mo);
}

namespace
{
// A player who reached a checkpoint in a checkpoint gametype starts there.
bool MoveToCheckpoint(int32_t playernum)
{
	player_t *player = &players[playernum];
	// An id of 0 means that no checkpoint was reached. G_PlayerReborn preserves the id, so it
	// still counts after a rebirth.
	if (!(gametyperules & GTR_CHECKPOINTS) || !player->checkpointid)
		return false;
	mobj_t *checkpoint = Obj_FindCheckpoint(player->checkpointid);
	vector3_t position;
	// Both failures return before the respawn data is touched, and the caller then looks for an
	// ordinary start.
	if (!checkpoint || !Obj_GetCheckpointRespawnPosition(checkpoint, &position))
		return false;
	// The respawn point is filled in before the move, since P_MovePlayerToCheatcheck is given only
	// the player number.
	player->respawn.waypoint = nullptr;
	player->respawn.pointx = position.x;
	player->respawn.pointy = position.y;
	player->respawn.pointz = position.z;
	player->respawn.pointfacing = Obj_GetCheckpointRespawnAngle(checkpoint);
	Obj_ActivateCheckpointInstantly(checkpoint);
	P_MovePlayerToCheatcheck(playernum);
	return true;
}
} // namespace

// Sends a player to one of three places: the last cheatcheck, a reached checkpoint, or a map
// start.
void G_MovePlayerToSpawnOrCheatcheck(int32_t playernum)
{
	if (!ValidPlayer(playernum))
		return;
	const bool podium = gameflowhooks.podium_sequence && gameflowhooks.podium_sequence();
	// Someone who joined before the round began returns to the cheatcheck once starttime has
	// passed. A newcomer with jointime below 2, or anyone during the podium sequence, goes on to
	// the start search.
	if (leveltime > starttime && players[playernum].jointime >= 2 && !podium)
	{
		P_MovePlayerToCheatcheck(playernum);
		return;
	}
	if (MoveToCheckpoint(playernum))
		return;
	P_MovePlayerToSpawn(playernum, G_FindMapStart(playernum));
}

// Start points -------------------------------------------------------------------------

namespace
{
// Warnings about starts go only to the players of this machine.
template <typename... Args>
void StartAlert(int32_t playernum, alerttype_t level, const char *text)
{
	// The text is passed as an argument of "%s", so a percent sign in it is printed as it stands.
	if (P_IsPartyPlayer(&players[playernum]))
		CONS_Alert(level, "%s", text);
}

// Tries each start once, beginning at first and wrapping: with count 5 and first 3 the order is 3,
// 4, 0, 1, 2. first must not be negative, or the remainder could index before the array. A count
// of 0 gives null.
mapthing_t *FirstAvailable(mapthing_t *const *starts, int32_t count, int32_t first, int32_t playernum)
{
	for (int32_t k = 0; k < count; k++)
	{
		mapthing_t *start = starts[(first + k) % count];
		if (G_CheckSpot(playernum, start))
			return start;
	}
	return nullptr;
}

// Draws may repeat, so null does not prove that every start is blocked. The number of random draws
// depends on how many tries fail. Callers make sure that count is above 0.
mapthing_t *RandomAvailable(mapthing_t *const *starts, int32_t count, int32_t tries, int32_t playernum)
{
	for (int32_t t = 0; t < tries; t++)
	{
		mapthing_t *start = starts[P_RandomKey(PR_PLAYERSTARTS, count)];
		if (G_CheckSpot(playernum, start))
			return start;
	}
	return nullptr;
}

// The player's place on the starting grid.
int32_t GridPlace(int32_t playernum)
{
	const auto key = [](int32_t i) { return static_cast<int64_t>(players[i].score); };
	const player_t &me = players[playernum];
	// A higher score adds one to the place, and an equal score adds one only from a lower slot.
	// Scores 10, 5, 5 in slots 0, 1, 2 give places 0, 1, 2.
	int32_t place = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (i == playernum || !playeringame[i] || players[i].spectator)
			continue;
		if (players[i].score < me.score)
		{
			int32_t sharing = 0;
			for (int32_t j = 0; j < MAXPLAYERS; j++)
				if (j != i && j != playernum && playeringame[j] && !players[j].spectator && key(j) == key(i))
					sharing++;
			if (sharing >= 2)
				place++;
		}
		else if (i < playernum || key(i) > key(playernum))
			place++;
	}
	return place;
}
} // namespace

// Uses one of two tests. A player without an object is compared only with the exact positions of
// players in lower slots; one with an object goes through the respawn collision check and then the
// full position check.
bool G_CheckSpot(int32_t playernum, const mapthing_t *mthing)
{
	if (!ValidPlayer(playernum) || !mthing)
		return false;
	// Map things store whole map units, while objects use fixed point.
	const fixed16_t x = mthing->x * FRACUNIT, y = mthing->y * FRACUNIT;
	player_t *player = &players[playernum];
	if (!player->mo)
	{
		for (int32_t i = 0; i < playernum; i++)
			if (playeringame[i] && players[i].mo && players[i].mo->x == x && players[i].mo->y == y)
				return false;
		return true;
	}
	if (!K_CheckPlayersRespawnColliding(player, x, y))
		return false;
	trymoveresult_t result{};
	return P_CheckPosition(player->mo, x, y, &result);
}

mapthing_t *G_FindRaceStart(int32_t playernum)
{
	if (!ValidPlayer(playernum))
		return nullptr;
	if (numcoopstarts <= 0)
	{
		StartAlert(playernum, ALERT_WARNING, "No Race starts in this map!\n");
		return nullptr;
	}
	// Limits the count to the table's size, so that the indexes below stay inside it.
	const int32_t count = std::min(numcoopstarts, static_cast<int32_t>(std::size(playerstarts)));
	// Spectators and absent players get the first start without a G_CheckSpot.
	if (!playeringame[playernum] || players[playernum].spectator)
		return playerstarts[0];
	// More players than starts wrap round: place 9 with 8 starts gives start 1, where the spot
	// check decides whether it is still free.
	const int32_t place = GridPlace(playernum) % count;
	if (G_CheckSpot(playernum, playerstarts[place]))
		return playerstarts[place];
	// A taken grid place leads to the lowest-numbered free start, not to the nearest one.
	if (mapthing_t *start = FirstAvailable(playerstarts, count, 0, playernum))
		return start;
	StartAlert(playernum, ALERT_WARNING, "Could not spawn at any Race starts!\n");
	return nullptr;
}

mapthing_t *G_FindBattleStart(int32_t playernum)
{
	if (!ValidPlayer(playernum))
		return nullptr;
	const int32_t count = std::min(numdmstarts, MAXDMSTARTS);
	if (count > 0)
	{
		if (mapthing_t *start = RandomAvailable(deathmatchstarts, count, MAXSPAWNTRIES_BATTLE, playernum))
			return start;
		StartAlert(playernum, ALERT_WARNING, "Could not spawn at any Deathmatch starts!\n");
		return nullptr;
	}
	// This finder also serves as a fallback in other gametypes, so missing starts are reported
	// only where the rules call for them.
	if (gametyperules & GTR_BATTLESTARTS)
		StartAlert(playernum, ALERT_WARNING, "No Deathmatch starts in this map!\n");
	return nullptr;
}

mapthing_t *G_FindTeamStart(int32_t playernum)
{
	if (!ValidPlayer(playernum))
		return nullptr;
	const int32_t reds = std::clamp(numredctfstarts, 0, 16), blues = std::clamp(numbluectfstarts, 0, 16);
	if (!reds && !blues)
	{
		if (gametyperules & GTR_TEAMSTARTS)
			StartAlert(playernum, ALERT_WARNING, "No CTF starts in this map!\n");
		return nullptr;
	}
	int32_t team = players[playernum].ctfteam;
	// The random draw happens only when both teams have starts; with one kind present, that team
	// is taken without a draw.
	if (team == 0)
		team = !reds || (blues && P_RandomFixed(PR_PLAYERSTARTS) >= FRACUNIT / 2) ? 2 : 1;
	if (team != 1 && team != 2)
		return nullptr;
	const bool red = team == 1;
	const int32_t count = red ? reds : blues;
	// A team without starts does not borrow the other team's; it returns null and leaves the
	// fallback to the caller.
	if (!count)
	{
		StartAlert(playernum, ALERT_WARNING,
			red ? "No Red Team starts in this map!\n" : "No Blue Team starts in this map!\n");
		return nullptr;
	}
	if (mapthing_t *start = RandomAvailable(red ? redctfstarts : bluectfstarts, count, MAXSPAWNTRIES_TEAM, playernum))
		return start;
	StartAlert(playernum, ALERT_WARNING,
		red ? "Could not spawn at any Red Team starts!\n" : "Could not spawn at any Blue Team starts!\n");
	return nullptr;
}

mapthing_t *G_FindPodiumStart(int32_t playernum)
{
	if (!ValidPlayer(playernum))
		return nullptr;
	const int32_t count = std::min(numcoopstarts, static_cast<int32_t>(std::size(playerstarts)));
	if (count <= 0)
	{
		StartAlert(playernum, ALERT_WARNING, "No Podium starts in this map!\n");
		return nullptr;
	}
	const int32_t place = gameflowhooks.podium_position ? gameflowhooks.podium_position(&players[playernum]) : 1;
	// Turns the place, counted from 1, into an index that is never negative. With count 3, place 1
	// gives 0, and place 0 gives -1, then 2.
	const int32_t first = ((place - 1) % count + count) % count;
	if (mapthing_t *start = FirstAvailable(playerstarts, count, first, playernum))
		return start;
	StartAlert(playernum, ALERT_WARNING, "Could not spawn at any Podium starts!\n");
	return nullptr;
}

namespace
{
using StartFinder = mapthing_t *(*)(int32_t);

// Stops at the first finder that succeeds. Finders that fail on the way may already have shown
// their alert and used random draws, so the order has effects beyond the start chosen.
mapthing_t *FirstFound(int32_t playernum, StartFinder a, StartFinder b, StartFinder c)
{
	for (StartFinder finder : {a, b, c})
		if (mapthing_t *start = finder(playernum))
			return start;
	return nullptr;
}
} // namespace

// The three wrappers differ only in order; each gives null when race, battle and team starts have
// all failed.
mapthing_t *G_FindRaceStartOrFallback(int32_t playernum)
{
	return FirstFound(playernum, G_FindRaceStart, G_FindBattleStart, G_FindTeamStart);
}

mapthing_t *G_FindBattleStartOrFallback(int32_t playernum)
{
	return FirstFound(playernum, G_FindBattleStart, G_FindTeamStart, G_FindRaceStart);
}

mapthing_t *G_FindTeamStartOrFallback(int32_t playernum)
{
	return FirstFound(playernum, G_FindTeamStart, G_FindBattleStart, G_FindRaceStart);
}

// Goes from the most specific choice to the most general: a forced battle start, the podium, then
// the finders that suit the gametype, and last the first map thing. Null reaches
// P_MovePlayerToSpawn and stands for the origin.
mapthing_t *G_FindMapStart(int32_t playernum)
{
	if (!ValidPlayer(playernum) || !playeringame[playernum])
		return nullptr;
	const int32_t battlespawn = cv_battlespawn.value;
	// The setting counts from 1, so 0 or a number past the last start leaves the choice to the
	// code below. A forced start is returned without a spot check.
	if ((gametyperules & GTR_BATTLESTARTS) && battlespawn >= 1 && battlespawn <= std::min(numdmstarts, MAXDMSTARTS))
		return deathmatchstarts[battlespawn - 1];
	// The podium result is returned even when null, so the fallbacks below do not apply to it.
	if (gameflowhooks.podium_sequence && gameflowhooks.podium_sequence())
		return G_FindPodiumStart(playernum);

	mapthing_t *start = nullptr;
	const bool prisons = gameflowhooks.prison_break && gameflowhooks.prison_break();
	// The branch order decides overlaps: under time attack rules faultstart wins without a spot
	// check, and race starts come next. A duel in a battle-start gametype also tries race starts
	// first. Prison break skips the battle branch and, unless the team branch applies, ends at the
	// race starts.
	if (K_TimeAttackRules() && faultstart)
		start = faultstart;
	else if (K_TimeAttackRules() || ((gametyperules & GTR_BATTLESTARTS) && inDuel))
		start = FirstFound(playernum, G_FindRaceStart, G_FindBattleStart, G_FindTeamStart);
	else if ((gametyperules & GTR_TEAMSTARTS) && players[playernum].ctfteam)
		start = G_FindTeamStartOrFallback(playernum);
	else if ((gametyperules & GTR_BATTLESTARTS) && !prisons)
		start = G_FindBattleStartOrFallback(playernum);
	else
		start = G_FindRaceStartOrFallback(playernum);
	if (start)
		return start;

	// Last resort: the first map thing is used whatever its type and without a spot check.
	if (nummapthings > 0 && mapthings)
	{
		StartAlert(playernum, ALERT_ERROR, "No player spawns found, spawning at the first mapthing!\n");
		return &mapthings[0];
	}
	StartAlert(playernum, ALERT_ERROR, "No player spawns found, spawning at the origin!\n");
	return nullptr;
}
