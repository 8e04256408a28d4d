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
#include "playsim/p_user.h"
#include "render/r_things.h"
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
constexpr randclass_t kShardStream = 17;
constexpr int32_t kSides = 3, kLegCount = 5;
constexpr binangle_t kLegStep = ANG60 + ANG10 + ANG2; // 72 degrees
// tan 60 and tan 36 degrees: a side's distance is a triangle's inradius, a leg's a pentagon's.
constexpr fixed16_t kTan60 = 113512, kTan36 = 47614;
// Each side, back to front: screen, item icon, two cracks.
constexpr struct
{
	int32_t state;
	int32_t layer;
} kSideParts[] = {{S_MONITOR_SCREEN1A, 0}, {S_ITEMICON, 1}, {S_MONITOR_CRACKB, 2}, {S_MONITOR_CRACKA, 3}};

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

// The width of a state's sprite frame, the unknown picture's when it has none, else twice the part's radius.
fixed16_t FrameWidth(int32_t state)
{
	for (const int32_t s : {state, static_cast<int32_t>(S_UNKNOWN)})
	{
		const state_t &st = states[s];
		if (st.sprite < 0 || static_cast<std::size_t>(st.sprite) >= numsprites || !sprites)
			continue;
		const spritedefinition_t &def = sprites[st.sprite];
		const uint64_t frame = st.frame & FF_FRAMEMASK;
		if (!def.framelist || frame >= def.numframes)
			continue;
		const uint64_t cache = def.framelist[frame].cacheindex[0];
		if (spritecachedinfo && cache < numspritelumps)
			return spritecachedinfo[cache].width;
	}
	return 2 * mobjinfo[MT_MONITOR_PART].radius;
}

mobj_t *Part(mobj_t *monitor, int32_t state, binangle_t angle, fixed16_t distance, int32_t layer, int32_t index)
{
	mobj_t *part = P_SpawnMobjFromMobj(monitor, 0, 0, 0, MT_MONITOR_PART);
	if (Gone(part))
		return nullptr;
	P_SetMobjState(part, state);
	if (Gone(part))
		return nullptr;
	P_SetTarget2(&part->target, monitor);
	part->movedir = static_cast<int32_t>(angle);
	part->radius = distance;
	part->dispoffset = layer;
	part->extravalue1 = state;
	part->extravalue2 = index;
	part->angle = monitor->angle + angle - ANGLE_90;
	return part;
}

fixed16_t Age(const mobj_t *monitor)
{
	return static_cast<fixed16_t>(leveltime - static_cast<uint32_t>(monitor->reactiontime));
}

bool Fading(const mobj_t *monitor)
{
	return monitor->fuse >= 1 && monitor->fuse <= 35;
}

void Shard(mobj_t *part, mobj_t *monitor, int32_t state)
{
	const int32_t u = monitor->height / std::max<fixed16_t>(monitor->scale, 1);
	const int32_t r = std::max(0, (monitor->radius / std::max<fixed16_t>(monitor->scale, 1)) / 4);
	const int32_t ux = P_RandomRange(kShardStream, -r, r) * 8;
	const int32_t uy = P_RandomRange(kShardStream, -r, r) * 8;
	const int32_t uz = u / 8 + (P_RandomKey(kShardStream, std::max(1, u / 8)) + 1) * 4;
	mobj_t *shard = P_SpawnMobjFromMobj(monitor, ux * FRACUNIT, uy * FRACUNIT, uz * FRACUNIT, MT_MONITOR_SHARD);
	if (Gone(shard))
		return;
	shard->hitlag = 0;
	const binangle_t spread = static_cast<binangle_t>(P_RandomKey(kShardStream, static_cast<int32_t>(ANGLE_45)));
	P_InstaThrust(shard, part->angle + ANGLE_112h - spread, 6 * shard->scale + monitor->movefactor);
	Obj_LaunchMonitorShard(shard, state);
}

// A triple of shards for each eighth of health from what is left up to a whole.
void ShardBurst(mobj_t *part, mobj_t *monitor)
{
	for (int64_t h = monitor->health; h <= kWhole; h += kWhole / 8)
		for (const int32_t state : {S_MONITOR_BIG_SHARD, S_MONITOR_SMALL_SHARD, S_MONITOR_TWINKLE})
			Shard(part, monitor, state);
}

void BreakOff(mobj_t *part, mobj_t *monitor)
{
	if (part->extravalue1 == S_MONITOR_STAND)
		part->momx = part->momy = 0;
	else if (part->extravalue1 == S_MONITOR_SCREEN1A)
	{
		ShardBurst(part, monitor);
		P_SetMobjState(part, S_MONITOR_SCREEN1B);
	}
	else if (part->extravalue1 == S_ITEMICON)
	{
		P_RemoveMobj(part);
		return;
	}
	if (Gone(part))
		return;
	if (part->extravalue1 != S_MONITOR_STAND)
		part->momz = part->height / 8 * P_MobjFlip(part);
	part->fuse = 35;
	part->flags &= ~MF_NOGRAVITY;
}

void ShowIcon(mobj_t *icon, const mobj_t *monitor)
{
	const int32_t result = Obj_MonitorShownResult(monitor, icon->extravalue2);
	if (behave_hooks.item_overlay && result >= 0)
		behave_hooks.item_overlay(icon, K_ItemResultToType(result), K_ItemResultToAmount(result));
	icon->spriteyoffset = 25 * FRACUNIT;
	icon->spritexscale = icon->spriteyscale = 5 * FRACUNIT / 4;
	const int32_t mask = Fading(monitor) ? 3 : 1;
	if (Age(monitor) & mask)
		icon->renderflags |= RF_DONTDRAW;
	else
		icon->renderflags &= ~RF_DONTDRAW;
}

} // namespace

void Obj_LaunchMonitorShard(mobj_t *shard, int32_t state)
{
	shard->momz = P_RandomRange(kShardStream, 3, 10) * shard->scale;
	P_SetMobjState(shard, state);
	if (Gone(shard))
		return;
	if (state != S_MONITOR_TWINKLE)
	{
		shard->extravalue1 = 1;
		shard->rollangle = P_Random(kShardStream);
	}
	if (P_RandomFixed(kShardStream) <= 0x7FFF)
		shard->renderflags |= RF_DONTDRAW;
}

void Obj_MonitorSpawnParts(mobj_t *monitor)
{
	monitor->movedir = static_cast<int32_t>(P_GetRandSeed(kSeedStream));
	monitor->reactiontime = static_cast<int32_t>(leveltime);
	monitor->cusval = static_cast<int32_t>(leveltime - kComboTics);
	monitor->destscale *= 2;
	P_SetScale(monitor, 2 * monitor->scale);
	const fixed16_t side = FixedDiv(FixedMul(FrameWidth(S_MONITOR_SCREEN1A), monitor->scale), 2 * kTan60);
	for (int32_t i = 0; i < kSides; i++)
	{
		const binangle_t angle = static_cast<binangle_t>(i) * (ANG60 * 2);
		for (const auto &[state, layer] : kSideParts)
			if (mobj_t *part = Part(monitor, state, angle, side, layer, i); part && state == S_ITEMICON)
				part->renderflags |= RF_DONTDRAW;
	}
	const fixed16_t leg = FixedDiv(FixedMul(FrameWidth(S_MONITOR_STAND), monitor->scale), 2 * kTan36);
	for (int32_t i = 0; i < kLegCount; i++)
		Part(monitor, S_MONITOR_STAND, static_cast<binangle_t>(i) * kLegStep, leg, -5, i);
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

// The whole damage of the hit, even past the health left: it sets the hit-lag. A monitor at 0 health or less
// takes no further hits, so it breaks once.
int32_t Obj_MonitorGetDamage(mobj_t *monitor, mobj_t *inflictor, uint8_t damagetype)
{
	return HitDamage(monitor, Gone(inflictor) ? nullptr : inflictor, damagetype);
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
	if (const uint8_t emerald = Obj_MonitorGetEmerald(monitor))
		Launch(K_SpawnChaosEmerald(monitor->x, monitor->y, z, step * static_cast<binangle_t>(n), flip, emerald),
			monitor);
	Smoke(monitor);
	behave::Sound(monitor, sfx_gshcc);
	monitor->flags &= ~MF_SOLID;
	if (!Gone(monitor->target))
		Obj_ItemSpotUpdate(monitor->target);
}

void Obj_MonitorThink(mobj_t *monitor)
{
	if (Obj_MonitorGetEmerald(monitor))
		Obj_SpawnEmeraldSparks(monitor);
	K_BattleOvertimeKiller(monitor);
}

void Obj_MonitorPartThink(mobj_t *part)
{
	if (part->fuse > 0)
		return;
	mobj_t *monitor = part->target;
	if (Gone(monitor))
	{
		P_RemoveMobj(part);
		return;
	}
	if (!monitor->hitlag && monitor->state == &states[monitor->info->deathstate])
	{
		BreakOff(part, monitor);
		return;
	}
	if (Fading(monitor))
	{
		if (Age(monitor) & 1)
			part->renderflags |= RF_DONTDRAW;
		else
			part->renderflags &= ~RF_DONTDRAW;
	}
	if (monitor->hitlag)
	{
		const fixed16_t d = 2 * FixedMul(FixedDiv(monitor->extravalue2, kQuarter), monitor->radius / 8);
		part->sprxoff = P_AltFlip(d, 2);
		part->spryoff = P_AltFlip(d, 4);
	}
	else
		part->sprxoff = part->spryoff = 0;
	if ((part->extravalue1 == S_MONITOR_CRACKA || part->extravalue1 == S_MONITOR_CRACKB) &&
		monitor->health < monitor->info->spawnhealth)
	{
		// The crack picture follows the health left: one frame further per quarter.
		const uint32_t base = states[part->extravalue1].frame & FF_FRAMEMASK;
		part->frame = (part->frame & ~FF_FRAMEMASK) |
			(base + static_cast<uint32_t>(std::max(monitor->health, 0) / kQuarter));
	}
	else if (part->extravalue1 == S_ITEMICON)
		ShowIcon(part, monitor);
	else if (part->extravalue1 == S_MONITOR_SCREEN1A && !monitor->hitlag &&
		monitor->state == &states[monitor->info->painstate] && monitor->info->painstate != S_NULL)
		ShardBurst(part, monitor);
	const binangle_t angle = static_cast<binangle_t>(part->movedir) + monitor->angle;
	P_MoveOrigin(part, monitor->x, monitor->y, monitor->z);
	if (Gone(part))
		return;
	part->angle = angle - ANGLE_90;
	P_InstaThrust(part, angle, part->radius);
}

void Obj_MonitorShardThink(mobj_t *shard)
{
	if (shard->extravalue1)
		shard->rollangle += ANGLE_45;
	shard->renderflags ^= RF_DONTDRAW;
}
