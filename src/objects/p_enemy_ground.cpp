// Walking enemies: the stabbing knight's wind-up, lunge and miss, the statue
// it breaks out of, the spinning roller, the hooded archer and its arrow, the
// snail turret, the roaming fish and the spike-ring walker.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "math/m_random.h"
#include "math/m_vector.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "state/g_state.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace
{
constexpr randclass_t kEnemyStream = 0;
// The longest lunge of the stabbing knight, in units a tic.
constexpr int32_t kLungeCap = 26;

// One step of units (unscaled) along angle.
bool Step(mobj_t *actor, binangle_t angle, int32_t units)
{
	const fixed16_t d = units * FRACUNIT;
	return P_TryMove(actor, actor->x + FixedMul(d, P_ActionCos(angle)), actor->y + FixedMul(d, P_ActionSin(angle)),
		false, nullptr);
}

// Dust kicked up 16 units behind a grounded actor along angle.
void SharpDust(mobj_t *actor, int32_t type, binangle_t angle)
{
	// Type 0 means no dust and leaves before P_ActionType is asked about it.
	if (type == 0 || !P_IsObjectOnGround(actor) || !P_ActionType("P_SharpDust", type))
		return;
	const fixed16_t back = -16 * FRACUNIT;
	mobj_t *dust = P_SpawnMobjFromMobj(actor, FixedMul(back, P_ActionCos(angle)), FixedMul(back, P_ActionSin(angle)), 0,
		static_cast<mobjtype_t>(type));
	if (dust)
		dust->momz = P_RandomRange(kEnemyStream, 1, 4) * FRACUNIT;
}
} // namespace

// The first call with reactiontime at 0 loads it from locvar1; later calls count it down and back
// away 2 units each. With a locvar1 of 3 the second and third calls step back, and the fourth
// enters state locvar2.
void A_FaceStabRev(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FaceStabRev)
	if (!P_ActionLive(actor->target))
	{
		P_ActionSetState("A_FaceStabRev", actor, actor->info->spawnstate);
		return;
	}
	// A_FaceStabMiss counts its calls in this field, so it has to start from zero.
	actor->extravalue1 = 0;
	if (actor->reactiontime == 0)
	{
		actor->reactiontime = locvar1;
		P_ActionPlaySound("A_FaceStabRev", actor, actor->info->activesound);
		return;
	}
	if (--actor->reactiontime == 0)
	{
		P_ActionPlaySound("A_FaceStabRev", actor, actor->info->attacksound);
		P_ActionSetState("A_FaceStabRev", actor, locvar2);
		return;
	}
	Step(actor, actor->angle + ANGLE_180, 2);
}

void A_FaceStabHurl(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(FaceStabHurl)
	if (P_ActionLive(actor->target))
	{
		// Angles are unsigned and wrap, so a target slightly to the right gives a value just under
		// a full turn.
		binangle_t d = R_PointToAngle2(actor->x, actor->y, actor->target->x, actor->target->y) - actor->angle;
		if (locvar1 != 0)
		{
			const binangle_t factor = static_cast<binangle_t>(locvar1);
			// The offset is widened by locvar1 32nds of itself, which narrows the cone tested
			// below. With locvar1 at 32, a target 30 degrees off counts as 60 and falls outside
			// the 45 degree limit. The other branch does the same for the right side, where 330
			// becomes 300.
			if (d < 0x80000001u)
				d += (d / 32) * factor;
			else
				d -= ((0u - d) / 32) * factor;
		}
		if (d <= ANGLE_45 || d >= ANGLE_315)
		{
			const int32_t was = actor->extravalue2;
			// Values below 3 jump straight to 4; from there the lunge gains one unit up to the
			// cap, so 25 gives 26 and 26 stays.
			actor->extravalue2 = was < 3 ? 4 : was < kLungeCap ? was + 1 : kLungeCap;
			Step(actor, actor->angle, actor->extravalue2);
			if (!P_ActionLive(actor))
				return;
		}
	}
	P_ActionSetState("A_FaceStabHurl", actor, locvar2);
	if (P_ActionLive(actor))
		actor->reactiontime = actor->info->reactiontime;
}

// The knight slides on with the speed left in extravalue2 until that runs out or something blocks
// the step.
void A_FaceStabMiss(mobj_t *actor)
{
	// The old value is compared before it is raised, so from 0 two calls keep the speed and the
	// third takes off 2 units, with a sound and dust.
	YRVO_ACTION_ENTRY(FaceStabMiss)
	if (actor->extravalue1++ > 1)
	{
		actor->extravalue2 -= 2;
		actor->extravalue1 = 0;
		P_StartMobjSound(actor, sfx_v3u47);
		SharpDust(actor, MT_SPINDUST, actor->angle);
		if (!P_ActionLive(actor))
			return;
	}
	if (actor->extravalue2 > 0 && Step(actor, actor->angle, actor->extravalue2))
		return;
	// The step may have removed the actor, so it is checked again before its fields are written.
	if (!P_ActionLive(actor))
		return;
	// The speed is cleared so that the next lunge builds up from the start.
	actor->extravalue2 = 0;
	P_ActionSetState("A_FaceStabMiss", actor, locvar2);
}

void A_StatueBurst(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(StatueBurst)
	if (locvar1 == 0)
		return;
	mobj_t *freed = P_ActionSpawn("A_StatueBurst", actor, 0, 0, 0, locvar1);
	if (freed)
	{
		freed->angle = actor->angle;
		P_SetTarget2(&freed->target, actor->target);
		if (locvar2)
			P_ActionSetState("A_StatueBurst", freed, locvar2);
		// The state set just above can remove the freed enemy, hence the new check before its
		// sound.
		if (P_ActionLive(freed))
			P_ActionPlaySound("A_StatueBurst", freed, freed->info->attacksound);
	}
	if (!P_ActionLive(actor))
		return;
	P_ActionStopSounds(actor);
	P_StartMobjSound(actor, sfx_v3u96);
	// The debris type is kept in the raisestate field, so there it is an object type and not a
	// state.
	const int32_t debris = actor->info->raisestate;
	if (!P_ActionType("A_StatueBurst", debris))
		return;
	const fixed16_t half = actor->radius / 2;
	// Half the debris height is taken off so that the lower pieces are centred at a quarter of the
	// statue's height and the upper ones at three quarters. For a statue 96 high and debris 16
	// high, they start at 16 and 64.
	const fixed16_t low = actor->height / 4 - FixedMul(actor->scale, mobjinfo[debris].height / 2);
	for (int32_t i = 0; i < 8 && P_ActionLive(actor); i++)
	{
		// The two low bits of i pick the corner and i >= 4 the upper layer, so eight pieces fill
		// the corners of a box.
		const fixed16_t dx = (i & 1) ? half : -half, dy = (i & 2) ? half : -half;
		const bool upper = i >= 4;
		mobj_t *piece = P_SpawnMobjFromMobj(actor, dx, dy, low + (upper ? actor->height / 2 : 0),
			static_cast<mobjtype_t>(debris));
		if (!piece)
			continue;
		// The corner's own offset gives the direction, so each piece flies out diagonally.
		P_InstaThrust(piece, R_PointToAngle2(0, 0, dx, dy), 8 * FRACUNIT);
		P_SetObjectMomZ(piece, (upper ? 8 : 4) * FRACUNIT, false);
		// At 35 tics a second the pieces last three seconds.
		piece->fuse = 105;
	}
}

// threshold holds the number of spinning calls left. Each one adds thrust toward the target; when
// the count or the target is gone, the melee state takes over.
void A_SharpSpin(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SharpSpin)
	const binangle_t before = actor->angle;
	if (actor->threshold && P_ActionLive(actor->target))
	{
		const binangle_t toward = R_PointToAngle2(actor->x, actor->y, actor->target->x, actor->target->y);
		P_Thrust(actor, toward, FixedMul(actor->info->speed * FRACUNIT, actor->scale));
		// A nonzero locvar2 turns the roller by that fixed angle each call, whatever its direction
		// of travel; zero makes it face the target.
		actor->angle = locvar2 ? actor->angle + static_cast<binangle_t>(locvar2) : toward;
		actor->threshold--;
		if (leveltime & 1)
			P_ActionPlaySound("A_SharpSpin", actor, actor->info->painsound);
	}
	else
	{
		actor->reactiontime = actor->info->reactiontime;
		P_ActionSetState("A_SharpSpin", actor, actor->info->meleestate);
	}
	if (P_ActionLive(actor))
		SharpDust(actor, locvar1, before);
}

void A_SharpDecel(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SharpDecel)
	if (actor->momx > 2 || actor->momy > 2)
	{
		actor->momx >>= 1;
		actor->momy >>= 1;
		return;
	}
	P_ActionSetState("A_SharpDecel", actor, actor->info->xdeathstate);
}

void A_HoodThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(HoodThink)
	mobj_t *target = actor->target;
	if (!P_ActionLive(target))
	{
		actor->reactiontime = actor->info->reactiontime;
		P_ActionSetState("A_HoodThink", actor, actor->info->spawnstate);
		return;
	}
	const fixed16_t flat = P_ActionFlatDistance(actor, target);
	const fixed16_t dz = target->z - actor->z;
	// A target within 256 units across and less than 128 up or down is met at close range, ahead
	// of the sight test and the shot countdown.
	if (flat < 256 * FRACUNIT && flat <= 0xFFFFFF && dz < 128 * FRACUNIT && dz > -128 * FRACUNIT)
	{
		P_ActionPlaySound("A_HoodThink", actor, actor->info->attacksound);
		P_ActionSetState("A_HoodThink", actor, actor->info->raisestate);
		return;
	}
	const bool seen = P_CheckSight(actor, target);
	if (seen)
	{
		// Both angles are halved before they are added, so the sum fits in 32 bits. Facing 0 with
		// the target at 90 degrees gives 45, then 67.5 on the next call.
		const int32_t own = static_cast<int32_t>(actor->angle) / 2;
		const int32_t toward = static_cast<int32_t>(R_PointToAngle2(actor->x, actor->y, target->x, target->y)) / 2;
		actor->angle = static_cast<binangle_t>(own) + static_cast<binangle_t>(toward);
	}
	// The old value is tested, so a reactiontime of 3 returns twice and gets past on the third
	// call. It is reloaded even if no shot follows, so an archer without a view waits out another
	// full count.
	if (actor->reactiontime-- > 1)
		return;
	actor->reactiontime = actor->info->reactiontime;
	if (flat < 3072 * FRACUNIT && seen)
		P_ActionSetState("A_HoodThink", actor, actor->info->missilestate);
}

void A_HoodFire(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(HoodFire)
	if (!P_ActionLive(actor->target))
	{
		actor->reactiontime = actor->info->reactiontime;
		P_ActionSetState("A_HoodFire", actor, actor->info->spawnstate);
		return;
	}
	if (!P_ActionType("A_HoodFire", locvar1) || !P_ActionFaceTarget(actor))
		return;
	mobj_t *target = actor->target;
	mobj_t *arrow = P_SpawnMissile(actor, target, locvar1);
	if (!arrow)
		return;
	// This speed is already fixed point, unlike the info speed of the walking enemies, which is
	// multiplied by FRACUNIT where it is used.
	const fixed16_t speed = mobjinfo[locvar1].speed;
	const fixed16_t dx = target->x - arrow->x, dy = target->y - arrow->y;
	const fixed16_t dist = FixedHypot(dx, dy);
	// Straight above or below the target there is no direction to divide by, and the arrow keeps
	// the momentum from P_SpawnMissile.
	if (dist == 0)
		return;
	// The horizontal part alone gets the full speed, so the flight time is distance over speed;
	// the vertical part is worked out separately below.
	arrow->momx = FixedMul(FixedDiv(dx, dist), speed);
	arrow->momy = FixedMul(FixedDiv(dy, dist), speed);
	if (gravity == 0 || speed == 0)
		return;
	// Intermediate values are held in 64 bits and cut to the fixed-point limits, so an extreme
	// shot does not wrap to the opposite direction.
	auto saturate = [](int64_t v) { return static_cast<fixed16_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
	// This is the speed gravity takes away during the flight. At distance 600, speed 60 and
	// gravity 0.5 it is 5 over 10 tics; half of it as upward momentum brings the arrow back to its
	// starting height on arrival.
	const fixed16_t b = saturate((static_cast<int64_t>(FixedMul(dist, gravity)) << FRACBITS) / speed);
	const fixed16_t dz = target->z - arrow->z;
	const fixed16_t twob = saturate(2 * static_cast<int64_t>(b));
	// A very short shot can round the divisor to zero, and the height term is then left out.
	const fixed16_t rise = twob ? saturate((static_cast<int64_t>(dz) << FRACBITS) / twob) : 0;
	arrow->momz = saturate(static_cast<int64_t>(rise) + b / 2);
}

void A_HoodFall(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(HoodFall)
	if (!P_IsObjectOnGround(actor))
		return;
	actor->momx = 0;
	actor->reactiontime = actor->info->reactiontime;
	P_ActionSetState("A_HoodFall", actor, actor->info->seestate);
}

void A_ArrowBonks(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(ArrowBonks)
	const bool touching = P_ActionFlipped(actor) ? actor->z + actor->height >= actor->ceilingz
												 : actor->z <= actor->floorz;
	if (touching)
		actor->angle += ANGLE_180;
	P_SetObjectMomZ(actor, 8 * FRACUNIT, false);
	// The thrust is negative, so the arrow moves against its facing. One that touched the floor
	// has just been turned round and so carries on the way it was going.
	P_InstaThrust(actor, actor->angle, -6 * actor->scale);
	// Gravity pulls the arrow down and MF_NOCLIPHEIGHT lets it drop through the floor.
	actor->flags = (actor->flags & ~MF_NOGRAVITY) | MF_NOCLIPHEIGHT;
	// One raw fixed-point step, far less than a unit, lifts it off the surface so that it no
	// longer counts as touching.
	actor->z += P_ActionFlipped(actor) ? -1 : 1;
}

// reactiontime counts the calls spent swimming straight at a quarter of the speed. At zero the
// fish turns round and reloads it, so it patrols back and forth until a player comes within 16
// times its radius.
void A_JetJawRoam(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(JetJawRoam)
	if (actor->reactiontime > 0)
	{
		actor->reactiontime--;
		P_InstaThrust(actor, actor->angle, FixedMul(actor->info->speed * FRACUNIT / 4, actor->scale));
	}
	else
	{
		actor->reactiontime = actor->info->reactiontime;
		actor->angle += ANGLE_180;
	}
	if (P_LookForPlayers(actor, false, false, actor->radius * 16))
		P_ActionSetState("A_JetJawRoam", actor, actor->info->seestate);
}

void A_SnailerThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(SnailerThink)
	if (!P_ActionLive(actor->target) || !(actor->target->flags & MF_SHOOTABLE))
	{
		if (!P_LookForPlayers(actor, true, false, 0) || !P_ActionLive(actor))
			return;
	}
	// The search above may have set a new target, so it is read again here.
	mobj_t *target = actor->target;
	if (!P_ActionLive(target))
		return;
	const fixed16_t band = 32 * FRACUNIT;
	// The two height ranges must overlap once the snail's is widened by 32 units at both ends.
	const bool level = target->z + target->height > actor->z - band && target->z < actor->z + actor->height + band;
	// The level clock is shared, so snails with a target in range fire on the same tic, once in
	// 70.
	if (level && leveltime % 70 == 0)
	{
		const binangle_t d = R_PointToAngle2(actor->x, actor->y, target->x, target->y) - actor->angle;
		const fixed16_t mid = actor->z + actor->height / 2;
		if (d < ANGLE_45 || d > ANGLE_315)
			P_SpawnXYZMissile(actor, target, MT_CORK, actor->x, actor->y, mid);
		else
		{
			// Outside the front cone the shot goes to the nearest of three fixed directions: 45
			// degrees to either side, or straight ahead for targets behind. A target 60 degrees to
			// the left draws a shot at 45. The aim point lies as far off as the target, at the
			// target's height.
			const binangle_t way = d <= ANGLE_90 ? actor->angle + ANGLE_45
				: d < ANGLE_270                  ? actor->angle
												 : actor->angle - ANGLE_45;
			const fixed16_t dist = P_ActionFlatDistance(actor, target);
			P_SpawnPointMissile(actor, actor->x + FixedMul(dist, P_ActionCos(way)),
				actor->y + FixedMul(dist, P_ActionSin(way)), target->z, MT_CORK, actor->x, actor->y, mid);
		}
		if (!P_ActionLive(actor) || !P_ActionLive(actor->target))
			return;
	}
	const fixed16_t own = P_ActionFlipped(actor) ? actor->z + actor->height : actor->z;
	const fixed16_t theirs = P_ActionFlipped(target) ? target->z + target->height : target->z;
	const fixed16_t push = FixedMul(actor->info->speed * FRACUNIT, actor->scale);
	if (own < theirs)
		actor->momz += push;
	else if (own > theirs)
		actor->momz -= push;
	// Halving after each push keeps the climb below push: from rest it is a half, then three
	// quarters of it. Once level, the speed dies away.
	actor->momz /= 2;
}

void A_PointyThink(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(PointyThink)
	const fixed16_t radius = FixedMul(actor->info->reactiontime * actor->info->radius, actor->scale);
	// Momentum is cleared on each call, so the walker stands still unless the nearest player is
	// moving.
	actor->momx = actor->momy = actor->momz = 0;
	mobj_t *nearest = nullptr;
	fixed16_t best = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &p = players[i];
		if (!playeringame[i] || p.spectator || !P_ActionLive(p.mo) || p.mo->health == 0 || !P_CheckSight(actor, p.mo))
			continue;
		const fixed16_t d = P_ActionFlatDistance(actor, p.mo);
		// The strict comparison lets the lower player number win a tie.
		if (!nearest || d < best)
			nearest = p.mo, best = d;
	}
	if (!nearest)
		return;
	P_SetTarget2(&actor->target, nearest);
	actor->angle = R_PointToAngle2(actor->x, actor->y, nearest->x, nearest->y);
	if (nearest->momx || nearest->momy)
	{
		const fixed16_t next = R_PointToDist2(actor->x, actor->y, nearest->x + nearest->momx,
			nearest->y + nearest->momy);
		const fixed16_t push = FixedMul(actor->info->speed * FRACUNIT, actor->scale);
		// The distance after the player's next step decides the direction: going from 200 to 210
		// makes the walker back off, and from 200 to 190 makes it come closer.
		P_InstaThrust(actor, actor->angle, next > best ? -push : push);
		// lastlook is the turn of the ring, kept below 2048 and advanced only while the player
		// moves, so the balls stop with the player.
		actor->lastlook = static_cast<int32_t>(
			(static_cast<uint32_t>(actor->lastlook) + static_cast<uint32_t>(actor->info->damage)) % 2048u);
	}
	// The balls hang on a chain through tracer; a ball met twice ends it.
	std::vector<const mobj_t *> placed_balls;
	// The walk ends at a missing or dead ball, at the walker itself or after MAXCHAINLINKS balls,
	// so a damaged chain cannot loop for ever.
	for (mobj_t *ball = actor->tracer; P_ActionLive(ball) && ball != actor && placed_balls.size() < MAXCHAINLINKS;
		 ball = ball->tracer)
	{
		if (std::find(placed_balls.begin(), placed_balls.end(), ball) != placed_balls.end())
			break;
		// A full circle has 8192 fine steps, so 2048 places each ball a quarter turn after the
		// last. With lastlook at 100 the first four use 100, 2148, 4196 and 6244, and a fifth
		// would share the first one's place.
		const uint32_t fine =
			(static_cast<uint32_t>(actor->lastlook) + 2048u * static_cast<uint32_t>(placed_balls.size())) & FINEMASK;
		placed_balls.push_back(ball);
		const vector4_t start{{FixedMul(finecosine[fine], radius), 0, FixedMul(finesine[fine], radius), FRACUNIT}};
		const vector4_t turned = *VectorMatrixMultiply(start, *RotateXMatrix(FixedAngle(static_cast<fixed16_t>(fine))));
		// The ring is built upright along the x axis and then swung round to the walker's facing.
		const vector4_t placed = *VectorMatrixMultiply(turned, *RotateZMatrix(actor->angle - ANGLE_180));
		// The ball has to be unlinked before x and y change and linked again afterwards, since the
		// sector and block lists are found from its position.
		P_UnsetThingPosition(ball);
		ball->x = actor->x + placed.v[0];
		ball->y = actor->y + placed.v[1];
		ball->z = actor->z + actor->height / 2 + placed.v[2];
		P_SetThingPosition(ball);
	}
}
