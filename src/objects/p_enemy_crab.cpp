// The crab with its extending claw on a chain, the burrowing mole that
// carries things along underground and pops up, and the shield guard.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{
// The links of a claw's chain, and how far it shoots out before it stops.
constexpr int32_t kClawLinks = 5;
// Whole map units, compared with extravalue2 in A_CrushclawLaunch before the claw's scale is
// applied.
constexpr int32_t kClawReach = 256;
// Tied to the 60-degree step in RockBurst: six steps make one full ring, so changing this alone
// leaves a gap or an overlap.
constexpr int32_t kRockPieces = 6;
// A mode marker kept in the guard's threshold. A_GuardChase sets it when the shield goes and takes
// its unshielded branch as long as it stays there.
constexpr int32_t kShieldLost = 42;

// For a flipped object the ceiling serves as the floor, so its top edge is what gets tested.
bool OnItsFloor(const mobj_t *mo)
{
	return P_ActionFlipped(mo) ? mo->z + mo->height >= mo->ceilingz : mo->z <= mo->floorz;
}

// Turns from toward by at most a share of the difference, the difference first held to 22.5 degrees.
binangle_t TurnToward(binangle_t from, binangle_t toward, int32_t share)
{
	const int32_t limit = static_cast<int32_t>(ANGLE_45 / 2);
	// The unsigned subtraction wraps, so the signed cast gives the shorter way round: from 350
	// degrees toward 10 is +20, not -340.
	const int32_t diff = std::clamp(static_cast<int32_t>(toward - from), -limit, limit);
	// With a share of 5, a 20-degree gap closes by 4 degrees, and even a half turn yields only 4.5
	// in one call.
	return from + static_cast<binangle_t>(diff / share);
}

// The links hanging from a claw through target, first to last; a link met twice ends the walk. The
// crab is never a link of its own claw's chain, even when a script points the claw's target at it.
std::vector<mobj_t *> ChainOf(const mobj_t *claw)
{
	std::vector<mobj_t *> links;
	// The claw's tracer is its crab. The size cap bounds the walk and also the repeat search made
	// for each link.
	for (mobj_t *link = claw->target;
		 P_ActionLive(link) && link != claw && link != claw->tracer && links.size() < MAXCHAINLINKS;
		 link = link->target)
	{
		if (std::find(links.begin(), links.end(), link) != links.end())
			break;
		links.push_back(link);
	}
	return links;
}

void RemoveChain(mobj_t *claw)
{
	// The list is complete before the first removal, so the walk doesn't have to follow the target
	// of a link already removed.
	for (mobj_t *link : ChainOf(claw))
		if (P_ActionLive(link))
			P_RemoveMobj(link);
	// With no target ChainOf returns nothing, which A_CrushclawLaunch takes as the sign to build a
	// new chain.
	if (P_ActionLive(claw))
		P_SetTarget2(&claw->target, static_cast<mobj_t *>(nullptr));
}

// The six rock pieces a mole throws up as it surfaces.
void RockBurst(mobj_t *mole)
{
	for (int32_t i = 1; i <= kRockPieces && P_ActionLive(mole); i++)
	{
		mobj_t *rock = P_SpawnMobjFromMobj(mole, 0, 0, mole->height / 4, MT_ROCKCRUMBLE1);
		// A failed spawn costs only this piece; the others still fly.
		if (!rock)
			continue;
		P_Thrust(rock, static_cast<binangle_t>(i) * (ANGLE_180 / 3), FRACUNIT);
		P_SetObjectMomZ(rock, 3 * FRACUNIT, false);
		P_SetScale(rock, mole->scale / 3);
	}
}

// What a mole may carry: a pushable or an enemy of another type near it, no taller apart than the mole.
mobj_t *carrier_candidate = nullptr;
// The walk's callback receives just the thing found, so the searching mole and the result pass
// through these two variables. They hold meaning only while FindCarried runs.
mobj_t *carrier_mole = nullptr;

int32_t PIT_MinusCarry(mobj_t *thing)
{
	mobj_t *mole = carrier_mole;
	// Once a candidate is set, the later things fall through here. The first match in walk order
	// wins, not the nearest.
	if (carrier_candidate || thing == mole || thing->type == mole->type || !(thing->flags & (MF_PUSHABLE | MF_ENEMY)))
		return true;
	// This distance is flat; the height difference has its own test below.
	if (R_PointToDist2(mole->x, mole->y, thing->x, thing->y) > 3 * mole->radius)
		return true;
	if (std::abs(thing->z - mole->z) > mole->height)
		return true;
	carrier_candidate = thing;
	return true; // the walk goes on over the rest of the cells
}

// Returns null when nothing near the mole qualifies. Both shared pointers are cleared before
// leaving, so no object stays referenced between calls.
mobj_t *FindCarried(mobj_t *mole)
{
	carrier_candidate = nullptr;
	carrier_mole = mole;
	P_ActionThingsAround(mole, 3 * mole->radius, PIT_MinusCarry);
	carrier_mole = nullptr;
	mobj_t *found = carrier_candidate;
	carrier_candidate = nullptr;
	return found;
}
} // namespace

// FindCarried already clears these on its way out, so this matters only if a walk was cut short
// before its last lines.
void P_ResetCrabWalks()
{
	carrier_candidate = carrier_mole = nullptr;
}

// Steps the crab sideways to its facing, and turns it back when the way is blocked or reactiontime
// runs out. locvar1 replaces the type's speed and locvar2 the state entered at the turn; zero
// keeps the default.
void A_CrushstaceanWalk(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CrushstaceanWalk)
	const int32_t speed = locvar1 ? locvar1 : actor->info->speed;
	const int32_t state = locvar2 ? locvar2 : actor->info->spawnstate;
	const binangle_t way = actor->angle + ((actor->flags2 & MF2_AMBUSH) ? ANGLE_90 : ANGLE_270);
	// A successful step takes one off here and another in the test below, so a start of 10 allows
	// five steps and turns the crab on the sixth call.
	actor->reactiontime--;
	const fixed16_t step = FixedMul(speed * FRACUNIT, actor->scale);
	if (P_TryMove(actor, actor->x + FixedMul(step, P_ActionCos(way)), actor->y + FixedMul(step, P_ActionSin(way)),
			false, nullptr) &&
		actor->reactiontime-- > 0)
		return;
	if (!P_ActionLive(actor))
		return;
	// MF2_AMBUSH holds the walking side, so flipping it reverses the next walk. A_CrushclawAim
	// reads the same bit for a claw without a target.
	actor->flags2 ^= MF2_AMBUSH;
	P_SetTarget2(&actor->target, static_cast<mobj_t *>(nullptr));
	P_ActionSetState("A_CrushstaceanWalk", actor, state);
	if (P_ActionLive(actor))
		actor->reactiontime = actor->info->reactiontime;
}

// Runs on the crab, whose tracer is the claw, while the claw's tracer points back to the crab. The
// claw is turned to the target and sent into its missilestate.
void A_CrushstaceanPunch(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CrushstaceanPunch)
	mobj_t *claw = actor->tracer;
	if (!P_ActionLive(claw))
		return;
	if (!P_ActionLive(actor->target))
	{
		P_ActionSetState("A_CrushstaceanPunch", actor, locvar2 ? locvar2 : actor->info->spawnstate);
		return;
	}
	claw->angle = R_PointToAngle2(actor->x, actor->y, actor->target->x, actor->target->y);
	P_ActionSetState("A_CrushstaceanPunch", claw, claw->info->missilestate);
	// Zero speed and zero reach are the starting values A_CrushclawLaunch expects for a fresh
	// shot.
	if (P_ActionLive(claw))
		claw->extravalue1 = claw->extravalue2 = 0;
	if (P_ActionLive(actor))
		P_ActionPlaySound("A_CrushstaceanPunch", actor, actor->info->attacksound);
}

// Runs on the claw: holds it locvar1 units out from the crab and locvar2 units up, swings it round
// toward the aim, and sends the crab into its missilestate when the shot is lined up.
void A_CrushclawAim(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CrushclawAim)
	mobj_t *crab = actor->tracer;
	// A claw can't outlive its crab, since its position is worked out from it.
	if (!P_ActionLive(crab))
	{
		P_RemoveMobj(actor);
		return;
	}
	binangle_t aim;
	// The aim falls back in order: the crab's present target, a player found by a new search, then
	// the side the crab is walking toward.
	if (P_ActionLive(crab->target))
		aim = R_PointToAngle2(crab->x, crab->y, crab->target->x, crab->target->y);
	else if (P_LookForPlayers(crab, true, false, FixedMul(crab->scale, actor->info->speed)) &&
		P_ActionLive(crab->target))
		aim = R_PointToAngle2(crab->x, crab->y, crab->target->x, crab->target->y);
	else
		aim = crab->angle + ((crab->flags2 & MF2_AMBUSH) ? ANGLE_90 : ANGLE_270);
	if (!P_ActionLive(actor) || !P_ActionLive(crab))
		return;
	// Kept to measure how far this call turns the claw, which serves below as the test for being
	// lined up.
	const binangle_t before = actor->angle;
	actor->angle = TurnToward(actor->angle, aim, 5);
	const fixed16_t reach = FixedMul(locvar1 * FRACUNIT, crab->scale);
	P_MoveOrigin(actor, crab->x + FixedMul(reach, P_ActionCos(actor->angle)),
		crab->y + FixedMul(reach, P_ActionSin(actor->angle)), crab->z + FixedMul(locvar2 * FRACUNIT, crab->scale));
	if (!P_ActionLive(actor) || !P_ActionLive(crab) || !P_ActionLive(crab->target))
		return;
	const int32_t missile = crab->info->missilestate;
	// The turn is a fifth of the gap, so a turn of one degree or less means the aim is within
	// about five degrees.
	const bool turnedlittle = static_cast<binangle_t>(std::abs(static_cast<int32_t>(actor->angle - before))) <= ANG1;
	const bool near = R_PointToDist2(crab->x, crab->y, crab->target->x, crab->target->y) <=
		FixedMul(333 * FRACUNIT, crab->scale);
	// The state comparison stops a crab already on that state from being restarted by each further
	// call. A near target is punched at even if the claw is still turning.
	if (missile > 0 && missile < NUMSTATES && crab->state != &states[missile] && (turnedlittle || near))
		P_SetMobjState(crab, missile);
}

// Shoots the claw out, or with a nonzero locvar1 pulls it back. extravalue1 is the speed per call
// and extravalue2 the reach so far, both in whole units. The claw lies on a line from the first
// link, which stays as the anchor, and enters state locvar2 when the phase ends.
void A_CrushclawLaunch(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(CrushclawLaunch)
	mobj_t *crab = actor->tracer;
	if (!P_ActionLive(crab))
	{
		RemoveChain(actor);
		if (P_ActionLive(actor))
			P_RemoveMobj(actor);
		return;
	}
	const bool pulling = locvar1 != 0;
	// Going out, the speed starts at 32 and drops by one per call until it rests at 1. Pulling, it
	// starts at -1 and grows to -2, -3 and so on, so the claw comes home faster and faster.
	if (actor->extravalue1 != 1)
	{
		if (actor->extravalue1)
			actor->extravalue1--;
		if (actor->extravalue1 == 0)
		{
			P_ActionPlaySound("A_CrushclawLaunch", actor, actor->info->activesound);
			actor->extravalue1 = pulling ? -1 : 32;
		}
	}
	if (ChainOf(actor).empty())
	{
		// For this type raisestate holds an object type, not a state, so it is checked as a type
		// before use.
		const int32_t linktype = actor->info->raisestate;
		if (!P_ActionType("A_CrushclawLaunch", linktype))
			return;
		mobj_t *prev = actor;
		for (int32_t i = 0; i < kClawLinks && P_ActionLive(prev); i++)
		{
			mobj_t *link = P_SpawnMobjFromMobj(actor, 0, 0, 0, static_cast<mobjtype_t>(linktype));
			if (!link)
				break;
			// Each link hangs from the one before through target, the order ChainOf reads back.
			P_SetTarget2(&prev->target, link);
			prev = link;
		}
		if (P_ActionLive(actor->target) && P_ActionLive(crab->target))
			actor->target->angle = R_PointToAngle2(actor->target->x, actor->target->y, crab->target->x,
				crab->target->y);
	}
	mobj_t *first = actor->target;
	if (!P_ActionLive(first))
		return;
	if (!pulling && P_ActionLive(crab->target))
	{
		// Turning the anchor bends the whole line after a moving target, by a seventh of the gap
		// and at most about 3.2 degrees a call.
		first->angle = TurnToward(first->angle, R_PointToAngle2(first->x, first->y, crab->target->x, crab->target->y),
			7);
		actor->angle = first->angle;
	}
	actor->extravalue2 += actor->extravalue1;
	const fixed16_t reach = FixedMul(actor->extravalue2 * FRACUNIT, actor->scale);
	const bool moved = P_TryMove(actor, first->x + FixedMul(reach, P_ActionCos(first->angle)),
		first->y + FixedMul(reach, P_ActionSin(first->angle)), true, nullptr);
	if (!P_ActionLive(actor) || !P_ActionLive(first))
		return;
	// A blocked pull still counts down its reach, so an obstacle can't keep the claw from coming
	// home.
	if (pulling || moved)
	{
		actor->z = first->z;
		// Close enough to dock: the chain goes, both targets are dropped and the crab moves on to
		// its next state.
		if (pulling && actor->extravalue2 <= 15)
		{
			RemoveChain(actor);
			actor->extravalue2 = 0;
			actor->angle = R_PointToAngle2(crab->x, crab->y, actor->x, actor->y);
			P_SetTarget2(&actor->target, static_cast<mobj_t *>(nullptr));
			P_SetTarget2(&crab->target, static_cast<mobj_t *>(nullptr));
			P_SetMobjState(crab, crab->state->nextstate);
			if (!P_ActionLive(actor))
				return;
			// Zero makes the next launch pick its starting speed and play its sound again.
			actor->extravalue1 = 0;
			P_ActionSetState("A_CrushclawLaunch", actor, locvar2);
			if (P_ActionLive(actor))
				P_ActionStopSounds(actor);
			return;
		}
		// Reach grows 32, 63, 93 and so on; it is 252 after nine calls and 275 after ten, so the
		// tenth ends the shot.
		if (!pulling && actor->extravalue2 > kClawReach)
		{
			actor->extravalue1 = 0;
			P_ActionSetState("A_CrushclawLaunch", actor, locvar2);
			if (!P_ActionLive(actor))
				return;
			P_ActionStopSounds(actor);
			P_StartMobjSound(actor, sfx_v3u64);
		}
	}
	else
	{
		actor->extravalue1 = 0;
		// The reach was already advanced for a move that failed, so it is measured again to let
		// the pull start from where the claw really stopped.
		actor->extravalue2 = R_PointToDist2(first->x, first->y, actor->x, actor->y) >> FRACBITS;
		P_ActionSetState("A_CrushclawLaunch", actor, locvar2);
		if (!P_ActionLive(actor))
			return;
		P_ActionStopSounds(actor);
		P_StartMobjSound(actor, sfx_v3u49);
	}
	if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
		return;
	first = actor->target;
	const std::vector<mobj_t *> links = ChainOf(actor);
	const fixed16_t dx = actor->x - first->x, dy = actor->y - first->y, dz = actor->z - first->z;
	// Link 0 is the anchor and isn't moved. With the claw 100 units out, links 1 to 4 land at 20,
	// 40, 60 and 80.
	for (std::size_t k = 1; k < links.size(); k++)
	{
		const int32_t share = static_cast<int32_t>(k);
		P_MoveOrigin(links[k], first->x + dx / kClawLinks * share, first->y + dy / kClawLinks * share,
			first->z + dz / kClawLinks * share);
		if (P_ActionLive(links[k]))
			links[k]->movefactor = links[k]->z;
	}
}

// Chases the target underground and drags one object along, held in tracer. Within two radii of
// the target it switches to meleestate and moves under it instead.
void A_MinusDigging(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MinusDigging)
	const fixed16_t carry = P_ActionFlipped(actor) ? actor->ceilingz : actor->floorz;
	mobj_t *target = actor->target;
	if (!P_ActionLive(target))
	{
		P_ActionSetState("A_MinusDigging", actor, actor->info->spawnstate);
		return;
	}
	if (R_PointToDist2(actor->x, actor->y, target->x, target->y) < 2 * actor->radius)
	{
		P_ActionSetState("A_MinusDigging", actor, actor->info->meleestate);
		if (P_ActionLive(actor) && P_ActionLive(target))
			P_TryMove(actor, target->x, target->y, false, nullptr);
		if (P_ActionLive(actor))
			P_ActionPlaySound("A_MinusDigging", actor, actor->info->attacksound);
		return;
	}
	if (locvar1 == 1)
		P_ActionPlaySound("A_MinusDigging", actor, actor->info->activesound);
	// A_Chase takes its argument from the shared var1, so this has to stand right before the call.
	var1 = 3;
	A_Chase(actor);
	if (!P_ActionLive(actor))
		return;
	// A dead load is let go first, so the search below can pick a new one in the same call.
	if (!P_ActionLive(actor->tracer) || actor->tracer->health == 0)
		P_SetTarget2(&actor->tracer, static_cast<mobj_t *>(nullptr));
	if (!actor->tracer)
		P_SetTarget2(&actor->tracer, FindCarried(actor));
	mobj_t *carried = actor->tracer;
	if (!carried)
		return;
	// A load that doesn't fit at the mole's spot is dropped; a later call may find it again.
	if (P_TryMove(carried, actor->x, actor->y, false, nullptr) && P_ActionLive(carried))
		carried->z = carry;
	else if (P_ActionLive(actor))
		P_SetTarget2(&actor->tracer, static_cast<mobj_t *>(nullptr));
}

void A_MinusPopup(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MinusPopup)
	actor->momz = P_ActionFlipped(actor) ? -10 * FRACUNIT : 10 * FRACUNIT;
	P_StartMobjSound(actor, sfx_v3u82);
	RockBurst(actor);
	if (!P_ActionLive(actor))
		return;
	P_RadiusAttack(actor, actor, 2 * actor->radius, 0, true);
	// The carried object takes one point of damage of its own, apart from the radius attack.
	if (P_ActionLive(actor) && P_ActionLive(actor->tracer))
		P_DamageMobj(actor->tracer, actor, actor, 1, 0);
	if (!P_ActionLive(actor))
		return;
	// From here on the mole meets other things again and can be touched and shot.
	actor->flags = (actor->flags & ~MF_NOCLIPTHING) | MF_SPECIAL | MF_SHOOTABLE;
}

// Does nothing until the mole has landed, then enters locvar1 or the seestate.
void A_MinusCheck(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(MinusCheck)
	if (!OnItsFloor(actor))
		return;
	P_ActionSetState("A_MinusCheck", actor, locvar1 ? locvar1 : actor->info->seestate);
	if (!P_ActionLive(actor))
		return;
	// Puts back the type's own flags, which undoes the changes A_MinusPopup made for the time
	// above ground.
	P_ActionStoreFlags(actor, actor->info->flags);
	if (locvar2)
		RockBurst(actor);
}

// Runs in two modes. With a live shield in tracer the guard marches straight ahead and drives the
// shield's action itself; once the shield is lost it hunts its target like a common walker.
void A_GuardChase(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(GuardChase)
	if (actor->reactiontime)
		actor->reactiontime--;
	if (actor->threshold == kShieldLost)
	{
		P_FaceMoveDirection(actor);
		mobj_t *target = actor->target;
		if (!P_ActionLive(target) || !(target->flags & MF_SHOOTABLE))
		{
			if (!P_LookForPlayers(actor, true, false, 0) && P_ActionLive(actor))
				P_ActionSetStateNF("A_GuardChase", actor, actor->info->spawnstate);
			return;
		}
		// With several players, a dead or hidden target is traded for another one if the search
		// finds any; otherwise the chase goes on.
		if (multiplayer && (target->health <= 0 || !P_CheckSight(actor, target)) &&
			P_LookForPlayers(actor, true, false, 0))
			return;
		if (!P_ActionLive(actor))
			return;
		const int32_t speed = actor->info->speed * ((actor->flags2 & MF2_AMBUSH) ? 2 : 1);
		// A new direction is chosen when the count runs out or the way is blocked.
		if (--actor->movecount < 0 || !P_Move(actor, speed))
		{
			if (!P_ActionLive(actor))
				return;
			P_NewChaseDir(actor);
			actor->movecount += 5;
		}
		return;
	}
	mobj_t *shield = actor->tracer;
	if (!P_ActionLive(shield) || shield->health <= 0)
	{
		// The marker is set before the state change, so an action run by the new state already
		// sees the unshielded mode.
		P_SetTarget2(&actor->tracer, static_cast<mobj_t *>(nullptr));
		actor->threshold = kShieldLost;
		P_ActionSetState("A_GuardChase", actor, actor->info->painstate);
		if (P_ActionLive(actor))
			actor->flags |= MF_SPECIAL | MF_SHOOTABLE;
		return;
	}
	// extravalue1 is whole units and scale is fixed point, so the product needs no shift: 4 at
	// normal scale gives 4 units, or 8 with MF2_AMBUSH.
	const fixed16_t speed = actor->scale * actor->extravalue1 * ((actor->flags2 & MF2_AMBUSH) ? 2 : 1);
	const bool moved = P_TryMove(actor, actor->x + FixedMul(speed, P_ActionCos(actor->angle)),
		actor->y + FixedMul(speed, P_ActionSin(actor->angle)), false, nullptr);
	if (!P_ActionLive(actor))
		return;
	// When blocked, args[0] picks the turn: 1 for right, 2 for left, anything else straight back.
	// At zero speed no turn is made, as the guard hasn't tried to go anywhere.
	if (!moved && speed > 0)
		actor->angle += actor->args[0] == 1 ? ANGLE_270 : actor->args[0] == 2 ? ANGLE_90 : ANGLE_180;
	if (actor->extravalue1 < actor->info->speed)
		actor->extravalue1++;
	// Read again because the move may have changed or removed the shield.
	shield = actor->tracer;
	if (!P_ActionLive(shield) || !shield->state || !shield->state->action)
		return;
	// The shield's action may lead back here through its own links: it nests as deep as other actions may.
	if (actionnesting >= MAXACTIONNESTING)
	{
		CONS_Debug(DBG_GAMELOGIC, "A_GuardChase: shield actions nest deeper than %d\n", MAXACTIONNESTING);
		return;
	}
	actionnesting++;
	// The action reads its arguments from the shared pair, so the shield's own values must replace
	// the guard's. Calling it after the move lets it work from the guard's new position.
	var1 = shield->state->var1;
	var2 = shield->state->var2;
	shield->state->action(shield);
	actionnesting--;
}
