// Spawning and removing objects: the record's set-up from its type, the
// per-type presets, the deferred spawn actions, the tracked lists and the
// item respawn queue.
#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "core/z_zone.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "resources/deh_tables.h"
#include "resources/r_skins.h"
#include "state/d_netstate.h"
#include "world/p_interp.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Turns a type number into a live, linked object and later takes it apart in an order that leaves
// no list pointing at it. P_SpawnMobj takes a zeroed record, fills it, places it in the map, lets
// the spawn hook run, then applies presets and the spawn state's action; the presets often call
// back into P_SpawnMobj for attached parts. P_RemoveMobj undoes this and either hands the record
// to mobjcache, from which later spawns draw, or leaves it to the thinker list. While a level
// loads, spawn actions wait in a queue until P_RunCachedActions. Pointers between objects are
// mostly set through P_SetTarget2, which keeps the reference counts that decide when a record may
// be reused.
mobj_hooks_t mobj_hooks;
mobj_t *trackercap = nullptr;
mobj_t *overlaycap = nullptr;
mapthing_t *itemrespawnque[ITEMQUESIZE];
uint32_t itemrespawntime[ITEMQUESIZE];
// New entries go in at iquehead and the oldest sits at iquetail; equal indexes mean an empty
// queue, so one slot stays unused.
int32_t iquehead = 0, iquetail = 0;

namespace
{

// The synchronised stream of the spawn presets' choices.
constexpr randclass_t kSpawnRandom = 3;
constexpr uint16_t SKINCOLOR_LEATHER = 16, SKINCOLOR_RED = 22, SKINCOLOR_KETCHUP = 27, SKINCOLOR_TANGERINE = 33,
				   SKINCOLOR_LIME = 48, SKINCOLOR_AQUAMARINE = 63, SKINCOLOR_JET = 78, SKINCOLOR_SAPPHIRE = 79;
// The preset draws its index with P_RandomKey(kSpawnRandom, 4), so the bound there must change
// together with this array.
constexpr uint16_t kBalloonColors[4] = {SKINCOLOR_KETCHUP, SKINCOLOR_SAPPHIRE, SKINCOLOR_TANGERINE, SKINCOLOR_JET};
constexpr uint32_t RF_FULLBRIGHT = 0x100;
constexpr uint32_t FF_BRIGHTMASK = 0x300000;
// Counts taken from a row's mass: rows come from add-ons.
constexpr int32_t kMaxMassCount = 1024;

// A deferred spawn action: a circular list with a sentinel head.
struct actioncache_t
{
	actioncache_t *next, *prev;
	mobj_t *mobj;
	int32_t statenum;
};
// An empty list is the head pointing at itself, which spares insertion and traversal a null case.
actioncache_t actioncachehead = {&actioncachehead, &actioncachehead, nullptr, 0};

// A factor relative to the map's object scale, not a final scale: 0xC000 is 0.75, and FillFromRow
// multiplies the result by mapobjectscale.
fixed16_t TypeScale(mobjtype_t type)
{
	switch (type)
	{
	case MT_SPECIALSTAGEARCH: return 5 * FRACUNIT;
	case MT_SCRIPT_THING:
	case MT_BETA_EMITTER:
	case MT_AIZ_REDFERN:
	case MT_AIZ_FERN1:
	case MT_AIZ_FERN2:
	case MT_AIZ_TREE:
	case MT_AIZ_FERN3:
	case MT_AIZ_DDB: return 4 * FRACUNIT;
	case MT_FLAMEJETFLAME: return 3 * FRACUNIT;
	case MT_WALLSPIKE:
	case MT_ITEMCLASH:
	case MT_PULLUPHOOK:
	case MT_TORVELINHALL_STEAM:
	case MT_TORVELINHALL_NPC:
	case MT_SCRIPT_THING_ORB:
	case MT_SPEAR: return 2 * FRACUNIT;
	case MT_SPECIALSTAGEBOMB: return 0xC000;
	default: return FRACUNIT;
	}
}

// The shadow of the type: its scale, and whether it is forced white (1) or
// dark (0); -1 keeps the frame's brightness.
struct Shadow
{
	fixed16_t scale;
	int32_t white;
};

// Needs flags and type filled in already, because a type without its own case gets a full-size
// shadow only if it is flagged as a boss or enemy, and otherwise a scale of 0.
Shadow TypeShadow(const mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_BANANA_SHIELD: return {0x26666, -1};
	case MT_FALLINGROCK:
	case MT_ROCKETSNEAKER:
	case MT_BANANA:
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU:
	case MT_RIDU_SHIELD:
	case MT_SSMINE_SHIELD:
	case MT_SSMINE:
	case MT_LANDMINE:
	case MT_RUVAZED:
	case MT_SPB:
	case MT_VEDEVAR:
	case MT_SINK:
	case MT_DERURIZE:
	case MT_DUELBOMB:
	case MT_BATTLEBUMPER:
	case MT_BALLOON:
	case MT_SMALLMACE:
	case MT_BIGMACE: return {0x18000, -1};
	case MT_BOLZANITEM:
	case MT_BOLZANITEM_SHIELD: return {0x18000, 0};
	case MT_DROPTARGET:
	case MT_DROPTARGET_SHIELD: return {0x14000, 1};
	case MT_PLAYER:
	case MT_ZUDA_LEFTOVER:
	case MT_SPRAYCAN:
	case MT_LIGHTNINGSHIELD:
	case MT_BUBBLESHIELD:
	case MT_FLAMESHIELD:
	case MT_BUBBLESHIELDTRAP:
	case MT_GARDENTOP:
	case MT_CDUFO:
	case MT_BATTLECAPSULE:
	case MT_SPECIAL_UFO:
	case MT_BATTLEUFO:
	case MT_CHECKPOINT_END: return {FRACUNIT, -1};
	case MT_RANDOMAUDIENCE: return {FRACUNIT, 0};
	case MT_RING:
	case MT_FLINGRING:
	case MT_DEBTSPIKE:
	case MT_BLUESPHERE:
	case MT_EMERALD:
	case MT_POGOSPRING:
	case MT_FLOATINGITEM:
	case MT_ITEMCAPSULE:
	case MT_OBRUBALL:
	case MT_PATROLOBRUBALL:
	case MT_AIROBRUBALL: return {0x8000, -1};
	case MT_RANDOMITEM:
	case MT_SPHEREBOX: return {0x8000, 0};
	case MT_DRIFTCLIP: return {0x5555, -1};
	case MT_VOVARUV: return {0x4000, -1};
	case MT_SNEAKERPANEL: return {0, -1};
	default: return {(mo->flags & (MF_BOSS | MF_ENEMY)) ? FRACUNIT : 0, -1};
	}
}

// Both ends of an object's life ask this, P_SpawnMobj to append and P_RemoveMobj to unlink, so a
// type added here is handled at both without further changes.
bool IsTracked(mobjtype_t type)
{
	switch (type)
	{
	case MT_PLAYER:
	case MT_SPRAYCAN:
	case MT_ANCIENTSHRINE:
	case MT_EMERALD:
	case MT_MONITOR:
	case MT_RIDU:
	case MT_SPB:
	case MT_BUBBLESHIELDTRAP:
	case MT_GARDENTOP:
	case MT_WAYPOINT:
	case MT_CDUFO:
	case MT_OVERTIME_CENTER:
	case MT_BATTLECAPSULE:
	case MT_SUPER_PIPPIT:
	case MT_BATTLEUFO_SPAWNER:
	case MT_BATTLEUFO: return true;
	default: return false;
	}
}

// A state number from a row: outside the table it reads as S_NULL.
int32_t RowState(int32_t state)
{
	// Keeps a bad number from indexing past the states array; unlike a state change, reading
	// S_NULL's row here does not remove the object.
	return state >= 0 && state < NUMSTATES ? state : S_NULL;
}

// The row's mass used as a count of parts: held to 0...1,024.
int32_t MassCount(const mobj_t *mo)
{
	const int32_t mass = mo->info->mass;
	// A mass of 12 passes through silently; -5 becomes 0 and 5000 becomes 1024, each with a
	// warning.
	if (mass >= 0 && mass <= kMaxMassCount)
		return mass;
	CONS_Alert(ALERT_WARNING, "Object type %d has a mass of %d; taken as %d parts.\n", mo->type, mass,
		mass < 0 ? 0 : kMaxMassCount);
	return mass < 0 ? 0 : kMaxMassCount;
}

void ScaleTo(mobj_t *mo, fixed16_t destscale)
{
	mo->destscale = destscale;
	P_SetScale(mo, destscale);
}

mobj_t *TakeRecord()
{
	if (mobj_t *mo = mobjcache)
	{
		// The cache is chained through hnext, so the link has to be read before the record is
		// cleared. The clearing matters as much: a reused record must look like a freshly
		// allocated one, since spawning sets only some of the fields.
		mobjcache = mo->hnext;
		*mo = mobj_t{};
		return mo;
	}
	return static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
}

mobj_t *SpawnOverlay(mobj_t *owner, int32_t state)
{
	mobj_t *overlay = P_SpawnMobj(owner->x, owner->y, owner->z, MT_OVERLAY);
	if (P_MobjWasRemoved(overlay))
		return nullptr;
	P_SetTarget2(&overlay->target, owner);
	P_SetMobjState(overlay, state);
	return overlay;
}

// Sets both directions as counted references and leaves next's own hnext alone, so chains are
// built front to back; CloseChain is the matching removal.
void LinkAfter(mobj_t *prev, mobj_t *next)
{
	P_SetTarget2(&prev->hnext, next);
	P_SetTarget2(&next->hprev, prev);
}

// Each segment is spawned from the one before it and hangs on that one's tracer, with extravalue1
// running from 0 to 16. A failed spawn ends the chain early, because there is nothing to attach
// the rest to.
void SpawnFlagChain(mobj_t *flag, mobjtype_t segtype)
{
	mobj_t *prev = flag;
	for (int32_t i = 0; i < 17; i++)
	{
		mobj_t *seg = P_SpawnMobjFromMobjUnscaled(prev, 0, 0, 0, segtype);
		if (P_MobjWasRemoved(seg))
			return;
		P_SetTarget2(&prev->tracer, seg);
		seg->extravalue1 = i;
		prev = seg;
	}
}

void SpawnKarmaWheels(mobj_t *box)
{
	// The player's radius at the box's scale puts the wheels on the four corners: a radius of 16
	// units at scale 2.0 gives offsets of 32. The hnext chain that starts at the box is what
	// RemoveKarmaChain follows later.
	const fixed16_t d = FixedMul(mobjinfo[MT_PLAYER].radius, box->scale);
	const fixed16_t offsets[4][2] = {{d, d}, {-d, d}, {d, -d}, {-d, -d}};
	mobj_t *prev = box;
	for (int32_t i = 0; i < 4; i++)
	{
		mobj_t *wheel = P_SpawnMobj(FixedWrapAdd(box->x, offsets[i][0]), FixedWrapAdd(box->y, offsets[i][1]), box->z,
			MT_KARMAWHEEL);
		if (P_MobjWasRemoved(wheel))
			return;
		ScaleTo(wheel, box->scale);
		wheel->lastlook = i;
		LinkAfter(prev, wheel);
		prev = wheel;
	}
}

void SpawnPineSides(mobj_t *tree)
{
	const int32_t n = MassCount(tree);
	// Leaving here also keeps the division below from dividing by zero.
	if (n == 0)
		return;
	// Whole degrees only: 8 sides stand 45 apart, while 7 sides stand 51 apart and cover 357 of
	// the 360.
	const binangle_t step = FixedAngle((360 / n) * FRACUNIT);
	for (int32_t i = 0; i < n; i++)
	{
		const binangle_t angle = static_cast<binangle_t>(i) * step;
		// The table value is added unscaled, so each side sits about one map unit from the trunk,
		// just enough to give it a direction.
		const fixed16_t x = FixedWrapAdd(tree->x, finecosine[angle >> ANGLETOFINESHIFT]);
		const fixed16_t y = FixedWrapAdd(tree->y, finesine[angle >> ANGLETOFINESHIFT]);
		mobj_t *side = P_SpawnMobj(x, y, tree->z, MT_DAYTONAPINETREE_SIDE);
		if (P_MobjWasRemoved(side))
			continue;
		side->angle = angle;
		P_SetTarget2(&side->target, tree);
		// P_MobjIsReappearing follows punt_ref, so a side reports the tree's reappearance time and
		// not its own.
		P_SetTarget2(&side->punt_ref, tree);
		side->threshold = i;
	}
}

void SpawnPropellerBlades(mobj_t *propeller)
{
	const int32_t n = MassCount(propeller);
	if (n == 0)
		return;
	mobj_t *prev = propeller;
	for (int32_t i = 0; i < n; i++)
	{
		// The propeller itself is turned along with the loop and keeps the last angle: with 4
		// blades it steps through 0, 90, 180 and 270 degrees and stays at 270.
		propeller->angle = FixedAngle(i * (360 / n) * FRACUNIT);
		const uint32_t fine = propeller->angle >> ANGLETOFINESHIFT;
		mobj_t *blade = P_SpawnMobj(FixedWrapAdd(propeller->x, finecosine[fine]),
			FixedWrapAdd(propeller->y, finesine[fine]), propeller->z, MT_EZZPROPELLER_BLADE);
		if (P_MobjWasRemoved(blade))
			continue;
		blade->angle = propeller->angle;
		LinkAfter(prev, blade);
		prev = blade;
	}
}

// Makes as many tries as the mass and scatters them up to that many map units away on either axis.
// Both random draws happen before the floor test, so a rejected spot uses up the synchronised
// stream just like an accepted one.
void SpawnFog(mobj_t *gen)
{
	const int32_t n = MassCount(gen);
	for (int32_t i = 0; i < n; i++)
	{
		const fixed16_t px = FixedWrapAdd(gen->x, P_RandomRange(kSpawnRandom, -n, n) * FRACUNIT);
		const fixed16_t py = FixedWrapAdd(gen->y, P_RandomRange(kSpawnRandom, -n, n) * FRACUNIT);
		// Only spots whose floor is level with the generator get fog, so none hangs over a pit or
		// sinks into a ledge.
		if (P_FloorzAtPos(px, py, gen->z, 8 * FRACUNIT) == gen->z)
			P_SpawnMobj(px, py, gen->z, MT_EERIEFOG);
	}
}

void BlubboDust(mobj_t *mo)
{
	// One draw feeds both fields, so movedir remembers which sprite was picked.
	mo->movedir = mo->sprite = P_RandomRange(kSpawnRandom, 475, 479);
}

void Colorize(mobj_t *mo, uint16_t color)
{
	mo->color = color;
	mo->colorized = 1;
}

void SpawnAbove(mobj_t *mo, int32_t units, mobjtype_t type)
{
	P_SpawnMobj(mo->x, mo->y, FixedWrapAdd(mo->z, units * mo->scale), type);
}

// z is the height as the caller passed it, which differs from mo->z when it was ONFLOORZ or
// ONCEILINGZ. The object is already placed, scaled and linked here, so presets can read its
// position and scale and spawn others around it.
void ApplyPresets(mobj_t *mo, fixed16_t z)
{
	switch (mo->type)
	{
	case MT_RING:
		if (mobj_hooks.map_ring_spawned)
			mobj_hooks.map_ring_spawned();
		break;
	case MT_ZUDA_LEFTOVER: mo->color = SKINCOLOR_RED; break;
	case MT_BOSS3WAYPOINT:
		CONS_Alert(ALERT_WARNING,
			"Boss waypoints are deprecated. Did you forget to remove the old checkpoints, too?\n");
		break;
	case MT_BALLOON:
		mo->color = kBalloonColors[P_RandomKey(kSpawnRandom, 4)];
		mo->extravalue1 = z;
		mo->extravalue2 = P_RandomRange(kSpawnRandom, 0, 140);
		break;
	case MT_POGOSPRING: ScaleTo(mo, mo->destscale * 3 / 2); break;
	case MT_WAVINGFLAG1: SpawnFlagChain(mo, MT_WAVINGFLAGSEG1); break;
	case MT_WAVINGFLAG2: SpawnFlagChain(mo, MT_WAVINGFLAGSEG2); break;
	case MT_OILLAMP: SpawnOverlay(mo, S_OILLAMPFLARE); break;
	case MT_TNTBARREL:
		mo->momx = 1;
		mo->flags2 |= MF2_INVERTAIMABLE;
		break;
	case MT_TORCHFLOWER: P_SetTarget2(&mo->target, P_SpawnMobjFromMobj(mo, 0, 0, 46 * FRACUNIT, MT_FLAME)); break;
	case MT_PIPPIT_08: mo->color = P_RandomFixed(0) < 0x8000 ? SKINCOLOR_RED : SKINCOLOR_AQUAMARINE; break;
	case MT_SMALLBUBBLE:
	case MT_MEDIUMBUBBLE:
	case MT_EXTRALARGEBUBBLE: mo->fuse += 1050; break;
	case MT_CORK: mo->flags2 |= MF2_SUPERFIRE; break;
	case MT_BLZCAPSULE:
		mo->reactiontime = 0;
		mo->lastlook = mo->movecount = -1;
		mo->extravalue1 = mo->extravalue2 = mo->cusval = mo->cvmem = -1;
		break;
	case MT_SMASHINGSPIKEBALL: mo->movecount = z; break;
	case MT_RANDOMITEM:
	case MT_SPHEREBOX: Obj_RandomItemSpawn(mo); break;
	case MT_ITEMCAPSULE:
		mo->threshold = KITEM_SUPERRING;
		mo->movecount = 1;
		// The normal scale must be saved before ScaleTo shrinks the capsule to a sixteenth of the
		// map's object scale.
		mo->extravalue1 = mo->scale;
		mo->scalespeed >>= 1;
		ScaleTo(mo, mapobjectscale >> 4);
		break;
	case MT_MONITOR: Obj_MonitorSpawnParts(mo); break;
	case MT_DROPTARGET:
	case MT_DROPTARGET_SHIELD:
		Colorize(mo, SKINCOLOR_LIME);
		mo->renderflags |= RF_FULLBRIGHT;
		break;
	case MT_BIGRING: ScaleTo(mo, 3 * FRACUNIT); break;
	case MT_ARKARROW: Obj_ArkArrowSpawn(mo); break;
	case MT_KARMAHITBOX: SpawnKarmaWheels(mo); break;
	case MT_DASHRING: Obj_RegularDashRingSpawn(mo); break;
	case MT_RAINBOWDASHRING: Obj_RainbowDashRingSpawn(mo); break;
	case MT_SNEAKERPANEL: Obj_SneakerPanelSpawn(mo); break;
	case MT_SNEAKERPANELSPAWNER: Obj_SneakerPanelSpawnerSpawn(mo); break;
	case MT_MARBLETORCH: SpawnAbove(mo, 29, MT_MARBLELIGHT); break;
	case MT_RUSTYLAMP_ORANGE: SpawnAbove(mo, 69, MT_MARBLELIGHT); break;
	case MT_CDUFO: ScaleTo(mo, 3 * FRACUNIT / 2); break;
	case MT_DAYTONAPINETREE: SpawnPineSides(mo); break;
	case MT_EZZPROPELLER: SpawnPropellerBlades(mo); break;
	case MT_ROBRA:
	// A scale of 1 is the smallest fixed-point step, 1/65536, so the object starts practically
	// invisible without having a scale of zero.
	case MT_BLUEROBRA: ScaleTo(mo, 1); break;
	case MT_ROBRA_HEAD:
		SpawnOverlay(mo, S_ROBRASHELL_INSIDE);
		SpawnOverlay(mo, S_ROBRASHELL_OUTSIDE);
		break;
	case MT_EERIEFOGGEN: SpawnFog(mo); break;
	case MT_BATTLEUFO: Obj_SpawnBattleUFOLegs(mo); break;
	case MT_AZROCKS:
	case MT_EMROCKS: Obj_LinkRocks(mo); break;
	case MT_TRICKBALLOON_RED:
	case MT_TRICKBALLOON_YELLOW: Obj_TrickBalloonMobjSpawn(mo); break;
	case MT_AHZ_CLOUDCLUSTER:
	case MT_AGZ_CLOUDCLUSTER:
	case MT_SSZ_CLOUDCLUSTER: Obj_CloudSpawn(mo); break;
	case MT_RIDEROIDNODE: Obj_RideroidNodeSpawn(mo); break;
	case MT_DLZ_HOVER: Obj_DLZHoverSpawn(mo); break;
	case MT_DLZ_RINGVACCUM: Obj_DLZRingVaccumSpawn(mo); break;
	case MT_WATERPALACETURBINE: Obj_WPZTurbineSpawn(mo); break;
	case MT_BALLSWITCH_BALL: Obj_BallSwitchInit(mo); break;
	case MT_BLENDEYE_MAIN: VS_BlendEye_Init(mo); break;
	case MT_BLENDEYE_BLUBBO:
		BlubboDust(mo);
		// With no encore hook installed the answer counts as no, and the colour is applied.
		if (!mobj_hooks.encore || !mobj_hooks.encore())
			Colorize(mo, SKINCOLOR_LEATHER);
		break;
	case MT_BLENDEYE_BLUBBO_DUST: BlubboDust(mo); break;
	case MT_BLENDEYE_BLUBBO_DUST_COFFEE:
		Colorize(mo, SKINCOLOR_LEATHER);
		BlubboDust(mo);
		break;
	case MT_DLZ_SEASAW_SPAWN: Obj_DLZSeasawSpawn(mo); break;
	case MT_GPZ_SEASAW_SPAWN: Obj_GPZSeasawSpawn(mo); break;
	case MT_SS_HOLOGRAM: Obj_SSHologramMobjSpawn(mo); break;
	case MT_SEALEDSTAR_BUMPER: Obj_SSBumperMobjSpawn(mo); break;
	case MT_GACHATARGET: Obj_SSGachaTargetMobjSpawn(mo); break;
	case MT_ZEZEROZU: Obj_SSZezerozuMobjSpawn(mo); break;
	default: break;
	}
}

// Fills the record from the type's row (steps 2 to 6 of a spawn).
void FillFromRow(mobj_t *mo, fixed16_t x, fixed16_t y, mobjtype_t type)
{
	// The order that follows matters: sprite and frame have to be set before
	// P_SetupStateAnimation, which reads the sprite and adjusts the frame. The spawn state's
	// action is not run here; P_SpawnMobj does that once the object is in the world.
	mobjinfo_t *info = &mobjinfo[type];
	mo->thinker.function = P_MobjThinker;
	mo->type = type;
	mo->info = info;
	mo->x = x;
	mo->y = y;
	mo->radius = info->radius;
	mo->height = info->height;
	mo->flags = static_cast<uint32_t>(info->flags);
	// A row that leaves health at 0 yields 1, because code such as P_DestroyRobots takes zero or
	// less as dead.
	mo->health = info->spawnhealth ? info->spawnhealth : 1;
	mo->reactiontime = info->reactiontime;
	mo->lastlook = -1;
	state_t *st = &states[RowState(info->spawnstate)];
	mo->state = st;
	mo->tics = st->tics;
	mo->sprite = st->sprite;
	mo->frame = st->frame;
	P_SetupStateAnimation(mo, st);
	mo->friction = 0xF500;
	mo->movefactor = FRACUNIT;
	// Scale starts at 1.0 to match the unscaled radius and height from the row; P_SpawnMobj then
	// brings it to destscale through P_SetScale.
	mo->scale = FRACUNIT;
	// On a map with object scale 0.5, a type whose factor is 4.0 ends up at 2.0.
	mo->destscale = FixedMul(mapobjectscale, TypeScale(type));
	mo->scalespeed = mapobjectscale / 12;
	mo->spritexscale = mo->spriteyscale = FRACUNIT;
	mo->dispoffset = info->dispoffset;
}

// Walks to the end so that the list stays in spawn order. Working on the address of the link makes
// an empty list the same case as a filled one.
void AppendTracked(mobj_t *mo)
{
	mobj_t **slot = &trackercap;
	while (*slot)
		slot = &(*slot)->trackernext;
	P_SetTarget2(slot, mo);
	P_SetTarget2(&mo->trackernext, static_cast<mobj_t *>(nullptr));
}

// Unlinks the object from a counted list through link; an object not on it is left alone.
void UnlinkFrom(mobj_t **head, mobj_t *mo, mobj_t *mobj_t::*link)
{
	for (mobj_t **slot = head; *slot; slot = &((*slot)->*link))
		if (*slot == mo)
		{
			// The slot takes over the successor before the object's own link is cleared; the other
			// way round the rest of the list would be lost.
			P_SetTarget2(slot, mo->*link);
			P_SetTarget2(&(mo->*link), static_cast<mobj_t *>(nullptr));
			return;
		}
}

void QueueRespawn(mapthing_t *mt)
{
	const int32_t head = iquehead;
	itemrespawnque[head] = mt;
	itemrespawntime[head] = leveltime;
	iquehead = (head + 1) % ITEMQUESIZE;
	// A head that catches up with the tail would read as empty, so the oldest entry is given up.
	// In a queue of N with head N-1 and tail 0, the head becomes 0 and the tail moves on to 1.
	if (iquehead == iquetail)
		iquetail = (head + 2) % ITEMQUESIZE;
}

void CountDestructible(mobjtype_t type)
{
	if (mobj_hooks.destructible_removed)
		mobj_hooks.destructible_removed(type);
}

void RemoveKarmaChain(mobj_t *box)
{
	mobj_t *next = box->hnext;
	while (!P_MobjWasRemoved(next))
	{
		// Read before the removal, because P_RemoveMobj clears the wheel's hnext and may reuse it
		// as the cache link.
		mobj_t *after = next->hnext;
		P_RemoveMobj(next);
		next = after;
	}
}

// Runs while the object still has its position, state and links, which handlers may need to unhook
// it from their own lists.
void RemoveByType(mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_SPB:
		if (mobj_hooks.spb_removed)
			mobj_hooks.spb_removed();
		break;
	case MT_SHRINK_POHBEE: Obj_PohbeeRemoved(mo); break;
	case MT_SHRINK_GUN: Obj_ShrinkGunRemoved(mo); break;
	case MT_RINGSHOOTER: Obj_RingShooterDelete(mo); break;
	case MT_OVERLAY: UnlinkFrom(&overlaycap, mo, &mobj_t::hnext); break;
	case MT_KARMAHITBOX: RemoveKarmaChain(mo); break;
	case MT_SPECIAL_UFO_PIECE: Obj_UFOPieceRemoved(mo); break;
	case MT_BATTLEUFO_SPAWNER: Obj_UnlinkBattleUFOSpawner(mo); break;
	case MT_CHECKPOINT_END: Obj_UnlinkCheckpoint(mo); break;
	case MT_AZROCKS:
	case MT_EMROCKS: Obj_UnlinkRocks(mo); break;
	case MT_VEDEVAR: Obj_VedevarRemoved(mo); break;
	default: break;
	}
}

// Closes the hnext/hprev chain over the object.
void CloseChain(mobj_t *mo)
{
	mobj_t *next = mo->hnext, *prev = mo->hprev;
	// A neighbour is changed only if it points back at this object, since hnext also serves for
	// one-way lists such as the overlays. For A, this object and B, the result is A linked
	// directly to B in both directions.
	if (!P_MobjWasRemoved(next) && next->hprev == mo)
		P_SetTarget2(&next->hprev, prev);
	P_SetTarget2(&mo->hnext, static_cast<mobj_t *>(nullptr));
	if (!P_MobjWasRemoved(prev) && prev->hnext == mo)
		P_SetTarget2(&prev->hnext, next);
	P_SetTarget2(&mo->hprev, static_cast<mobj_t *>(nullptr));
}

void FreeString(char **slot)
{
	Z_Free(*slot);
	*slot = nullptr;
}

} // namespace

bool P_IsTrackerType(mobjtype_t type)
{
	return IsTracked(type);
}

// Gives the bare type factor without mapobjectscale, so it is not the scale a spawned object has.
fixed16_t P_GetMobjDefaultScale(const mobj_t *mo)
{
	return TypeScale(mo->type);
}

// Returns nullptr for a number outside the type table, and also when the object's own hook or
// spawn action removed it, so callers have to check the result. MT_NULL is not refused but
// replaced by MT_RAY.
mobj_t *P_SpawnMobj(fixed16_t x, fixed16_t y, fixed16_t z, mobjtype_t type)
{
	if (type < 0 || type >= NUMMOBJTYPES)
	{
		CONS_Alert(ALERT_WARNING, "Tried to spawn object type %d, which does not exist.\n", type);
		return nullptr;
	}
	if (type == MT_NULL)
	{
		CONS_Debug(DBG_GAMELOGIC, "Tried to spawn MT_NULL, using MT_RAY\n");
		type = MT_RAY;
	}
	if (P_FirstPlaceholderSpawn(type))
		CONS_Alert(ALERT_WARNING, "Object type %s has no row of its own; it shows as an unknown object.\n",
			MOBJTYPE_LIST[static_cast<std::size_t>(type)]);
	mobj_t *mo = TakeRecord();
	// Has to follow TakeRecord, which zeroes the budget mark, and come before anything that could
	// run an action on the object. Outside a running action the mark stays 0, which matches no
	// budget because serials start at 1 and wrap back to 1.
	P_CountActionSpawn(mo);
	FillFromRow(mo, x, y, type);
	// Position first, since it supplies the subsector for the floor and ceiling lookups; scale
	// next, since the ceiling case below subtracts the height.
	P_SetThingPosition(mo);
	P_SetScale(mo, mo->destscale);

	if (mo->subsector) // none without a map
	{
		mo->floorz = P_GetSectorFloorZAt(mo->subsector->sector, x, y);
		mo->ceilingz = P_GetSectorCeilingZAt(mo->subsector->sector, x, y);
	}
	mo->watertop = INT32_MAX;
	if (z == ONFLOORZ || z == ONCEILINGZ)
	{
		// Hung from the ceiling, the object's top touches it: a ceiling at 256 and a height of 40
		// give a z of 216.
		mo->z = z == ONFLOORZ ? mo->floorz : FixedWrapSub(mo->ceilingz, mo->height);
		mo->eflags |= MFE_ONGROUND;
	}
	else
		mo->z = z;

	// The bright bits must equal FF_FULLBRIGHT exactly; a frame with another brightness value in
	// that mask does not count. A type's forced value replaces this below.
	mo->whiteshadow = (mo->frame & FF_BRIGHTMASK) == FF_FULLBRIGHT;
	mo->shadowcolor = 15;
	const Shadow shadow = TypeShadow(mo);
	mo->shadowscale = shadow.scale;
	if (shadow.white >= 0)
		mo->whiteshadow = shadow.white;

	// An object flagged MF_NOTHINK stays off the thinker list, and P_RemoveMobj later recognises
	// this by its null thinker.next.
	if (!(mo->flags & MF_NOTHINK))
		P_AddThinker(THINK_MOBJ, &mo->thinker);

	// A hook that returns true takes over from the presets, but skin handling, the spawn action
	// and tracking still follow. The hook may also remove the object, hence the test before any
	// further use.
	const bool handled = LUA_HookMobj(mo, MobjSpawn);
	if (P_MobjWasRemoved(mo))
		return nullptr;
	if (!handled)
		ApplyPresets(mo, z);

	// The cleared record starts without a skin, so this concerns one assigned during the spawn.
	// The frame number then names a character animation: it moves into sprite2, and the frame
	// restarts at 0 with its flag bits kept.
	if (mo->skin)
	{
		mo->sprite2 = P_GetSkinSprite2(mo->skin, static_cast<uint8_t>(mo->frame & FF_FRAMEMASK), nullptr);
		mo->frame &= ~FF_FRAMEMASK;
	}

	state_t *st = &states[RowState(mo->info->spawnstate)];
	if (st->action && (mo->flags & MF_RUNSPAWNFUNC))
	{
		// While the level loads, the action is only queued and the object is returned without
		// having run it.
		if (levelloading)
			P_AddCachedAction(mo, RowState(mo->info->spawnstate));
		else
		{
			P_RunStateAction(mo, st);
			if (P_MobjWasRemoved(mo))
				return nullptr;
		}
	}

	if (CheckForReverseGravity && !(mo->flags & MF_NOBLOCKMAP) && mo->subsector)
		P_GetMobjGravity(mo);
	levelinterp_hooks.add_mobj(mo);
	// Comes after the returns for objects removed by their hook or action. A removal before this
	// point finds the object missing from the list, which UnlinkFrom tolerates.
	if (IsTracked(mo->type))
		AppendTracked(mo);
	return mo;
}

// Offsets are taken as given, in world units; P_SpawnMobjFromMobj is the variant that multiplies
// them by the source's scale, so that 10 units at scale 2.0 become 20.
mobj_t *P_SpawnMobjFromMobjUnscaled(mobj_t *source, fixed16_t xofs, fixed16_t yofs, fixed16_t zofs, mobjtype_t type)
{
	mobj_t *mo = P_SpawnMobj(FixedWrapAdd(source->x, xofs), FixedWrapAdd(source->y, yofs),
		FixedWrapAdd(source->z, zofs), type);
	if (!mo)
		return nullptr;
	mo->hitlag = source->hitlag;
	// The source's scale normally includes the map's object scale already, so it is divided out of
	// the new object's before multiplying. With a map scale of 2.0, a type factor of 3.0 gives
	// 6.0, back to 3.0, and a source at 2.0 then yields 6.0 and not 12.0.
	mo->destscale = FixedMul(source->destscale, FixedDiv(mo->destscale, mapobjectscale));
	P_SetScale(mo, FixedMul(source->scale, FixedDiv(mo->scale, mapobjectscale)));
	fixed16_t dz = zofs;
	if (source->eflags & MFE_VERTICALFLIP)
	{
		mo->eflags |= MFE_VERTICALFLIP;
		mo->flags2 |= MF2_OBJECTFLIP;
		// For a flipped source the offset is measured downwards from its top, using the new
		// object's height after scaling: a source 48 high, offset 0 and an object 16 high give 32,
		// so their tops line up.
		dz = FixedWrapSub(FixedWrapSub(source->height, zofs), mo->height);
		mo->z = FixedWrapAdd(source->z, dz);
	}
	// The earlier position is the source's earlier position plus the same offset, so an
	// interpolated view shows the new object moving along with its source instead of jumping in.
	// The height uses dz, which includes the flip.
	mo->old_x = mo->old_x2 = FixedWrapAdd(source->old_x, xofs);
	mo->old_y = mo->old_y2 = FixedWrapAdd(source->old_y, yofs);
	mo->old_z = mo->old_z2 = FixedWrapAdd(source->old_z, dz);
	mo->old_angle = source->old_angle;
	mo->old_angle2 = source->old_angle2;
	mo->old_scale = source->old_scale;
	mo->old_scale2 = source->old_scale2;
	mo->old_spritexscale = source->old_spritexscale;
	mo->old_spriteyscale = source->old_spriteyscale;
	mo->old_spritexoffset = source->old_spritexoffset;
	mo->old_spriteyoffset = source->old_spriteyoffset;
	return mo;
}

mobj_t *P_SpawnMobjFromMobj(mobj_t *source, fixed16_t xofs, fixed16_t yofs, fixed16_t zofs, mobjtype_t type)
{
	return P_SpawnMobjFromMobjUnscaled(source, FixedMul(xofs, source->scale), FixedMul(yofs, source->scale),
		FixedMul(zofs, source->scale), type);
}

// Hands out a zeroed record with no hook, preset, list or thinker set up. The loader fills in the
// fields and then calls P_LinkSavegameMobj, which needs the position to be final.
mobj_t *P_NewSavegameMobj()
{
	return TakeRecord();
}

void P_LinkSavegameMobj(mobj_t *mo)
{
	P_AddThingTID(mo);
	P_SetThingPosition(mo);
	levelinterp_hooks.add_mobj(mo);
}

// Skips what belongs to play: no script hook, item respawn, by-type handler or removal of attached
// objects. The unlinking is done only for a live object, since one already removed has been
// through it.
void P_RemoveSavegameMobj(mobj_t *mo)
{
	if (mo->thinker.function == P_MobjThinker)
	{
		P_RemoveThingTID(mo);
		P_UnsetThingPosition(mo);
		if (sector_list)
			sector_list = P_DelSeclist(sector_list);
		P_RemoveFloorSpriteSlope(mo);
		if (mobj_hooks.stop_sound)
			mobj_hooks.stop_sound(mo);
		P_DeleteMobjStringArgs(mo);
		levelinterp_hooks.remove_mobj(mo);
	}
	// The count is dropped outright and not paid down by its holders, so pointers to this object
	// elsewhere are left as they are.
	mo->thinker.references = 0;
	P_RemoveThinkerDelayed(&mo->thinker);
}

// A second call on the same object returns at once, which lets handlers and chains remove objects
// that may already be gone. Attached objects go through this same function, so their hooks run
// too.
void P_RemoveMobj(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo))
		return;
	// Scripts see the object as removed during its hook and take no new references.
	mo->thinker.function = P_RemoveThinkerDelayed;
	LUA_HookMobj(mo, MobjRemoved);
	// Live again, so that the handlers and unlinking steps below do not mistake it for an object
	// already dealt with.
	mo->thinker.function = P_MobjThinker;

	if (mo->spawnpoint)
	{
		// Only rings and spheres placed by the map come back; those spawned during play have no
		// spawnpoint and are not queued.
		if ((mo->type == MT_RING || mo->type == MT_BLUESPHERE) && !(mo->flags2 & MF2_DONTRESPAWN))
			QueueRespawn(mo->spawnpoint);
		CountDestructible(mo->type);
	}
	if (IsTracked(mo->type))
		UnlinkFrom(&trackercap, mo, &mobj_t::trackernext);
	if (mo->player && mo->player->followmobj)
	{
		// Must happen before the player pointer is cleared further down, as followmobj is reached
		// through it.
		P_RemoveMobj(mo->player->followmobj);
		P_SetTarget2(&mo->player->followmobj, static_cast<mobj_t *>(nullptr));
	}
	RemoveByType(mo);

	mo->health = 0;
	P_RemoveThingTID(mo);
	// Unlinking comes before the two flags are set, because they mark an object as being in
	// neither the sector lists nor the blockmap, and the unlinking relies on them to know where it
	// is linked.
	P_UnsetThingPosition(mo);
	if (sector_list)
		sector_list = P_DelSeclist(sector_list);
	mo->flags |= MF_NOSECTOR | MF_NOBLOCKMAP;
	mo->subsector = nullptr;
	mo->state = nullptr;
	mo->player = nullptr;
	P_RemoveFloorSpriteSlope(mo);
	if (mobj_hooks.stop_sound)
		mobj_hooks.stop_sound(mo);
	// These pointers are counted, so each is cleared through P_SetTarget2; a plain null would
	// leave the other objects' counts too high and hold up their release.
	P_SetTarget2(&mo->target, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&mo->tracer, static_cast<mobj_t *>(nullptr));
	CloseChain(mo);
	P_SetTarget2(&mo->trackernext, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&mo->punt_ref, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&mo->owner, static_cast<mobj_t *>(nullptr));
	P_DeleteMobjStringArgs(mo);
	levelinterp_hooks.remove_mobj(mo);

	// An object off the thinker list has nobody to free it later. With no references left its
	// record goes straight into mobjcache, otherwise it joins the thinker list just to wait for
	// them.
	if (!mo->thinker.next)
	{
		if (mo->thinker.references == 0)
		{
			// Uncounted pointers to it must read it as removed while it waits.
			mo->thinker.function = P_RemoveThinkerDelayed;
			// A plain store is enough, as CloseChain has already released the counted hnext;
			// TakeRecord reads this link back.
			mo->hnext = mobjcache;
			mobjcache = mo;
			return;
		}
		const int32_t references = mo->thinker.references;
		P_AddThinker(THINK_MOBJ, &mo->thinker);
		// The count is carried across P_AddThinker by hand, so that an object still held by 2
		// others keeps waiting for both.
		mo->thinker.references = references;
	}
	P_RemoveThinker(&mo->thinker);
}

void P_ExplodeMissile(mobj_t *mo)
{
	mo->momx = mo->momy = mo->momz = 0;
	// MF_NOCLIPTHING, set below, also marks a missile that has exploded, so a second hit stops it
	// but does not repeat the sound or restart the death state.
	if (mo->flags & MF_NOCLIPTHING)
		return;
	mo->flags &= ~MF_MISSILE;
	mo->flags |= MF_NOGRAVITY | MF_NOCLIPTHING;
	if (mo->info->deathsound && !(mo->flags2 & MF2_DEBRIS) && mobj_hooks.start_sound)
		mobj_hooks.start_sound(mo, mo->info->deathsound);
	// Last, because a death state of S_NULL removes the object.
	P_SetMobjState(mo, mo->info->deathstate);
}

// Enemies die through P_KillMobj and are not just removed, credited to the console player's
// object, or to nobody when that index is out of range or has no object.
void P_DestroyRobots()
{
	mobj_t *killer = consoleplayer >= 0 && consoleplayer < MAXPLAYERS ? players[consoleplayer].mo : nullptr;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// The cast relies on the thinker being the first member of mobj_t.
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (P_MobjWasRemoved(mo) || mo->health <= 0 || !(mo->flags & (MF_BOSS | MF_ENEMY)) || mo->type == MT_PLAYER)
			continue;
		P_KillMobj(mo, killer, killer, 0);
	}
}

// ------------------------------------------------------------------ deferred spawn actions

void P_ResetCachedActions()
{
	// Only the links are reset; entries still queued are not freed here and are left to their
	// ZT_LEVEL tag.
	actioncachehead.next = actioncachehead.prev = &actioncachehead;
}

void P_InitCachedActions()
{
	P_ResetCachedActions();
}

void P_AddCachedAction(mobj_t *mobj, int32_t statenum)
{
	auto *entry = static_cast<actioncache_t *>(Z_Calloc(sizeof(actioncache_t), ZT_LEVEL, nullptr));
	entry->mobj = mobj;
	entry->statenum = statenum;
	// Inserting just before the head means appending at the end, so actions later run in the order
	// the objects were spawned.
	entry->next = &actioncachehead;
	entry->prev = actioncachehead.prev;
	actioncachehead.prev->next = entry;
	actioncachehead.prev = entry;
}

void P_RunCachedActions()
{
	for (actioncache_t *entry = actioncachehead.next; entry != &actioncachehead;)
	{
		actioncache_t *next = entry->next;
		state_t *st = &states[RowState(entry->statenum)];
		P_StartActionSpawnBudget(); // each object placed by the map gets its own
		// The object may have been removed since it was queued; its entry is then freed without
		// running anything.
		if (!P_MobjWasRemoved(entry->mobj) && st->action)
			P_RunStateAction(entry->mobj, st);
		Z_Free(entry);
		entry = next;
	}
	P_ResetCachedActions();
}

// ------------------------------------------------------------------ level lists and object upkeep

void P_ResetMobjLists()
{
	// The heads are dropped without lowering any reference count, unlike UnlinkFrom, so this fits
	// a change of level and not the removal of single objects.
	trackercap = overlaycap = nullptr;
	std::fill(std::begin(itemrespawnque), std::end(itemrespawnque), nullptr);
	std::fill(std::begin(itemrespawntime), std::end(itemrespawntime), 0u);
	iquehead = iquetail = 0;
}

void P_CreateFloorSpriteSlope(mobj_t *mo)
{
	P_RemoveFloorSpriteSlope(mo);
	mo->floorspriteslope = static_cast<pslope_t *>(Z_Calloc(sizeof(pslope_t), ZT_LEVEL, nullptr));
	// With the rest zeroed, a normal pointing straight up describes a level surface; any tilt is
	// for the caller to set.
	mo->floorspriteslope->normal.z = FRACUNIT;
}

void P_RemoveFloorSpriteSlope(mobj_t *mo)
{
	if (mo->floorspriteslope)
		Z_Free(mo->floorspriteslope);
	mo->floorspriteslope = nullptr;
}

void P_DeleteMobjStringArgs(mobj_t *mo)
{
	for (int32_t i = 0; i < NUM_MOBJ_STRINGARGS; i++)
	{
		FreeString(&mo->stringargs[i]);
		FreeString(&mo->script_stringargs[i]);
	}
}

uint32_t P_MobjIsReappearing(const mobj_t *mo)
{
	if (!P_MobjWasRemoved(mo->punt_ref))
		mo = mo->punt_ref;
	// An object due at 500 reports 30 when leveltime is 470 and 0 from 500 on; comparing first
	// keeps the unsigned subtraction from wrapping.
	const uint32_t reappear = static_cast<uint32_t>(mo->reappear);
	return reappear > leveltime ? reappear - leveltime : 0;
}
