// Breakable boxes: the wooden crate (and its didud kind, which only a
// sneaker or a punt breaks, and which crushes what it traps when it moves up
// or down) and the ice block. A box is a floor picture with five faces; a hit
// squashes it, bursts it into debris, lets the boxes stacked on it fall, and
// it blinks out after ten tics.
#include <algorithm>

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_hitlag.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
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
#include "render/r_things.h"
#include "world/p_setup.h"

namespace
{

using behave::Gone;

// Obj_TryCrateInit sizes the body, spawns its faces and chains them behind it through hnext, while
// a face's owner points back to the body. Obj_TryCrateTouch passes a touch on as damage, and
// Obj_TryCrateDamage either refuses a hit or starts the break by setting fuse. From then on fuse
// marks the box as broken: touches and hits are ignored while Obj_TryCrateThink counts it down.
// Init has to run first, since it leaves the debris state and the break sound in extravalue1 and
// extravalue2 for Debris.
constexpr randclass_t kDebrisStream = 3;
constexpr int32_t kBreakTics = 10;
constexpr fixed16_t kSquash = 52428, kStretch = 78643; // 0.8 and 1.2

// A box kind's pictures: the body's frame, the top face's and the side faces', its debris state and break sound.
struct box_config
{
	uint32_t body, top, side;
	int32_t debris, sound, sprite;
};

// Squash shows the frame after a side's own, so the side numbers leave room for a second picture:
// 0 leads to 1 and 8 to 9.
box_config ConfigOf(const mobj_t *box)
{
	if (box->type == MT_ICECAPBLOCK)
		return {6, 6, 0, S_ICECAPBLOCK_DEBRIS, sfx_v3u82, states[S_ICECAPBLOCK_DEBRIS].sprite};
	if (Obj_VornCrateIsDidud(box))
		return {11, 10, 8, S_VORN_CRATE_DEBRIS_DIDUD, sfx_cratem, states[S_VORN_CRATE_DEBRIS].sprite};
	return {3, 2, 0, S_VORN_CRATE_DEBRIS, sfx_cratew, states[S_VORN_CRATE_DEBRIS].sprite};
}

bool IsBox(const mobj_t *mo)
{
	return mo->type == MT_VORN_CRATE || mo->type == MT_ICECAPBLOCK;
}

// The body and its faces.
std::vector<mobj_t *> Pieces(mobj_t *box)
{
	std::vector<mobj_t *> pieces = behave::ChainLinks(box->hnext, &mobj_t::hnext);
	pieces.insert(pieces.begin(), box);
	return pieces;
}

// This never stops the search, so one pass reaches all the boxes in a cell. It compares no
// heights, so a box standing beside the broken one loses its ground flag too.
int32_t Release(mobj_t *mo)
{
	if (IsBox(mo))
		mo->eflags &= ~MFE_ONGROUND;
	return BMIT_CONTINUE;
}

// The boxes in the blockmap cells the box covers lose their footing (those stacked on it fall).
void ReleaseStacked(const mobj_t *box)
{
	if (!blockmap)
		return;
	// Turns a map offset into a cell number. Cells are 128 units wide, so an offset of 300 units
	// gives cell 2; the clamp keeps a box that hangs over the map's edge on the outermost cells.
	const auto block = [](fixed16_t offset, int32_t count) {
		const int64_t b = static_cast<int64_t>(offset) >> (FRACBITS + 7);
		return static_cast<int32_t>(std::clamp<int64_t>(b, 0, count - 1));
	};
	const int32_t xl = block(box->x - box->radius - bmaporgx, bmapwidth);
	const int32_t xh = block(box->x + box->radius - bmaporgx, bmapwidth);
	const int32_t yl = block(box->y - box->radius - bmaporgy, bmapheight);
	const int32_t yh = block(box->y + box->radius - bmaporgy, bmapheight);
	for (int32_t by = yl; by <= yh; by++)
		for (int32_t bx = xl; bx <= xh; bx++)
			P_BlockThingsIterator(bx, by, Release);
}

// An inflictor without a player never qualifies. The pointer itself must not be null.
bool BreaksDidud(const mobj_t *inflictor)
{
	const player_t *player = inflictor->player;
	return player && (player->sneakertimer || K_PlayerCanPunt(player));
}

// A didud crate moving up or down crushes what fills the gap between it and that one's ceiling or floor.
void Crush(mobj_t *crate, mobj_t *inflictor)
{
	if (crate->momz == 0)
		return;
	// With the inflictor's ceiling at 200 and the crate's top at 168 the gap is 32, so a kart 48
	// high no longer fits and is crushed.
	const fixed16_t gap = crate->momz > 0 ? inflictor->ceilingz - (crate->z + crate->height)
										  : crate->z - inflictor->floorz;
	const bool overlaps = std::abs(static_cast<int64_t>(crate->x) - inflictor->x) <
			static_cast<int64_t>(crate->radius) + inflictor->radius &&
		std::abs(static_cast<int64_t>(crate->y) - inflictor->y) <
			static_cast<int64_t>(crate->radius) + inflictor->radius;
	if (gap <= inflictor->height && overlaps)
		P_DamageMobj(inflictor, crate, nullptr, 1, DMG_CRUSHED);
}

void Squash(mobj_t *box)
{
	for (mobj_t *piece : Pieces(box))
	{
		const bool paper = (piece->frame & FF_PAPERSPRITE) != 0;
		// The old scales are set too, so drawing doesn't blend from the former size.
		piece->spritexscale = piece->old_spritexscale = kSquash;
		piece->spriteyscale = piece->old_spriteyscale = paper ? kStretch : kSquash;
		// The sum is masked so that the flag bits in the same word, FF_PAPERSPRITE among them,
		// survive.
		if (paper)
			piece->frame = (piece->frame & ~FF_FRAMEMASK) | (((piece->frame & FF_FRAMEMASK) + 1) & FF_FRAMEMASK);
		// Offsets change with the pictures so that the faces still meet: a side 64 units out moves
		// in to about 51, and a top at 128 rises to about 154.
		piece->sprxoff = FixedMul(piece->sprxoff, kSquash);
		piece->spryoff = FixedMul(piece->spryoff, kSquash);
		piece->sprzoff = FixedMul(piece->sprzoff, kStretch);
	}
}

void Debris(mobj_t *box, const mobj_t *inflictor)
{
	const int32_t state = box->extravalue1;
	if (state <= S_NULL || state >= NUMSTATES)
		return;
	// Height and draws are whole units; multiplying a draw by the scale makes it a fixed-point
	// offset.
	const int32_t h = box->info->height / FRACUNIT;
	const fixed16_t s = box->scale;
	for (int32_t i = 0; i < 6; i++)
	{
		const int32_t r1 = P_RandomRange(kDebrisStream, -h, h), r2 = P_RandomRange(kDebrisStream, -h, h);
		const int32_t r3 = P_RandomRange(kDebrisStream, 0, h);
		mobj_t *bit = P_SpawnMobj(box->x + r1 * s, box->y + r2 * s, box->z + r3 * s, MT_BOX_DEBRIS);
		if (Gone(bit))
			continue;
		P_SetScale(bit, s / 2);
		bit->destscale = s;
		P_SetMobjState(bit, state);
		if (Gone(bit))
			continue;
		// An inflictor moving 40 units a tic along x adds 5 to a bit's x speed and 10 to its rise.
		bit->momx = P_RandomRange(kDebrisStream, -4, 4) * s + inflictor->momx / 8;
		bit->momy = P_RandomRange(kDebrisStream, -4, 4) * s + inflictor->momy / 8;
		bit->momz = P_RandomRange(kDebrisStream, 0, 4) * s + FixedHypot(inflictor->momx, inflictor->momy) / 4;
		if (i == 0 && box->extravalue2)
			behave::Sound(bit, box->extravalue2);
	}
}

} // namespace

bool Obj_VornCrateIsDidud(const mobj_t *crate)
{
	return crate && crate->type == MT_VORN_CRATE && crate->args[0] != 0;
}

void Obj_TryCrateInit(mobj_t *box)
{
	if (!IsBox(box))
		return;
	const fixed16_t height = box->info->height;
	// Brings the box to 128 units tall at scale one, so an info height of 64 units doubles the
	// scale. For tiny raw heights the quotient would outgrow 32 bits, so they take the largest
	// factor instead.
	const fixed16_t s = std::abs(height) <= 512 ? FixedMul(box->scale, 0x7FFFFFFF)
												: FixedMul(box->scale, FixedDiv2(128 * FRACUNIT, height));
	box->destscale = s;
	P_SetScale(box, s);
	const box_config config = ConfigOf(box);
	box->sprite = config.sprite;
	box->frame = config.body | FF_FLOORSPRITE;
	box->renderflags |= RF_NOSPLATBILLBOARD;
	box->angle = 0;

	const struct
	{
		uint32_t frame;
		fixed16_t x, y, z;
		binangle_t angle;
	} faces[] = {
		{config.top | FF_FLOORSPRITE, 0, 0, box->height, 0},
		{config.side | FF_PAPERSPRITE, -box->radius, 0, 0, ANGLE_270},
		{config.side | FF_PAPERSPRITE, 0, -box->radius, 0, 0},
		{config.side | FF_PAPERSPRITE, box->radius, 0, 0, ANGLE_90},
		{config.side | FF_PAPERSPRITE, 0, box->radius, 0, ANGLE_180},
	};
	// This trails the last face that did spawn, so a failed spawn leaves no break in the chain.
	mobj_t *prev = box;
	for (const auto &f : faces)
	{
		mobj_t *face = P_SpawnMobjFromMobjUnscaled(box, 0, 0, 0, MT_BOX_SIDE);
		if (Gone(face))
			continue;
		face->sprite = config.sprite;
		face->frame = f.frame;
		face->renderflags |= RF_NOSPLATBILLBOARD;
		// Faces share the body's origin and stand apart by sprite offsets alone, which is why
		// following the box needs no per-face arithmetic.
		face->sprxoff = f.x;
		face->spryoff = f.y;
		face->sprzoff = f.z;
		face->angle = f.angle;
		P_SetTarget2(&face->owner, box);
		P_SetTarget2(&prev->hnext, face);
		prev = face;
	}
	box->extravalue1 = config.debris;
	box->extravalue2 = config.sound;
}

void Obj_BoxSideThink(mobj_t *face)
{
	mobj_t *box = face->owner;
	// Obj_TryCrateThink removes the body alone; a face notices that here and removes itself.
	if (!box || Gone(box))
	{
		P_RemoveMobj(face);
		return;
	}
	P_MoveOrigin(face, box->x, box->y, box->z);
	// Copying the flags makes the faces blink with the body.
	face->renderflags = box->renderflags;
}

void Obj_TryCrateTouch(mobj_t *box, mobj_t *toucher)
{
	if (box->fuse)
		return;
	P_DamageMobj(box, toucher, nullptr, 1, DMG_NORMAL);
	// Damage may remove either object, so both are tested again. A toucher able to break a didud
	// crate keeps its course through a wooden one as well.
	if (Gone(toucher) || Gone(box) || BreaksDidud(toucher))
		return;
	K_ZudaSolidBounce(toucher, box);
}

bool Obj_TryCrateDamage(mobj_t *box, mobj_t *inflictor)
{
	if (box->fuse || !inflictor || Gone(inflictor))
		return false;
	if (Obj_VornCrateIsDidud(box) && !BreaksDidud(inflictor))
	{
		Crush(box, inflictor);
		return false;
	}
	K_AddHitLag(inflictor, 3, false);
	box->fuse = kBreakTics;
	Squash(box);
	Debris(box, inflictor);
	ReleaseStacked(box);
	return true;
}

bool Obj_TryCrateThink(mobj_t *box)
{
	if (!box->fuse)
		return true;
	// A fuse of 10 gives ten toggles, and the tenth call removes the box.
	box->renderflags ^= RF_DONTDRAW;
	if (--box->fuse > 0)
		return true;
	// This reads the box's position, so it comes before the removal. It also frees boxes that
	// regained their footing during the blink.
	ReleaseStacked(box);
	P_RemoveMobj(box);
	return false;
}
