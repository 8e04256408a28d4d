/*
 * Freezes objects that collide and dresses up damaging hits. The path for a hit runs through
 * K_SetHitLagForObjects, which lengthens the given tics by how violent the meeting was, holds both
 * objects, and for damage goes on to sound, quake and sparks. K_AddHitLag skips all that and just
 * holds one object. Both apply the same eligibility test and cap, while the effects work from the
 * lengthened tics before the cap.
 */
#include "kart/k_hitlag.h"

#include <algorithm>
#include <cstdint>

#include "info/info.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t PR_HITLAG = 3;

bool TakesHitLag(const mobj_t *mo)
{
	// MT_PLAYER overrides the flag, so a player's kart freezes even with MF_NOHITLAGFORME set.
	return !P_MobjWasRemoved(mo) && (!(mo->flags & MF_NOHITLAGFORME) || mo->type == MT_PLAYER);
}

void Hold(mobj_t *mo, int32_t tics, bool fromdamage)
{
	// Hit-lag adds up rather than being replaced: 25 tics held plus 10 more gives 30, not 35. The
	// sum is made in 64 bits so a huge tics cannot wrap before the clamp.
	mo->hitlag = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(mo->hitlag) + tics, 0, MAXHITLAGTICS));
	if (mo->player)
		mo->player->flipdi = false;
	if (fromdamage)
		mo->eflags |= MFE_DAMAGEHITLAG;
}

fixed16_t Speed3D(const mobj_t *mo)
{
	return FixedHypot(FixedHypot(mo->momx, mo->momy), mo->momz);
}

// The extra tics of a violent meeting: the speed difference weighed by the size difference, and how far apart the
// two were heading (0 to 8).
int32_t ViolenceTics(const mobj_t *victim, const mobj_t *inflictor)
{
	const fixed16_t sv = Speed3D(victim), si = Speed3D(inflictor);
	const int64_t dv = std::llabs(static_cast<int64_t>(si) - sv);
	const int64_t ds = std::llabs(static_cast<int64_t>(inflictor->scale) - victim->scale);
	int32_t da = 0;
	// An object at rest has no heading, so the angle counts only when both move.
	if (sv > 0 && si > 0)
	{
		const binangle_t a1 = K_MomentumAngleEx(victim, FixedMul(6 * FRACUNIT, victim->scale));
		const binangle_t a2 = K_MomentumAngleEx(inflictor, FixedMul(6 * FRACUNIT, inflictor->scale));
		// Each full 22.5 degrees between the headings adds a tic: a right angle gives 4, head-on
		// 8.
		da = static_cast<int32_t>(AngleDelta(a1, a2) / 0x10000000u);
	}
	// With mapobjectscale at FRACUNIT and equal sizes, a speed difference of 16 units gives 16 / 8
	// = 2 tics; a scale difference of FRACUNIT doubles that to 4. The minimum of 1 keeps the
	// division from failing on a zero scale.
	const int64_t divisor = std::max<int64_t>(1, 8 * static_cast<int64_t>(mapobjectscale));
	return static_cast<int32_t>(std::clamp<int64_t>(FixedMul64(dv, ds + FRACUNIT) / divisor + da, 0, INT32_MAX));
}

void HitSound(mobj_t *victim, int32_t tics)
{
	const fixed16_t t = FixedDiv(std::min(tics, MAXHITLAGTICS) * FRACUNIT, MAXHITLAGTICS * FRACUNIT);
	const int32_t strength = FixedInt(Easing_Linear(t, 0, 3 * FRACUNIT));
	const int32_t coin = static_cast<int32_t>(P_Random(PR_HITLAG) & 1);
	// "sfx_dmga1" to "sfx_dmgb4", put together without the formatter: a hit happens often.
	char name[] = "sfx_dmga1";
	// Index 7 holds the letter and index 8 the digit, so the name's length must not change. Tics
	// of 30 or more reach the digit 4.
	name[7] = coin ? 'b' : 'a';
	name[8] = static_cast<char>('1' + std::clamp(strength, 0, 3));
	K_ZudaSound(victim, name, 255);
}

uint16_t SourceColor(const mobj_t *source)
{
	if (P_MobjWasRemoved(source))
		return 0;
	// A player's hit takes the colour of its kart, whichever object was given as the source.
	if (source->player && !P_MobjWasRemoved(source->player->mo))
		return source->player->mo->color;
	return source->color;
}

// The sparks of a damage hit, in bursts of up to 9 that spread out and freeze longer one after another.
void SparkBurst(mobj_t *victim, const mobj_t *inflictor, const mobj_t *source, uint8_t t)
{
	vector3_t offset{0, 0, victim->height};
	int64_t spread = 3 * static_cast<int64_t>(victim->destscale);
	if (inflictor)
	{
		// Half the way to the inflictor, so sparks start between the two: one 64 units east gives
		// an x offset of 32.
		offset.x = static_cast<fixed16_t>((static_cast<int64_t>(inflictor->x) - victim->x) / 2);
		offset.y = static_cast<fixed16_t>((static_cast<int64_t>(inflictor->y) - victim->y) / 2);
		offset.z = static_cast<fixed16_t>((static_cast<int64_t>(P_GetMobjHead(inflictor)) - P_GetMobjHead(victim)) / 2);
		spread = (static_cast<int64_t>(victim->destscale) + inflictor->destscale) * 3 / 2;
	}
	if ((gametyperules & GTR_BUMPERS) && !(gameflowhooks.prison_break && gameflowhooks.prison_break()))
		spread = spread * 3 / 4;
	const uint16_t color = SourceColor(source);
	// (t + 1/2) x 2/3 and (count + 1/2) / 3, in whole numbers.
	const int32_t per = std::clamp((2 * t + 1) / 3, 1, 9);
	// For t = 10, per is 21 / 3 = 7: the first burst has count 7 at level 0, the second the
	// remaining 3 at level 2. The counts sum to exactly t.
	int32_t sum = 0, level = 0;
	while (sum < t && !P_MobjWasRemoved(victim))
	{
		const int32_t count = std::min(per, t - sum);
		const fixed16_t scale = static_cast<fixed16_t>(std::clamp<int64_t>(spread, INT32_MIN, INT32_MAX));
		K_SpawnSingleHitLagSpark(victim, offset, scale, static_cast<uint8_t>(count), static_cast<uint8_t>(level),
			color);
		level += std::max(1, (2 * count + 1) / 6);
		sum += count;
		for (fixed16_t *axis : {&offset.x, &offset.y, &offset.z})
		{
			// The offset carries over, so each burst wanders on from the last by up to 45 times
			// its scale on each axis.
			const int32_t r = P_RandomRange(PR_HITLAG, -45, 45);
			*axis = static_cast<fixed16_t>(
				std::clamp<int64_t>(*axis + FixedMul64(scale, r * FRACUNIT), INT32_MIN, INT32_MAX));
		}
		// Later bursts are smaller, as spread is also the sparks' scale: 9, 6, 4.
		spread = spread * 2 / 3;
	}
}
// The spark's size is the state count - 1 after its spawn state; a state outside the spark's own frames (a row an
// add-on cut short) keeps the spawn state.
int32_t SparkState(uint8_t count)
{
	const int32_t spawn = mobjinfo[MT_HITLAG].spawnstate;
	const int64_t sized = static_cast<int64_t>(spawn) + count - 1;
	// The range checks must come first, as the later tests index states[]. Count 1 gives the spawn
	// state itself, count 4 the third one after it.
	if (spawn < 0 || spawn >= NUMSTATES || sized >= NUMSTATES || states[sized].sprite != states[spawn].sprite ||
		states[sized].tics <= 0)
		return spawn;
	return static_cast<int32_t>(sized);
}
} // namespace

void K_AddHitLag(mobj_t *mo, int32_t tics, bool fromdamage)
{
	if (!TakesHitLag(mo))
		return;
	Hold(mo, tics, fromdamage);
}

void K_SetHitLagForObjects(mobj_t *victim, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage)
{
	if (tics <= 0)
		return;
	// A bubble shield is replaced by the source, whose speed, size and heading are then weighed
	// and which is frozen instead.
	if (!P_MobjWasRemoved(inflictor) && inflictor->type == MT_BUBBLESHIELD)
		inflictor = source;
	if (P_MobjWasRemoved(inflictor))
		inflictor = nullptr;
	if (!P_MobjWasRemoved(victim) && inflictor)
	{
		const int32_t extra = ViolenceTics(victim, inflictor);
		if (extra > 0)
			tics = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(tics) + extra, INT32_MAX));
	}
	// A victim that takes no hit-lag still gets the sound, quake and sparks below.
	if (TakesHitLag(victim))
		Hold(victim, tics, fromdamage);
	// The inflictor freezes for as many tics but is not marked as damaged.
	if (inflictor && TakesHitLag(inflictor))
		Hold(inflictor, tics, false);
	if (!fromdamage || P_MobjWasRemoved(victim))
		return;
	HitSound(victim, tics);
	const uint8_t t = static_cast<uint8_t>(tics);
	P_StartQuakeFromMobj(t, FixedMul(t * 2 * FRACUNIT, mapobjectscale), FixedMul(1536 * FRACUNIT, mapobjectscale),
		victim);
	if (t > 0)
		SparkBurst(victim, inflictor, P_MobjWasRemoved(source) ? nullptr : source, t);
}

void K_SpawnSingleHitLagSpark(mobj_t *parent, const vector3_t &offset, fixed16_t scale, uint8_t count, uint8_t level,
	uint16_t color)
{
	// A spark row whose state never ends (no spark frames loaded) would stay for ever: no sparks then.
	const int32_t spawn = mobjinfo[MT_HITLAG].spawnstate;
	if (count == 0 || P_MobjWasRemoved(parent) || spawn <= S_NULL || spawn >= NUMSTATES || states[spawn].tics < 0)
		return;
	const int32_t state = SparkState(count);
	const bool flip = parent->eflags & MFE_VERTICALFLIP;
	// For a flipped parent the offset is measured down from its top.
	const fixed16_t z = flip ? parent->z + parent->height - offset.z : parent->z + offset.z;
	for (int32_t i = 0; i < 2; i++)
	{
		mobj_t *spark = P_SpawnMobj(parent->x + offset.x, parent->y + offset.y, z, MT_HITLAG);
		if (P_MobjWasRemoved(spark))
			return;
		// Setting a state can remove the spark, so it is checked again before use.
		if (state != spark->info->spawnstate && (!P_SetMobjState(spark, state) || P_MobjWasRemoved(spark)))
			continue;
		P_SetTarget2(&spark->target, parent);
		spark->destscale = scale;
		P_SetScale(spark, scale);
		if (flip)
		{
			spark->eflags |= MFE_VERTICALFLIP;
			spark->flags2 |= MF2_OBJECTFLIP;
			spark->z = z;
		}
		// The first spark points away from the parent and the second is turned a right angle from
		// it, which makes the cross.
		spark->angle = R_PointToAngle2(parent->x, parent->y, spark->x, spark->y) + (i ? ANGLE_90 : 0);
		// Written directly, so neither MAXHITLAGTICS nor MF_NOHITLAGFORME applies here.
		if (level > 0)
			spark->hitlag = level + 1;
		if (color)
		{
			spark->color = color;
			spark->colorized = 1;
		}
		K_ReduceVFXForEveryone(spark);
	}
}
