// Weather particles: spawning over the map, falling, splashing and coming
// back; the weather's ambient sound, lightning and thunder.
#include "playsim/p_precip.h"

#include <algorithm>
#include <climits>

#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "core/z_zone.h"
#include "info/info_precip.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/r_main.h"
#include "state/d_netstate.h"
#include "world/p_interp.h"
#include "world/p_lights.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Weather has two separate parts here. Spawning tries random points of the blockmap blocks, and a
// point whose sector takes the weather gets a column of drops; P_CalculatePrecipFloor gives a drop
// its fall span, and P_PrecipThinker then moves it until it reaches the end, where it splashes or
// jumps back to its start. A splashed drop waits in S_RAINRETURN and starts over on its next
// think, so drops are reused rather than respawned. P_PrecipitationEffects touches no drop: it
// rolls for lightning and thunder and plays sounds at a volume set by how near the player is to
// open sky.
precip_hooks_t precip_hooks;

namespace
{

// Four strikes and two distant rumbles, each a run of rows.
static_assert(sfx_litng4 == sfx_litng1 + 3 && sfx_athun2 == sfx_athun1 + 1);
constexpr randclass_t PR_WEATHER = 3;
constexpr fixed16_t BLOCKSIZE = 128 * FRACUNIT;

bool Dedicated()
{
	return host_hooks.dedicated && host_hooks.dedicated();
}

bool SkyCeiling(const sector_t *sector)
{
	return sector->ceilingpic == skyflatnum;
}

bool HasSwimmableFOF(const sector_t *sector)
{
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		if ((rover->fofflags & FOF_EXISTS) && (rover->fofflags & FOF_SWIMMABLE))
			return true;
	return false;
}

// Whether the weather falls in the sector at all.
bool WeatherFallsIn(const sector_t *sector, bool water)
{
	// Water weather needs a swimmable 3D floor, other weather a sky ceiling. MSF_INVERTPRECIP
	// turns the answer round, so a flagged indoor sector gets rain and a flagged sky sector stays
	// dry.
	const bool falls = water ? HasSwimmableFOF(sector) : SkyCeiling(sector);
	return (sector->specialflags & MSF_INVERTPRECIP) ? !falls : falls;
}

// Copies the state's fields together so that they stay in step. It checks nothing: callers must
// pass a state from inside the table.
void EnterState(precipobj_t *drop, const state_t *st)
{
	drop->state = const_cast<state_t *>(st);
	drop->tics = st->tics;
	drop->sprite = st->sprite;
	drop->frame = st->frame;
	P_SetupStateAnimation(drop, st);
}

// The spawn state, or one of the type's damage-byte extra states after it.
int32_t StartState(const mobjinfo_t *info)
{
	const int32_t n = info->damage & 0xFF;
	if (n <= 0)
		return info->spawnstate;
	// The byte is cut into n + 1 nearly equal parts. With n = 3 the step is 63: rolls 0-62 give
	// spawnstate + 1, 63-125 give + 2, 126-188 give + 3, and the rest keep the spawn state.
	const int32_t r = M_RandomByte(), step = 255 / (n + 1);
	for (int32_t k = 1; k <= n; k++)
		if (k * step > r)
		{
			const int32_t state = info->spawnstate + k;
			return state < NUMSTATES ? state : info->spawnstate;
		}
	return info->spawnstate;
}

precipobj_t *SpawnDrop(fixed16_t x, fixed16_t y, int32_t type, sector_t *sector)
{
	mobjinfo_t *info = &mobjinfo[type];
	auto *drop = static_cast<precipobj_t *>(Z_Calloc(sizeof(precipobj_t), ZT_LEVEL, nullptr));
	drop->type = type;
	drop->info = info;
	drop->x = x;
	drop->y = y;
	drop->flags = info->flags;
	drop->spritexscale = drop->spriteyscale = FRACUNIT;
	if (info->spawnstate > 0 && info->spawnstate < NUMSTATES)
		EnterState(drop, &states[info->spawnstate]);
	// Must come before P_CalculatePrecipFloor below, which does nothing for a drop without a
	// subsector.
	P_SetPrecipitationThingPosition(drop);
	drop->floorz = P_GetSectorFloorZAt(sector, x, y);
	drop->ceilingz = P_GetSectorCeilingZAt(sector, x, y);
	// A positive speed falls and a negative one rises; a rising drop carries PCF_FLIP, which swaps
	// floor and ceiling in the thinker.
	drop->momz = -FixedMul(info->speed, mapobjectscale);
	if (info->speed < 0)
		drop->precipflags |= PCF_FLIP;
	drop->thinker.function = P_NullPrecipThinker;
	P_AddThinker(THINK_PRECIP, &drop->thinker);
	// The sector's own floor is kept to tell whether P_CalculatePrecipFloor finds another one.
	const fixed16_t floorz = drop->floorz;
	P_CalculatePrecipFloor(drop);
	const bool flip = (drop->precipflags & PCF_FLIP) != 0;
	const bool skyend = flip ? SkyCeiling(sector) : sector->floorpic == skyflatnum;
	const uint32_t pitflag = flip ? MSF_FLIPSPECIAL_CEILING : MSF_FLIPSPECIAL_FLOOR;
	// If no 3D floor changed the landing height and the end is sky or a death pit, there is
	// nothing to splash on; the thinker then sends the drop straight back to its start.
	if (drop->floorz == floorz && (skyend || (sector->damagetype == SD_DEATHPIT && (sector->specialflags & pitflag))))
		drop->precipflags |= PCF_NOSPLASH;
	levelinterp_hooks.reset_precip(drop);
	const int32_t start = StartState(info);
	if (start != info->spawnstate && start > 0)
		EnterState(drop, &states[start]);
	// A random height in whole units spreads the drops over the fall from the first tic instead of
	// dropping them as one sheet. Without room between floor and ceiling, the drop sits at the
	// ceiling rounded down to a whole unit.
	drop->z = drop->floorz < drop->ceilingz
		? M_RandomRange(drop->floorz >> FRACBITS, drop->ceilingz >> FRACBITS) << FRACBITS
		: drop->ceilingz & ~(FRACUNIT - 1);
	return drop;
}

// The particles of one attempt at a random point of the block.
void SpawnColumn(fixed16_t blockx, fixed16_t blocky, int32_t type, bool water)
{
	// Offsets go in eighths of a unit, 0 to 127.875, so the point stays inside its 128-unit block.
	const fixed16_t x = blockx + M_RandomKey(1024) * (FRACUNIT / 8);
	const fixed16_t y = blocky + M_RandomKey(1024) * (FRACUNIT / 8);
	subsector_t *sub = R_PointInSubsectorOrNull(x, y);
	if (!sub || !sub->sector || !WeatherFallsIn(sub->sector, water))
		return;
	sector_t *sector = sub->sector;
	// Dividing by the map's object scale makes the limits below follow that scale: a room 64 units
	// high passes at full scale, and one 32 high passes at half scale.
	const fixed16_t height = FixedDiv(sector->ceilingheight - sector->floorheight, mapobjectscale);
	if (height < 64 * FRACUNIT)
		return;
	// One drop for each started 2,048 units of height: 100 gives 1, 5,000 gives 2 + 1 = 3. They
	// share x and y, and SpawnDrop picks a height for each.
	const int32_t count = (height >> FRACBITS) / 2048 + 1;
	for (int32_t i = 0; i < count; i++)
		SpawnDrop(x, y, type, sector);
}

// Frame animation within the state, as objects animate.
void AnimateFrame(precipobj_t *drop)
{
	// var1 is how many frames follow the first and var2 how long each lasts. With first frame 4
	// and var1 2 the cycle is 4, 5, 6: after 6 the distance is 3, more than 2, so it returns to 4.
	// Frame bits outside FF_FRAMEMASK are kept.
	const state_t *st = drop->state;
	drop->anim_duration = static_cast<uint16_t>(st->var2);
	const uint32_t first = st->frame & FF_FRAMEMASK, next = ((drop->frame & FF_FRAMEMASK) + 1) & FF_FRAMEMASK;
	const int32_t distance = static_cast<int32_t>(next) - static_cast<int32_t>(first);
	drop->frame = (drop->frame & ~FF_FRAMEMASK) | (distance > st->var1 ? first : next);
}

bool ValidState(int32_t state)
{
	return state > 0 && state < NUMSTATES;
}

void FreeDrop(precipobj_t *drop)
{
	P_FreePrecipMobj(drop);
}

// The volume of the weather where the player is: full under the sky, fading
// out with the distance to the nearest sky-ceilinged point within 1,024 units.
int32_t WeatherVolume(const mobj_t *mo)
{
	if (SkyCeiling(mo->subsector->sector))
		return 255;
	constexpr int32_t grid = 64, reach = 1024;
	// Keeps the grid within the whole units a 16.16 number can hold, so that multiplying by
	// FRACUNIT below cannot overflow near the map's limits.
	const auto clampUnits = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767)); };
	const int32_t px = mo->x >> FRACBITS, py = mo->y >> FRACBITS;
	const int32_t x0 = clampUnits((px - reach) / grid * grid), x1 = clampUnits((px + reach) / grid * grid);
	const int32_t y0 = clampUnits((py - reach) / grid * grid), y1 = clampUnits((py + reach) / grid * grid);
	// Starts beyond the reach, so finding no sky gives volume 0. The search can look up 33 by 33
	// points, which is why the caller avoids it when no sound is due.
	fixed16_t closest = 2048 * FRACUNIT;
	for (int32_t gy = y0; gy <= y1; gy += grid)
		for (int32_t gx = x0; gx <= x1; gx += grid)
		{
			const subsector_t *sub = R_PointInSubsectorOrNull(gx * FRACUNIT, gy * FRACUNIT);
			if (!sub || !sub->sector || !SkyCeiling(sub->sector))
				continue;
			// Both points use the player's z, so height plays no part. Without the hook no point
			// counts as near, and the weather is heard only right under the sky.
			const fixed16_t d = precip_hooks.sound_distance
				? precip_hooks.sound_distance(mo->x, mo->y, mo->z, gx * FRACUNIT, gy * FRACUNIT, mo->z)
				: INT32_MAX;
			closest = std::min(closest, d);
		}
	if (closest >= reach * FRACUNIT)
		return 0;
	// Fades evenly to nothing at the reach: 400 units away gives 255 - 100 = 155, and 1,023 gives
	// 0.
	return 255 - (closest >> FRACBITS) / 4;
}

void StartSoundAtVolume(const mobj_t *origin, int32_t sfx, int32_t volume)
{
	if (sfx && precip_hooks.start_sound_at_volume)
		precip_hooks.start_sound_at_volume(origin, sfx, volume);
}

} // namespace

void P_SpawnPrecipitation()
{
	// Weather outside the table becomes type 0, which the next check refuses; past that check
	// curWeather is a valid index.
	const int32_t type = curWeather >= 0 && curWeather < MAXPRECIP ? precipprops[curWeather].type : 0;
	if (Dedicated() || cv_drawdist_precip.value == 0 || type <= 0 || type >= NUMMOBJTYPES)
		return;
	const bool water = (precipprops[curWeather].effects & PRECIPFX_WATERPARTICLES) != 0;
	// At least 1, or the loop over tries would never advance. Half scale makes two attempts per
	// block, full scale or larger makes one.
	const fixed16_t scale = std::max<fixed16_t>(mapobjectscale, 1);
	for (int32_t by = 0; by < bmapheight; by++)
		for (int32_t bx = 0; bx < bmapwidth; bx++)
			for (fixed16_t tries = 0; tries < FRACUNIT; tries += scale)
				SpawnColumn(bmaporgx + bx * BLOCKSIZE, bmaporgy + by * BLOCKSIZE, type, water);
}

void P_CalculatePrecipFloor(precipobj_t *drop)
{
	if (!drop->subsector || !drop->subsector->sector)
		return;
	const sector_t *sector = drop->subsector->sector;
	const bool water = curWeather >= 0 && curWeather < MAXPRECIP &&
		(precipprops[curWeather].effects & PRECIPFX_WATERPARTICLES);
	// Worked out afresh each time, because 3D floors may have moved or vanished since the last
	// call.
	drop->precipflags &= ~PCF_NOWATER;
	drop->floorz = P_GetSectorFloorZAt(sector, drop->x, drop->y);
	drop->ceilingz = P_GetSectorCeilingZAt(sector, drop->x, drop->y);
	// In water weather the span runs from the lowest swimmable bottom to the highest swimmable
	// top: floors at 0-64 and 128-256 give 0 to 256. In other weather the highest top of a
	// swimmable floor, or of one that blocks objects, becomes the landing height.
	bool inwater = false;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS))
			continue;
		const fixed16_t top = P_GetFFloorTopZAt(rover, drop->x, drop->y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, drop->x, drop->y);
		if (water)
		{
			if (!(rover->fofflags & FOF_SWIMMABLE))
				continue;
			drop->ceilingz = inwater ? std::max(drop->ceilingz, top) : top;
			drop->floorz = inwater ? std::min(drop->floorz, bottom) : bottom;
			inwater = true;
		}
		else if ((rover->fofflags & (FOF_BLOCKOTHERS | FOF_SWIMMABLE)) && top > drop->floorz)
			drop->floorz = top;
	}
	// With no water left the drop keeps the sector's own span and is marked instead.
	if (water && !inwater)
		drop->precipflags |= PCF_NOWATER;
}

void P_RecalcPrecipInSector(sector_t *sector)
{
	if (!sector)
		return;
	// Set even when no drop touches the sector. The drops below are measured against the sector
	// they stand in, which may be a neighbour of this one.
	sector->moved = 1;
	for (mprecipsecnode_t *node = sector->touching_preciplist; node; node = node->m_thinglist_next)
		P_CalculatePrecipFloor(node->m_thing);
}

bool P_PrecipThinker(precipobj_t *drop)
{
	if (drop->lastThink == static_cast<int32_t>(leveltime))
		return true;
	drop->lastThink = static_cast<int32_t>(leveltime);
	// Called before the move, and again below after each jump of z to the start or onto the
	// surface; a new jump needs the same call.
	levelinterp_hooks.reset_precip(drop);
	if ((drop->frame & FF_ANIMATE) && drop->state && --drop->anim_duration == 0)
		AnimateFrame(drop);
	const bool flip = (drop->precipflags & PCF_FLIP) != 0;
	const fixed16_t start = flip ? drop->floorz : drop->ceilingz;
	// Second half of the return: the splash ended on an earlier think, and now the drop goes back
	// to its start height. Clearing PCF_SPLASH lets it move again, already in this same tic.
	if (drop->state == &states[S_RAINRETURN])
	{
		if (!ValidState(drop->info->spawnstate))
			return FreeDrop(drop), false;
		EnterState(drop, &states[drop->info->spawnstate]);
		drop->z = start;
		drop->momz = -FixedMul(drop->info->speed, mapobjectscale);
		drop->precipflags &= ~PCF_SPLASH;
		levelinterp_hooks.reset_precip(drop);
	}
	// A state with -1 tics lasts for good; one with 0 ends at once, without being counted below
	// zero.
	if (drop->tics != -1 && drop->state && (drop->tics <= 0 || --drop->tics == 0))
	{
		const int32_t next = drop->state->nextstate;
		if (!ValidState(next))
		{
			// The state chain has run out. Only a splashed drop has a way back; another is freed,
			// and false tells the caller not to touch it again.
			if (!(drop->precipflags & PCF_SPLASH))
				return FreeDrop(drop), false;
			const state_t *back = &states[S_RAINRETURN];
			drop->state = const_cast<state_t *>(back);
			drop->tics = back->tics;
			drop->sprite = back->sprite;
			drop->frame = back->frame & ~FF_FRAMEMASK;
			return true;
		}
		EnterState(drop, &states[next]);
	}
	// A splash plays where it landed, so only its state advances.
	if (drop->precipflags & PCF_SPLASH)
		return true;
	drop->z += drop->momz;
	const bool ended = flip ? drop->z >= drop->ceilingz : drop->z <= drop->floorz;
	if (ended)
	{
		const int32_t death = drop->info->deathstate;
		// Drops without a usable death state, or with nothing to splash on, go back to the start
		// in the state they are in.
		if (!ValidState(death) || (drop->precipflags & PCF_NOSPLASH))
			drop->z = start;
		else
		{
			EnterState(drop, &states[death]);
			drop->z = flip ? drop->ceilingz : drop->floorz;
			drop->precipflags |= PCF_SPLASH;
		}
		levelinterp_hooks.reset_precip(drop);
	}
	return true;
}

void P_PrecipitationEffects()
{
	const int32_t shown = curWeather >= 0 && curWeather < MAXPRECIP ? curWeather : 0;
	const int32_t type = precipprops[shown].type;
	const mobjinfo_t *info = type > 0 && type < NUMMOBJTYPES ? &mobjinfo[type] : nullptr;
	const int32_t effects = precipprops[shown].effects;
	const int32_t level = globalweather < MAXPRECIP ? precipprops[globalweather].effects : 0;
	// A row of an add-on with no period plays its sound only at the start.
	const bool ambient = info && info->seesound &&
		(leveltime == 0 || (info->mass > 0 && leveltime % static_cast<uint32_t>(info->mass) == 1));
	// Stays above both thresholds on odd tics, when nothing is rolled.
	int32_t roll = INT32_MAX;
	bool strike = false;
	if (leveltime % 2 == 0)
	{
		// The level's weather, not the one shown, decides whether the game's shared random stream
		// is used. All machines must draw from it alike, so this roll stays ahead of the local
		// player checks; a storm that is only shown uses the local stream.
		if (level & (PRECIPFX_THUNDER | PRECIPFX_LIGHTNING))
			roll = P_RandomKey(PR_WEATHER, 8192);
		else if (effects & (PRECIPFX_THUNDER | PRECIPFX_LIGHTNING))
			roll = M_RandomKey(8192);
		// 70 rolls of 8,192 strike, about one in 117, or one strike in 234 tics. The flash comes
		// before the sound checks, so it shows even with sound off.
		if ((effects & PRECIPFX_LIGHTNING) && roll <= 69)
		{
			strike = true;
			for (std::size_t i = 0; i < numsectors; i++)
				if (SkyCeiling(&sectors[i]))
					P_SpawnLightningFlash(&sectors[i]);
		}
	}
	const int32_t local = g_localplayers[0];
	if (local < 0 || local >= MAXPLAYERS || !playeringame[local])
		return;
	const mobj_t *mo = players[local].mo;
	if (P_MobjWasRemoved(mo) || !mo->subsector || (precip_hooks.sound_disabled && precip_hooks.sound_disabled()))
		return;
	// Leaves before the costly volume search when nothing can be heard.
	if (!ambient && !(effects & PRECIPFX_THUNDER))
		return;
	const int32_t volume = WeatherVolume(mo);
	// The type's mass serves as the sound's period: with 70 it plays at tics 0, 1, 71 and 141.
	if (ambient)
		StartSoundAtVolume(mo, info->seesound, volume);
	if (!(effects & PRECIPFX_THUNDER))
		return;
	// A roll of 0-19 is also a strike in lightning weather. At volume 120 the strike is heard; out
	// of earshot, at volume 0, the same roll gives a distant rumble at 80 instead.
	if (strike && volume > 0)
		StartSoundAtVolume(mo, sfx_litng1 + M_RandomKey(4), volume);
	else if (roll <= 19)
		StartSoundAtVolume(mo, sfx_athun1 + M_RandomKey(2), std::max(volume, 80));
}
