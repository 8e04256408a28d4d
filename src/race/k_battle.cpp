/*
 * Drives a battle round from set-up to finish. K_BattleInit prepares it, K_RunPaperItemSpawners
 * then places items, emeralds and sphere boxes at a fixed period, and K_RunBattleOvertime counts
 * up to a barrier that closes around one point. K_CheckBumpers and K_CheckEmeralds judge whether
 * the round is over and end it through P_DoAllPlayersExit. The shared state is battleovertime:
 * once its enabled counter reaches 350, spawning moves to the barrier's centre and
 * K_BattleOvertimeKiller starts killing what lies outside the radius. Sounds, music, monitors and
 * the UFO are reached through hook tables, whose entries are tested for null before each call.
 */
#include "race/k_battle.h"

#include <algorithm>
#include <bit>

#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_pickup_awards.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_rules.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_boss.h"
#include "race/k_grandprix.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

// True while the round is a prison break. K_BattleInit sets it; it switches off the item spawners
// and keeps K_CheckBumpers from restarting a lone player's map.
bool battleprisons = false;
battleufo_t g_battleufo{};
// A level time, not a duration: K_CheckEmeralds sets it ahead of leveltime when the seven emeralds
// win the round. 0 means no such win.
uint32_t g_emeraldWin = 0;
battlehooks_t battle_hooks{};

namespace
{
constexpr randclass_t kSpawnerRandom = 13;    // the battle's item spawners and flung emeralds
constexpr uint16_t kChaosEmerald1Color = 146; // "Vuviv Urezizu 1"; the other six follow it
constexpr int32_t kAllEmeralds = 0x7F;        // bits 0-6
// Bit 7 lies outside the set that wins a round and has no colour in K_GetChaosEmeraldColor, so it
// needs its own branches.
constexpr uint32_t kFurtherEmerald = 0x80;
constexpr int32_t kHurrySound = sfx_kc4c, kClosingSound = sfx_kc40;
// Values of battleovertime.enabled, which rises by one per run: the warning at 35, the barrier
// starting to move at 350, the end of the count at 875.
constexpr uint16_t kHurryTic = 35, kClosingTic = 350, kOvertimeEnd = 875;
// The sphere box period is 16 x 140 and must stay a multiple of the spawner period, because it is
// tested only on tics that already passed the 140 test.
constexpr int32_t kSpawnerPeriod = 140, kSphereBoxPeriod = 2240, kMaxItemSpots = 64, kSphereBoxAmount = 10;
constexpr fixed16_t kWaterFling = 117 * FRACUNIT / 200;
constexpr uint32_t kHorizontalFlip = 0x1;             // the renderer's mirrored-picture flag
constexpr uint32_t kFadedLaser = 5u << RF_TRANSSHIFT; // half seen before the barrier moves

// The radius at which the barrier counts as fully closed: 768 map units at the level's scale. The
// product is formed in 64 bits and saturated, so a large scale cannot wrap.
fixed16_t MinimumRadius()
{
	return K_Saturate(768ll * mapobjectscale);
}

bool Gone(const mobj_t *mo)
{
	return P_MobjWasRemoved(mo);
}

// The next thinker is read before f runs, so f may remove the object it is given. Objects already
// waiting for removal are skipped. The cast relies on the thinker being the first part of mobj_t.
template <typename F>
void ForEachMobj(F &&f)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ];)
	{
		thinker_t *next = th->next;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (th->function != P_RemoveThinkerDelayed && !Gone(mo))
			f(mo);
		th = next;
	}
}

// Vertical speed flip x speed x the map's scale, slowed under water.
fixed16_t FlingUp(const mobj_t *mo, int32_t flip, int32_t speed)
{
	// A flip of -1 makes the speed negative, which is upward for an object under reversed gravity.
	// Under water a speed of 36 becomes 36 x 0.585, about 21.
	const fixed16_t up = K_Saturate(static_cast<int64_t>(flip) * speed * mapobjectscale);
	return (mo->eflags & MFE_UNDERWATER) ? FixedMul(up, kWaterFling) : up;
}

// The emerald bits on the field: held by the players, in monitors and loose.
uint8_t EmeraldsHeld()
{
	// This is the players' share alone, spectators left out; callers OR it with EmeraldsOnTheField
	// for the full picture.
	uint8_t bits = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			bits |= players[i].emeralds;
	return bits;
}

// Covers monitors and loose emeralds. A loose one is recognised by the bit K_SpawnChaosEmerald
// stored in extravalue1, so an emerald without it would be spawned a second time.
uint8_t EmeraldsOnTheField()
{
	uint8_t bits = 0;
	ForEachMobj([&](mobj_t *mo) {
		if (mo->type == MT_MONITOR && battle_hooks.monitor_emerald)
			bits |= battle_hooks.monitor_emerald(mo);
		else if (mo->type == MT_EMERALD)
			bits |= static_cast<uint8_t>(mo->extravalue1);
	});
	return bits;
}

// The lowest of bits 0-6 missing from bits, 0 when all are there.
uint8_t LowestMissingEmerald(uint8_t bits)
{
	// A value ANDed with its own negative keeps just its lowest set bit. With bits 0x0B, missing
	// is 0x74 and the result is 0x04.
	const uint8_t missing = static_cast<uint8_t>(~bits & kAllEmeralds);
	return static_cast<uint8_t>(missing & -missing);
}

// In bumper modes a player must also have a living object; in other modes the flags alone decide.
bool ActivePlayer(int32_t i)
{
	const player_t &p = players[i];
	if (!playeringame[i] || p.spectator || p.exiting || (p.pflags & PF_ELIMINATED))
		return false;
	return !(gametyperules & GTR_BUMPERS) || (!Gone(p.mo) && p.mo->health > 0);
}

// Map numbers start at 1 and the header table at 0. A map without a header counts as a lobby of
// 16.
int32_t LobbySize()
{
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders && mapheaderinfo ? mapheaderinfo[gamemap - 1]
																						  : nullptr;
	return header ? header->lobbysize : 16;
}

// The overtime spawn at the barrier's centre: the lowest missing emerald, else a paper item and a sphere box.
void SpawnAtOvertimeCentre(uint8_t field)
{
	const fixed16_t z = K_Saturate(static_cast<int64_t>(battleovertime.z) + 128ll * mapobjectscale);
	const binangle_t angle = FixedAngle(P_RandomKey(kSpawnerRandom, 360) * FRACUNIT);
	// A missing emerald takes the whole turn: the return skips the paper item and the sphere box.
	// Once bits 0-6 are all on the field, the ordinary items come instead.
	if (gametyperules & GTR_POWERSTONES)
		if (const uint8_t missing = LowestMissingEmerald(field))
		{
			K_SpawnChaosEmerald(battleovertime.x, battleovertime.y, z, angle, 1, missing);
			return;
		}
	K_FlingPaperItem(battleovertime.x, battleovertime.y, z, angle, 1, 0, 0);
	if (gametyperules & GTR_SPHERES)
		K_SpawnSphereBox(battleovertime.x, battleovertime.y, z, angle, 1, kSphereBoxAmount);
}

// A snapshot of the map's item spots. Entries past count and freecount are uninitialised, and
// count equals freecount + busy.
struct itemspots_t
{
	mobj_t *all[kMaxItemSpots];
	mobj_t *free[kMaxItemSpots];
	int32_t count = 0, freecount = 0, busy = 0;
};

itemspots_t ListItemSpots()
{
	itemspots_t spots;
	ForEachMobj([&](mobj_t *mo) {
		if (mo->type != MT_PAPERITEMSPOT || spots.count >= kMaxItemSpots)
			return;
		spots.all[spots.count++] = mo;
		// Without the availability hook each spot counts as busy, which leaves no free spot for a
		// monitor.
		if (battle_hooks.item_spot_available && battle_hooks.item_spot_available(mo))
			spots.free[spots.freecount++] = mo;
		else
			spots.busy++;
	});
	return spots;
}

// Sphere boxes of 10, one per active player, at spots drawn without repeats.
void SpawnSphereBoxes(itemspots_t &spots, int32_t active)
{
	// Counts the spots not yet drawn, so with fewer spots than players the loop stops when they
	// run out.
	int32_t left = spots.count;
	for (int32_t n = 0; n < active && left > 0; n++)
	{
		const int32_t pick = P_RandomKey(kSpawnerRandom, left);
		mobj_t *spot = spots.all[pick];
		// The last undrawn spot fills the gap, so the undrawn ones stay in front. With A, B, C and
		// pick 0, C moves to slot 0 and the next draw is between C and B. This reorders the
		// caller's list.
		spots.all[pick] = spots.all[--left];
		const int32_t flip = P_MobjFlip(spot);
		const fixed16_t z = K_Saturate(static_cast<int64_t>(spot->z) + 128ll * mapobjectscale * flip);
		const binangle_t angle = FixedAngle(P_RandomKey(kSpawnerRandom, 360) * FRACUNIT);
		mobj_t *box = K_SpawnSphereBox(spot->x, spot->y, z, angle, flip, kSphereBoxAmount);
		if (!Gone(box))
			K_FlipFromObject(box, spot);
	}
}

void PlayOvertimeTunes()
{
	// Called on each counting tic, it waits until the level tune has ended. The test for the
	// overtime tune keeps it from being restarted each time, and without the hook that can tell,
	// nothing is started.
	if (!round_hooks.music_playing || round_hooks.music_playing("level") ||
		round_hooks.music_playing("battle_overtime"))
		return;
	if (round_hooks.music_play)
	{
		round_hooks.music_play("battle_overtime");
		round_hooks.music_play("battle_overtime_stress");
	}
	if (battle_hooks.music_seek)
		battle_hooks.music_seek("battle_overtime_stress", 1756);
}

// Marks both ends of the closing: when the barrier starts to move and when it reaches its smallest
// radius.
void ClosingQuake()
{
	if (mobj_hooks.start_sound)
		mobj_hooks.start_sound(nullptr, kClosingSound);
	P_StartQuake(5, K_Saturate(64ll * mapobjectscale), 0, nullptr);
}
} // namespace

// Must run before K_BattleInit of a new round, which sets up prisons only while battleprisons is
// false. battleovertime is not reset here.
void K_ResetBattle()
{
	battleprisons = false;
	g_battleufo = {};
	g_emeraldWin = 0;
}

int32_t K_NumEmeralds(const player_t *player)
{
	return std::popcount(static_cast<unsigned>(player->emeralds));
}

// Health 1 means alive without bumpers, so 3 bumpers are stored as 4 health. K_Bumpers does the
// reverse.
int32_t K_BumpersToHealth(int32_t bumpers)
{
	return bumpers + 1;
}

int32_t K_Bumpers(const player_t *player)
{
	if (!(gametyperules & GTR_BUMPERS) || !player || !player->mo || P_MobjWasRemoved(player->mo) ||
		player->mo->health < 1)
		return 0;
	// Capped at 255, the same limit K_SpawnPlayerBattleBumpers uses. A missing or dead object has
	// already given 0.
	return std::min(player->mo->health - 1, 255);
}

bool K_IsPlayerWanted(const player_t *player)
{
	if (!player || player->spectator || player->position != 1)
		return false;
	int32_t counted = 0, first = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || players[i].spectator)
			continue;
		counted++;
		first += players[i].position <= 1;
	}
	// When everyone shares first place nobody is wanted, which also covers a lone player. With
	// positions 1, 1, 3, 4 first is 2 of 4, and both leaders are wanted.
	return first < counted;
}

bool K_EndBattleRound(player_t *victor)
{
	if (victor)
	{
		// A victor who is already exiting has been through this, so returning here keeps the 100
		// points from being given twice. A null victor ends the round with no points.
		if (victor->exiting)
			return false;
		if (gametyperules & GTR_POINTLIMIT)
			victor->roundscore += 100;
	}
	P_DoAllPlayersExit(0, false);
	return true;
}

uint16_t K_GetChaosEmeraldColor(uint32_t bit)
{
	// Accepts exactly one of bits 0-6, and 0 means no colour. Bit 4 is bit number 2, giving 146 +
	// 2 = 148.
	if (bit == 0 || bit > 64 || !std::has_single_bit(bit))
		return 0;
	return static_cast<uint16_t>(kChaosEmerald1Color + std::countr_zero(bit));
}

mobj_t *K_SpawnChaosEmerald(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, uint32_t bit)
{
	mobj_t *emerald = P_SpawnMobj(x, y, z, MT_EMERALD);
	if (Gone(emerald))
		return nullptr;
	// The random 0-180 degrees are added to the angle, so the emerald flies into the half circle
	// that begins there.
	P_Thrust(emerald, angle + FixedAngle(P_RandomKey(kSpawnerRandom, 181) * FRACUNIT),
		K_Saturate(36ll * mapobjectscale));
	emerald->momz = FlingUp(emerald, flip, 36);
	emerald->threshold = 10;
	if (const uint16_t color = K_GetChaosEmeraldColor(bit))
	{
		emerald->color = color;
		emerald->extravalue1 = static_cast<int32_t>(bit);
	}
	else if (bit == kFurtherEmerald)
		emerald->extravalue1 = kFurtherEmerald; // keeps its bit: a dropped one is not lost
	else
		CONS_Printf("Invalid emerald type %d\n", static_cast<int32_t>(bit));
	// The overlay takes its colour from the emerald, so it is made after the colour is set. It is
	// checked again after the state change, which can remove an object.
	if (mobj_t *under = P_SpawnMobjFromMobj(emerald, 0, 0, 0, MT_OVERLAY); !Gone(under))
	{
		P_SetTarget2(&under->target, emerald);
		P_SetMobjState(under, S_CHAOSEMERALD_UNDER);
		if (!Gone(under))
			under->color = emerald->color;
	}
	// 525 tics are 15 seconds at 35 tics a second.
	if (gametyperules & GTR_CLOSERPLAYERS)
		emerald->fuse = 525;
	return emerald;
}

mobj_t *K_SpawnSphereBox(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, int32_t amount)
{
	mobj_t *box = P_SpawnMobj(x, y, z, MT_SPHEREBOX);
	if (Gone(box))
		return nullptr;
	box->angle = angle;
	// Drawn in its own statement so that it precedes the angle's draw. Two draws within one call's
	// arguments would have no fixed order, and machines could disagree.
	const int32_t speed = P_RandomRange(kSpawnerRandom, 4, 12);
	P_Thrust(box, angle + FixedAngle(P_RandomKey(kSpawnerRandom, 181) * FRACUNIT),
		K_Saturate(static_cast<int64_t>(speed) * mapobjectscale));
	box->momz = FlingUp(box, flip, 12);
	// With these flags cleared, gravity brings the box down and it meets the floor instead of
	// passing through.
	box->flags &= ~(MF_NOGRAVITY | MF_NOCLIPHEIGHT);
	box->extravalue2 = amount;
	return box;
}

void K_DropEmeraldsFromPlayer(player_t *player, uint8_t bits)
{
	if (!player || player->incontrol < 35 || Gone(player->mo))
		return;
	const uint8_t held = static_cast<uint8_t>(player->emeralds & bits);
	// One emerald goes per call: the lowest requested bit of 0-6, and bit 7 only when none of
	// those is held. Holding 0x8C with all bits requested drops 0x04 and leaves 0x88.
	uint8_t drop = static_cast<uint8_t>(held & kAllEmeralds);
	drop = drop ? static_cast<uint8_t>(drop & -drop) : static_cast<uint8_t>(held & 0x80);
	if (!drop)
		return;
	mobj_t *mo = player->mo;
	// Turning back 90 degrees centres the half circle of K_SpawnChaosEmerald on the direction the
	// player faces.
	K_SpawnChaosEmerald(mo->x, mo->y, mo->z, mo->angle - ANGLE_90, P_MobjFlip(mo), drop);
	player->emeralds = static_cast<uint8_t>(player->emeralds & ~drop);
}

void K_SpawnPlayerBattleBumpers(player_t *player)
{
	if (!(gametyperules & GTR_BUMPERS) || !player || Gone(player->mo) || player->mo->health <= 1)
		return;
	mobj_t *mo = player->mo;
	const int32_t n = std::min(mo->health - 1, 255);
	// The early return for health of 1 or less keeps n at least 1 here. Three bumpers are spaced
	// 120 degrees apart.
	const binangle_t step = FixedAngle(360 * FRACUNIT / n);
	const bool hidden = (mo->renderflags & RF_DONTDRAW) != 0;
	binangle_t angle = mo->angle;
	for (int32_t i = 0; i < n; i++, angle += step)
	{
		// All bumpers start at the same place behind the player; their index in threshold and
		// their angle tell them apart.
		mobj_t *bumper = P_SpawnMobjFromMobj(mo, P_ReturnThrustX(mo, mo->angle + ANGLE_180, 64 * FRACUNIT),
			P_ReturnThrustY(mo, mo->angle + ANGLE_180, 64 * FRACUNIT), 0, MT_BATTLEBUMPER);
		if (Gone(bumper))
			continue;
		bumper->threshold = i;
		P_SetTarget2(&bumper->target, mo);
		bumper->angle = angle;
		bumper->color = mo->color;
		if (hidden)
			bumper->renderflags |= RF_DONTDRAW;
	}
}

void K_SpawnBattlePoints(player_t *source, player_t *victim, uint8_t amount)
{
	// The range also protects kStates, which is indexed by amount - 1.
	if (amount < 1 || amount > 3 || !source || Gone(source->mo))
		return;
	mobj_t *points = P_SpawnMobj(source->mo->x, source->mo->y, source->mo->z, MT_BATTLEPOINT);
	if (Gone(points))
		return;
	P_SetTarget2(&points->target, source->mo);
	static constexpr int32_t kStates[] = {S_BATTLEPOINT1A, S_BATTLEPOINT2A, S_BATTLEPOINT3A};
	// A false result means the object went away during the state change, so it must not be touched
	// afterwards.
	if (!P_SetMobjState(points, kStates[amount - 1]))
		return;
	points->color = victim && victim->dye != 0 ? victim->dye : source->dye;
	if (encoremode)
		points->renderflags ^= kHorizontalFlip;
}

// The first matching case wins, so the order matters. The console variable counts only in an
// ordinary battle where the rules may be changed; Grand Prix rounds go by game speed instead, from
// 3 bumpers at speed 0 down to 1.
int32_t K_StartingBumperCount()
{
	if (tutorialchallenge == 2)
		return 0;
	if (!battleprisons && !K_CheckBossIntro() && K_CanChangeRules(true))
		return std::clamp<int32_t>(cv_kartbumpers.value, 0, 12);
	if (!grandprixinfo.gp)
		return 2;
	if (grandprixinfo.masterbots)
		return 0;
	return grandprixinfo.gamespeed == 0 ? 3 : grandprixinfo.gamespeed == 1 ? 2 : 1;
}

void K_CheckBumpers()
{
	if (!(gametyperules & GTR_BUMPERS) || exitcountdown)
		return;
	int32_t counted = 0, out = 0;
	player_t *survivor = nullptr;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *p = &players[i];
		if (!playeringame[i] || p->spectator)
			continue;
		// One exiting player means the round has already been decided.
		if (p->exiting)
			return;
		counted++;
		const bool eliminated = p->pflags & PF_ELIMINATED;
		if (eliminated || !p->mo || p->mo->health <= 0)
			out++;
		else
			survivor = p; // the one standing wins, not a knocked-out player who is not eliminated
	}
	// With two players left inside the closed barrier, the main overtime tune stops and the stress
	// tune started beside it is left.
	if (counted - out == 2 && battleovertime.enabled >= kClosingTic && battleovertime.radius <= MinimumRadius())
	{
		if (battle_hooks.music_stop)
			battle_hooks.music_stop("battle_overtime");
		if (mobj_hooks.start_sound)
			mobj_hooks.start_sound(nullptr, kClosingSound);
	}
	if (K_Cooperative())
	{
		// Cooperative rounds end as no contest once everyone is out. Testing counted keeps an
		// empty game from passing as 0 of 0.
		if (counted && out == counted)
			P_DoAllPlayersExit(PF_NOCONTEST, false);
		return;
	}
	if (counted >= 2)
	{
		// With 4 counted and 3 out, the survivor wins. If the last ones fall together survivor is
		// still null, and the round ends without a winner's points.
		if (counted - out <= 1)
			K_EndBattleRound(survivor);
		return;
	}
	// A lone player's battle starts again on the same map, where the level's start makes it a prison break.
	if ((gametyperules & GTR_PRISONS) && !battleprisons && K_CanChangeRules(false) && server)
		D_MapChange(gamemap, gametype, encoremode, false, 0, false, false);
}

void K_CheckEmeralds(player_t *player)
{
	if (!(gametyperules & GTR_POWERSTONES) || !player || player->exiting || (player->emeralds & 0x7F) != 0x7F)
		return;
	if (gametyperules & GTR_POINTLIMIT)
		player->roundscore += 100;
	P_DoAllPlayersExit(0, false);
	// Without the camera the time is 105 tics ahead; with it, 105 + 210 = 315.
	g_emeraldWin = leveltime + 105;
	constexpr int32_t kCameraTics = 210;
	if (!Gone(player->mo) && player->mo->health > 0 && zuda_damage_hooks.round_win_camera)
	{
		zuda_damage_hooks.round_win_camera(player->mo, player->mo->angle + ANGLE_180,
			K_Saturate(400ll * mapobjectscale), kCameraTics, 4096);
		g_emeraldWin += kCameraTics;
	}
}

void K_SetupMovingCapsule(const mapthing_t *mthing, mobj_t *capsule)
{
	if (!mthing || Gone(capsule))
		return;
	// The map numbers sequences from 1, and 0-based numbers are used from here on, in the warning
	// too.
	const int32_t sequence = mthing->args[0] - 1;
	const bool backwards = (mthing->args[2] & 2) != 0;
	mobj_t *target = backwards ? P_GetLastTubeWaypoint(sequence) : P_GetFirstTubeWaypoint(sequence);
	if (!target)
	{
		CONS_Alert(ALERT_WARNING, "No target waypoint found for moving capsule (seq: #%d)\n", sequence);
		return;
	}
	// From here the capsule's generic fields hold its route: target and movecount its starting
	// waypoint, lastlook the sequence, cvmem the direction. Without a waypoint none of them is
	// set.
	P_SetTarget2(&capsule->target, target);
	capsule->lastlook = sequence;
	capsule->movecount = target->health;
	// The map gives the speed in eighths of a unit: 8 x 8192 is 65536, one whole unit.
	capsule->movefactor = K_Saturate(static_cast<int64_t>(mthing->args[1]) * 8192);
	if (mthing->args[2] & 1)
		capsule->flags2 |= MF2_AMBUSH;
	capsule->cvmem = backwards ? -1 : 1;
}

void K_RunPaperItemSpawners()
{
	if (battleprisons || leveltime < starttime)
		return;
	// Compared for equality, so this function must run on each tic or the UFO is missed. It stands
	// before the period test because nexttic can fall on any tic.
	if (leveltime == g_battleufo.nexttic && battleovertime.enabled < kClosingTic && battle_hooks.spawn_ufo)
		battle_hooks.spawn_ufo();
	// Measured from the start of play, so the first tic gives 0 and spawns at once, sphere boxes
	// included; the next turns follow at 140, 280 and so on.
	const uint32_t since = leveltime - starttime;
	if (since % kSpawnerPeriod != 0)
		return;
	uint8_t field = EmeraldsHeld();
	int32_t active = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		active += ActivePlayer(i);
	// Tested before the active player count, so the centre keeps receiving items even when nobody
	// is active.
	if (battleovertime.enabled >= kClosingTic)
	{
		SpawnAtOvertimeCentre(static_cast<uint8_t>(field | EmeraldsOnTheField()));
		return;
	}
	if (active < 1)
		return;
	field |= EmeraldsOnTheField();
	itemspots_t spots = ListItemSpots();
	const uint8_t emerald = (gametyperules & GTR_POWERSTONES) ? LowestMissingEmerald(field) : 0;
	// About half the lobby may be busy at once: a lobby of 16 allows a new monitor while fewer
	// than 8 spots are busy, a lobby of 7 while fewer than 4.
	if (spots.freecount > 0 && spots.busy < (LobbySize() + 1) / 2 && battle_hooks.spawn_monitor)
	{
		mobj_t *spot = spots.free[P_RandomKey(kSpawnerRandom, spots.freecount)];
		mobj_t *monitor = battle_hooks.spawn_monitor(spot, 3, emerald);
		if (!Gone(monitor) && battle_hooks.item_spot_assign)
			battle_hooks.item_spot_assign(spot, monitor);
	}
	// Boxes are drawn from all spots, busy ones included. It comes last because SpawnSphereBoxes
	// reorders the list.
	if ((gametyperules & GTR_SPHERES) && since % kSphereBoxPeriod == 0)
		SpawnSphereBoxes(spots, active);
}

void K_RunBattleOvertime()
{
	battleovertime_t &ot = battleovertime;
	if (ot.enabled < kClosingTic)
	{
		ot.enabled++;
		if (ot.enabled == kHurryTic)
		{
			if (mobj_hooks.start_sound)
				mobj_hooks.start_sound(nullptr, kHurrySound);
			for (int32_t i = 0; i < MAXPLAYERS; i++)
				if (playeringame[i] && round_hooks.titlecard_echo)
					round_hooks.titlecard_echo(&players[i], "HURRY UP!!", 70);
			if (round_hooks.music_delay_end)
				round_hooks.music_delay_end("level", 0);
		}
		else if (ot.enabled == kClosingTic)
		{
			ClosingQuake();
			// The closing is timed from here, and the radius first changes on the next run.
			ot.start = leveltime;
		}
		PlayOvertimeTunes();
	}
	else
	{
		if (ot.radius > MinimumRadius())
		{
			// The barrier time is in seconds; at least 1 is used, so the division below cannot be
			// by zero.
			const int64_t total = std::max<int64_t>(cv_barriertime.value, 1) * 35;
			const int64_t t = std::min<int64_t>(static_cast<int64_t>(leveltime - ot.start), total);
			// The barrier moves fast at first and slows towards the end. With 30 seconds, total is
			// 1050; after 525 tics the fraction is 0.5 and about 71% of the way is done.
			ot.radius = Easing_OutSine(K_Saturate(t * FRACUNIT / total), ot.initial_radius, MinimumRadius());
			if (ot.radius <= MinimumRadius())
			{
				// Set exactly to the minimum so that the outer test fails next time and the
				// closing happens once.
				ot.radius = MinimumRadius();
				// Needs the radius set first: its test for two remaining players passes only with
				// the barrier closed.
				K_CheckBumpers();
				ClosingQuake();
			}
		}
		if (ot.enabled < kOvertimeEnd)
		{
			ot.enabled++;
			if (battle_hooks.point_players)
				battle_hooks.point_players(ot.x, ot.y);
		}
	}
	if (!P_LevelIsFrozen())
		K_SpawnOvertimeBarrier();
}

void K_SpawnOvertimeBarrier()
{
	const fixed16_t r = battleovertime.radius;
	if (r <= 0)
		return;
	constexpr int64_t kCircumference = 411775; // 2 pi in 16.16
	// The columns grow with the circumference so that 32 of them still fill the ring. A radius of
	// 768 units gives 768 x 6.283 / 4096, about 1.18, and the scale does not fall below the map's.
	const fixed16_t scale = std::max(K_Saturate(static_cast<int64_t>(r) * kCircumference / FRACUNIT / 4096),
		mapobjectscale);
	// Pulled inwards by one particle radius, so the outer edge of the picture matches the radius
	// that kills.
	const fixed16_t ring = std::max<fixed16_t>(0,
		K_Saturate(static_cast<int64_t>(r) - FixedMul(mobjinfo[MT_OVERTIME_PARTICLE].radius, scale)));
	const int32_t views = std::clamp<int32_t>(r_splitscreen, 0, NUMLOCALVIEWS - 1) + 1;
	for (int32_t view = 0; view < views; view++)
	{
		const int32_t pn = displayplayers[view];
		if (pn < 0 || pn >= MAXPLAYERS || Gone(players[pn].mo))
			continue;
		const mobj_t *zuda = players[pn].mo;
		const bool flipped = (zuda->eflags & MFE_VERTICALFLIP) != 0;
		// Each local view has its own hiding bit. Leaving out this view's bit hides the objects
		// from the other views, which get a ring set to their own camera height.
		const uint32_t onlyhere = RF_DONTDRAW & ~(0x100000u << view);
		for (uint32_t i = 0; i < 32; i++)
		{
			// Almost 2^27, a 32nd of the full circle or 11.25 degrees. The second term turns the
			// ring a quarter degree per tic, and unsigned wrap-around is harmless for angles.
			const binangle_t a = i * ((1u << 27) - 1) + leveltime * (ANG1 / 4);
			const fixed16_t x = K_Saturate(static_cast<int64_t>(battleovertime.x) +
				FixedMul(ring, finecosine[(a >> ANGLETOFINESHIFT) & FINEMASK]));
			const fixed16_t y = K_Saturate(
				static_cast<int64_t>(battleovertime.y) + FixedMul(ring, finesine[(a >> ANGLETOFINESHIFT) & FINEMASK]));
			const int64_t lift = 346ll * scale;
			int64_t z = static_cast<int64_t>(camera[view].z) - lift;
			if (flipped)
				z = static_cast<int64_t>(camera[view].z) + zuda->height + lift;
			const int32_t f = flipped ? -1 : 1;
			// The column follows the camera's height. At scale 1 and upright, the parts stand 346
			// below the camera, 311 below it and 35 above it; under reversed gravity they are
			// mirrored, with the player's height added.
			const int64_t heights[3] = {z, z + f * 35ll * scale, z + f * 35ll * scale + f * lift};
			static constexpr int32_t kStates[3] = {S_OVERTIME_BULB1, S_OVERTIME_LASER, S_OVERTIME_BULB2};
			for (int32_t part = 0; part < 3; part++)
			{
				mobj_t *mo = P_SpawnMobj(x, y, K_Saturate(heights[part]), MT_OVERTIME_PARTICLE);
				if (Gone(mo) || !P_SetMobjState(mo, kStates[part]))
					continue;
				// At a right angle to the line towards the centre, so the pieces lie along the
				// ring.
				mo->angle = R_PointToAngle2(x, y, battleovertime.x, battleovertime.y) + ANGLE_90;
				P_SetScale(mo, scale);
				mo->destscale = scale;
				mo->renderflags |= onlyhere;
				if (flipped)
					mo->eflags |= MFE_VERTICALFLIP;
				if (part == 1)
				{
					mo->frame += leveltime % 3;
					if (battleovertime.enabled < kClosingTic)
						mo->renderflags |= kFadedLaser;
				}
			}
		}
	}
}

bool K_BattleOvertimeKiller(mobj_t *mobj)
{
	if (battleovertime.enabled < kClosingTic || Gone(mobj))
		return false;
	const int64_t dx = static_cast<int64_t>(mobj->x) - battleovertime.x;
	const int64_t dy = static_cast<int64_t>(mobj->y) - battleovertime.y;
	const int64_t r = battleovertime.radius;
	// Squared distances spare a square root, and an object exactly on the edge survives. With
	// radius 768 and offsets 600 and 500, 610000 exceeds 589824 and the object dies.
	if (dx * dx + dy * dy <= r * r)
		return false;
	P_KillMobj(mobj, nullptr, nullptr, 0);
	return true;
}

void K_BattleInit(bool soloround)
{
	if (soloround && (gametyperules & GTR_PRISONS) && !battleprisons && !cv_battletest.value)
	{
		// A negative number marks a type that maps cannot place, hence the >= 0 tests below.
		const int32_t capsule = mobjinfo[MT_BATTLECAPSULE].doomednum, ufo = mobjinfo[MT_CDUFO].doomednum;
		for (std::size_t i = 0; i < nummapthings; i++)
		{
			mapthing_t &mt = mapthings[i];
			// Capsules are spawned now, while a UFO thing only adds to the number of targets.
			if (capsule >= 0 && mt.type == capsule)
				P_SpawnMapThing(&mt);
			else if (ufo >= 0 && mt.type == ufo)
				maptargets++;
		}
		battleprisons = true;
	}
	// Makes the first UFO due as play starts, so starttime must be final before this call.
	g_battleufo.nexttic = starttime;
	g_battleufo.lastspawnerid = (battle_hooks.random_ufo_spawner_id ? battle_hooks.random_ufo_spawner_id() : 0) - 1;
	g_emeraldWin = 0;
}

namespace
{
constexpr uint32_t kAlwaysOnTop = 0x800; // the renderer's RF_ALWAYSONTOP: drawn over the scenery

// The breaker's plane distance lifts the drop: 5 units straight over the prison, up to 20 from 640 units away.
fixed16_t PrisonDropLift(const mobj_t *prison, const mobj_t *source)
{
	const int64_t reach = 640ll * mapobjectscale;
	int64_t distance = 0;
	// Capping at reach keeps the fraction between 0 and 1. At 320 units it is 0.5 and the lift is
	// 12.5 units; without a source it stays 0 and gives 5.
	if (source && !Gone(source))
		distance = std::min<int64_t>(FixedHypot(source->x - prison->x, source->y - prison->y), reach);
	const fixed16_t f = reach > 0 ? static_cast<fixed16_t>((distance << FRACBITS) / reach) : 0;
	return Easing_Linear(f, K_Saturate(5ll * mapobjectscale), K_Saturate(20ll * mapobjectscale));
}

// The flare that marks a fresh drop, kept as the drop's target.
void SpawnPrisonDropFlare(mobj_t *drop)
{
	mobj_t *flare = P_SpawnMobj(drop->x, drop->y, drop->z, MT_SPARK);
	if (Gone(flare))
		return;
	flare->colorized = true;
	flare->renderflags |= kAlwaysOnTop;
	P_InstaScale(flare, K_Saturate(4ll * flare->scale));
	P_SetTarget2(&drop->target, flare);
	P_SetMobjStateNF(flare, S_PRISONBLZDROP_FLAREA1);
}
} // namespace

void K_DropPrisonReward(mobj_t *prison, mobj_t *source)
{
	// The reward turn is asked for last, with the number of targets still unbroken, so a missing
	// prison does not reach it.
	if (!prison || Gone(prison) || !G_TakePrisonRewardTurn(maptargets - numtargets))
		return;
	mobj_t *drop = P_SpawnMobj(prison->x, prison->y, prison->z + prison->height / 2, MT_PRISONBLZDROP);
	if (Gone(drop))
		return;
	drop->hitlag = prison->hitlag;
	// Spawned with its base at the prison's middle, then lowered by half its own height so that
	// the centres meet.
	drop->z -= drop->height / 2;
	P_SetScale(drop, K_Saturate(3ll * drop->scale));
	// Starts at three times its size and shrinks back in 35 tics: for a normal scale of 1, (3 - 1)
	// / 35 per tic.
	drop->scalespeed = (drop->scale - drop->destscale) / 35;
	if (source && !Gone(source))
	{
		drop->flags2 |= source->flags2 & MF2_OBJECTFLIP;
		drop->eflags |= source->eflags & MFE_VERTICALFLIP;
	}
	drop->momz = K_Saturate(static_cast<int64_t>(PrisonDropLift(prison, source)) * P_MobjFlip(prison));
	SpawnPrisonDropFlare(drop);
	g_darkness.start = leveltime;
	// The darkness outlasts the drop's hitlag by 43 tics, so a hitlag of 10 gives 53. A negative
	// hitlag counts as 0, since the unsigned cast would make it huge.
	g_darkness.end = leveltime + static_cast<uint32_t>(std::max(drop->hitlag, 0)) + 43;
}
