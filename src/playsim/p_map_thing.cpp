// Contact between objects: what happens when the mover of a position check
// meets another object, and the launches and pushes that contact, terrain and
// object actions apply: springs, steam jets, blasts and carried riders.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "lua/lua_script.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/p_map_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_user.h"
#include "state/d_netstate.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

// Decides whether a moving object may enter a spot another object occupies, and applies what their
// meeting causes. The state of the running position check is in g_tm: PIT_CheckThing takes the
// mover and tested spot from it, filters by reach, and passes the pair to CheckContact. That runs
// a fixed sequence of rules, each returning a verdict_t, and the first decided verdict ends the
// pair, so the order of rules is behaviour. Rules may remove either object, hence the repeated
// Removed tests before either is used again. Springs, jets, blasts and riders have their own entry
// points; blasts and riders are callbacks that read their subject from the globals bomb and stand.
contact_hooks_t contact_hooks;
// The carrying object for PIT_PushableMoved. It has to be set before that callback is run over the
// blocks, since the callback receives nothing but the candidate rider.
mobj_t *stand;

namespace
{

fixed16_t Top(const mobj_t *mo)
{
	return FixedWrapAdd(mo->z, mo->height);
}

// The two bodies overlap vertically; touching counts.
bool Overlaps(const mobj_t *a, const mobj_t *b)
{
	// Both comparisons are inclusive: a body at z 0 with height 48 overlaps one whose z is exactly
	// 48. Code that wants real penetration, such as the push rule in CheckContact, compares
	// strictly instead.
	return a->z <= Top(b) && b->z <= Top(a);
}

bool Removed(const mobj_t *a, const mobj_t *b)
{
	return P_MobjWasRemoved(a) || P_MobjWasRemoved(b);
}

// |a - b| with the difference wrapped to 32 bits.
fixed16_t Distance(fixed16_t a, fixed16_t b)
{
	const fixed16_t d = FixedWrapSub(a, b);
	// The negation wraps as well, so no signed overflow arises here.
	return d < 0 ? FixedWrapSub(0, d) : d;
}

fixed16_t Abs(fixed16_t v)
{
	return Distance(v, 0);
}

bool IsType(const mobj_t *mo, std::initializer_list<mobjtype_t> types)
{
	return std::find(types.begin(), types.end(), mo->type) != types.end();
}

bool IsSolidSpike(const mobj_t *mo)
{
	// A spike without MF_SOLID does not count, so Spikes passes over it and later rules see it as
	// an ordinary object.
	return (mo->type == MT_SPIKE || mo->type == MT_WALLSPIKE) && (mo->flags & MF_SOLID);
}

bool IsZederovoFamily(const mobj_t *mo)
{
	return IsType(mo, {MT_ZEDEROVO, MT_ZEDEROVO_SHIELD, MT_RIDU, MT_RIDU_SHIELD, MT_GARDENTOP, MT_DERURIZE});
}

bool IsBananaFamily(const mobj_t *mo)
{
	return IsType(mo, {MT_BANANA, MT_BANANA_SHIELD, MT_RUVAZED});
}

bool IsDropTarget(const mobj_t *mo)
{
	return mo->type == MT_DROPTARGET || mo->type == MT_DROPTARGET_SHIELD;
}

bool IsDropTargetPartner(const mobj_t *mo)
{
	return IsType(mo,
		{MT_MONITOR, MT_BOLZANITEM, MT_BANANA, MT_ZEDEROVO, MT_RIDU, MT_SSMINE_SHIELD, MT_LANDMINE, MT_RUVAZED,
			MT_GARDENTOP, MT_SINK, MT_DERURIZE, MT_PLAYER, MT_ZUDA_LEFTOVER, MT_BATTLECAPSULE});
}

// A bubble shield whose owner is blowing it up.
bool IsBlownBubble(const mobj_t *mo)
{
	// The target is the shield's owner; it is tested for removal before its player is read,
	// because a shield can outlive its owner.
	return mo->type == MT_BUBBLESHIELD && !P_MobjWasRemoved(mo->target) && mo->target->player &&
		mo->target->player->bubbleblowup;
}

bool Ask(bool (*query)(const player_t *), const player_t *player)
{
	// A missing hook answers no, so rules that depend on a guard or a punt are skipped when none
	// is installed.
	return query && query(player);
}

// An item collision routine of the kart model: true lets the check go on.
using itemcollide_t = bool (*)(mobj_t *item, mobj_t *other);
bool GoesOn(itemcollide_t routine, mobj_t *item, mobj_t *other)
{
	// Without a routine the pair passes through each other, because true means that the check
	// continues.
	return !routine || routine(item, other);
}

bool Bounces(mobj_t *a, mobj_t *b)
{
	// False covers both a missing hook and a refused bounce. PlayersMeet relies on this to deal
	// touch damage after a real bounce alone.
	return contact_hooks.zuda_bouncing && contact_hooks.zuda_bouncing(a, b);
}

void SolidBounce(mobj_t *mo, mobj_t *solid)
{
	if (contact_hooks.solid_bounce)
		contact_hooks.solid_bounce(mo, solid);
}

void PogoSpring(mobj_t *mo, fixed16_t vertispeed)
{
	if (contact_hooks.pogo_spring)
		contact_hooks.pogo_spring(mo, vertispeed, 0);
}

// ------------------------------------------------------------------ paper objects

// A flat sprite's segment: centred on the object, half-extent along its angle.
struct segment_t
{
	fixed16_t x, y;   // centre
	fixed16_t hx, hy; // half-extent
};

segment_t PaperSegment(const mobj_t *mo, fixed16_t x, fixed16_t y)
{
	// The angle's top bits index the fine tables. At angle 0 hx is about the whole radius and hy
	// about zero, so the segment lies along the x axis.
	const uint32_t fine = mo->angle >> ANGLETOFINESHIFT;
	return {x, y, FixedMul(mo->radius, finecosine[fine]), FixedMul(mo->radius, finesine[fine])};
}

// The side of (x, y) against the segment's line.
int32_t SideOf(const segment_t &seg, fixed16_t x, fixed16_t y)
{
	vertex_t start{};
	// The line starts at one end and spans twice the half-extent: centre x 100 with hx 16 gives a
	// start of 84 and a dx of 32. Only v1, dx and dy are filled in, the rest of the temporary line
	// stays zero.
	start.x = FixedWrapSub(seg.x, seg.hx);
	start.y = FixedWrapSub(seg.y, seg.hy);
	line_t line{};
	line.v1 = &start;
	line.dx = FixedWrapAdd(seg.hx, seg.hx);
	line.dy = FixedWrapAdd(seg.hy, seg.hy);
	return P_PointOnLineSide(x, y, &line);
}

// Whether the box of radius r around (x, y) straddles the segment: one of its
// diagonals has its corners on two sides.
bool BoxStraddles(const segment_t &seg, fixed16_t x, fixed16_t y, fixed16_t r)
{
	const fixed16_t left = FixedWrapSub(x, r), right = FixedWrapAdd(x, r);
	const fixed16_t bottom = FixedWrapSub(y, r), top = FixedWrapAdd(y, r);
	// Both diagonals are needed. A line that cuts off a single corner splits the diagonal through
	// that corner and leaves both ends of the other diagonal on one side.
	if (SideOf(seg, left, bottom) != SideOf(seg, right, top))
		return true;
	return SideOf(seg, right, bottom) != SideOf(seg, left, top);
}

// A paper object against a box: within reach of the segment and straddling it.
bool PaperMeetsBox(const segment_t &seg, fixed16_t x, fixed16_t y, fixed16_t r)
{
	// SideOf treats the segment as an endless line, so this reach test on each axis must come
	// first. Without it a box far beyond the segment's ends, but in line with it, would count as
	// straddling.
	if (Distance(seg.x, x) >= FixedWrapAdd(Abs(seg.hx), r) || Distance(seg.y, y) >= FixedWrapAdd(Abs(seg.hy), r))
		return false;
	return BoxStraddles(seg, x, y, r);
}

// Whether the objects touch, when one or both are paper; true for two boxes.
bool PaperTouches(mobj_t *mover, mobj_t *other)
{
	const bool moverPaper = mover->flags & MF_PAPERCOLLISION, otherPaper = other->flags & MF_PAPERCOLLISION;
	// The mover is measured at the tested spot in g_tm, not at its present x and y, while the
	// other object is measured where it stands.
	if (otherPaper && !moverPaper)
		return PaperMeetsBox(PaperSegment(other, other->x, other->y), g_tm.x, g_tm.y, mover->radius);
	if (moverPaper && !otherPaper)
		return PaperMeetsBox(PaperSegment(mover, g_tm.x, g_tm.y), other->x, other->y, other->radius);
	if (!moverPaper)
		return true;

	const segment_t seg = PaperSegment(other, other->x, other->y);
	const segment_t own = PaperSegment(mover, g_tm.x, g_tm.y);
	// For two segments the reach is the sum of their half-extents on each axis, with no radius
	// added because neither has a box.
	if (Distance(other->x, g_tm.x) >= FixedWrapAdd(Abs(own.hx), Abs(seg.hx)) ||
		Distance(other->y, g_tm.y) >= FixedWrapAdd(Abs(own.hy), Abs(seg.hy)))
		return false;
	// The mover's ends at the tested spot and one momentum further on.
	const fixed16_t x1 = FixedWrapSub(own.x, own.hx), y1 = FixedWrapSub(own.y, own.hy);
	const fixed16_t x2 = FixedWrapAdd(own.x, own.hx), y2 = FixedWrapAdd(own.y, own.hy);
	const int32_t side = SideOf(seg, x1, y1);
	// Contact means that any of the four points, both ends now and both ends after one step of
	// momentum, lies on another side than the first. The momentum points catch a fast flat mover
	// that would otherwise jump from one side to the other between two checks.
	return SideOf(seg, x2, y2) != side ||
		SideOf(seg, FixedWrapAdd(x1, mover->momx), FixedWrapAdd(y1, mover->momy)) != side ||
		SideOf(seg, FixedWrapAdd(x2, mover->momx), FixedWrapAdd(y2, mover->momy)) != side;
}

// ------------------------------------------------------------------ the rules

// The verdict of a rule that decided: continue (true) or block (false).
struct verdict_t
{
	bool decided;
	bool goes_on;
};
// An undecided verdict still carries goes_on as true, so a pair no rule claims does not block.
// Callers test decided first, and read goes_on straight away just where the rule is the last word.
constexpr verdict_t kUndecided{false, true};
constexpr verdict_t kGoOn{true, true};
constexpr verdict_t kBlock{true, false};
verdict_t Decide(bool goes_on)
{
	return {true, goes_on};
}

// Guards: objects that never meet.
bool Ignored(const mobj_t *mover, const mobj_t *other)
{
	// A removed object must be rejected before its flags or player are read, and the mover would
	// otherwise meet itself in its own block.
	if (P_MobjWasRemoved(other) || other == mover)
		return true;
	// The flag tests first: most things in a crowded block fail them, and the
	// freeze test asks the end camera.
	if (other->flags & MF_NOCLIPTHING)
		return true;
	// An object with none of these flags has no contact behaviour at all, so even the script hooks
	// are not asked about it.
	if (!(other->flags & (MF_SPECIAL | MF_SOLID | MF_SHOOTABLE | MF_SPRING | MF_PAIN)))
		return true;
	if ((mover->player && mover->player->spectator) || (other->player && other->player->spectator))
		return true;
	// Both must be frozen. A moving object still meets a frozen one.
	if (P_MobjIsFrozen(mover) && P_MobjIsFrozen(other))
		return true;
	return P_MobjIsReappearing(other) != 0;
}

// A script hook's answer: 1 blocks, 2 lets the pair pass without more rules.
verdict_t HookAnswer(uint8_t answer, const mobj_t *mover, const mobj_t *other)
{
	// Removal is tested before the answer is used: if the script deleted either object, the pair
	// is dropped even when the hook returned 1.
	if (Removed(mover, other) || answer == 2)
		return kGoOn;
	return answer == 1 ? kBlock : kUndecided;
}

// The scripts' collision hooks of both types.
verdict_t ScriptHooks(mobj_t *mover, mobj_t *other)
{
	// The met object's hook is asked first, and the mover's hook runs only when the first left the
	// pair undecided. The arguments swap places, as each hook gets its own object first.
	if (const verdict_t verdict = HookAnswer(LUA_Hook2Mobj(other, mover, MobjCollide), mover, other); verdict.decided)
		return verdict;
	return HookAnswer(LUA_Hook2Mobj(mover, other, MobjMoveCollide), mover, other);
}

// A painful object hurts what touches it. Sets dealt when damage was dealt.
verdict_t Pain(mobj_t *mover, mobj_t *other, bool *dealt)
{
	mobj_t *victim, *source;
	// A painful met object takes precedence, with the mover as victim whatever its kind. A painful
	// mover hurts players alone.
	if (other->flags & MF_PAIN)
		victim = mover, source = other;
	else if ((mover->flags & MF_PAIN) && other->player)
		victim = other, source = mover;
	else
		return kUndecided;
	// Being apart in height ends the whole pair here, not just this rule, so no later rule sees a
	// painful object passing above or below.
	if (!Overlaps(other, mover))
		return kGoOn;
	// A victim that can't be hurt or a dead source leaves the pair to the later rules, which may
	// still make it solid.
	if (!(victim->flags & MF_SHOOTABLE) || source->health <= 0)
		return kUndecided;
	// The low byte of the source type's mass serves as the damage type.
	P_DamageMobj(victim, source, source, 1, static_cast<uint8_t>(source->info->mass & 0xFF));
	if (Removed(mover, other))
		return kGoOn;
	*dealt = true;
	return kUndecided;
}

// A battle UFO lifts a player passing under or through it and slows it.
void UFOBump(mobj_t *mover, mobj_t *ufo)
{
	// The lower bound is the UFO's floorz, not its z, so the column of space beneath it counts as
	// contact too.
	if (ufo->health <= 0 || mover->z > Top(ufo) || Top(mover) < ufo->floorz || P_PlayerInPain(mover->player))
		return;
	if (mover->player->fastfall == 0)
	{
		const fixed16_t reach = static_cast<fixed16_t>(static_cast<uint32_t>(mapobjectscale) * 211u);
		// Lift grows with the distance below the UFO: 211 scaled units below give FRACUNIT, and
		// anything nearer than about 13 units gets the minimum of FRACUNIT / 16. The minimum also
		// covers a player above the UFO's z, where the difference is negative.
		fixed16_t lift = std::max(FixedDiv(FixedWrapSub(ufo->z, mover->z), reach), FRACUNIT / 16);
		// Under water the lift is cut to 117/200, or 58.5 percent. The product is taken in 64 bits
		// so that it can't overflow.
		if (mover->eflags & MFE_UNDERWATER)
			lift = static_cast<fixed16_t>(static_cast<int64_t>(lift) * 117 / 200);
		P_SetObjectMomZ(mover, lift, true);
	}
	// 0xF15F is 61791 of 65536, so each contact leaves about 94 percent of the horizontal speed.
	// This applies during a fast fall as well, when the lift is skipped.
	mover->momx = FixedMul(mover->momx, 0xF15F);
	mover->momy = FixedMul(mover->momy, 0xF15F);
}

// A shrink laser (particle or gun) meets a player: a gun reaches from its
// floor up to its z, a particle only its own height.
verdict_t ShrinkLaser(mobj_t *laser, mobj_t *player)
{
	if (player->type != MT_PLAYER)
		return kGoOn;
	if (laser->type == MT_SHRINK_GUN ? (player->z > laser->z || Top(player) < laser->floorz) : !Overlaps(laser, player))
		return kGoOn;
	return Decide(Obj_ShrinkLaserCollide(laser, player));
}

// An item routine of a pair: the mover's row before the other's.
verdict_t EitherItem(mobj_t *mover, mobj_t *other, bool (*member)(const mobj_t *), itemcollide_t routine)
{
	// Once either object is a member the pair is decided, even when the two are apart in height.
	// Later rows and rules are then not tried.
	if (member(mover))
		return Overlaps(other, mover) ? Decide(GoesOn(routine, mover, other)) : kGoOn;
	if (member(other))
		return Overlaps(other, mover) ? Decide(GoesOn(routine, other, mover)) : kGoOn;
	return kUndecided;
}

// The fixed pairs of object types: 8a to 8ad.
verdict_t FixedPairs(mobj_t *mover, mobj_t *other)
{
	const bool touching = Overlaps(other, mover);
	const mobjtype_t mt = mover->type, ot = other->type;

	if (ot == MT_DLZ_HOVER)
	{
		if (mt == MT_PLAYER)
			Obj_DLZHoverCollide(mover, other);
		return kGoOn;
	}
	if (ot == MT_DLZ_RINGVACCUM || ot == MT_DLZ_SEASAW_HITBOX || ot == MT_GPZ_SEASAW_HITBOX)
	{
		if (!touching)
			return kGoOn;
		if (ot == MT_DLZ_RINGVACCUM && mt == MT_FLINGRING)
			Obj_DLZRingVaccumCollide(mover, other);
		else if (ot == MT_DLZ_SEASAW_HITBOX && mt == MT_PLAYER)
			Obj_DLZSeasawCollide(mover, other);
		else if (ot == MT_GPZ_SEASAW_HITBOX && mt == MT_PLAYER)
			Obj_GPZSeasawCollide(mover, other);
		return kGoOn;
	}
	if (mt == MT_PATROLOBRUBALL)
	{
		if (other->player && touching)
			Obj_PatrolObruBallTouch(mover, other);
		return kGoOn;
	}
	if (mt == MT_INSTAWHIP)
	{
		if (touching && contact_hooks.instawhip_collide)
			contact_hooks.instawhip_collide(mover, other);
		return kGoOn;
	}
	// This branch alone does not end the pair after its effect: if both objects survive, the rules
	// below still run. That is why removal is tested right here.
	if (ot == MT_BLENDEYE_BLZBEATER && mt == MT_PLAYER && mover->player)
	{
		if (!touching)
			return kGoOn;
		VS_BlendEye_Blzbeater_Touched(other, mover);
		if (Removed(mover, other))
			return kGoOn;
	}
	else if (ot == MT_BATTLEUFO && mover->player)
	{
		UFOBump(mover, other);
		return kGoOn;
	}
	if (ot == MT_SPB || mt == MT_SPB)
	{
		// When both are MT_SPB, the met one takes the role of the SPB and the mover that of the
		// toucher. A toucher that is no player counts only if it is the tracer, the SPB's current
		// quarry.
		mobj_t *spb = ot == MT_SPB ? other : mover, *toucher = ot == MT_SPB ? mover : other;
		if ((toucher->type == MT_PLAYER || spb->tracer == toucher) && touching)
			Obj_SPBTouch(spb, toucher);
		return kGoOn;
	}
	if (ot == MT_SHRINK_PARTICLE || ot == MT_SHRINK_GUN)
		return ShrinkLaser(other, mover);
	if (mt == MT_BOLZANITEM || mt == MT_BOLZANITEM_SHIELD)
		return touching ? Decide(GoesOn(contact_hooks.blz_item_collide, mover, other)) : kGoOn;
	if (mt == MT_SHRINK_PARTICLE || mt == MT_SHRINK_GUN)
		return ShrinkLaser(mover, other);
	if (ot == MT_BOLZANITEM || ot == MT_BOLZANITEM_SHIELD)
		return touching ? Decide(GoesOn(contact_hooks.blz_item_collide, other, mover)) : kGoOn;

	// Bubble shields: a guarding player reflects, a blown-up shield collides.
	if (mt != MT_PLAYER)
	{
		if (mt == MT_RANDOMITEM)
			return kGoOn;
		// The reflect test is asked about this very pair, so a guarding player who can't reflect
		// this object falls through to the later rules. Without the bubble_can_reflect hook no
		// guard reflects.
		if (other->player && Ask(contact_hooks.player_guard, other->player) && contact_hooks.bubble_can_reflect &&
			contact_hooks.bubble_can_reflect(other, mover))
			return touching ? Decide(GoesOn(contact_hooks.bubble_reflect, other, mover)) : kGoOn;
	}
	if (ot != MT_PLAYER)
	{
		if (mover->player && Ask(contact_hooks.player_guard, mover->player) && contact_hooks.bubble_can_reflect &&
			contact_hooks.bubble_can_reflect(mover, other))
			return touching ? Decide(GoesOn(contact_hooks.bubble_reflect, mover, other)) : kGoOn;
		if (IsBlownBubble(other))
			return touching ? Decide(GoesOn(contact_hooks.bubble_collide, other, mover)) : kGoOn;
	}
	if (IsBlownBubble(mover))
		return touching ? Decide(GoesOn(contact_hooks.bubble_collide, mover, other)) : kGoOn;
	// Shields that are not being blown up have no contact of their own, so they leave the pair
	// here before the drop target and item rules.
	if (mt == MT_BUBBLESHIELD || ot == MT_BUBBLESHIELD)
		return kGoOn;

	if (IsDropTarget(other))
	{
		// A partner of another type passes through a drop target, and the item rules below are not
		// consulted for it.
		if (!IsDropTargetPartner(mover) || !touching)
			return kGoOn;
		return Decide(GoesOn(contact_hooks.drop_target_collide, other, mover));
	}
	if (IsDropTarget(mover))
	{
		if (!IsDropTargetPartner(other) || !touching)
			return kGoOn;
		return Decide(GoesOn(contact_hooks.drop_target_collide, mover, other));
	}
	if (IsZederovoFamily(mover))
		return touching ? Decide(Obj_ZederovoRiduCollide(mover, other)) : kGoOn;
	if (IsZederovoFamily(other))
		return touching ? Decide(Obj_ZederovoRiduCollide(other, mover)) : kGoOn;

	// The table is built on each call, so hooks installed or changed later are picked up. Row
	// order outranks the mover: a landmine moving into a banana matches the banana row through the
	// other object, and banana_collide is called with the banana first.
	const struct
	{
		bool (*member)(const mobj_t *);
		itemcollide_t routine;
	} items[] = {
		{IsBananaFamily, contact_hooks.banana_collide},
		{[](const mobj_t *mo) { return mo->type == MT_SSMINE_SHIELD || mo->type == MT_SSMINE; },
			contact_hooks.mine_collide},
		{[](const mobj_t *mo) { return mo->type == MT_LANDMINE; }, contact_hooks.landmine_collide},
		{[](const mobj_t *mo) { return mo->type == MT_SINK; }, contact_hooks.sink_collide},
	};
	for (const auto &item : items)
		if (const verdict_t verdict = EitherItem(mover, other, item.member, item.routine); verdict.decided)
			return verdict;

	if (mt == MT_FALLINGROCK)
		return touching ? Decide(GoesOn(contact_hooks.falling_rock_collide, mover, other)) : kGoOn;
	if (ot == MT_SNEAKERPANEL)
	{
		// No height test is made here: the panel's routine is called for every pair in horizontal
		// reach and has to judge height itself.
		Obj_SneakerPanelCollide(other, mover);
		return kGoOn;
	}
	if (ot == MT_FALLINGROCK)
		return touching ? Decide(GoesOn(contact_hooks.falling_rock_collide, other, mover)) : kGoOn;
	if (mt == MT_SNEAKERPANEL)
	{
		Obj_SneakerPanelCollide(mover, other);
		return kGoOn;
	}
	return kUndecided;
}

// A missile hits what it meets, never its shooter; an object of the
// shooter's type that is no player stops it unharmed.
verdict_t Missile(mobj_t *missile, mobj_t *other)
{
	if (!Overlaps(other, missile))
		return kGoOn;
	// The shooter may be gone while its missile still flies. It then counts as no shooter, and the
	// damage below is dealt without a source.
	mobj_t *shooter = P_MobjWasRemoved(missile->target) ? nullptr : missile->target;
	if (shooter && shooter->type == other->type)
	{
		if (shooter == other)
			return kGoOn;
		if (other->type != MT_PLAYER)
			return kBlock;
	}
	// What can't be hurt stops the missile only if it is solid.
	if (!(other->flags & MF_SHOOTABLE))
		return Decide(!(other->flags & MF_SOLID));
	// The exclusive or flips DMG_WOMBO in the low byte of mass: a type without it gains it, and
	// one that already has it loses it.
	const uint8_t kind = static_cast<uint8_t>((missile->info->mass & 0xFF) ^ DMG_WOMBO);
	P_DamageMobj(other, missile, shooter, 1, kind);
	return kBlock;
}

fixed16_t Clamp(fixed16_t value, fixed16_t limit)
{
	return std::clamp(value, -limit, limit);
}

// The mover's momentum passed to a pushable it overlaps strictly.
void Push(mobj_t *mover, mobj_t *pushable)
{
	const fixed16_t limit = FixedMul(4 * FRACUNIT, pushable->scale);
	if (!(pushable->flags2 & MF2_SLIDEPUSH))
	{
		// The mover is slowed to the limit too, so it does not outrun what it pushes. At a
		// pushable scale of 1 both end up with at most 4 units per axis.
		mover->momx = Clamp(mover->momx, limit);
		mover->momy = Clamp(mover->momy, limit);
		pushable->momx = mover->momx;
		pushable->momy = mover->momy;
	}
	else
	{
		const fixed16_t half = FixedMul(2 * FRACUNIT, pushable->scale);
		for (auto axis : {&mobj_t::momy, &mobj_t::momx})
		{
			fixed16_t &own = mover->*axis, &its = pushable->*axis;
			// Momentum is handed over in steps of 2 scaled units, and only while the mover is both
			// above the limit and faster. At scale 1, a mover at 10 and a pushable at 3 become 8
			// and 5; the total is kept until the clamp below.
			if (own > limit && its < own)
			{
				its = FixedWrapAdd(its, half);
				own = FixedWrapSub(own, half);
			}
			else if (own < -limit && its > own)
			{
				its = FixedWrapSub(its, half);
				own = FixedWrapAdd(own, half);
			}
		}
		const fixed16_t top = FixedMul(pushable->info->speed, pushable->scale);
		pushable->momx = Clamp(pushable->momx, top);
		pushable->momy = Clamp(pushable->momy, top);
	}
	// A gargoyle in the air is pushed silently; other pushables sound in either case.
	if (!(pushable->type == MT_GARGOYLE && !P_IsObjectOnGround(pushable)) && mobj_hooks.start_sound)
		mobj_hooks.start_sound(pushable, pushable->info->activesound);
	// The pushable remembers who pushed it last.
	P_SetTarget2(&pushable->target, mover);
}

// A solid spike: tumbles what it lands on, hurts what drives into it.
verdict_t Spikes(mobj_t *mover, mobj_t *other)
{
	if (IsSolidSpike(mover))
	{
		if (!Overlaps(other, mover) || !(other->flags & MF_SHOOTABLE))
			return kGoOn;
		// With opposite gravity the object can't be stood on the spike's striking side, so it
		// takes ordinary damage and is not moved.
		if (P_MobjFlip(other) != P_MobjFlip(mover))
		{
			P_DamageMobj(other, mover, mover, 1, DMG_NORMAL);
			return kGoOn;
		}
		// A refused hit also skips the launch, so an object protected from the tumble is not
		// thrown up by the spike.
		if (!P_DamageMobj(other, mover, mover, 1, DMG_TUMBLE) || Removed(mover, other))
			return kGoOn;
		other->momz = FixedWrapAdd(other->momz, P_MobjFlip(mover) * (mover->height / 2));
		// The object is set flush on the spike's outer end: its own z at the spike's top, or, for
		// a flipped spike, its top at the spike's z.
		const fixed16_t z = P_MobjFlip(mover) > 0 ? Top(mover) : FixedWrapSub(mover->z, other->height);
		P_TeleportMove(other, other->x, other->y, z);
		return kGoOn;
	}
	if (!IsSolidSpike(other) || !(mover->flags & MF_SHOOTABLE))
		return kUndecided;
	// A player already tumbling passes through, so the spike does not strike again on each bounce.
	if (!Overlaps(other, mover) || (mover->player && mover->player->tumblebounces))
		return kGoOn;
	// A negative product means that the mover falls along its own gravity, whether flipped or not.
	// The 64-bit product keeps a large momentum from overflowing.
	if (!P_IsObjectOnGround(mover) && static_cast<int64_t>(mover->momz) * P_MobjFlip(mover) < 0)
	{
		P_DamageMobj(mover, other, other, 1, DMG_TUMBLE);
		return kGoOn;
	}
	P_DamageMobj(mover, other, other, 1, DMG_NORMAL);
	// A mover that drove into the side is hurt but not yet decided, so the later rules can still
	// treat the spike as a solid object.
	return Removed(mover, other) ? kGoOn : kUndecided;
}

verdict_t SpringRule(mobj_t *spring, mobj_t *mover)
{
	if (!Overlaps(spring, mover))
		return kGoOn;
	// A launch blocks the move in progress, since the spring has already placed the object and
	// given it new momentum. A spring that refuses lets the mover pass.
	return Decide(!P_DoSpring(spring, mover));
}

// Two karts meet.
void PlayersMeet(mobj_t *mover, mobj_t *other)
{
	player_t *own = mover->player, *its = other->player;
	// Only one transfer happens per meeting, and the met player's is tried first. If both carried
	// one, the mover's stays where it is.
	if (its->bolzanexplode && contact_hooks.bolzan_transfer)
		contact_hooks.bolzan_transfer(its, own);
	else if (own->bolzanexplode && contact_hooks.bolzan_transfer)
		contact_hooks.bolzan_transfer(own, its);
	if (Removed(mover, other))
		return;
	// The tumble goes to the kart on the ground when the other comes down on it out of a trick.
	// The hit and the transfer can each remove an object, so both are checked again after each
	// step.
	if (P_IsObjectOnGround(other) && mover->momz < 0 && own->trickpanel)
		P_DamageMobj(other, mover, mover, 1, DMG_TUMBLE);
	else if (P_IsObjectOnGround(mover) && other->momz < 0 && its->trickpanel)
		P_DamageMobj(mover, other, other, 1, DMG_TUMBLE);
	if (Removed(mover, other))
		return;
	if (Bounces(mover, other) && contact_hooks.pvp_touch_damage)
		contact_hooks.pvp_touch_damage(mover, other);
}

// A kart meets an object. Undecided passes on to the crate rule.
verdict_t PlayerContact(mobj_t *mover, mobj_t *other)
{
	player_t *player = mover->player;
	if (mover->health <= 0)
		return kGoOn;
	if (other->type == MT_STEAM)
	{
		// Steam stays undecided, so the check continues to the end of CheckContact instead of
		// bouncing the kart.
		P_DoFanAndGasJet(other, mover);
		return kUndecided;
	}
	if (other->flags & MF_SPRING)
		return SpringRule(other, mover);
	const bool touching = Overlaps(other, mover);
	if (other->player)
	{
		// Players that don't touch, or with vedevartimer running on either side, pass through each
		// other without any effect.
		if (touching && !player->vedevartimer && !other->player->vedevartimer)
			PlayersMeet(mover, other);
		return kGoOn;
	}
	if (other->type == MT_ZUDA_LEFTOVER || other->type == MT_MONITOR)
	{
		if (!touching)
			return kGoOn;
		// A monitor is hit by any touch, a leftover only by a player who can punt. Then a monitor
		// bounces the kart as well, while a punted leftover does not.
		const bool punt = other->type == MT_MONITOR || Ask(contact_hooks.player_can_punt, player);
		if (punt)
			P_DamageMobj(other, mover, mover, 1, DMG_NORMAL);
		if ((!punt || other->type == MT_MONITOR) && !Removed(mover, other))
			Bounces(mover, other);
		return kGoOn;
	}
	if (other->type == MT_BLUEROBRA_HEAD || other->type == MT_BLUEROBRA_JOINT)
	{
		if (!touching || other->health <= 0)
			return kGoOn;
		const bool bigger = contact_hooks.is_bigger && contact_hooks.is_bigger(mover, other);
		if (player->invincibilitytimer || bigger)
		{
			// A joint passes the kill on to its target, which is tested because it may already be
			// gone. A plain touch without invincibility or greater size just bounces.
			mobj_t *victim = other->type == MT_BLUEROBRA_JOINT ? other->target : other;
			if (!P_MobjWasRemoved(victim))
				P_KillMobj(victim, mover, mover, 0);
		}
		else
			SolidBounce(mover, other);
		return kGoOn;
	}
	// While this type has MF_SPECIAL, CheckContact sends it to P_TouchSpecialThing before this
	// point is reached.
	if (other->type == MT_SPECIAL_UFO && !(other->flags & MF_SPECIAL))
	{
		if (touching)
			Obj_PlayerUFOCollide(other, mover);
		return kGoOn;
	}
	if ((other->flags & MF_SHOOTABLE) && Ask(contact_hooks.player_can_punt, player))
	{
		if (touching)
			P_DamageMobj(other, mover, mover, 1, DMG_NORMAL);
		return kGoOn;
	}
	if (other->flags & MF_SOLID)
	{
		// A punt_collide that returns true has handled the contact, and the solid bounce is then
		// left out.
		if (touching && !(contact_hooks.punt_collide && contact_hooks.punt_collide(other, mover)))
			SolidBounce(mover, other);
		return kGoOn;
	}
	return kUndecided;
}

// A crate stands on the top of a solid object beneath it.
void CrateFloor(const mobj_t *crate, const mobj_t *other)
{
	if ((crate->type != MT_VORN_CRATE && crate->type != MT_ICECAPBLOCK) || !(other->flags & MF_SOLID))
		return;
	// The floor is only ever raised. A crate at z 64 over a solid at z 0 with height 32 and a
	// present floorz of 0 gets floorz 32; a lower solid met later does not bring it down again.
	if (crate->z <= other->z || Top(other) <= g_tm.floorz)
		return;
	g_tm.floorz = Top(other);
	// The rover, slope and flat belonged to the old floor. They must go with it, or the crate
	// would be treated as resting on a surface it no longer touches.
	g_tm.floorrover = nullptr;
	g_tm.floorslope = nullptr;
	g_tm.floorpic = -1;
	g_tm.floorstep = 0;
}

// Rules 3 to 16 for a pair within reach.
bool CheckContact(mobj_t *mover, mobj_t *other)
{
	if (!PaperTouches(mover, other))
		return true;
	if (const verdict_t verdict = ScriptHooks(mover, other); verdict.decided)
		return verdict.goes_on;
	if (IsType(other, {MT_BLENDEYE_GLASS, MT_BLENDEYE_SHIELD, MT_BLENDEYE_BLZBEATER}) &&
		IsType(mover, {MT_BLENDEYE_MAIN, MT_BLENDEYE_EYE, MT_BLENDEYE_BLUBBO}))
		return true;

	bool dealt = false;
	if (const verdict_t verdict = Pain(mover, other, &dealt); verdict.decided)
		return verdict.goes_on;
	if (mover->flags2 & MF2_SKULLFLY)
	{
		if (!Overlaps(other, mover))
			return true;
		// The first touch ends the charge: the flag and all momentum are cleared and the move is
		// blocked, before any pair rule can act.
		mover->flags2 &= ~MF2_SKULLFLY;
		mover->momx = mover->momy = mover->momz = 0;
		return false;
	}
	if (const verdict_t verdict = FixedPairs(mover, other); verdict.decided)
		return verdict.goes_on;
	if (!dealt && (mover->flags & MF_MISSILE))
		return Missile(mover, other).goes_on;

	// The height comparisons are strict, unlike Overlaps, so an object resting exactly on a
	// pushable does not push it sideways.
	if ((other->flags & MF_PUSHABLE) && (mover->player || (mover->flags & MF_PUSHABLE)) && other->z < Top(mover) &&
		mover->z < Top(other) && (!netgame || !mover->player || !mover->player->spectator))
		Push(mover, other);

	if ((other->flags & MF_SPECIAL) && mover->player)
	{
		P_TouchSpecialThing(other, mover, true);
		return true;
	}
	if ((mover->flags & MF_SPECIAL) && other->player)
	{
		P_TouchSpecialThing(mover, other, true);
		return true;
	}

	if (const verdict_t verdict = Spikes(mover, other); verdict.decided)
		return verdict.goes_on;

	if ((other->flags & MF_PUSHABLE) && mover->type == MT_STEAM)
		P_DoFanAndGasJet(mover, other);
	// The spike and steam rules above can end with an object gone although they left the pair
	// undecided, so this test guards the flag reads below.
	if (Removed(mover, other))
		return true;
	if (mover->flags & MF_PUSHABLE)
	{
		if (other->type == MT_STEAM)
		{
			P_DoFanAndGasJet(other, mover);
			return true;
		}
		if (other->flags & MF_SPRING)
			return SpringRule(other, mover).goes_on;
	}

	// Enemies and bosses block each other whether or not they are solid, as long as they overlap
	// in height.
	if ((other->flags & (MF_ENEMY | MF_BOSS)) && (mover->flags & (MF_ENEMY | MF_BOSS)) && Overlaps(other, mover))
		return false;
	if (other->player && mover->type == MT_STEAM)
		P_DoFanAndGasJet(mover, other);

	if (mover->player)
		if (const verdict_t verdict = PlayerContact(mover, other); verdict.decided)
			return verdict.goes_on;
	if (Removed(mover, other))
		return true;

	CrateFloor(mover, other);
	return true;
}

} // namespace

bool PIT_CheckThing(mobj_t *thing)
{
	// The mover can be removed by an earlier object of the same walk, so it is tested again for
	// each candidate.
	mobj_t *mover = g_tm.thing;
	if (P_MobjWasRemoved(mover) || Ignored(mover, thing))
		return true;
	const fixed16_t blockdist = FixedWrapAdd(thing->radius, mover->radius);
	// Reach is a square, tested on each axis against the tested spot rather than the mover's
	// present one. Edges that just meet do not count, whereas in height touching does.
	if (Distance(thing->x, g_tm.x) >= blockdist || Distance(thing->y, g_tm.y) >= blockdist)
		return true;
	return CheckContact(mover, thing);
}

// ------------------------------------------------------------------ springs and jets

bool P_DoSpring(mobj_t *spring, mobj_t *object)
{
	// MFE_SPRUNG keeps an object from being launched again while the flag stands, so overlapping
	// springs do not add up.
	if ((object->eflags & MFE_SPRUNG) || (object->player && object->player->spectator) || spring->health <= 0 ||
		object->health <= 0)
		return false;
	const fixed16_t vertical = spring->info->mass, horizontal = spring->info->damage;
	if (vertical == 0 && horizontal == 0)
		return false;

	// Ignored passes over things with this flag, so the spring does not meet the object again
	// during the P_TryMove below.
	spring->flags |= MF_NOCLIPTHING;
	const fixed16_t v = (spring->eflags & MFE_VERTICALFLIP) ? FixedWrapSub(0, vertical) : vertical;
	// Touching counts as overlap, so the object goes one fixed-point unit past the spring's end:
	// with a top at 32 units, 1/65536 of a unit above it.
	if (v > 0)
		object->z = FixedWrapAdd(Top(spring), 1);
	else if (v < 0)
		object->z = FixedWrapSub(FixedWrapSub(spring->z, object->height), 1);
	else
	{
		// A side spring puts the object just beside itself first.
		const fixed16_t radii = FixedWrapAdd(spring->radius, object->radius);
		const fixed16_t reach = FixedWrapAdd(FixedWrapAdd(radii, radii), 2);
		const fixed16_t limit = FixedWrapAdd(radii, 1);
		const fixed16_t offx = Clamp(P_ReturnThrustX(spring, spring->angle, reach), limit);
		const fixed16_t offy = P_ReturnThrustY(spring, spring->angle, reach);
		const fixed16_t momx = object->momx, momy = object->momy, momz = object->momz;
		// The momentum is set aside for the placing move and put back afterwards, because
		// P_DoSpringEx needs the speed and direction the object arrived with.
		object->momx = object->momy = object->momz = 0;
		P_TryMove(object, FixedWrapAdd(spring->x, offx), FixedWrapAdd(spring->y, offy), true, nullptr);
		if (Removed(spring, object))
			return false;
		object->momx = momx;
		object->momy = momy;
		object->momz = momz;
	}

	const int32_t colors = numskincolors > 0 ? numskincolors : 1;
	// The remainder is made non-negative, as C++ keeps the sign: with 10 colours, -1 gives -1,
	// then 9, then 9. Counting at least one colour avoids a division by zero.
	const auto starcolor = static_cast<uint16_t>(((spring->info->painchance % colors) + colors) % colors);
	P_DoSpringEx(object, mapobjectscale, v, horizontal, spring->angle, starcolor);
	// The flag returns to what the spring's type prescribes, so a type that has it by design keeps
	// it.
	spring->flags = (spring->flags & ~MF_NOCLIPTHING) | (spring->info->flags & MF_NOCLIPTHING);

	if (player_t *player = object->player)
	{
		if (spring->flags & MF_ENEMY)
			P_SetTarget2(&spring->target, object);
		if (spring->type == MT_POGOSPRING)
		{
			// The count belongs to the spring, not to the player: the first player launched gets
			// the pogo launch, and everyone after that is sent tumbling with half as much momentum
			// again.
			if (spring->reactiontime)
			{
				player->tumblebounces = 1;
				player->pflags &= ~PF_TUMBLESOUND;
				player->tumbleheight = 50;
				if (P_SetPlayerMobjState(object, S_ZUDA_SPINOUT))
					object->momz = static_cast<fixed16_t>(static_cast<int64_t>(object->momz) * 3 / 2);
			}
			else
			{
				object->eflags &= static_cast<uint16_t>(~MFE_SPRUNG);
				PogoSpring(object, FixedWrapSub(0, v));
			}
			// The countdown starts with the first player's launch, and later launches don't extend
			// it while it runs.
			if (spring->fuse == 0)
				spring->fuse = 525;
			spring->reactiontime++;
		}
	}
	if (P_MobjWasRemoved(spring))
		return true;
	// The count has already been raised above, so a player's first launch leads to seestate. A
	// fresh pogo spring used by an object that is no player takes raisestate like any other
	// spring.
	const bool pogoUsed = spring->type == MT_POGOSPRING && spring->reactiontime;
	P_SetMobjState(spring, pogoUsed ? spring->info->seestate : spring->info->raisestate);
	return true;
}

void P_DoSpringEx(mobj_t *object, fixed16_t scale, fixed16_t vertispeed, fixed16_t horizspeed, binangle_t angle,
	uint16_t starcolor)
{
	if (object->eflags & MFE_SPRUNG)
		return;
	object->standingslope = nullptr;
	object->terrain = nullptr;
	object->eflags |= MFE_SPRUNG;

	// A launch against the object's own up direction is doubled: -10 becomes -20 for an object
	// with normal gravity.
	if (static_cast<int64_t>(vertispeed) * P_MobjFlip(object) < 0)
		vertispeed = FixedWrapAdd(vertispeed, vertispeed);
	if (vertispeed)
		object->momz = FixedMul(vertispeed, scale);

	if (horizspeed)
	{
		fixed16_t speed = FixedMul(static_cast<fixed16_t>(FixedAbsU(horizspeed)), scale);
		// A negative speed launches backwards: the size is taken by itself and the angle turned by
		// 180 degrees, wrapping around if needed.
		binangle_t direction = horizspeed < 0 ? angle + ANGLE_180 : angle;
		const fixed16_t current = object->player ? object->player->speed : FixedHypot(object->momx, object->momy);
		// Only purely horizontal springs scale with game speed and bend the launch by the
		// direction of arrival. An object at rest has no direction to reflect, so it takes the
		// spring's angle.
		if (vertispeed == 0)
		{
			speed = FixedMul(speed, contact_hooks.game_speed_scalar ? contact_hooks.game_speed_scalar() : FRACUNIT);
			if ((object->momx || object->momy) && contact_hooks.reflect_angle)
				direction = contact_hooks.reflect_angle(R_PointToAngle2(0, 0, object->momx, object->momy), direction,
					current, speed);
		}
		// A spring never slows the object down: a launch of 30 at a present speed of 40 leaves 40
		// in the new direction.
		P_InstaThrust(object, direction, std::max(speed, current));
	}

	if (player_t *player = object->player)
	{
		if (contact_hooks.tumble_interrupt)
			contact_hooks.tumble_interrupt(player);
		P_ResetPlayer(player);
		// The shift by 17 halves the whole units: a launch speed of 32 gives 16 stars. The larger
		// of the two speeds counts, the vertical one after any doubling.
		player->springstars = static_cast<uint16_t>(std::max(FixedAbsU(horizspeed), FixedAbsU(vertispeed)) >> 17);
		player->springcolor = starcolor;
		// Existing grease is only raised to greasetics, so a longer remaining time is not cut
		// short.
		if (contact_hooks.set_tire_grease)
			contact_hooks.set_tire_grease(player, std::max<int32_t>(player->tiregrease, greasetics));
	}
}

void P_DoFanAndGasJet(mobj_t *jet, mobj_t *object)
{
	// A player still in the pain state is not lifted, so a jet can't carry them off while they are
	// hurt.
	if (object->player && object->state == &states[object->info->painstate])
		return;
	fixed16_t distance;
	if (!(jet->eflags & MFE_VERTICALFLIP))
	{
		// An object wholly behind the nozzle is unaffected. One that straddles it gets a negative
		// distance, which passes the range test below.
		if (Top(object) < jet->z)
			return;
		distance = FixedWrapSub(object->z, jet->z);
	}
	else
	{
		if (object->z > Top(jet))
			return;
		distance = FixedWrapSub(Top(jet), Top(object));
	}
	// The object loses its slope and terrain even when the jet turns out not to fire, as these
	// lines precede the state and range tests.
	object->standingslope = nullptr;
	object->terrain = nullptr;

	// Steam lifts only in its S_STEAM1 state and within 16 scaled units of the nozzle. MFE_SPRUNG,
	// set at the end, keeps a second jet or spring from acting as well.
	if (jet->type != MT_STEAM || jet->state != &states[S_STEAM1] || (object->eflags & MFE_SPRUNG) ||
		distance > FixedMul(16 * FRACUNIT, jet->scale))
		return;
	if (jet->args[1])
		PogoSpring(object, 32 * FRACUNIT);
	else
	{
		// The strength follows the geometric mean of both scales: a jet of scale 1 and an object
		// of scale 4 give twice the type's mass as speed.
		const fixed16_t strength = FixedMul(jet->info->mass, FixedSqrt(FixedMul(jet->scale, object->scale)));
		object->momz = P_MobjFlip(jet) * strength;
	}
	object->eflags |= MFE_SPRUNG;
}

// ------------------------------------------------------------------ blasts

namespace
{

// The blast being dealt; its objects are counted for the walk.
struct blast_t
{
	mobj_t *spot, *source;
	fixed16_t distance;
	uint8_t damagetype;
	bool sightcheck;
};
// Shared with PIT_RadiusAttack, which the block walk calls with nothing but the thing. Spot and
// source are set through P_SetTarget2 and must be cleared the same way.
blast_t bomb;

} // namespace

void p_map_local::ResetThingWalks()
{
	bomb = {};
	stand = nullptr;
}

namespace
{

int32_t PIT_RadiusAttack(mobj_t *thing)
{
	mobj_t *spot = bomb.spot;
	if (thing == spot || !(thing->flags & MF_SHOOTABLE))
		return BMIT_CONTINUE;
	// The comparison is by type, not identity: with this bit set, a blast from one player spares
	// all players.
	if ((bomb.damagetype & DMG_CANTHURTSELF) && !P_MobjWasRemoved(bomb.source) && thing->type == bomb.source->type)
		return BMIT_CONTINUE;

	const fixed16_t across = FixedHypot(Distance(thing->x, spot->x), Distance(thing->y, spot->y));
	const fixed16_t middle = FixedWrapAdd(thing->z, thing->height / 2);
	// The distance runs from the spot to the thing's middle, less its radius. With 30 across and
	// 40 in height that is 50, and a radius of 16 leaves 34, so a blast of 40 hits. Inside the
	// radius it is held at 0.
	const fixed16_t reach = std::max(FixedWrapSub(FixedHypot(across, Distance(middle, spot->z)), thing->radius), 0);
	if (reach >= bomb.distance)
		return BMIT_CONTINUE;
	// Two bodies separated by a floor or ceiling, each outside the other's open space, don't
	// affect each other even when they are near.
	if ((spot->z < thing->floorz && spot->ceilingz < thing->z) ||
		(thing->ceilingz < spot->z && thing->z < spot->floorz))
		return BMIT_CONTINUE;
	// The sight check comes last because it is the costly one, and it is made just for things
	// already known to be in range.
	if (bomb.sightcheck && !P_CheckSight(thing, spot))
		return BMIT_CONTINUE;
	P_DamageMobj(thing, spot, P_MobjWasRemoved(bomb.source) ? nullptr : bomb.source, 1, bomb.damagetype);
	// The damage may have removed the spot itself, for instance through a reaction of the victim,
	// and the remaining things can't be measured against it.
	return P_MobjWasRemoved(spot) ? BMIT_STOP : BMIT_CONTINUE;
}

// The block column or row of a map coordinate, held inside the blockmap.
int32_t BlockIndex(int64_t coordinate, fixed16_t origin, int32_t count)
{
	// Blocks are 128 units wide, hence the 7 bits above the fraction. 300 units from the origin is
	// block 2; 50 units before it is block -1, which is clamped to 0. The 64-bit input keeps a
	// blast at the map's edge from wrapping to the far side.
	const int64_t block = (coordinate - origin) >> (FRACBITS + 7);
	return static_cast<int32_t>(std::clamp<int64_t>(block, 0, std::max(count - 1, 0)));
}

} // namespace

void P_RadiusAttack(mobj_t *spot, mobj_t *source, fixed16_t distance, uint8_t damagetype, bool sightcheck)
{
	if (!blockmap || P_MobjWasRemoved(spot))
		return;
	bomb.distance = FixedMul(distance, spot->scale);
	bomb.damagetype = damagetype;
	bomb.sightcheck = sightcheck;
	P_SetTarget2(&bomb.spot, spot);
	P_SetTarget2(&bomb.source, source);

	// Things are hit by their edge, so the walk is widened by 64 units to take in those whose
	// centre lies outside the blast while their radius reaches into it.
	const int64_t reach = static_cast<int64_t>(bomb.distance) + 64 * FRACUNIT;
	const int32_t xl = BlockIndex(spot->x - reach, bmaporgx, bmapwidth);
	const int32_t xh = BlockIndex(spot->x + reach, bmaporgx, bmapwidth);
	const int32_t yl = BlockIndex(spot->y - reach, bmaporgy, bmapheight);
	const int32_t yh = BlockIndex(spot->y + reach, bmaporgy, bmapheight);
	for (int32_t y = yl; y <= yh && !P_MobjWasRemoved(bomb.spot); y++)
		for (int32_t x = xl; x <= xh && !P_MobjWasRemoved(bomb.spot); x++)
			P_BlockThingsIterator(x, y, PIT_RadiusAttack);

	// Both references are dropped once the walk ends, so a finished blast does not hold on to its
	// objects.
	P_SetTarget2(&bomb.spot, static_cast<mobj_t *>(nullptr));
	P_SetTarget2(&bomb.source, static_cast<mobj_t *>(nullptr));
}

// ------------------------------------------------------------------ riders

int32_t PIT_PushableMoved(mobj_t *thing)
{
	if (P_MobjWasRemoved(stand) || thing == stand)
		return BMIT_CONTINUE;
	if (!(thing->flags & MF_SOLID) || (thing->flags & MF_NOGRAVITY) || !(thing->player || (thing->flags & MF_PUSHABLE)))
		return BMIT_CONTINUE;
	const fixed16_t blockdist = FixedWrapAdd(stand->radius, thing->radius);
	if (Distance(thing->x, stand->x) >= blockdist || Distance(thing->y, stand->y) >= blockdist)
		return BMIT_CONTINUE;
	const fixed16_t rise = FixedMul(FRACUNIT, stand->scale);
	// A rider is recognised by an exact gap of one scaled unit, not by overlap: above the top, or
	// for a flipped rider below the carrier's z. Anything slightly higher or lower is not carried.
	const bool riding = (thing->eflags & MFE_VERTICALFLIP) ? Top(thing) == FixedWrapSub(stand->z, rise)
														   : thing->z == FixedWrapAdd(Top(stand), rise);
	if (!riding || (!stand->momx && !stand->momy))
		return BMIT_CONTINUE;

	if (thing->player)
	{
		// Moving the rider runs a position check of its own, which overwrites g_tm. The saved copy
		// is put back so that the check that was under way for the carrier continues with its own
		// values.
		const trymove_t saved = g_tm;
		P_TryMove(thing, FixedWrapAdd(thing->x, stand->momx), FixedWrapAdd(thing->y, stand->momy), true, nullptr);
		P_RestoreTMStruct(saved);
		// The move can remove either object, so the vertical momentum is passed on only if both
		// remain. The player's own horizontal momentum is left as it was, since the carrying was
		// done by the move.
		if (!Removed(thing, stand))
			thing->momz = stand->momz;
	}
	else
	{
		// A pushable is not moved here. It takes over the carrier's momentum on all three axes,
		// replacing its own.
		thing->momx = stand->momx;
		thing->momy = stand->momy;
		thing->momz = stand->momz;
	}
	return BMIT_CONTINUE;
}
