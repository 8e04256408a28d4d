// The per-type set-up of an object fresh from its map thing: arguments into
// fields, companion objects, level-wide lists, and removal of objects this
// game has no place for.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "resources/p_mapheader.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
// Turns the arguments of a map thing into the state of the object spawned for it.
// P_SetupSpawnedMapThing is the way in: a script hook may claim the object first, then SetupByType
// picks the steps for its type, and CommonTail adds what depends on flags instead of type. An
// object can vanish on the way, so a false result or a removal found after a step ends the work.
// Game state comes in through mapthing_hooks, whose missing entries are replaced by defaults.
// Spawn helpers link their companions by target, tracer or hnext, and the waypoint, skybox and
// counter steps write to lists and totals shared by the level.
constexpr randclass_t kSetupRandom = 3;
constexpr uint32_t kFrameTransMask = 0xF0000;
constexpr uint32_t RF_TRANS50 = 5u << RF_TRANSSHIFT;
constexpr uint16_t kGoldColor = 36;
constexpr int32_t kFinishLineSpecial = 2001;
constexpr int32_t kItemKinds = 23; // KITEM_SNEAKER to KITEM_DERURIZE
// Spray can numbers run from 0 to 254 under this limit, so they survive the 0xFF mask that
// P_SprayCanInit puts on threshold.
constexpr uint8_t kMaxSprayCans = 255;

// A thing argument in map units, held where its fixed-point value fits.
fixed16_t ArgUnits(int32_t value)
{
	// The clamp comes before the multiplication, which would otherwise overflow 32 bits: an
	// argument of 40000 becomes 32767 units, and 32767 * 65536 still fits.
	return std::clamp(value, -32767, 32767) * FRACUNIT;
}

binangle_t ThingAngle(const mapthing_t *mthing)
{
	return FixedAngle(mthing->angle * FRACUNIT);
}

fixed16_t CosOf(binangle_t angle)
{
	// A binary angle spans the full 32 bits, so the shift keeps just the high bits that index the
	// table.
	return finecosine[angle >> ANGLETOFINESHIFT];
}

fixed16_t SinOf(binangle_t angle)
{
	return finesine[angle >> ANGLETOFINESHIFT];
}

// Sets the target scale along with the current one, so that the object has no other size left to
// grow or shrink towards.
void DoubleScale(mobj_t *mobj)
{
	mobj->destscale = mobj->scale * 2;
	P_SetScale(mobj, mobj->destscale);
}

// Changes flags while the object is out of the position lists. MF_NOBLOCKMAP decides which lists
// it is linked into, so flipping it on a linked object would make the unlink and the link
// disagree. A bit given in both set and clear ends up cleared.
void Relink(mobj_t *mobj, uint32_t set, uint32_t clear)
{
	P_UnsetThingPosition(mobj);
	mobj->flags = (mobj->flags | set) & ~clear;
	P_SetThingPosition(mobj);
}

// A corona of three times the object's scale as its tracer.
void Corona(mobj_t *mobj, fixed16_t height)
{
	mobj_t *corona = P_MakeSoftwareCorona(mobj, height);
	if (P_MobjWasRemoved(corona))
		return;
	corona->destscale = mobj->scale * 3;
	P_SetScale(corona, corona->destscale);
	P_SetTarget2(&mobj->tracer, corona);
}

// Spikes: intangible ones become scenery with a fuse, solid ones get their box.
void SetupSpike(const mapthing_t *mthing, mobj_t *mobj)
{
	if (mthing->args[0])
	{
		// The fuse is given only together with the loss of MF_SCENERY; with a zero first argument
		// the second one is ignored.
		mobj->flags &= ~MF_SCENERY;
		mobj->fuse = mthing->args[1];
	}
	// A failed state change means the object is gone, so nothing below may touch it.
	if ((mthing->args[2] & 1) && !P_SetMobjState(mobj, mobj->info->meleestate))
		return;
	const bool solid = !(mthing->args[2] & 2);
	if (mobj->type == MT_WALLSPIKE && solid)
	{
		// The box stands in front of the wall, the picture stays on it.
		const fixed16_t d = mobj->radius - 16 * mobj->scale;
		// Box and picture move by opposite amounts. At scale 1 with a radius of 24 units, d is 8:
		// facing east, x grows by 8 and sprxoff drops by 8, which leaves the picture where it was.
		const fixed16_t dx = FixedMul(d, CosOf(mobj->angle)), dy = FixedMul(d, SinOf(mobj->angle));
		P_UnsetThingPosition(mobj);
		mobj->x += dx;
		mobj->y += dy;
		mobj->sprxoff -= dx;
		mobj->spryoff -= dy;
		P_SetThingPosition(mobj);
	}
	// Runs after the move above, so the object is linked as a solid one at its final place. Only
	// the floor spike also loses MF_NOGRAVITY; a wall spike has to stay up.
	if (solid)
		Relink(mobj, MF_SOLID,
			MF_NOBLOCKMAP | MF_NOCLIPHEIGHT | (mobj->type == MT_SPIKE ? static_cast<uint32_t>(MF_NOGRAVITY) : 0u));
	if (mobj->type != MT_WALLSPIKE)
		return;
	const binangle_t a = ThingAngle(mthing);
	// A scale of FRACUNIT reads as one map unit here, so the base sits one scaled unit short of a
	// full radius behind the spike.
	const fixed16_t back = mobj->radius - mobj->scale;
	mobj_t *base = P_SpawnMobj(mobj->x - FixedMul(back, CosOf(a)), mobj->y - FixedMul(back, SinOf(a)), mobj->z,
		MT_WALLSPIKEBASE);
	if (P_MobjWasRemoved(base))
		return;
	base->angle = a + ANGLE_90;
	// P_SpawnMobj takes plain world coordinates and no parent, so the spike's scale is copied over
	// by hand.
	base->destscale = mobj->destscale;
	P_SetScale(base, mobj->scale);
	// The two point at each other: the base finds its spike through target, the spike its base
	// through tracer.
	P_SetTarget2(&base->target, mobj);
	P_SetTarget2(&mobj->tracer, base);
}

void SetupTree(const mapthing_t *mthing, mobj_t *mobj)
{
	// The map angle is folded below 113 degrees before use, so 200 gives 87. The three branches
	// then add their own turns of 22.5, 157.5 and 270 degrees to that.
	const binangle_t a = FixedAngle((mthing->angle % 113) * FRACUNIT);
	const struct
	{
		fixed16_t x, y;
		binangle_t turn;
	} branches[] = {{FRACUNIT, 0, ANGLE_22h}, {0, FRACUNIT, ANGLE_157h}, {-FRACUNIT, 0, ANGLE_270}};
	for (const auto &b : branches)
	{
		mobj_t *branch = P_SpawnMobjFromMobj(mobj, b.x, b.y, 0, MT_THZTREEBRANCH);
		if (!P_MobjWasRemoved(branch))
			branch->angle = a + b.turn;
	}
}

void SetupFlameHolder(const mapthing_t *mthing, mobj_t *mobj)
{
	// Bit 1 leaves the holder without a flame, and so without a corona too; bit 2 gives the flame
	// a corona. An argument of 3 therefore acts like 1.
	if (mthing->args[0] & 1)
		return;
	mobj_t *flame = P_SpawnMobjFromMobj(mobj, 0, 0, mobj->height, MT_FLAME);
	if (P_MobjWasRemoved(flame))
		return;
	P_SetTarget2(&flame->target, mobj);
	flame->flags2 |= MF2_BOSSNOTRAP;
	if (mthing->args[0] & 2)
		Corona(flame, 20 * FRACUNIT);
}

void PushTumbleweed(mobj_t *mobj)
{
	const fixed16_t v = FixedMul(16 * FRACUNIT, mobj->scale);
	// P_RandomFixed gives 0 up to just below FRACUNIT, so each axis has an even chance of either
	// sign. The two draws are separate, which makes four diagonal directions possible, while the
	// vertical push is upward in each case.
	mobj->momx += P_RandomFixed(kSetupRandom) < FRACUNIT / 2 ? v : -v;
	mobj->momy += P_RandomFixed(kSetupRandom) < FRACUNIT / 2 ? v : -v;
	mobj->momz += v;
	mobj->flags2 |= MF2_AMBUSH;
}

void SetupBigFern(const mapthing_t *mthing, mobj_t *mobj)
{
	const binangle_t a = ThingAngle(mthing);
	for (uint32_t k = 0; k < 8; k++)
	{
		// Unsigned angles wrap, so a + k * ANGLE_45 may pass the full circle without harm. With a
		// at 0 and k at 2 the leaf faces north and stands one scaled unit north of the centre.
		const binangle_t dir = a + k * ANGLE_45;
		// The unscaled spawn takes the offset as it is, hence the multiplication by the fern's
		// scale here.
		mobj_t *leaf = P_SpawnMobjFromMobjUnscaled(mobj, FixedMul(mobj->scale, CosOf(dir)),
			FixedMul(mobj->scale, SinOf(dir)), 0, MT_BIGFERNLEAF);
		if (!P_MobjWasRemoved(leaf))
			leaf->angle = dir;
	}
}

void SetupHhzTree(const mapthing_t *mthing, mobj_t *mobj)
{
	// The mask cuts the angle down to a quarter turn: 135 degrees becomes 90. The offsets below
	// stay on the map axes whatever the angle; only the facing of the parts turns.
	const binangle_t b = ThingAngle(mthing) & ~(ANGLE_90 - 1);
	const fixed16_t offsets[4][2] = {{FRACUNIT, 0}, {0, FRACUNIT}, {-FRACUNIT, 0}, {0, -FRACUNIT}};
	for (uint32_t k = 0; k < 4; k++)
	{
		mobj_t *part = P_SpawnMobjFromMobj(mobj, offsets[k][0], offsets[k][1], 0, MT_HHZTREE_PART);
		if (P_MobjWasRemoved(part))
			continue;
		part->angle = b + k * ANGLE_90;
		P_SetMobjState(part, part->info->seestate);
	}
}

void SetupAmbient(const mapthing_t *mthing, mobj_t *mobj)
{
	if (mthing->stringargs[0])
		mobj->threshold = get_number(mthing->stringargs[0]);
	// Zero stands for "not given" and selects the default of 35, so a map can't ask for a health
	// of 0 here.
	mobj->health = mthing->args[0] ? mthing->args[0] : 35;
}

// A duel bomb rolls along its line; its second argument, 0 or 1, turns it round. Another value is a fault of the
// map: the bomb rolls as by default.
void SetupDuelBomb(const mapthing_t *mthing, mobj_t *mobj)
{
	Obj_DuelBombInit(mobj);
	const int32_t reversed = mthing->args[1];
	if (reversed != 0 && reversed != 1)
		CONS_Alert(ALERT_WARNING, "Duel bomb at (%d, %d): argument 1 is %d, not 0 or 1; it is not reversed.\n",
			mthing->x, mthing->y, reversed);
	else if (reversed)
		Obj_DuelBombReverse(mobj);
}

void SetupAxis(const mapthing_t *mthing, mobj_t *mobj)
{
	mobj->threshold = std::min(mthing->args[0], 7);
	mobj->health = mthing->args[1];
	mobj->flags2 |= MF2_AXIS;
}

void SetupBotHint(const mapthing_t *mthing, mobj_t *mobj)
{
	// A radius from the map is in plain map units, while the default grows and shrinks with
	// mapobjectscale.
	mobj->radius = mthing->args[0] > 0 ? ArgUnits(mthing->args[0]) : 32 * mapobjectscale;
	// Stored the other way round from the argument: 0 in the map gives 1 here, and any other value
	// gives 0.
	mobj->extravalue1 = mthing->args[2] == 0 ? 1 : 0;
	mobj->extravalue2 = mthing->args[1] ? mthing->args[1] : 4;
}

// A box's first argument is its pickup kind: 0 an ordinary box, 1 a box the repeat-pickup test counts apart. Any
// other value from the map places an ordinary box and says so once.
void SetupItemBox(const mapthing_t *mthing, mobj_t *mobj)
{
	const int32_t kind = mthing->args[0];
	if (kind == 1)
		mobj->flags2 |= MF2_BOSSDEAD;
	else if (kind != 0)
		CONS_Alert(ALERT_WARNING, "Item box at (%d, %d) has an unknown kind %d; it is placed as an ordinary box\n",
			mthing->x, mthing->y, kind);
}

void SetupWaypoint(const mapthing_t *mthing, mobj_t *mobj, const mapthing_game_t &game)
{
	const mapheader_t *header = game.header;
	// The first positive radius wins: the thing's own argument, then the map header's, then a
	// default scaled by mapobjectscale. The header's value is used as it stands, already in fixed
	// point.
	if (mthing->args[1] > 0)
		mobj->radius = ArgUnits(mthing->args[1]);
	else if (header && header->waypointradius > 0)
		mobj->radius = header->waypointradius;
	else
		mobj->radius = 384 * mapobjectscale;
	mobj->threshold = mthing->args[0];
	mobj->movecount = mthing->tid;
	const int32_t flags = mthing->args[2];
	// Bits 1 and 4 switch off something that is on by default, while bits 2 and 16 switch
	// something on. With flags at 0, extravalue1 and reactiontime are 1 and lastlook and
	// movefactor are 0.
	mobj->extravalue1 = (flags & 1) ? 0 : 1;
	mobj->lastlook = (flags & 2) ? 1 : 0;
	mobj->reactiontime = (flags & 4) ? 0 : 1;
	mobj->movefactor = (flags & 16) ? 1 : 0;
	if (flags & 8)
	{
		// Has to follow the plain reading of bit 4, since it forces reactiontime to 0 whatever
		// that bit said. Flags of 8 give reactiontime 1 first and 0 here.
		mobj->extravalue2 = 1;
		mobj->reactiontime = 0;
		P_SnapToFinishLine(mobj);
	}
	// Pushes the waypoint onto the front of a list chained through tracer. The old head must be
	// saved in tracer before waypointcap changes, or the waypoint would point at itself and the
	// rest of the list would be lost.
	P_SetTarget2(&mobj->tracer, waypointcap);
	P_SetTarget2(&waypointcap, mobj);
}

void SetupItemCapsule(const mapthing_t *mthing, mobj_t *mobj, const mapthing_game_t &game)
{
	if (mthing->options & MTF_OBJECTFLIP)
	{
		mobj->eflags |= MFE_VERTICALFLIP;
		mobj->flags2 |= MF2_OBJECTFLIP;
		mobj->z += FixedMul(mobj->extravalue1, mobj->info->height) - mobj->height;
	}
	// Solid 3D floors and polyobjects have to be counted before the ground test below; a capsule
	// resting on one could otherwise pass for floating.
	if (mobj->subsector->sector->ffloors)
		P_AdjustMobjFloorZ_FFloors(mobj, mobj->subsector->sector, 0);
	if (mobj->subsector->polyList)
		P_AdjustMobjFloorZ_PolyObjs(mobj, mobj->subsector);
	const bool floating = !P_IsObjectOnGround(mobj);
	if (floating)
		mobj->flags |= MF_NOGRAVITY;
	// A kind outside 1 to 23 leaves both threshold and movecount as the spawn set them. The amount
	// is added to movecount, not stored over it.
	if (mthing->args[0] >= 1 && mthing->args[0] <= kItemKinds)
	{
		mobj->threshold = mthing->args[0];
		mobj->movecount += mthing->args[1];
	}
	const bool bit1 = (mthing->args[2] & 2) != 0;
	// Bit 2 inverts the usual rule. Without it a floating capsule is doubled and a grounded one is
	// not; with it the grounded one is doubled instead. Final scale and growth speed change
	// together to keep their ratio.
	if (floating != bit1)
	{
		mobj->extravalue1 *= 2;
		mobj->scalespeed *= 2;
	}
	if (game.special)
	{
		mobj->extravalue1 = FixedMul(mobj->extravalue1, mthing->scale);
		mobj->scalespeed = FixedMul(mobj->scalespeed, mthing->scale);
	}
	// Comes last because the steps above can raise the scale. It keeps the scaled radius within
	// 128 units: an info radius of 32 allows a scale of at most 4. The test on the radius also
	// prevents a division by zero.
	if (mobj->info->radius > 0)
		mobj->extravalue1 = std::min(mobj->extravalue1, FixedDiv(128 * FRACUNIT, mobj->info->radius));
}

void SetupAazTree(const mapthing_t *mthing, mobj_t *mobj)
{
	// The remainder is taken before std::abs, so even the lowest integer is handled. An argument
	// of 0 gives 2 segments and 10 gives 12, while 254 wraps round to none.
	const int32_t trunk = (std::abs(mthing->args[0] % 256) + 2) % 256;
	const int32_t leaves = (std::abs(mthing->args[1] % 256) + 4) % 256;
	fixed16_t z = mobj->z;
	for (int32_t k = 0; k < trunk; k++)
	{
		P_SpawnMobj(mobj->x, mobj->y, z, MT_AAZTREE_SEG);
		z += FixedMul(mobjinfo[MT_AAZTREE_SEG].height, mobj->scale);
	}
	if (mobj_t *top = P_SpawnMobj(mobj->x, mobj->y, z - 8 * FRACUNIT, MT_AAZTREE_COCONUT))
	{
		top->destscale = mobj->scale * 2;
		P_SetScale(top, top->destscale);
	}
	// Guards the division below: a leaf argument of 252 wraps to 0. The trunk and the top coconut
	// are already placed by then.
	if (leaves == 0)
		return;
	// Whole degrees only, so the ring may not close evenly: 7 leaves stand 51 degrees apart and
	// leave 54 between the last and the first.
	const int32_t step = 360 / leaves;
	for (int32_t k = 0; k < leaves; k++)
	{
		// The helper's own angle serves as working storage, which is harmless because SetupByType
		// returns false for this type and the helper is removed afterwards.
		mobj->angle = FixedAngle(k * step * FRACUNIT);
		const fixed16_t c = CosOf(mobj->angle), s = SinOf(mobj->angle);
		if (mobj_t *leaf = P_SpawnMobj(mobj->x + c, mobj->y + s, z, MT_AAZTREE_LEAF))
			leaf->angle = mobj->angle;
		P_SpawnMobj(mobj->x + 32 * c, mobj->y + 32 * s, z - 24 * FRACUNIT, MT_AAZTREE_COCONUT);
	}
}

void SetupPalmStem(const mapthing_t *mthing, mobj_t *mobj)
{
	const int32_t leaves = (std::abs(mthing->args[0] % 256) + 5) % 256;
	// Random draws are taken in a fixed order: the lean, then the first leaf's angle, then one
	// frame per leaf that was spawned. Moving one shifts the results of those after it.
	mobj->rollangle = FixedAngle(P_RandomRange(kSetupRandom, -40, 20) * FRACUNIT);
	// The height is brought back to scale 1 because the offsets are multiplied by the scale again
	// at the spawn.
	const fixed16_t h = mobj->scale > 0 ? FixedDiv(mobj->height, mobj->scale) : 0;
	const fixed16_t w = 2 * mobj->info->radius;
	const fixed16_t rc = CosOf(mobj->rollangle), rs = SinOf(mobj->rollangle);
	// Turns the point (w, h) by the lean to find the crown: r is its distance along the stem's
	// facing and v its height. With no lean, r equals w and v equals h.
	const fixed16_t r = FixedMul(w, rc) - FixedMul(h, rs);
	const fixed16_t v = FixedMul(w, rs) + FixedMul(h, rc);
	if (leaves == 0)
		return;
	const binangle_t step = FixedAngle((360 / leaves) * FRACUNIT);
	binangle_t a = FixedAngle(P_RandomRange(kSetupRandom, 0, 359) * FRACUNIT);
	const fixed16_t d = mobjinfo[MT_SUNBEAMPALM_LEAF].radius;
	for (int32_t k = 0; k < leaves; k++, a += step)
	{
		const fixed16_t x = FixedMul(r, CosOf(mobj->angle)) + FixedMul(d, CosOf(a));
		const fixed16_t y = FixedMul(r, SinOf(mobj->angle)) + FixedMul(d, SinOf(a));
		mobj_t *leaf = P_SpawnMobjFromMobjUnscaled(mobj, FixedMul(x, mobj->scale), FixedMul(y, mobj->scale),
			FixedMul(v, mobj->scale), MT_SUNBEAMPALM_LEAF);
		if (P_MobjWasRemoved(leaf))
			continue;
		leaf->angle = a;
		leaf->frame += P_RandomRange(kSetupRandom, 0, 4);
	}
}

// Whether the capsule rests on the floor or on a solid 3D floor.
bool CapsuleRests(const mobj_t *mobj)
{
	const sector_t *sector = mobj->subsector->sector;
	const bool flip = (mobj->eflags & MFE_VERTICALFLIP) != 0;
	const fixed16_t x = mobj->x, y = mobj->y;
	// Exact equality is meant: a capsule even a fraction of a unit off the surface counts as not
	// resting. A flipped one is measured with its top against the ceiling.
	if (mobj->z == (flip ? P_GetSectorCeilingZAt(sector, x, y) - mobj->height : P_GetSectorFloorZAt(sector, x, y)))
		return true;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		// Both flags must be present, so a 3D floor that is switched off or lets objects through
		// gives no support.
		if ((rover->fofflags & (FOF_EXISTS | FOF_BLOCKOTHERS)) != (FOF_EXISTS | FOF_BLOCKOTHERS))
			continue;
		const fixed16_t rest = flip ? P_GetFFloorBottomZAt(rover, x, y) - mobj->height : P_GetFFloorTopZAt(rover, x, y);
		if (mobj->z == rest)
			return true;
	}
	return false;
}

void SetupBattleCapsule(const mapthing_t *mthing, mobj_t *mobj)
{
	if (!CapsuleRests(mobj))
	{
		mobj->flags |= MF_NOGRAVITY;
		mobj->extravalue1 = 1;
	}
	if (mthing->args[0] && mthing->args[1] && mapthing_hooks.moving_capsule)
		mapthing_hooks.moving_capsule(mthing, mobj);
	// Read after the hook has run, so a change it makes to extravalue1 would also decide which
	// support is shown.
	const int32_t supportstate = mobj->extravalue1 ? S_BATTLECAPSULE_SUPPORTFLY : S_BATTLECAPSULE_SUPPORT;
	struct part_t
	{
		int32_t state, count;
	};
	const part_t parts[] = {{S_BATTLECAPSULE_TOP, 1}, {S_BATTLECAPSULE_BUTTON, 1}, {supportstate, 4},
		{S_BATTLECAPSULE_SIDE1, 8}};
	// Chains up to 14 pieces (1 + 1 + 4 + 8) from the capsule through hnext. prev advances only
	// past a piece that survived, so a failed one leaves no gap in the chain.
	mobj_t *prev = mobj;
	for (const part_t &part : parts)
		for (int32_t k = 0; k < part.count; k++)
		{
			mobj_t *piece = P_SpawnMobj(mobj->x, mobj->y, mobj->z, MT_BATTLECAPSULE_PIECE);
			if (P_MobjWasRemoved(piece))
				continue;
			P_SetTarget2(&piece->target, mobj);
			// The index restarts with each kind of part; for the eight sides its lowest bit also
			// alternates the two side states.
			piece->extravalue1 = k;
			const int32_t state = part.state == S_BATTLECAPSULE_SIDE1 && (k & 1) ? S_BATTLECAPSULE_SIDE2 : part.state;
			if (!P_SetMobjState(piece, state))
				continue;
			// The first piece gets no hprev to the capsule; it reaches it through target, as the
			// others do.
			if (prev != mobj)
				P_SetTarget2(&piece->hprev, prev);
			P_SetTarget2(&prev->hnext, piece);
			prev = piece;
		}
	if (mapthing_hooks.capsules_placed)
		++*mapthing_hooks.capsules_placed();
}

void SetupSprayCan(mobj_t *mobj, const mapthing_game_t &game)
{
	int32_t *placed = mapthing_hooks.spray_cans_placed ? mapthing_hooks.spray_cans_placed() : nullptr;
	const int32_t count = placed ? *placed : 0;
	if (count >= kMaxSprayCans || game.modeattacking || (game.tutorialchallenge == 2 && game.collectedcans == 0))
	{
		// SetupByType still reports success after this; P_SetupSpawnedMapThing notices the removal
		// by its own test.
		P_RemoveMobj(mobj);
		return;
	}
	DoubleScale(mobj);
	// The number must be stored before P_SprayCanInit, which reads it to choose the can. The total
	// is raised only afterwards, so the first can of a map gets 0.
	mobj->threshold = count;
	P_SprayCanInit(mobj);
	if (placed)
		++*placed;
}

void SetupAudience(const mapthing_t *mthing, mobj_t *mobj)
{
	if (mthing->args[2] & 1)
		mobj->flags |= MF_NOGRAVITY;
	if (mthing->args[2] & 2)
		mobj->flags2 |= MF2_BOSSNOTRAP;
	if (mthing->args[3])
		mobj->flags2 |= MF2_AMBUSH;
	Obj_AudienceInit(mobj, mthing, -1);
}

// The set-up of one type; false when the object must go.
bool SetupByType(mapthing_t *mthing, mobj_t *mobj, const mapthing_game_t &game)
{
	switch (mobj->type)
	{
	case MT_EMBLEM: return P_SetupEmblem(mthing, mobj);
	case MT_SPRAYCAN: SetupSprayCan(mobj, game); break;
	case MT_ANCIENTSHRINE:
		// Rounds to the nearest quarter turn, with an exact half going down: 45 degrees becomes 0
		// and 46 becomes 90.
		mobj->angle = (mobj->angle + ANGLE_45 - 1) & ~(ANGLE_90 - 1);
		DoubleScale(mobj);
		break;
	case MT_BALLOON:
		if (mthing->stringargs[0])
			mobj->color = static_cast<uint16_t>(get_number(mthing->stringargs[0]));
		if (mthing->args[0])
			mobj->flags2 |= MF2_AMBUSH;
		break;
	case MT_POGOSPRING: mobj->reactiontime++; break;
	case MT_SPIKE:
	case MT_WALLSPIKE: SetupSpike(mthing, mobj); break;
	case MT_CHEATCHECK:
		// Health has to be set before the duplicate test, which compares it. Several objects with
		// the same number add one to numcheatchecks between them.
		mobj->health = mthing->args[0] + 1;
		if (!P_MapAlreadyHasCheatcheck(mobj))
			numcheatchecks++;
		break;
	case MT_THZTREE: SetupTree(mthing, mobj); break;
	case MT_WATERDRIP: mobj->tics = mthing->args[0] + 105; break;
	case MT_KELP:
	case MT_DSZSTALAGMITE:
	case MT_DSZ2STALAGMITE:
		if (mthing->args[0])
			DoubleScale(mobj);
		break;
	case MT_FLAME:
		if (mthing->args[0])
			Corona(mobj, 20 * FRACUNIT);
		break;
	case MT_BLZSTATUE:
		if (mthing->args[1])
		{
			mobj->color = kGoldColor;
			mobj->colorized = true;
		}
		break;
	case MT_MACEPOINT:
	case MT_CHAINMACEPOINT:
	case MT_CHAINPOINT:
	case MT_FIREBARPOINT:
	case MT_CUSTOMMACEPOINT: P_SetupMace(mthing, mobj); break;
	case MT_CEZPOLE1:
	case MT_CEZPOLE2:
	{
		const binangle_t a = ThingAngle(mthing);
		mobj_t *banner = P_SpawnMobjFromMobj(mobj, 4 * CosOf(a), 4 * SinOf(a), 0,
			mobj->type == MT_CEZPOLE1 ? MT_CEZBANNER1 : MT_CEZBANNER2);
		if (!P_MobjWasRemoved(banner))
			banner->angle = mobj->angle + ANGLE_90;
		break;
	}
	case MT_CANDLE:
	case MT_CANDLEPRICKET:
		if (mthing->args[0])
			Corona(mobj, (mobj->type == MT_CANDLE ? 42 : 176) * FRACUNIT);
		break;
	case MT_FLAMEHOLDER: SetupFlameHolder(mthing, mobj); break;
	case MT_BIGTUMBLEWEED:
	case MT_LITTLETUMBLEWEED:
		if (mthing->args[0])
			PushTumbleweed(mobj);
		break;
	case MT_FLAMEJET:
	case MT_VERTICALFLAMEJET:
		mobj->movecount = mthing->args[0];
		mobj->threshold = mthing->args[1];
		mobj->movedir = mthing->args[2];
		if (mthing->args[3])
			mobj->flags2 |= MF2_AMBUSH;
		break;
	case MT_BIGFERN: SetupBigFern(mthing, mobj); break;
	case MT_JACKO1:
	case MT_JACKO2:
	case MT_JACKO3:
		if (!mthing->args[0])
		{
			mobj_t *overlay = P_SpawnMobjFromMobj(mobj, 0, 0, 0, MT_OVERLAY);
			if (!P_MobjWasRemoved(overlay))
			{
				P_SetTarget2(&overlay->target, mobj);
				P_SetMobjState(overlay, mobj->info->raisestate);
			}
		}
		break;
	case MT_HHZTREE_TOP: SetupHhzTree(mthing, mobj); break;
	case MT_PARTICLEGEN: P_SetupParticleGen(mthing, mobj); break;
	case MT_AMBIENT: SetupAmbient(mthing, mobj); break;
	case MT_AXIS:
		if (mthing->args[3])
			mobj->flags2 |= MF2_AMBUSH;
		// The lowest integer has no positive counterpart, so it is raised by one before std::abs.
		// An argument of -200 gives a radius of 200 units.
		mobj->radius = ArgUnits(std::abs(std::max(mthing->args[2], -INT32_MAX)));
		SetupAxis(mthing, mobj);
		break;
	case MT_AXISTRANSFER:
	case MT_AXISTRANSFERLINE: SetupAxis(mthing, mobj); break;
	case MT_SMASHINGSPIKEBALL:
		if (mthing->args[0] > 0)
			mobj->tics += mthing->args[0];
		break;
	case MT_TUBEWAYPOINT:
		// Both numbers are cut to 8 bits, 300 becoming 44, so the casts in the next call lose
		// nothing.
		mobj->threshold = mthing->args[0] & 0xFF;
		mobj->health = mthing->args[1] & 0xFF;
		P_AddTubeWaypoint(static_cast<uint8_t>(mobj->threshold), static_cast<uint8_t>(mobj->health), mobj);
		break;
	case MT_SKYBOX: P_InitSkyboxPoint(mobj, mthing); break;
	case MT_RANDOMITEM: SetupItemBox(mthing, mobj); break;
	case MT_ITEMCAPSULE: SetupItemCapsule(mthing, mobj, game); break;
	// The 16 random bits are moved to the top of the angle, which covers the whole circle: 0x4000
	// becomes 90 degrees. The cast to unsigned comes first so that the shift can't run into a sign
	// bit.
	case MT_BANANA: mobj->angle = static_cast<binangle_t>(P_RandomFixed(kSetupRandom)) << 16; break;
	case MT_VEDEVAR_CENTER: Obj_InitVedevarCenter(mobj, nullptr); break;
	case MT_DUELBOMB: SetupDuelBomb(mthing, mobj); break;
	case MT_WAYPOINT: SetupWaypoint(mthing, mobj, game); break;
	case MT_BOTHINT: SetupBotHint(mthing, mobj); break;
	case MT_RANDOMAUDIENCE: SetupAudience(mthing, mobj); break;
	case MT_ARKARROW: Obj_ArkArrowSetup(mobj, mthing); break;
	case MT_DASHRING:
	case MT_RAINBOWDASHRING: Obj_DashRingSetup(mobj, mthing); break;
	case MT_ADVENTUREAIRBOOSTER: Obj_AdventureAirBoosterSetup(mobj, mthing); break;
	case MT_SNEAKERPANEL: Obj_SneakerPanelSetup(mobj, mthing); break;
	case MT_SNEAKERPANELSPAWNER: Obj_SneakerPanelSpawnerSetup(mobj, mthing); break;
	case MT_AAZTREE_HELPER: SetupAazTree(mthing, mobj); return false;
	case MT_SUNBEAMPALM_STEM: SetupPalmStem(mthing, mobj); break;
	case MT_BATTLECAPSULE: SetupBattleCapsule(mthing, mobj); break;
	case MT_LOOPCENTERPOINT: Obj_InitLoopCenter(mobj); break;
	case MT_BATTLEUFO_SPAWNER: Obj_LinkBattleUFOSpawner(mobj); break;
	case MT_CHECKPOINT_END: Obj_LinkCheckpoint(mobj); break;
	case MT_SCRIPT_THING: Obj_TalkPointInit(mobj); break;
	case MT_BOSSARENACENTER: return VS_ArenaCenterInit(mobj, mthing);
	case MT_GGZFREEZETHRUSTER: Obj_FreezeThrusterInit(mobj); break;
	case MT_SIDEWAYSFREEZETHRUSTER: Obj_SidewaysFreezeThrusterInit(mobj); break;
	case MT_OBRUBALL:
	case MT_AIROBRUBALL: Obj_ObruBallInit(mobj); break;
	case MT_PATROLOBRUBALL: Obj_PatrolObruBallInit(mobj); break;
	case MT_VORN_CRATE:
	case MT_ICECAPBLOCK: Obj_TryCrateInit(mobj); break;
	case MT_SPEAR: Obj_SpearInit(mobj); break;
	case MT_BETA_EMITTER: Obj_FuelCanisterEmitterInit(mobj); break;
	case MT_SS_HOLOGRAM: Obj_SSHologramMapThingSpawn(mobj, mthing); break;
	case MT_SS_HOLOGRAM_ROTATOR: Obj_SSHologramRotatorMapThingSpawn(mobj, mthing); break;
	case MT_SS_COIN_CLOUD: Obj_SSCoinCloudMapThingSpawn(mobj, mthing); break;
	case MT_SS_GOBLET_CLOUD: Obj_SSGobletCloudMapThingSpawn(mobj, mthing); break;
	case MT_SS_LAMP: Obj_SSLampMapThingSpawn(mobj, mthing); break;
	case MT_SSWINDOW: Obj_SSWindowMapThingSpawn(mobj, mthing); break;
	default: break;
	}
	return true;
}

// Boss traps and the picture of a horizontal spring, for every type.
void CommonTail(const mapthing_t *mthing, mobj_t *mobj)
{
	if ((mobj->flags & MF_BOSS) && mthing->args[1])
		mobj->flags2 |= MF2_BOSSNOTRAP;
	if ((mobj->flags & MF_SPRING) && mobj->info->damage != 0 && mobj->info->mass == 0)
	{
		const binangle_t behind = mobj->angle + ANGLE_180;
		// The picture moves back by one radius, while the object itself stays in place: a spring
		// facing east gets a sprxoff of minus its radius.
		mobj->sprxoff = FixedMul(mobj->radius, CosOf(behind));
		mobj->spryoff = FixedMul(mobj->radius, SinOf(behind));
	}
}
} // namespace

bool P_SetupSpawnedMapThing(mapthing_t *mthing, mobj_t *mobj)
{
	const bool handled = mapthing_hooks.scripts_take_over && mapthing_hooks.scripts_take_over(mobj, mthing);
	// Tested before handled, because the hook may remove the object whichever answer it gives. An
	// object it claims and keeps skips both the type's set-up and CommonTail.
	if (P_MobjWasRemoved(mobj))
		return false;
	if (handled)
		return true;
	const mapthing_game_t game = mapthing_hooks.game ? mapthing_hooks.game() : mapthing_game_t{};
	if (!SetupByType(mthing, mobj, game))
	{
		P_RemoveMobj(mobj);
		return false;
	}
	if (P_MobjWasRemoved(mobj))
		return false;
	CommonTail(mthing, mobj);
	return true;
}

bool P_SetupEmblem(mapthing_t *mthing, mobj_t *mobj)
{
	const mapthing_game_t game = mapthing_hooks.game ? mapthing_hooks.game() : mapthing_game_t{};
	if (game.tutorialchallenge == 2)
		return false;
	mapthing_emblem_t emblem{};
	if (!mapthing_hooks.map_emblem || !mapthing_hooks.map_emblem(game.gamemap, mthing->tid, &emblem))
	{
		CONS_Alert(ALERT_WARNING, "P_SetupEmblem: No map emblem for map %d with tag %d found!\n", game.gamemap,
			mthing->tid);
		return false;
	}
	// The spawn state is the first of 26 consecutive letter states: 'C' selects the third, and a
	// character outside A to Z falls to the nearest end.
	const int32_t letter = std::clamp(emblem.sprite - 'A', 0, 25);
	if (!P_SetMobjState(mobj, mobj->info->spawnstate + letter))
		return false;
	// Stored one higher than the index, so the first emblem doesn't get a health of 0.
	mobj->health = emblem.index + 1;
	mobj->color = emblem.color;
	mobj->frame &= ~kFrameTransMask;
	if (emblem.timed)
		mobj->reactiontime = emblem.var;
	if (!emblem.follower)
		return true;
	std::string name = emblem.textvar ? emblem.textvar : "";
	std::replace(name.begin(), name.end(), '_', ' ');
	int32_t mode = 0;
	// Without the hook the result is -1, which takes the same path as a name that isn't found.
	const int32_t follower = mapthing_hooks.follower ? mapthing_hooks.follower(name.c_str(), &mode) : -1;
	if (follower < 0)
	{
		CONS_Alert(ALERT_WARNING, "P_SetupEmblem: Follower \"%s\" on emblem for map %d with tag %d not found!\n",
			emblem.textvar ? emblem.textvar : "", game.gamemap, mthing->tid);
		return false;
	}
	mobj->flags2 |= MF2_STRONGBOX;
	if (mode == 1)
		mobj->flags &= ~(MF_NOGRAVITY | MF_NOCLIPHEIGHT);
	// This call may remove the object, so it is tested again before success is reported.
	Obj_AudienceInit(mobj, nullptr, follower);
	if (P_MobjWasRemoved(mobj))
	{
		CONS_Alert(ALERT_WARNING,
			"P_SetupEmblem: Follower \"%s\" causes emblem for map %d with tag %d to be removed immediately!\n",
			emblem.textvar ? emblem.textvar : "", game.gamemap, mthing->tid);
		return false;
	}
	return true;
}

void P_SprayCanInit(mobj_t *mobj)
{
	const mapthing_game_t game = mapthing_hooks.game ? mapthing_hooks.game() : mapthing_game_t{};
	const mapheader_t *header = game.header;
	// Without a header the number is set beyond any can count, so the branch for a can already
	// tied to this map is skipped.
	int32_t can = header ? header->spraycancache : INT32_MAX;
	uint16_t color = 0;
	const auto colorof = [&](int32_t c) {
		return mapthing_hooks.spray_can_color && mapthing_hooks.spray_can_color(c, &color);
	};
	if (can < game.spraycans)
	{
		mobj->renderflags = RF_TRANS50;
		if (colorof(can))
			mobj->color = color;
		return;
	}
	if (game.addedmap)
	{
		mobj->renderflags = RF_DONTDRAW;
		return;
	}
	// Counts on from the cans collected so far: with 3 collected, the object numbered 1 shows can
	// 4. If there is no such can, or no colour for it, the object stays in the map but isn't
	// drawn.
	can = game.collectedcans + (mobj->threshold & 0xFF);
	mobj->renderflags = 0;
	if (can < game.spraycans && colorof(can))
		mobj->color = color;
	else
		mobj->renderflags = RF_DONTDRAW;
}

void P_InitSkyboxPoint(mobj_t *mobj, const mapthing_t *mthing)
{
	const int32_t id = mthing->tid;
	if (id < 0 || id >= NUMSKYBOXPOINTS)
	{
		CONS_Debug(DBG_GAMELOGIC, "P_InitSkyboxPoint: Skybox ID %d of mapthing %s is not between 0 and 15!\n", id,
			P_MapThingName(mthing).c_str());
		return;
	}
	// Each ID has a centre slot and a view slot, chosen by the first argument. A later thing with
	// the same ID and kind replaces the earlier one.
	P_SetTarget2(mthing->args[0] ? &skyboxcenterpnts[id] : &skyboxviewpnts[id], mobj);
}

bool P_MapAlreadyHasCheatcheck(const mobj_t *mobj)
{
	// The list is a ring whose head is no object, so the walk ends on coming back to it. The cast
	// relies on the thinker being the first member of mobj_t.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *other = reinterpret_cast<const mobj_t *>(th);
		if (other == mobj || P_MobjWasRemoved(other))
			continue;
		if (other->type == MT_CHEATCHECK && other->health == mobj->health)
			return true;
	}
	return false;
}

void P_SnapToFinishLine(mobj_t *mobj)
{
	// With no line of this special found, the object keeps its place.
	const line_t *line = P_FindNearestLine(mobj->x, mobj->y, mobj->subsector->sector, kFinishLineSpecial);
	if (!line)
		return;
	vertex_t point{};
	P_ClosestPointOnLine(mobj->x, mobj->y, line, &point);
	// The object is unlinked before x and y change and linked again after, because the lists it
	// belongs to depend on its position. Its z is left alone.
	P_UnsetThingPosition(mobj);
	mobj->x = point.x;
	mobj->y = point.y;
	P_SetThingPosition(mobj);
}
