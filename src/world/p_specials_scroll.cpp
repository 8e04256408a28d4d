// Level specials: scrollers, friction and pushers.
#include <cstddef>

#include "console/console.h"
#include "core/m_misc.h"
#include "kart/k_zuda.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/p_interp.h"
#include "world/r_geometry.h"
#include "world/p_levelthinker.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

namespace
{

// The friction of an ordinary floor, and the part of a conveyor's speed an
// object standing on it takes each tic: 1.0 minus that friction.
constexpr fixed16_t kDefaultFriction = 0xF500;
constexpr fixed16_t kCarryFactor = 0xB00;

// The pointer must lie inside the global sectors array, because the index is simply its distance
// from the start. Thinkers store this index instead of a pointer.
int32_t SectorIndex(const sector_t *sector)
{
	return static_cast<int32_t>(sector - sectors);
}

template <typename Visit>
void ForEachTaggedSector(mtag_t tag, Visit visit)
{
	// The loop has no upper bound of its own: the first negative index ends it, so a tag that no
	// sector carries visits nothing.
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Sectors(tag, n);
		if (index < 0)
			return;
		visit(index);
	}
}

// The sectors a 510 or 541 line acts on: those of tag args[0], or its front
// sector when args[0] is 0.
template <typename Visit>
void ForEachAffectedSector(const line_t *line, Visit visit)
{
	const mtag_t tag = P_SpecialTag(line->args[0]);
	// The front sector is used for tag 0 only. A nonzero tag without matching sectors does not
	// fall back to it.
	if (tag != 0)
		ForEachTaggedSector(tag, visit);
	else if (line->frontsector)
		visit(SectorIndex(line->frontsector));
}

// ------------------------------------------------------------------ scrollers

scroller_t *AddScroller(int32_t type, fixed16_t dx, fixed16_t dy, int32_t control, int32_t affectee, bool accel,
	bool exclusive)
{
	scroller_t *s = P_NewLevelThinker<T_Scroll>();
	s->type = type;
	s->dx = dx;
	s->dy = dy;
	s->control = control;
	s->affectee = affectee;
	s->accel = accel;
	s->exclusive = exclusive;
	// The baseline is the sum of both plane heights, so a move of either plane shows up as a
	// difference; a floor rising by 8 while the ceiling drops by 8 cancels out. With control -1
	// there is no sector to index.
	if (control != -1)
		s->last_height = FixedWrapAdd(sectors[control].floorheight, sectors[control].ceilingheight);
	return s;
}

void AddSideScroller(std::size_t side, fixed16_t dx, fixed16_t dy, int32_t control, bool accel)
{
	// For SC_SIDE the affectee is an index into sides, not sectors. Side scrollers are created
	// non-exclusive.
	scroller_t *s = AddScroller(SC_SIDE, dx, dy, control, static_cast<int32_t>(side), accel, false);
	levelinterp_hooks.side_scroll(&s->thinker, &sides[side]);
}

// The driving sector and acceleration of a 502 or 510 line, from args[4] & 3:
// 0 none, 1 the front sector and accelerating, 2 or 3 the front sector.
void ScrollControl(const line_t *line, int32_t *control, bool *accel)
{
	// Only the low two bits are the mode; SpawnPlaneScrollers reads the bit of value 4 by itself.
	// An args[4] of 5 therefore gives mode 1. Without a front sector the control becomes -1 and
	// acceleration is dropped as well.
	const int32_t mode = line->args[4] & 3;
	*control = (mode != 0 && line->frontsector) ? SectorIndex(line->frontsector) : -1;
	*accel = mode == 1 && *control != -1;
}

// Scrollers for the sides that which chooses (0 front, 1 back, else both);
// false when the back side was asked for and the line has none.
bool ScrollSides(const line_t *line, int32_t which, fixed16_t dx, fixed16_t dy, int32_t control, bool accel)
{
	// A missing front side is skipped silently; only a missing back side is reported through the
	// result.
	if (which != 1 && line->sidenum[0] != NO_SIDEDEF)
		AddSideScroller(line->sidenum[0], dx, dy, control, accel);
	if (which == 0)
		return true;
	// When both sides were asked for, the front scroller already exists by now, so a result of
	// false does not mean that nothing was spawned.
	if (line->sidenum[1] == NO_SIDEDEF)
		return false;
	AddSideScroller(line->sidenum[1], dx, dy, control, accel);
	return true;
}

void SpawnLineScroller(std::size_t i)
{
	const line_t *line = &lines[i];
	const int32_t *args = line->args;
	// Shifting by 11 makes an argument of 32 one whole unit, since 32 << 11 is 65536. The
	// horizontal speed is negated here, whereas special 502 passes it on unchanged.
	if (!ScrollSides(line, args[0], FixedWrapSub(0, args[1] << 11), args[2] << 11, -1, false))
		CONS_Debug(DBG_GAMELOGIC, "Line special 500 (line #%s) missing back side!\n", sizeu1(i));
}

void SpawnTaggedLineScrollers(std::size_t i)
{
	const line_t *line = &lines[i];
	const int32_t *args = line->args;
	int32_t control;
	bool accel;
	// The driving sector comes from the line that has the special, not from the tagged lines, so
	// it is worked out once for all targets.
	ScrollControl(line, &control, &accel);
	for (std::size_t n = 0;; n++)
	{
		const int32_t target = Tag_Iterate_Lines(P_SpecialTag(args[0]), n);
		if (target < 0)
			break;
		// The line may carry the very tag it targets; it is left out so that it does not scroll
		// its own sides.
		if (static_cast<std::size_t>(target) != i)
			ScrollSides(&lines[target], args[1], args[2] << 11, args[3] << 11, control, accel);
	}
}

void SpawnPlaneScrollers(line_t *line)
{
	int32_t control;
	bool accel;
	ScrollControl(line, &control, &accel);
	// Dividing by the length leaves only the line's direction, so args[3] alone sets the speed. A
	// line running 128 units along x with args[3] 32 gives 1.0 * 32.0 >> 5, which is 1.0; a line
	// of 64 units gives the same.
	const fixed16_t length = R_PointToDist2(line->v2->x, line->v2->y, line->v1->x, line->v1->y);
	const fixed16_t speed = line->args[3] << 16;
	const fixed16_t dx = FixedMul(FixedDiv(line->dx, length), speed) >> 5;
	const fixed16_t dy = FixedMul(FixedDiv(line->dy, length), speed) >> 5;
	// Exclusive is the default; setting the bit of value 4 turns it off.
	const bool exclusive = !(line->args[4] & 4);
	ForEachAffectedSector(line,
		[&](int32_t sector) { P_SpawnPlaneScroller(line, dx, dy, control, sector, accel, exclusive); });
}

// ------------------------------------------------------------------ friction

// The acceleration factor of a floor with that friction: 1.0 for the default
// grip and anything slipperier, falling to 0.65625 at a friction of 1.0.
fixed16_t MoveFactor(fixed16_t friction)
{
	// Zero, negative and tiny frictions are answered here because the division below cannot take
	// zero and its quotient grows huge near it.
	if (friction < 4)
		return FRACUNIT;
	const fixed16_t q = FixedDiv(kDefaultFriction, friction);
	if (q >= FRACUNIT)
		return FRACUNIT;
	// The formula meets 1.0 exactly at q = 1.0, so there is no jump at the default friction. At a
	// friction of 1.0, q is 62720, and 8 * 62720 - 7 * 65536 is 43008, or 0.65625.
	return 8 * q - 7 * FRACUNIT;
}

// The top and bottom of a 3D floor of control inside target, at the object.
fixed16_t RoverTop(const mobj_t *mo, const sector_t *control, const sector_t *target)
{
	return P_MobjCeilingZ(mo, control, target, mo->x, mo->y, nullptr, true, true);
}
fixed16_t RoverBottom(const mobj_t *mo, const sector_t *control, const sector_t *target)
{
	return P_MobjFloorZ(mo, control, target, mo->x, mo->y, nullptr, false, true);
}

fixed16_t OwnFloor(const mobj_t *mo, const sector_t *sector)
{
	// Passing the sector as both control and target asks for its own floor under the object, not
	// that of a 3D floor.
	return P_MobjFloorZ(mo, sector, sector, mo->x, mo->y, nullptr, false, true);
}

bool StandsOnFrictionFloor(const friction_t *f, const mobj_t *mo)
{
	if (mo->flags & (MF_NOGRAVITY | MF_NOCLIP))
		return false;
	// Objects in the air keep their friction: only one resting exactly on its current floor goes
	// on to the sector tests.
	if (mo->z != mo->floorz)
		return false;
	const sector_t *sector = &sectors[f->affectee];
	if (f->roverfriction)
		return mo->z == RoverTop(mo, &sectors[f->referrer], sector);
	// An object can touch the sector while standing on a higher neighbour or a 3D floor. Comparing
	// its floorz with the sector's own floor rules these out.
	return mo->floorz == OwnFloor(mo, sector);
}

// ------------------------------------------------------------------ pushers

constexpr int32_t kWind = 0, kCurrent = 1;

bool IsBubble(mobjtype_t type)
{
	return type == MT_SMALLBUBBLE || type == MT_MEDIUMBUBBLE || type == MT_EXTRALARGEBUBBLE;
}

bool IsTumbleweed(mobjtype_t type)
{
	return type == MT_BIGTUMBLEWEED || type == MT_LITTLETUMBLEWEED;
}

const mobjinfo_t *TypeInfo(const mobj_t *mo)
{
	// The object's own info pointer comes first and the table is the fallback. A type outside the
	// table gives null, which callers have to check.
	if (mo->info)
		return mo->info;
	return (mo->type >= 0 && mo->type < NUMMOBJTYPES) ? &mobjinfo[mo->type] : nullptr;
}

// A player just hit: in its pain state with most of its flashing still ahead.
bool FreshlyHurtPlayer(const mobj_t *mo)
{
	const mobjinfo_t *info = TypeInfo(mo);
	if (!mo->player || !info || !mo->state || mo->state != &states[info->painstate])
		return false;
	const int32_t full = K_GetZudaFlashing(mo->player);
	const int32_t flashing = mo->player->flashing;
	// The integer division comes first: with a full time of 70 the limit is 70 / 4 * 3 = 51, so 52
	// to 70 count as freshly hurt. A flashing time above the full one does not count.
	return flashing > (full / 4) * 3 && flashing <= full;
}

bool Pushable(const mobj_t *mo)
{
	const bool bubble = IsBubble(mo->type);
	// Bubbles are let through although they may have gravity or clipping switched off; other
	// objects with either flag are not pushed.
	if ((mo->flags & (MF_NOGRAVITY | MF_NOCLIP)) && !bubble)
		return false;
	const mobjinfo_t *info = TypeInfo(mo);
	// The pushable flag of the type counts only while the object's fuse is running; the flag on
	// the object itself needs no fuse.
	const bool typePushable = info && (static_cast<uint32_t>(info->flags) & MF_PUSHABLE) && mo->fuse;
	if (!(mo->flags & MF_PUSHABLE) && !typePushable && !bubble && !IsTumbleweed(mo->type) && mo->type != MT_PLAYER)
		return false;
	// An exclusive push has already claimed this object. Pushers that ran before the exclusive one
	// have still added their share.
	if (mo->eflags & MFE_PUSHED)
		return false;
	return !FreshlyHurtPlayer(mo);
}

// Push turns Full into a shift of 7 and Half into a shift of 8; None means that Push is not
// called.
enum class Strength
{
	None,
	Half,
	Full,
};

Strength RoverPushStrength(const pusher_t *p, const mobj_t *mo)
{
	const sector_t *target = &sectors[p->affectee];
	const sector_t *control = &sectors[p->referrer];
	const fixed16_t top = RoverTop(mo, control, target);
	const fixed16_t bottom = RoverBottom(mo, control, target);
	// The object's middle decides how deep it is in. For an upright object and a block from 0 to
	// 64: at z 40 and height 32 the middle is 56, so the push is full; at z 50 the middle is 66
	// and the head sticks out, so wind pushes at half and a current fully.
	const fixed16_t middle = mo->z + mo->height / 2;
	bool centreInside, partlyOut;
	if (mo->eflags & MFE_VERTICALFLIP)
	{
		// For flipped gravity the test is mirrored: the bottom of the block is the surface the
		// object emerges from.
		if (bottom > mo->z + mo->height || top < middle)
			return Strength::None;
		centreInside = middle > bottom;
		partlyOut = mo->z < bottom;
	}
	else
	{
		if (top < mo->z || bottom > middle)
			return Strength::None;
		centreInside = middle < top;
		partlyOut = mo->z + mo->height > top;
	}
	if (centreInside)
		return Strength::Full;
	if (partlyOut)
		return p->type == kCurrent ? Strength::Full : Strength::Half;
	return Strength::None;
}

Strength SectorPushStrength(const pusher_t *p, const mobj_t *mo)
{
	const bool onFloor = mo->z == OwnFloor(mo, &sectors[p->affectee]);
	// A current works only on the floor, at full strength. Wind pushes fully in the air and at
	// half strength on the floor.
	if (onFloor)
		return p->type == kCurrent ? Strength::Full : Strength::Half;
	return p->type == kWind ? Strength::Full : Strength::None;
}

// Turns a sliding player toward the push: the facing at once, the drawn
// facing an eighth of the way along the shorter arc.
void StartSliding(mobj_t *mo, fixed16_t x, fixed16_t y)
{
	player_t *player = mo->player;
	P_ResetPlayer(player);
	// This is set after P_ResetPlayer so that the reset cannot overwrite it.
	player->carry = CR_SLIDING;
	mo->angle = R_PointToAngle2(0, 0, x, y);
	// The unsigned difference wraps, which picks the shorter arc. From 350 to 10 degrees it is 20,
	// so the drawn angle gains 2.5; from 10 to 350 it is 340, so the other branch takes 2.5 off.
	const binangle_t turn = mo->angle - player->drawangle;
	if (turn < ANGLE_180)
		player->drawangle += turn / 8;
	else
		player->drawangle -= (player->drawangle - mo->angle) / 8;
}

void Push(const pusher_t *p, mobj_t *mo, Strength strength)
{
	// A magnitude of 64.0 adds 64.0 >> 7 = 0.5 to the momentum per call at full strength, and 0.25
	// at half.
	const int shift = strength == Strength::Full ? 7 : 8;
	const fixed16_t x = p->x_mag >> shift, y = p->y_mag >> shift, z = p->z_mag >> shift;
	player_t *player = mo->player;
	mo->momx = FixedWrapAdd(mo->momx, x);
	mo->momy = FixedWrapAdd(mo->momy, y);
	// A fast-falling player is not held up by an upward push.
	if (!(player && player->fastfall && P_MobjFlip(mo) * z > 0))
		mo->momz = FixedWrapAdd(mo->momz, z);
	if (player)
	{
		// The push is added and then damped in one step, as in P_DoScrollMove. Under a steady
		// push, with nothing else changing it, the value levels off near 22 times the push instead
		// of growing without end.
		player->cmomx = FixedMul(FixedWrapAdd(player->cmomx, x), kDefaultFriction);
		player->cmomy = FixedMul(FixedWrapAdd(player->cmomy, y), kDefaultFriction);
	}
	// Tumbleweeds also get a quarter of the horizontal push as lift, on top of any vertical push.
	if (IsTumbleweed(mo->type))
		mo->momz = FixedWrapAdd(mo->momz, FixedHypot(x, y) >> 2);
	// Requiring CR_NONE leaves other carry states alone and keeps a player who is already sliding
	// from being reset on each push.
	if (p->slider && player && player->carry == CR_NONE)
		StartSliding(mo, x, y);
	if (p->exclusive)
		mo->eflags |= MFE_PUSHED;
}

void SpawnPushers(const line_t *line)
{
	const fixed16_t length = FixedHypot(line->dx, line->dy);
	const fixed16_t strength = line->args[1] << 16;
	// The line gives the direction only and args[1] the strength, so the line's length does not
	// matter.
	const fixed16_t x = FixedMul(FixedDiv(line->dx, length), strength);
	const fixed16_t y = FixedMul(FixedDiv(line->dy, length), strength);
	ForEachAffectedSector(line, [&](int32_t sector) {
		pusher_t *p = P_NewLevelThinker<T_Pusher>();
		p->type = line->args[3];
		p->x_mag = x;
		p->y_mag = y;
		p->z_mag = line->args[2] << 16;
		p->affectee = sector;
		// In args[4] the bit of value 1 makes players slide and the bit of value 2 makes the
		// pusher non-exclusive; 3 does both.
		p->exclusive = !(line->args[4] & 2);
		p->slider = line->args[4] & 1;
		// P_EvaluateSpecialFlags reads this flag to set onconveyor for players in the sector.
		sectors[sector].specialflags |= SSF_WINDCURRENT;
	});
}

} // namespace

// ------------------------------------------------------------------ thinkers and carriers

void P_SpawnPlaneScroller(line_t *line, fixed16_t dx, fixed16_t dy, int32_t control, int32_t affectee, bool accel,
	bool exclusive)
{
	// Up to four scrollers come from one call: planes 2 with effects 0 gives a carrying and a
	// texture scroller for floor and ceiling alike.
	const int32_t planes = line->args[1];  // 0 floor, 1 ceiling, else both
	const int32_t effects = line->args[2]; // 1 texture, 2 carrying, else both
	const bool floor = planes != 1, ceiling = planes != 0;
	const bool texture = effects != 2, carry = effects != 1;
	sector_t *sector = &sectors[affectee];
	// Objects are carried at the texture speed times 0xB00 / 0x10000, so a dx of 65536 becomes
	// 2816. P_DoScrollMove relies on this scaling when it undoes it.
	const fixed16_t carryx = FixedMul(dx, kCarryFactor), carryy = FixedMul(dy, kCarryFactor);
	if (floor && carry)
	{
		AddScroller(SC_CARRY, carryx, carryy, control, affectee, accel, exclusive);
		sector->specialflags |= SSF_CONVEYOR;
	}
	if (floor && texture)
	{
		// The texture scroller takes dx negated, while the carrying one takes it as it is; dy has
		// the same sign in both.
		scroller_t *s = AddScroller(SC_FLOOR, -dx, dy, control, affectee, accel, exclusive);
		levelinterp_hooks.sector_scroll(&s->thinker, sector, false);
	}
	if (ceiling && carry)
	{
		AddScroller(SC_CARRY_CEILING, carryx, carryy, control, affectee, accel, exclusive);
		sector->specialflags |= SSF_CONVEYOR;
	}
	if (ceiling && texture)
	{
		scroller_t *s = AddScroller(SC_CEILING, -dx, dy, control, affectee, accel, exclusive);
		levelinterp_hooks.sector_scroll(&s->thinker, sector, true);
	}
}

void P_DoScrollMove(mobj_t *mo, fixed16_t dx, fixed16_t dy, int32_t exclusive)
{
	if (player_t *player = mo->player)
	{
		// A zero move clears the player's cmomx and cmomy at once, where a nonzero one is blended
		// in and damped.
		if (dx || dy)
		{
			player->cmomx = FixedMul(FixedWrapAdd(player->cmomx, dx), kDefaultFriction);
			player->cmomy = FixedMul(FixedWrapAdd(player->cmomy, dy), kDefaultFriction);
		}
		else
			player->cmomx = player->cmomy = 0;
	}
	// On a floor of its own grip the object is carried by that grip's share.
	if (mo->friction != 0 && mo->friction != kDefaultFriction)
	{
		// The speeds arrive already scaled by kCarryFactor, so that is divided out before the
		// floor's own share goes in. With a friction of 0xE000 the grip is 0x2000, and a dx of
		// 0xB00 becomes 1.0 and then 0x2000. A friction of 1.0 leaves a grip of 0 and no carrying.
		const fixed16_t grip = FixedWrapSub(FRACUNIT, mo->friction);
		dx = FixedMul(FixedDiv(dx, kCarryFactor), grip);
		dy = FixedMul(FixedDiv(dy, kCarryFactor), grip);
	}
	mo->momx = FixedWrapAdd(mo->momx, dx);
	mo->momy = FixedWrapAdd(mo->momy, dy);
	// Pushable refuses objects with this mark, so wind and currents that run later leave the
	// object alone.
	if (exclusive)
		mo->eflags |= MFE_PUSHED;
}

void T_Friction(friction_t *f)
{
	for (msecnode_t *node = sectors[f->affectee].touching_thinglist; node; node = node->m_thinglist_next)
	{
		mobj_t *mo = node->m_thing;
		if (!mo || !StandsOnFrictionFloor(f, mo))
			continue;
		// The slipperiest floor an object stands on wins.
		if (mo->friction == kDefaultFriction || f->friction < mo->friction)
		{
			// The default value stands for "not set yet", so the first friction floor takes over
			// even with a higher number; after that only a lower number does. With 0xF900 and
			// 0xE000 the object ends at 0xE000 in either order.
			mo->friction = f->friction;
			if (mo->player)
				mo->movefactor = f->movefactor;
		}
	}
}

void T_Pusher(pusher_t *p)
{
	// Only wind and currents push: other kinds (map text allows any number)
	// have no rule for the strength and push nothing.
	if (p->type != kWind && p->type != kCurrent)
		return;
	for (msecnode_t *node = sectors[p->affectee].touching_thinglist; node; node = node->m_thinglist_next)
	{
		mobj_t *mo = node->m_thing;
		if (!mo || !Pushable(mo))
			continue;
		const Strength strength = p->roverpusher ? RoverPushStrength(p, mo) : SectorPushStrength(p, mo);
		if (strength != Strength::None)
			Push(p, mo, strength);
	}
}

// ------------------------------------------------------------------ level start

void P_SpawnScrollers()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		switch (lines[i].special)
		{
		case 500: SpawnLineScroller(i); break;
		case 502: SpawnTaggedLineScrollers(i); break;
		case 510: SpawnPlaneScrollers(&lines[i]); break;
		default: break;
		}
	}
}

void P_SpawnFriction()
{
	for (std::size_t i = 0; i < numsectors; i++)
	{
		const fixed16_t friction = sectors[i].friction;
		// Floors with the default friction need no thinker, because T_Friction treats that value
		// as unset.
		if (friction == kDefaultFriction)
			continue;
		// Clamping to 0 through 1.0 comes before MoveFactor, which keeps its result between
		// 0.65625 and 1.0.
		const fixed16_t f = friction < 0 ? 0 : (friction > FRACUNIT ? FRACUNIT : friction);
		friction_t *thinker = P_NewLevelThinker<T_Friction>();
		thinker->friction = f;
		thinker->movefactor = MoveFactor(f);
		thinker->affectee = static_cast<int32_t>(i);
	}
}

void P_SpawnPushers()
{
	for (std::size_t i = 0; i < numlines; i++)
		if (lines[i].special == 541)
			SpawnPushers(&lines[i]);
}
