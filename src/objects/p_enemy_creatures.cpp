// Small creatures and moving scenery: the hive and its bees, skidding and
// knocked-back walkers, the six-part biter, saloon doors, the hovering flyer,
// rolling rocks and their spawner, dragon wings and segments, and the removal
// of a segment chain.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t kCreatureStream = 0;
// Must match the rows of kLegPlaces; SnapperLegPlace also uses it to cap its walk at the head plus
// the legs.
constexpr int32_t kLegs = 4;
constexpr uint16_t kRustColor = 138;
// The biter's legs: side offset, forward offset and pair.
constexpr int32_t kLegPlaces[kLegs][3] = {{-28, 28, 1}, {28, -28, 1}, {-28, -28, 0}, {28, 28, 0}};

// Two signed 16-bit numbers share one argument. From 0xFFF00010 this gives -16 and Low gives 16.
int32_t High(int32_t arg)
{
	return static_cast<int16_t>(static_cast<uint32_t>(arg) >> 16);
}

int32_t Low(int32_t arg)
{
	return static_cast<int16_t>(static_cast<uint32_t>(arg) & 0xFFFF);
}

// The objects linked from mo through tracer, first to last; one met twice ends the walk.
std::vector<mobj_t *> TracerChain(const mobj_t *mo, std::size_t limit)
{
	std::vector<mobj_t *> chain;
	// Ends at a dead link, on coming back to mo, or at the limit, so a ring of tracers can't hold
	// it.
	for (mobj_t *next = mo->tracer; P_ActionLive(next) && next != mo && chain.size() < limit; next = next->tracer)
	{
		if (std::find(chain.begin(), chain.end(), next) != chain.end())
			break;
		chain.push_back(next);
	}
	return chain;
}

// Sets the biter's head and legs around its body. It relies on the chain order made by
// A_SnapperSpawn: the head first, then the legs.
void SnapperLegPlace(mobj_t *body)
{
	const std::vector<mobj_t *> parts = TracerChain(body, kLegs + 1);
	if (parts.empty())
		return;
	const binangle_t a = body->angle;
	const fixed16_t c = P_ActionCos(a), s = P_ActionSin(a);
	const int32_t full = body->info->reactiontime;
	// The head reaches further out as reactiontime falls. With a full value of 8 and 6 left it is
	// 32 * 2 / 8 = 8 units, and at zero the whole 32. A full value of zero gives no lunge and
	// avoids the division.
	const fixed16_t lunge = full ? 32 * (full - body->reactiontime) / full * FRACUNIT : 0;
	mobj_t *head = parts[0];
	// The head sits a third of the way up the body, mirrored from the top when flipped.
	head->z = P_ActionFlipped(body) ? body->z + 2 * body->height / 3 - head->height : body->z + body->height / 3;
	P_TryMove(head, body->x + FixedMul(lunge, c) + FixedMul(body->radius, c),
		body->y + FixedMul(lunge, s) + FixedMul(body->radius, s), true, nullptr);
	if (P_ActionLive(head))
		head->angle = a;
	for (std::size_t i = 1; i < parts.size() && P_ActionLive(body); i++)
	{
		mobj_t *leg = parts[i];
		if (!P_ActionLive(leg))
			continue;
		// The pair named by the body's extravalue2 is planted: it keeps its place on the ground
		// while the body moves past it.
		if (leg->cusval == body->extravalue2)
			P_ActionSetState("P_SnapperLegPlace", leg, leg->info->spawnstate);
		else
		{
			// The pairs swing in opposite directions. With a swing of 10, a pair 1 leg whose
			// forward offset is 28 goes to 38, while a pair 0 leg at 28 would go to 18.
			const fixed16_t f = ((leg->cusval == 1 ? body->extravalue1 : -body->extravalue1) + leg->extravalue2) *
				FRACUNIT;
			const fixed16_t l = leg->extravalue1 * FRACUNIT;
			leg->z = P_ActionFlipped(body) ? body->z + body->height - leg->height : body->z;
			// Turns the leg's offsets by the body's angle: forward runs along (c, s) and side
			// along (s, -c), so a positive side offset lies to the right.
			P_TryMove(leg, body->x + FixedMul(f, c) + FixedMul(l, s), body->y + FixedMul(f, s) - FixedMul(l, c), true,
				nullptr);
			if (P_ActionLive(leg))
				P_ActionSetState("P_SnapperLegPlace", leg, leg->info->raisestate);
		}
		// Each leg, planted or not, points outward from the body's centre.
		if (P_ActionLive(leg) && P_ActionLive(body))
			leg->angle = R_PointToAngle2(body->x, body->y, leg->x, leg->y);
	}
}

// Whole units to fixed point. Shifting as unsigned keeps negative counts well defined; counts
// outside the 16-bit signed range wrap.
fixed16_t Units(int32_t n)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(n) << FRACBITS);
}
} // namespace

// Releases one bee from the hive. locvar1 packs the bee's type and its upward speed, locvar2 the
// distance ahead and the height, each as high and low half.
void A_WhoCaresIfYourSonIsABee(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(WhoCaresIfYourSonIsABee)
	A_FaceTarget(actor);
	if (!P_ActionLive(actor))
		return;
	// Counts the bees left to release; A_CryingToMomma gives one back through the bee's tracer.
	if (actor->extravalue1)
		actor->extravalue1--;
	P_ActionPlaySound("A_WhoCaresIfYourSonIsABee", actor, actor->info->attacksound);
	const fixed16_t ahead = FixedMul(Units(High(locvar2)), actor->scale);
	mobj_t *bee = P_ActionSpawn("A_WhoCaresIfYourSonIsABee", actor, P_ReturnThrustX(actor, actor->angle, ahead),
		P_ReturnThrustY(actor, actor->angle, ahead), Units(Low(locvar2)), High(locvar1));
	if (!bee)
		return;
	P_SetObjectMomZ(bee, Units(Low(locvar1)), true);
	// This link lets the bee credit its hive later, and the next line hands it the hive's target.
	P_SetTarget2(&bee->tracer, actor);
	P_SetTarget2(&bee->target, actor->target);
}

// Wakes the hive into state locvar1 once there is a bee to release again. Until then reactiontime
// serves as a flag, so the idle sound plays once per sleep and not on each call.
void A_ParentTriesToSleep(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ParentTriesToSleep)
	if (actor->extravalue1)
	{
		P_ActionPlaySound("A_ParentTriesToSleep", actor, actor->info->seesound);
		actor->reactiontime = 0;
		P_ActionSetState("A_ParentTriesToSleep", actor, locvar1);
		return;
	}
	if (actor->reactiontime == 0)
	{
		actor->reactiontime = 1;
		P_ActionPlaySound("A_ParentTriesToSleep", actor, actor->info->activesound);
	}
}

// Ends a bee: its hive, if still there, gets one back in its count, and the bee stops where it is.
void A_CryingToMomma(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CryingToMomma)
	if (P_ActionLive(actor->tracer))
		actor->tracer->extravalue1++;
	actor->momx = actor->momy = actor->momz = 0;
	P_ActionStoreFlags(actor, MF_NOBLOCKMAP | MF_NOCLIPTHING);
}

// Slides a walker to a halt, then enters state locvar1. locvar2 is the speed that counts as
// stopped, half a unit if zero.
void A_DoNPCSkid(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DoNPCSkid)
	const fixed16_t slowest = locvar2 ? locvar2 : FRACUNIT / 2;
	const fixed16_t x = actor->x, y = actor->y, z = actor->z;
	// The move is a probe for obstacles. Being too slow or blocked ends the skid.
	if (FixedHypot(actor->momx, actor->momy) < slowest ||
		!P_TryMove(actor, actor->x + actor->momx, actor->y + actor->momy, false, nullptr))
	{
		if (!P_ActionLive(actor))
			return;
		actor->momx = actor->momy = 0;
		P_ActionSetState("A_DoNPCSkid", actor, locvar1);
		return;
	}
	if (!P_ActionLive(actor))
		return;
	// A third of the speed goes with each call: 9 units become 6, then 4.
	actor->momx = 2 * actor->momx / 3;
	actor->momy = 2 * actor->momy / 3;
	// Undoes the probe, so that the remaining momentum carries the walker and the step isn't taken
	// twice.
	P_MoveOrigin(actor, x, y, z);
	if (!P_ActionLive(actor) || leveltime % 3 != 0)
		return;
	mobj_t *dust = P_SpawnMobjFromMobj(actor, 0, 0, 0, MT_SPINDUST);
	if (!dust)
		return;
	// The dust lasts ten tics and grows from two thirds of the walker's scale toward the full one.
	dust->tics = 10;
	P_SetScale(dust, 2 * actor->scale / 3);
	dust->destscale = actor->scale;
	P_SetObjectMomZ(dust, FRACUNIT, false);
}

// Throws a hurt object up and away from its target. locvar1 weakens the throw as health falls and
// locvar2 scales it as a whole; zero leaves either out.
void A_DoNPCPain(mobj_t *actor)
{
	// Without these flags the object falls and collides again, even if it was flying before.
	YRVO_ACTION_ENTRY(DoNPCPain)
	actor->flags &= ~(MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT);
	// Cleared so that A_Pain doesn't take this action's arguments for its own.
	var1 = var2 = 0;
	A_Pain(actor);
	if (!P_ActionLive(actor))
		return;
	// The smallest possible lift, taken in the object's own up direction, gets it off the ground
	// before the throw.
	actor->z += P_MobjFlip(actor);
	fixed16_t h = 4 * actor->scale;
	// About 4.04 units under water and 6.9 elsewhere.
	fixed16_t v = (actor->eflags & MFE_UNDERWATER) ? FixedDiv(10511, 2600) : FixedDiv(69, 10);
	// Faces where the target will be after its next step; the negative thrust at the end then
	// drives the object backward from there.
	if (P_ActionLive(actor->target))
		actor->angle = R_PointToAngle2(actor->x, actor->y, actor->target->x + actor->target->momx,
			actor->target->y + actor->target->momy);
	if (locvar1)
	{
		const int32_t spawnhealth = actor->info->spawnhealth;
		if (spawnhealth == 0)
			return;
		// Full health gives a factor of 1 and zero health gives locvar1. With locvar1 at one half,
		// 2 of 4 health left gives 0.5 + 0.125 * 2 = 0.75.
		const fixed16_t k = locvar1 + (FRACUNIT - locvar1) / spawnhealth * actor->health;
		h = FixedMul(h, k);
		v = FixedMul(v, k);
	}
	if (locvar2)
	{
		h = FixedMul(h, locvar2);
		v = FixedMul(v, locvar2);
	}
	P_SetObjectMomZ(actor, v, false);
	P_InstaThrust(actor, actor->angle, -h);
}

// Scatters the segments linked from the actor through tracer. The actor itself isn't part of the
// chain and stays as it is.
void A_KillSegments(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(KillSegments)
	const int32_t fuse = locvar1 ? locvar1 : 17;
	for (mobj_t *segment : TracerChain(actor, MAXCHAINLINKS))
	{
		if (!P_ActionLive(segment))
			continue;
		// Replaces the segment's flags, so whatever it had before, such as being shootable, is
		// gone while it flies off.
		P_ActionStoreFlags(segment, MF_NOBLOCKMAP);
		segment->flags2 = 0;
		// The fuse limits how long the loose segment lasts: locvar1 tics, or 17 if that is zero.
		segment->fuse = fuse;
		P_Thrust(segment, R_PointToAngle2(actor->x, actor->y, segment->x, segment->y), 3 * actor->scale);
		segment->momz = 3 * actor->scale;
	}
}

// Builds the biter as one chain: body to head to the legs, through tracer. Both types are checked
// before anything is spawned, so a bad leg type doesn't leave a lone head.
void A_SnapperSpawn(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SnapperSpawn)
	if (!P_ActionType("A_SnapperSpawn", locvar1) || !P_ActionType("A_SnapperSpawn", locvar2))
		return;
	mobj_t *head = P_SpawnMobjFromMobj(actor, 0, 0, 0, static_cast<mobjtype_t>(locvar2));
	if (!head || !P_ActionLive(actor))
		return;
	P_SetTarget2(&actor->tracer, head);
	mobj_t *prev = head;
	for (const auto &place : kLegPlaces)
	{
		mobj_t *leg = P_SpawnMobjFromMobj(actor, 0, 0, 0, static_cast<mobjtype_t>(locvar1));
		// A failed spawn ends the chain early; SnapperLegPlace then works with the parts it finds.
		if (!leg || !P_ActionLive(prev))
			break;
		leg->extravalue1 = place[0];
		leg->extravalue2 = place[1];
		leg->cusval = place[2];
		P_SetTarget2(&prev->tracer, leg);
		prev = leg;
	}
	if (!P_ActionLive(actor))
		return;
	// Starts with no swing and pair 0 planted, so pair 1 takes the first step.
	actor->extravalue1 = actor->extravalue2 = 0;
	SnapperLegPlace(actor);
}

// Moves the biter toward its target or back home and then sets its parts. reactiontime is its pace
// in reverse: the lower it is, the faster and farther it lunges.
void A_SnapperThinker(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SnapperThinker)
	const fixed16_t homex = actor->spawnpoint ? actor->spawnpoint->x * FRACUNIT : actor->x;
	const fixed16_t homey = actor->spawnpoint ? actor->spawnpoint->y * FRACUNIT : actor->y;
	if (!P_ActionLive(actor->target))
	{
		P_LookForPlayers(actor, true, false, 1024 * FRACUNIT);
		if (!P_ActionLive(actor))
			return;
	}
	const mobj_t *target = P_ActionLive(actor->target) ? actor->target : nullptr;
	// The range is measured from home, not from the body, so a target can't lure the biter away
	// without end. The height difference is taken in 64 bits because it can exceed the fixed-point
	// range.
	const bool chasing = target && R_PointToDist2(homex, homey, target->x, target->y) < 2048 * FRACUNIT &&
		std::abs(static_cast<int64_t>(target->z) - actor->z) < 80 * FRACUNIT && P_CheckSight(actor, actor->target);
	const fixed16_t destx = chasing ? target->x : homex, desty = chasing ? target->y : homey;
	// Going home stops within 32 units, which spares the biter from circling around the exact
	// spot.
	if (chasing || R_PointToDist2(actor->x, actor->y, destx, desty) > 32 * FRACUNIT)
	{
		// With a type reactiontime of 8 and speed 2, the step is 2 units at rest and 10 when
		// reactiontime has fallen to 0.
		const int32_t step = actor->info->reactiontime + actor->info->speed - actor->reactiontime;
		const binangle_t before = actor->angle;
		const binangle_t wanted = R_PointToAngle2(actor->x, actor->y, destx, desty);
		const int32_t diff = static_cast<int32_t>(wanted - actor->angle);
		// At most half a degree per unit of step: a step of 10 may turn 5 degrees.
		const int32_t most = static_cast<int32_t>(FixedAngle(Units(step) / 2));
		// Widened before abs because an exact half turn is the lowest 32-bit value, which has no
		// positive match.
		actor->angle = std::abs(static_cast<int64_t>(diff)) < most ? wanted : actor->angle + (diff < 0 ? -most : most);
		const fixed16_t oldx = actor->x, oldy = actor->y;
		P_TryMove(actor, actor->x + FixedMul(Units(step), P_ActionCos(actor->angle)),
			actor->y + FixedMul(Units(step), P_ActionSin(actor->angle)), false, nullptr);
		if (!P_ActionLive(actor))
			return;
		// Only the fastest paces raise dust, thrown back from the old heading with up to 20
		// degrees of spread.
		if (actor->reactiontime <= 3)
		{
			mobj_t *dust = P_SpawnMobj(oldx, oldy, actor->z, MT_SPINDUST);
			if (dust)
				P_Thrust(dust, before + ANGLE_180 + FixedAngle(Units(P_RandomRange(kCreatureStream, -20, 20))),
					Units(step));
		}
		// The swing runs down while pair 1 is planted and up while pair 0 is, so the free pair
		// moves forward both times. It may pass 17: a step of 5 from zero goes 5, 10, 15, 20
		// before the swap.
		if (actor->extravalue2 == 1 && actor->extravalue1 > -17)
			actor->extravalue1 -= step;
		else if (actor->extravalue2 == 0 && actor->extravalue1 < 17)
			actor->extravalue1 += step;
		else
		{
			A_PlayActiveSound(actor);
			if (!P_ActionLive(actor))
				return;
			// The pairs swap here, and the pace changes by one per stride: faster in a chase,
			// slower on the way home, held between zero and the type's value.
			actor->extravalue2 = actor->extravalue2 == 1 ? 0 : 1;
			if (chasing)
				actor->reactiontime = std::max(actor->reactiontime - 1, 0);
			else
				actor->reactiontime = std::min(actor->reactiontime + 1, actor->info->reactiontime);
		}
	}
	// Reached also when the biter stands still, so the head and legs keep to the body.
	SnapperLegPlace(actor);
}

// Hangs two doors of type locvar1 at locvar2 units on either side of the actor, each facing the
// middle. Type zero means no doors.
void A_SaloonDoorSpawn(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SaloonDoorSpawn)
	if (locvar1 == 0)
		return;
	const binangle_t a = actor->angle;
	const fixed16_t dx = FixedMul(Units(locvar2), P_ActionCos(a)), dy = FixedMul(Units(locvar2), P_ActionSin(a));
	// Reports whether a door was made; the second one is tried only after the first succeeded.
	const auto place = [&](fixed16_t x, fixed16_t y, binangle_t facing) {
		mobj_t *door = P_ActionSpawn("A_SaloonDoorSpawn", actor, x, y, 0, locvar1);
		if (!door)
			return false;
		door->angle = facing;
		// Keeps the starting angle as fixed-point degrees beside the live one, which may turn
		// later.
		door->extravalue1 = AngleFixed(facing);
		door->extravalue2 = 0;
		P_SetTarget2(&door->tracer, actor);
		door->flags2 |= actor->flags2 & MF2_AMBUSH;
		return true;
	};
	if (place(dx, dy, a + ANGLE_180) && P_ActionLive(actor))
		place(-dx, -dy, a);
}

// Thrust along a heading that turns a little each call makes the flyer circle while it bobs.
void A_PterabyteHover(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PterabyteHover)
	P_InstaThrust(actor, actor->angle, actor->info->speed);
	actor->angle += 0xB60B61;
	// The phase gains 3 degrees a call, so one bob takes 120 calls, and the height changes by at
	// most one unit in each.
	actor->extravalue1 = (actor->extravalue1 + 3) % 360;
	actor->z += P_ActionSin(FixedAngle(Units(actor->extravalue1)));
}

// Keeps one rock in play: a new one comes when the last, held in target, is gone or farther away
// than locvar1.
void A_RolloutSpawn(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RolloutSpawn)
	if (P_ActionLive(actor->target) && P_ActionFlatDistance(actor, actor->target) <= locvar1)
		return;
	if (!P_ActionType("A_RolloutSpawn", locvar2))
		return;
	mobj_t *rock = P_SpawnMobj(actor->x, actor->y, actor->z, static_cast<mobjtype_t>(locvar2));
	if (!rock || !P_ActionLive(actor))
		return;
	P_SetTarget2(&actor->target, rock);
	// The rock inherits the spawner's ambush and flip settings. A_RolloutRock reads MF2_AMBUSH to
	// keep such a rock from floating.
	rock->flags2 |= (actor->flags2 & (MF2_AMBUSH | MF2_OBJECTFLIP)) | MF2_SLIDEPUSH;
	rock->eflags |= actor->eflags & MFE_VERTICALFLIP;
	if (rock->flags2 & MF2_AMBUSH)
	{
		rock->color = kRustColor;
		rock->colorized = true;
	}
}

void A_RolloutRock(mobj_t *actor)
{
	// Speed and water flags are read before the entry macro; the splash delay, the speed cap and
	// the wet test below use these early values.
	const fixed16_t v0 = FixedHypot(actor->momx, actor->momy);
	const fixed16_t top = FixedMul(actor->info->speed, actor->scale);
	const uint32_t eflags = actor->eflags;
	YRVO_ACTION_ENTRY(RolloutRock)
	const int32_t frames = actor->info->reactiontime & 0xFF;
	if (frames == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_RolloutRock: type %d has no frames to roll through\n", actor->type);
		return;
	}
	// The distance to roll for one animation frame: it grows with the radius and shrinks with more
	// frames.
	const fixed16_t roll = FixedMul(0x64924, actor->radius) / frames;
	actor->friction = FRACUNIT;
	if (actor->eflags & MFE_JUSTHITFLOOR)
		P_ActionPlaySound("A_RolloutRock", actor, actor->info->painsound);
	if (actor->threshold)
		actor->threshold--;
	const bool wet = (eflags & (MFE_TOUCHWATER | MFE_UNDERWATER)) != 0;
	if ((actor->eflags & (MFE_TOUCHWATER | MFE_UNDERWATER)) && !(actor->flags2 & MF2_AMBUSH))
	{
		const int32_t g = P_MobjFlip(actor);
		const fixed16_t old = actor->momz;
		// Water damps the vertical speed by locvar2 and adds a steady push upward, so the rock
		// floats.
		actor->momz = FixedMul(actor->momz, locvar2) + g * FixedMul(locvar2, actor->scale);
		// True in the one call where sinking turns into rising. The threshold then mutes further
		// splashes for at least 8 calls, longer for a slow rock.
		if (old * g < 0 && actor->momz * g >= 0 && actor->threshold == 0)
		{
			P_StartMobjSound(actor, (actor->eflags & MFE_UNDERWATER) ? sfx_splash : sfx_splish);
			actor->threshold = std::max((top - v0) >> FRACBITS, 8);
		}
	}
	if (v0 > top)
	{
		// Dividing by the old speed and multiplying by the cap shortens the momentum without
		// changing its direction.
		actor->momx = FixedMul(FixedDiv(actor->momx, v0), top);
		actor->momy = FixedMul(FixedDiv(actor->momy, v0), top);
	}
	if (P_IsObjectOnGround(actor) || wet)
	{
		actor->momx = FixedMul(actor->momx, locvar1);
		actor->momy = FixedMul(actor->momy, locvar1);
	}
	const fixed16_t v = FixedHypot(actor->momx, actor->momy);
	// Under half a unit at normal scale the rock stops dead; between half and one it slides on
	// without rolling its frames.
	if (v < actor->scale / 2)
		actor->momx = actor->momy = 0;
	else if (v > actor->scale)
	{
		// Marks that the rock has rolled at least once, which the fuse test at the end needs.
		actor->movecount = 1;
		actor->angle = R_PointToAngle2(0, 0, actor->momx, actor->momy);
		actor->movefactor += v;
		if (actor->movefactor > roll)
		{
			actor->reactiontime = (actor->reactiontime + 1) % frames;
			actor->movefactor = 0;
		}
	}
	// The second modulo keeps the frame in range for a negative count too: -1 of 8 frames becomes
	// 7.
	actor->frame = static_cast<uint32_t>(((actor->reactiontime % frames) + frames) % frames);
	if (!P_ActionLive(actor->tracer) || actor->tracer->health == 0)
		actor->flags |= MF_PUSHABLE;
	// A pushable rock that has rolled is left to its fuse and flickers through the last 69 tics.
	// Any other rock has the fuse refilled on each call, so it doesn't run out.
	if ((actor->flags & MF_PUSHABLE) && actor->movecount == 1)
	{
		if (actor->fuse <= 69)
			actor->renderflags ^= RF_DONTDRAW;
	}
	else
		actor->fuse = actor->info->painchance;
}

// Holds a wing to the body in target, and removes it once the body is gone or has no health.
void A_DragonWing(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DragonWing)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target) || target->health == 0)
	{
		P_RemoveMobj(actor);
		return;
	}
	// movedir is the wing's fixed angle from the body's heading, so the wing turns along with it.
	actor->angle = target->angle + static_cast<binangle_t>(actor->movedir);
	P_MoveOrigin(actor, target->x - FixedMul(target->radius, P_ActionCos(actor->angle)),
		target->y - FixedMul(target->radius, P_ActionSin(actor->angle)), target->z);
}

// Keeps a segment touching the one it follows. Its direction from there is kept and only the
// distance is corrected, so a row of segments trails round corners.
void A_DragonSegment(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(DragonSegment)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target) || target->health == 0)
	{
		P_RemoveMobj(actor);
		return;
	}
	const fixed16_t dist = FixedHypot(P_ActionFlatDistance(actor, target), actor->z - target->z);
	// The two radii added give the gap between centres: 16 and 24 put the segment 40 units away at
	// equal height.
	const fixed16_t radius = actor->radius + target->radius;
	const binangle_t h = R_PointToAngle2(target->x, target->y, actor->x, actor->y);
	const binangle_t e = R_PointToAngle2(0, target->z, dist, actor->z);
	// The flat part of that gap; the steeper the angle between the two, the less of it is left for
	// x and y.
	const fixed16_t level = FixedMul(radius, P_ActionCos(e));
	actor->angle = h;
	P_MoveOrigin(actor, target->x + FixedMul(level, P_ActionCos(h)), target->y + FixedMul(level, P_ActionSin(h)),
		target->z + FixedMul(radius, P_ActionSin(e)));
}
