// Battle monitors and the item spots that hold them. A monitor's health is
// 16.16, one whole at spawn: karts chip shares off it, an item or a second
// hit soon after the first breaks it at once. Broken, it flings the items
// its screens showed, drawn from its own random seed so that every machine
// shows and releases the same ones. A spot is free again 141 tics after its
// monitor broke.
//
// Monitor fields: movecount the items it releases, extravalue1 its emerald,
// movedir its own seed, reactiontime its spawn tic, cusval the tic of the
// last counted hit, extravalue2 the last damage, movefactor the attacker's
// push, target its spot. A spot's target is its monitor and threshold the
// tic its last monitor broke.
#include <algorithm>

#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "state/g_state.h"

namespace
{

using behave::Gone;

constexpr int32_t kWhole = FRACUNIT;
constexpr int32_t kQuarter = FRACUNIT / 4;
constexpr int32_t kThird = 21845;
constexpr uint32_t kComboTics = 35;
constexpr int32_t kHitFuse = 525;
constexpr uint32_t kSpotWait = 141;
constexpr randclass_t kSeedStream = 13, kSpawnStream = 3, kPuffStream = 19;
constexpr uint16_t kWhite = 1;

// Draws the k + 1st result of the monitor's own seed, leaving the game's stream as it was.
int32_t SeededResult(const mobj_t *monitor, int32_t k)
{
	const uint32_t game = P_GetRandSeed(kSeedStream);
	P_SetRandSeedNet(kSeedStream, P_GetInitSeed(kSeedStream), static_cast<uint32_t>(monitor->movedir));
	int32_t result = 0;
	for (int32_t i = 0; i <= k; i++)
		result = K_GetTotallyRandomResult(0);
	P_SetRandSeedNet(kSeedStream, P_GetInitSeed(kSeedStream), game);
	return result;
}

int32_t ItemCount(const mobj_t *monitor)
{
	return static_cast<uint8_t>(std::max(monitor->movecount, 1));
}

fixed16_t AttackerDamage(const mobj_t *monitor, const mobj_t *inflictor)
{
	int64_t damage = kQuarter + (FixedMul(K_GetMobjWeight(inflictor, monitor), FRACUNIT / 4) / 9);
	if (inflictor->player->tiregrease)
		damage *= 3;
	damage = std::min<int64_t>(damage, INT32_MAX);
	if (inflictor->scale > mapobjectscale)
		damage = P_ScaleFromMap(static_cast<fixed16_t>(damage), inflictor->scale);
	return static_cast<fixed16_t>(std::clamp<int64_t>(damage, 0, INT32_MAX));
}

fixed16_t HitDamage(mobj_t *monitor, const mobj_t *inflictor, uint8_t damagetype)
{
	if (static_cast<uint32_t>(leveltime - static_cast<uint32_t>(monitor->cusval)) < kComboTics)
		return kWhole;
	monitor->cusval = static_cast<int32_t>(leveltime);
	if ((damagetype & DMG_TYPEMASK) == DMG_VOLTAGE)
		return monitor->health >= kQuarter ? monitor->health - (kQuarter - 1) : kQuarter;
	if (!inflictor)
		return kQuarter;
	if (inflictor->player)
		return AttackerDamage(monitor, inflictor);
	if (inflictor->type == MT_INSTAWHIP)
	{
		const mobj_t *owner = inflictor->target;
		const bool wanted = !Gone(owner) && owner->player && K_IsPlayerWanted(owner->player);
		return wanted ? kWhole : kThird;
	}
	return kWhole;
}

// The flung item or emerald: thrown out, unless an emerald, then set to the monitor's gravity at half its rise.
void Launch(mobj_t *item, const mobj_t *monitor)
{
	if (Gone(item))
		return;
	if (item->type != MT_EMERALD)
	{
		P_InstaThrust(item, item->angle, 8 * mapobjectscale);
		item->momz *= 8;
	}
	K_FlipFromObject(item, monitor);
	item->momz /= 2;
}

void MarkFor(mobj_t *item, mobj_t *source)
{
	if (Gone(item) || Gone(source) || !source->player)
		return;
	P_SetTarget2(&item->tracer, source);
	item->extravalue1 = 175;
	item->colorized = true;
	item->color = source->color; // the player's own colour, as its zuda wears it
}

void Smoke(mobj_t *monitor)
{
	if (mobj_t *smoke = P_SpawnMobjFromMobj(monitor, 0, 0, 0, MT_SMOLDERING); !Gone(smoke))
	{
		P_SetScale(smoke, monitor->scale / 3);
		smoke->destscale = smoke->scale;
		smoke->tics = 105;
	}
	K_MineFlashScreen(monitor);
	const int32_t flip = P_MobjFlip(monitor);
	for (int32_t i = 0; i < 8; i++)
	{
		mobj_t *puff = P_SpawnMobjFromMobj(monitor, 0, 0, 0, MT_BOOMEXPLODE);
		if (Gone(puff))
			continue;
		puff->hitlag = 0;
		puff->color = kWhite;
		puff->momx = P_RandomRange(kPuffStream, -5, 5) * monitor->scale;
		puff->momy = P_RandomRange(kPuffStream, -5, 5) * monitor->scale;
		puff->momz = P_RandomRange(kPuffStream, 0, 6) * monitor->scale * flip;
		P_SetScale(puff, 3 * puff->scale);
		puff->destscale = puff->scale;
	}
}

} // namespace

// Stand-in (objects): keeps the monitor's own seed and spawn tic and doubles its scale; its screens, item icons,
// cracks and five legs, placed by their sprite frames' widths, come with the parts' behaviour.
void Obj_MonitorSpawnParts(mobj_t *monitor)
{
	monitor->movedir = static_cast<int32_t>(P_GetRandSeed(kSeedStream));
	monitor->reactiontime = static_cast<int32_t>(leveltime);
	monitor->cusval = static_cast<int32_t>(leveltime - kComboTics);
	monitor->destscale *= 2;
	P_SetScale(monitor, 2 * monitor->scale);
}

mobj_t *Obj_SpawnMonitor(mobj_t *spot, uint8_t itemcount, uint8_t emerald)
{
	if (Gone(spot))
		return nullptr;
	mobj_t *monitor = P_SpawnMobjFromMobj(spot, 0, 0, 0, MT_MONITOR);
	if (Gone(monitor))
		return nullptr;
	monitor->angle = static_cast<binangle_t>(P_Random(kSpawnStream));
	monitor->movecount = itemcount;
	monitor->extravalue1 = emerald;
	return monitor;
}

uint8_t Obj_MonitorGetEmerald(const mobj_t *monitor)
{
	return static_cast<uint8_t>(monitor->extravalue1);
}

void Obj_MonitorSetItemSpot(mobj_t *monitor, mobj_t *spot)
{
	P_SetTarget2(&monitor->target, spot);
}

int32_t Obj_MonitorShownResult(const mobj_t *monitor, int32_t side)
{
	const uint32_t age = leveltime - static_cast<uint32_t>(monitor->reactiontime);
	const int32_t k = static_cast<int32_t>(
		(age / 64 + static_cast<uint32_t>(std::max(side, 0))) % static_cast<uint32_t>(ItemCount(monitor)));
	return SeededResult(monitor, k);
}

bool Obj_ItemSpotIsAvailable(const mobj_t *spot)
{
	const mobj_t *monitor = spot->target;
	if (!Gone(monitor) && monitor->health > 0)
		return false;
	return leveltime - static_cast<uint32_t>(spot->threshold) >= kSpotWait;
}

void Obj_ItemSpotAssignMonitor(mobj_t *spot, mobj_t *monitor)
{
	P_SetTarget2(&spot->target, monitor);
	Obj_MonitorSetItemSpot(monitor, spot);
}

void Obj_ItemSpotUpdate(mobj_t *spot)
{
	const mobj_t *monitor = spot->target;
	if (Gone(monitor) || monitor->health <= 0)
		spot->threshold = static_cast<int32_t>(leveltime);
}

// A hit takes at most what health is left, so the health stops at 0 and the monitor breaks once.
int32_t Obj_MonitorGetDamage(mobj_t *monitor, mobj_t *inflictor, uint8_t damagetype)
{
	const fixed16_t damage = HitDamage(monitor, Gone(inflictor) ? nullptr : inflictor, damagetype);
	return std::clamp(damage, 0, std::max(monitor->health, 0));
}

void Obj_MonitorOnDamage(mobj_t *monitor, mobj_t *inflictor, mobj_t *, int32_t damage)
{
	monitor->fuse = kHitFuse;
	monitor->extravalue2 = damage;
	monitor->movefactor = 0;
	if (!Gone(inflictor) && inflictor->radius > 0)
		monitor->movefactor = FixedDiv(FixedHypot(inflictor->momx, inflictor->momy), 4 * inflictor->radius);
	monitor->hitlag = 3 * (FixedDiv(std::max(damage, 0), kQuarter) >> FRACBITS);
	behave::Sound(monitor, sfx_kc40);
}

void Obj_MonitorOnDeath(mobj_t *monitor, mobj_t *source)
{
	const int32_t n = ItemCount(monitor);
	const binangle_t step = 0xFFFFFFFFu / static_cast<uint32_t>(n);
	const int32_t flip = P_MobjFlip(monitor);
	const fixed16_t z = monitor->z + 128 * mapobjectscale * flip;
	if (Gone(source))
		source = nullptr;
	for (int32_t i = 0; i < n; i++)
	{
		const int32_t result = SeededResult(monitor, i);
		if (result < 0)
			continue; // no item has odds: nothing to fling
		mobj_t *item = K_FlingPaperItem(monitor->x, monitor->y, z, step * static_cast<binangle_t>(i), flip,
			K_ItemResultToType(result), K_ItemResultToAmount(result));
		Launch(item, monitor);
		MarkFor(item, source);
	}
	// Stand-in (battle): the held emerald stays in the monitor; the battle rules bring the emerald's spawn.
	Smoke(monitor);
	behave::Sound(monitor, sfx_gshcc);
	monitor->flags &= ~MF_SOLID;
	if (!Gone(monitor->target))
		Obj_ItemSpotUpdate(monitor->target);
}

void Obj_MonitorShardThink(mobj_t *shard)
{
	if (shard->extravalue1)
		shard->rollangle += ANGLE_45;
	shard->renderflags ^= RF_DONTDRAW;
}
