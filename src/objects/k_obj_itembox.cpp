// Item boxes: how a box looks each tic (the colour of the nearest player who
// may take it, its bob and pulse, the ring-box look turning into the item-box
// look), the boxes hidden at the level start and revealed at the start signal
// (or replaced by paper item spots in battles), the scale cap of grown boxes,
// the burst of debris and dust when a box is popped, and the colour morph of a
// hit drop target.
#include <algorithm>
#include <climits>

#include "game/g_game.h"
#include "info/info.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "race/k_specialstage.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;
using behave::Sin;

constexpr randclass_t kBoxStream = 3, kDustStream = 0;
constexpr int32_t kItemBoxLookAge = 105; // tics after which a ring box shows the item-box look
constexpr uint16_t kWhite = 1, kBlack = 5;
constexpr uint32_t kAdditive = RF_ADD;
constexpr uint32_t kHiddenTranslucency = 3u << RF_TRANSSHIFT; // 30%

bool Rules(uint32_t rule)
{
	return (gametyperules & rule) != 0;
}

bool PaperItemBattle()
{
	return Rules(GTR_PAPERITEMS) && !Rules(GTR_CIRCUIT) && !battleprisons;
}

// The flags of an intangible box, changed with the box out of the blockmap.
void SetIntangible(mobj_t *box, bool intangible)
{
	// The map code reads MF_NOBLOCKMAP to decide whether an object has blockmap links to undo or
	// make, so the flags may change only between the unlink and the relink. Changed while linked,
	// a hidden box would leave a stale link behind.
	P_UnsetThingPosition(box);
	if (intangible)
		box->flags |= MF_NOCLIPTHING | MF_NOBLOCKMAP;
	else
		box->flags &= ~(MF_NOCLIPTHING | MF_NOBLOCKMAP);
	P_SetThingPosition(box);
}

fixed16_t Distance3D(const mobj_t *a, const mobj_t *b)
{
	return FixedHypot(R_PointToDist2(a->x, a->y, b->x, b->y), b->z - a->z);
}

// The nearest player in the game who may take the box now, within 8192 units at the box's scale.
const player_t *NearestTaker(const mobj_t *box)
{
	const uint8_t kind = (box->flags2 & MF2_BOSSDEAD) ? 2 : 1;
	// The product needs 64 bits: at a box scale of 4.0 it is 8192 * 262144 = 2^31, one past the
	// largest int32_t.
	const int64_t range = 8192LL * box->scale; // a large box's range saturates with its distances
	// The distances first, then the pickup rules nearest first (the lower slot on a tie): the rules ask the game's
	// state, dearer than a distance.
	constexpr int64_t kNone = INT64_MAX;
	// Slots that can't take a box hold kNone, which is larger than the widest possible range and
	// so fails the range test below without a flag of its own.
	int64_t distance[MAXPLAYERS];
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *player = &players[i];
		const bool racing = playeringame[i] && !player->spectator && behave::Live(player->mo);
		distance[i] = racing ? Distance3D(box, player->mo) : kNone;
	}
	// Each refused candidate is struck out with kNone before the next round, so the loop ends
	// after at most MAXPLAYERS refusals, with null once nobody is left in range.
	for (;;)
	{
		int32_t nearest = -1;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (distance[i] <= range && (nearest < 0 || distance[i] < distance[nearest]))
				nearest = i;
		if (nearest < 0)
			return nullptr;
		const player_t *player = &players[nearest];
		if (P_CanPickupItem(player, PICKUP_ITEMBOX) && !P_IsPickupCheesy(player, kind))
			return player;
		distance[nearest] = kNone;
	}
}

// The bob over 70 tics and the pulse over 87 (between 2/3 and 1).
void BobAndPulse(mobj_t *box)
{
	// cvmem keeps counting up, and the cast to a binary angle wraps it into a turn. At cvmem 35
	// the bob is half a turn in, the sine is about 0 and the sprite sits at 12 units, midway
	// between its limits of 0 and 24.
	const binangle_t bob = static_cast<binangle_t>((static_cast<int64_t>(box->cvmem) * ANGLE_MAX / 70));
	const binangle_t pulse = static_cast<binangle_t>((static_cast<int64_t>(box->cvmem) * ANGLE_MAX / 87));
	box->spriteyoffset = 12 * FRACUNIT + 12 * Sin(bob);
	// The sine is first moved to the range 0 to 1. A sine of 0 gives a wave of 1/2 and so a sprite
	// scale of 2/3 + 1/6 = 5/6.
	const fixed16_t wave = (FRACUNIT + Sin(pulse)) / 2;
	box->spritexscale = box->spriteyscale = 2 * FRACUNIT / 3 + wave / 3;
	box->cvmem++;
}

// Decides whether the age counter runs at all. Boxes with a fuse, intangible boxes and those
// marked MF2_BOSSDEAD keep their look, as do boxes in time attack unless it is the SPB kind or a
// special stage.
bool AgesTowardItemLook(const mobj_t *box)
{
	if (box->type != MT_RANDOMITEM || box->fuse || (box->flags & MF_NOCLIPTHING) || (box->flags2 & MF2_BOSSDEAD))
		return false;
	if (K_ThunderDome())
		return false;
	return !modeattacking || (modeattacking & ATTACKING_SPB) || specialstageinfo.valid;
}

void AgeLook(mobj_t *box)
{
	// A box already there at tic 0 jumps straight to the full age and changes its look at once;
	// one that appears later has to count up to 105.
	box->extravalue1 = leveltime == 0 ? kItemBoxLookAge : box->extravalue1 + 1;
	const int32_t state = static_cast<int32_t>(box->state - states);
	const bool ringlook = state >= S_RINGBOX1 && state <= S_RINGBOX12;
	// The offset into the ring animation carries over, so S_RINGBOX5 becomes S_RANDOMITEM1 + 4 and
	// the spin doesn't jump. Both runs of states must therefore stay in the same order and of the
	// same length.
	if (ringlook && (box->extravalue1 == kItemBoxLookAge || specialstageinfo.valid))
		P_SetMobjState(box, S_RANDOMITEM1 + (state - S_RINGBOX1));
}

bool ShowsItemLook(const mobj_t *box)
{
	return box->type == MT_RANDOMITEM && box->extravalue1 > kItemBoxLookAge - 1;
}

// The popper's speed as a share of its top speed (1 without a player).
fixed16_t SpeedRatio(const mobj_t *popper)
{
	if (!popper || !popper->player)
		return FRACUNIT;
	const fixed16_t top = K_GetZudaSpeed(popper->player, false, false);
	return top > 0 ? FixedDiv(popper->player->speed, top) : FRACUNIT;
}

// Throws one piece. The kind, 0 for large and 1 for small, is kept in extravalue1, and threshold
// holds the bounces left; Obj_ItemDebrisThink and Obj_ItemDebrisBounce read both later.
void SpawnDebris(mobj_t *box, binangle_t direction, fixed16_t speed, fixed16_t factor, int32_t kind, binangle_t offset)
{
	mobj_t *debris = P_SpawnMobjFromMobj(box, 0, 0, 0, MT_ITEM_DEBRIS);
	if (!debris)
		return;
	debris->extravalue1 = kind;
	debris->threshold = 1;
	P_InstaThrust(debris, direction + offset, speed);
	debris->momz = FixedMul(factor, (kind == 0 ? 35 : 24) * FRACUNIT) * P_MobjFlip(box);
	debris->destscale = FixedMul(3 * debris->scale, factor);
	P_SetScale(debris, debris->destscale);
	debris->color = box->color;
	// A box that still has the ring look gives white pieces instead of pieces in the taker's
	// colour.
	if (!ShowsItemLook(box))
	{
		debris->color = kWhite;
		debris->colorized = true;
	}
}

void SpawnDust(mobj_t *box, mobj_t *popper, fixed16_t launch)
{
	// Half the radius in whole units with the box's scale divided out, because P_SpawnMobjFromMobj
	// scales the offsets again. A radius of 48 at scale 1.0 and one of 96 at scale 2.0 both give
	// 24.
	const int32_t t = std::max(1, box->radius / FRACUNIT / 2 * FRACUNIT / std::max(1, box->scale));
	const fixed16_t base = 90 * box->scale;
	// At least 1.0, as the numerator can't fall below base. With both scales at 1.0, a popper at
	// 1.5 times top speed has a launch of 112.5 against 90, so the dust grows by 1.25.
	const fixed16_t grow = FixedDiv(std::max(launch, base), std::max(1, base));
	for (int32_t i = 0; i < 10; i++)
	{
		// The three draws stand in separate statements to fix their order. Inside one argument
		// list the order would be unspecified, and the synchronised random stream could give
		// different offsets on different builds.
		const fixed16_t dx = P_RandomRange(kDustStream, -t, t) * FRACUNIT;
		const fixed16_t dy = P_RandomRange(kDustStream, -t, t) * FRACUNIT;
		const fixed16_t dz = P_RandomRange(kDustStream, 0, 4 * t) * FRACUNIT;
		mobj_t *dust = P_SpawnMobjFromMobj(box, dx, dy, dz, MT_SPINDASHDUST);
		if (!dust)
			continue;
		if (popper)
			dust->color = popper->color;
		dust->colorized = true;
		dust->destscale = FixedMul(dust->destscale, grow);
		P_SetScale(dust, FixedMul(dust->scale, grow));
		dust->momz = dust->scale * P_MobjFlip(dust);
		dust->angle = R_PointToAngle2(box->x, box->y, dust->x, dust->y);
		P_InstaThrust(dust, dust->angle, 3 * dust->scale);
		if (popper)
		{
			// Added after P_InstaThrust, which overwrites momx and momy.
			dust->momx += popper->momx;
			dust->momy += popper->momy;
			dust->momz += popper->momz;
		}
	}
}

} // namespace

fixed16_t Obj_RandomItemScale(fixed16_t scale)
{
	const fixed16_t radius = mobjinfo[MT_RANDOMITEM].radius;
	// The cap keeps the grown radius at 128 units or less. A tiny radius would overflow the
	// division (128 units over a raw 256 is already 2^31), so up to 512 there is no cap.
	const fixed16_t cap = radius > 512 ? FixedDiv(128 * FRACUNIT, radius) : INT32_MAX;
	return std::min(static_cast<fixed16_t>(std::min<int64_t>(3LL * scale, INT32_MAX)), cap);
}

void Obj_RandomItemSpawn(mobj_t *box)
{
	// A random start from 0 to 86 keeps neighbouring boxes from bobbing in step.
	box->cvmem = P_RandomKey(kBoxStream, 87);
	if (box->type == MT_RANDOMITEM && Rules(GTR_BUMPERS))
	{
		box->extravalue1 = kItemBoxLookAge;
		P_SetMobjState(box, S_RANDOMITEM1);
		if (Gone(box))
			return;
	}
	if (leveltime == 0)
	{
		// Marks the box as present from the level start, which Obj_RandomItemSpawnIn looks for.
		// Circuit games set the mark too but leave the box visible and solid.
		box->flags2 |= MF2_BOSSFLEE;
		if (!Rules(GTR_CIRCUIT))
		{
			SetIntangible(box, true);
			box->renderflags = (box->renderflags & ~(RF_BLENDMASK | RF_TRANSMASK)) | kAdditive | kHiddenTranslucency;
		}
	}
	// Builds on the current destscale, so a second call on the same box would enlarge it again.
	box->destscale = Obj_RandomItemScale(box->destscale);
	P_SetScale(box, box->destscale);
}

// Returns false when the box has been removed, and the caller must not touch it after that. The
// swap or reveal happens on the single tic where leveltime equals starttime.
bool Obj_RandomItemSpawnIn(mobj_t *box)
{
	const bool hidden = (box->flags2 & MF2_BOSSFLEE) != 0;
	if (hidden && PaperItemBattle())
		box->renderflags |= RF_DONTDRAW;
	if (leveltime != starttime || Rules(GTR_CIRCUIT) || !hidden)
		return true;
	if (PaperItemBattle())
	{
		mobj_t *spot = P_SpawnMobj(box->x, box->y, box->z, MT_PAPERITEMSPOT);
		if (spot)
		{
			// The map thing passes to the spot, and the box lets go of it before being removed, so
			// that the two don't share one spawn point.
			spot->spawnpoint = box->spawnpoint;
			if (spot->spawnpoint)
				spot->spawnpoint->mobj = spot;
			box->spawnpoint = nullptr;
		}
		P_RemoveMobj(box);
		return false;
	}
	box->flags2 &= ~MF2_BOSSFLEE;
	box->renderflags &= ~(RF_BLENDMASK | RF_TRANSMASK | RF_DONTDRAW);
	SetIntangible(box, false);
	P_SpawnMobjFromMobj(box, 0, 0, 0, MT_EXPLODE);
	nummapboxes++;
	return true;
}

void Obj_RandomItemVisuals(mobj_t *box)
{
	const player_t *taker = NearestTaker(box);
	box->color = taker ? taker->mo->color : kBlack;
	box->colorized = false;
	BobAndPulse(box);
	if (AgesTowardItemLook(box))
		AgeLook(box);
}

void Obj_SpawnItemDebrisEffects(mobj_t *box, mobj_t *popper)
{
	if (Gone(popper))
		popper = nullptr;
	const fixed16_t launch = FixedMul(75 * mapobjectscale, SpeedRatio(popper));
	if (mobj_t *cloud = P_SpawnMobjFromMobj(box, 0, 0, 0, MT_ITEM_DEBRIS_CLOUD_SPAWNER))
	{
		P_SetTarget2(&cloud->target, popper);
		K_ZudaSound(cloud, "sfx_kc2e", 255);
		K_ZudaSound(cloud, "sfx_s1c9", 255);
	}
	const binangle_t direction = popper ? K_MomentumAngleEx(popper, 6 * popper->scale) : box->angle;
	// The debris speed has a floor of 80 units at the box's scale, so factor is at least 1.0. With
	// both scales at 1.0, full speed gives 75 and is raised to 80; 1.6 times full speed gives 120
	// and a factor of 1.5.
	const fixed16_t base = 80 * box->scale;
	const fixed16_t speed = std::max(base, launch);
	const fixed16_t factor = FixedDiv(speed, std::max(1, base));
	constexpr binangle_t kLarge[] = {ANGLE_11hh, static_cast<binangle_t>(-ANGLE_11hh)};
	// Five small pieces fan out at 33.75 and 16.875 degrees to both sides and straight ahead,
	// around the two large ones at 11.25 degrees.
	constexpr binangle_t kSmall[] = {ANGLE_11hh * 3, ANGLE_11hh * 3 / 2, 0,
		static_cast<binangle_t>(-(ANGLE_11hh * 3 / 2)), static_cast<binangle_t>(-(ANGLE_11hh * 3))};
	for (const binangle_t offset : kLarge)
		SpawnDebris(box, direction, speed, factor, 0, offset);
	for (const binangle_t offset : kSmall)
		SpawnDebris(box, direction, speed, factor, 1, offset);
	SpawnDust(box, popper, launch);
}

void Obj_ItemDebrisThink(mobj_t *debris)
{
	if (debris->momz == 0)
	{
		P_KillMobj(debris, nullptr, nullptr, 0);
		return;
	}
	// Picks one of 30 steps of 12 degrees, from 0 to 348. The unsynchronised generator will do
	// here, as the roll is for show.
	debris->rollangle = static_cast<binangle_t>(M_RandomKey(30)) * (ANG1 * 12);
	if (debris->frame % 3 == 1)
		behave::Ghost(debris, 0, 3);
	if (debris->extravalue1 != 0)
		return;
	mobj_t *dust = P_SpawnMobjFromMobj(debris, 0, 0, 0, MT_SPINDASHDUST);
	if (!dust)
		return;
	P_SetScale(dust, debris->scale / 3);
	dust->destscale = dust->scale;
	dust->color = debris->color;
	dust->colorized = true;
	dust->momx = debris->momx / 4;
	dust->momy = debris->momy / 4;
	dust->momz = debris->momz / 4;
}

// Returns the new vertical speed. With a threshold of 1 the first bounce is allowed and the second
// kills the piece; falling at 20 units, a small piece leaves at 10 and a large one at 20.
fixed16_t Obj_ItemDebrisBounce(mobj_t *debris, fixed16_t mz)
{
	if (debris->threshold <= 0)
	{
		P_KillMobj(debris, nullptr, nullptr, 0);
		return 0;
	}
	debris->threshold--;
	K_ZudaSound(debris, "sfx_cdfm47", 255);
	return debris->extravalue1 == 1 ? -mz / 2 : -mz;
}

void Obj_BeginDropTargetMorph(mobj_t *target, int32_t color)
{
	mobj_t *morph = P_SpawnMobjFromMobj(target, 0, 0, 0, MT_DROPTARGET_MORPH);
	if (!morph)
		return;
	P_SetTarget2(&morph->target, target);
	morph->color = static_cast<uint16_t>(color);
	morph->colorized = true;
	morph->renderflags |= RF_FULLBRIGHT;
	morph->extravalue1 = 27;
	// The health is a stamp of the hit that began this morph: once the target's health differs,
	// the morph removes itself.
	morph->health = target->health;
}

bool Obj_DropTargetMorphThink(mobj_t *morph)
{
	mobj_t *target = morph->target;
	if (Gone(target) || target->health != morph->health)
	{
		P_RemoveMobj(morph);
		return false;
	}
	// The count runs from 27, so 26 calls follow the target while the translucency level falls
	// from 8 to 0, and the 27th completes the change.
	const int32_t old = morph->extravalue1--;
	if (old > 1)
	{
		behave::SetTranslucency(morph, morph->extravalue1 / 3);
		P_MoveOrigin(morph, target->x, target->y, target->z);
		return true;
	}
	// Lowering the health here also makes another morph begun at the same health drop out on its
	// next think.
	target->health--;
	target->color = morph->color;
	P_RemoveMobj(morph);
	return false;
}
