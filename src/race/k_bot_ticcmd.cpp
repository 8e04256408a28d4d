// The bots' driving: each tic the server builds a bot's command from a point
// predicted ahead on the waypoint route, and every machine applies the
// command's three bot bytes to the bot's counters inside the tic.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>

#include "console/cvar_table.h"
#include "core/m_misc.h"
#include "game/g_game.h"
#include "info/info.h"
#include "kart/k_zuda.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_bot.h"
#include "race/k_bot_ticcmd.h"
#include "race/k_botitem.h"
#include "race/k_botsearch.h"
#include "race/k_podium.h"
#include "race/k_race.h"
#include "race/k_waypoint.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
// A full steering deflection in command units; positive and negative are the two sides.
constexpr int32_t kFullTurn = 800;
constexpr int8_t kFullForward = 50;
constexpr int8_t kPodiumCruise = 37;
// The size turnconfirm must reach before ConfirmTurn lets a turn through.
constexpr int32_t kTurnConfirmed = 4;
// The respawnconfirm value at which a stuck bot calls the ring shooter; it is also the cap
// K_UpdateBotGameplayVars passes when counting.
constexpr uint32_t kStuckLimit = 175;
constexpr uint32_t kSpindashWanted = 140;
// In 16.16, about 0.048 of rise per unit; flatter slopes are treated as level ground.
constexpr fixed16_t kSlopeMinimum = 3120;
constexpr uint16_t kRingShooterButtons = BT_ACCELERATE | BT_BRAKE | BT_RESPAWNPRESS;
constexpr binangle_t kTiltLimitGround = 0x38E38E39; // 80 degrees
constexpr binangle_t kTiltLimitAir = 0x2AAAAAAA;    // 60 degrees

// Holds at most one mark, for the first view's player, and takes no part in the driving.
std::optional<botdebugmark_t> g_debugMark;

fixed16_t Clamp32(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

fixed16_t Cosine(binangle_t angle)
{
	return finecosine[angle >> ANGLETOFINESHIFT];
}

fixed16_t Sine(binangle_t angle)
{
	return finesine[angle >> ANGLETOFINESHIFT];
}

// The fraction a / b of two angles in 16.16 (b non-zero).
fixed16_t AngleRatio(binangle_t a, binangle_t b)
{
	// The 64-bit shift keeps the high bits of the angle: 45 over 90 degrees gives 0.5.
	return Clamp32((int64_t{a} << FRACBITS) / b);
}

bool IsSectionRace()
{
	// gamemap counts from 1 and the header table from 0; a map number out of range counts as no
	// section race.
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	return header && (header->levelflags & LF_SECTIONRACE);
}

// The slope the object stands on when it pushes the object about.
const pslope_t *PhysicsSlope(const mobj_t *mo)
{
	const pslope_t *slope = mo->standingslope;
	if (!slope || (slope->flags & SL_NOPHYSICS) || std::abs(slope->zdelta) < kSlopeMinimum)
		return nullptr;
	return slope;
}

// The angle from a heading to the slope's downhill direction, turned round
// when the object's gravity runs against the slope's rise.
binangle_t AgainstSlope(const mobj_t *mo, const pslope_t *slope, binangle_t heading)
{
	binangle_t theta = heading - slope->xydirection;
	if (static_cast<int64_t>(P_MobjFlip(mo)) * slope->zdelta < 0)
		theta += ANGLE_180;
	return theta;
}

bool Gone(const mobj_t *mo)
{
	return !mo || P_MobjWasRemoved(mo);
}
} // namespace

const std::optional<botdebugmark_t> &K_BotDebugMark()
{
	return g_debugMark;
}

void K_ClearBotDebugMark()
{
	g_debugMark.reset();
}

fixed16_t K_DistanceOfLineFromPoint(fixed16_t x1, fixed16_t y1, fixed16_t x2, fixed16_t y2, fixed16_t px, fixed16_t py)
{
	// Projects the point onto the endless line through both ends, not just the stretch between
	// them. Equal ends have no direction, so that case falls back to the distance to the point
	// itself.
	const fixed16_t length = R_PointToDist2(x1, y1, x2, y2);
	if (length == 0)
		return R_PointToDist2(px, py, x1, y1);
	const fixed16_t ux = FixedDiv(Clamp32(int64_t{x2} - x1), length);
	const fixed16_t uy = FixedDiv(Clamp32(int64_t{y2} - y1), length);
	const fixed16_t t = Clamp32(
		int64_t{FixedMul(ux, Clamp32(int64_t{px} - x1))} + FixedMul(uy, Clamp32(int64_t{py} - y1)));
	return R_PointToDist2(px, py, Clamp32(int64_t{x1} + FixedMul(ux, t)), Clamp32(int64_t{y1} + FixedMul(uy, t)));
}

fixed16_t K_BotSpeedScaled(const player_t *player, fixed16_t speed)
{
	const mobj_t *mo = player->mo;
	// In the air the result is 0, which shrinks the look-ahead to nothing and leaves
	// K_HandleBotTrack with its smallest tolerance.
	if (Gone(mo) || !P_IsObjectOnGround(mo))
		return 0;
	fixed16_t result = speed;
	if (mo->movefactor != FRACUNIT)
	{
		// Works out to (f + 3) / 4 with f the inverse of the traction, so only a quarter of the
		// change comes through: a movefactor of 0.5 gives f = 2 and a factor of 1.25. A movefactor
		// of 0 is replaced by 1 to avoid dividing by zero.
		const fixed16_t f = FixedDiv(FRACUNIT, mo->movefactor ? mo->movefactor : 1);
		result = FixedMul(result, Clamp32(int64_t{f} - (3 * int64_t{f} - 3 * FRACUNIT) / 4));
	}
	if (const pslope_t *slope = PhysicsSlope(mo))
	{
		const binangle_t theta = AgainstSlope(mo, slope, K_MomentumAngleEx(mo, 6 * mo->scale));
		// The factor runs from 0.5 at a cosine of -1 through 1.0 across the slope to 1.5 at a
		// cosine of 1.
		result = FixedMul(result, (FRACUNIT + Cosine(theta)) / 2 + FRACUNIT / 2);
	}
	return result;
}

binangle_t K_BotSmoothLanding(const player_t *player, binangle_t angle)
{
	const mobj_t *mo = player->mo;
	const binangle_t limit = P_IsObjectOnGround(mo) ? kTiltLimitGround : kTiltLimitAir;
	// The larger of the two tilts decides; up to the limit the wanted angle passes unchanged.
	if (std::max(AngleDelta(mo->pitch, 0), AngleDelta(mo->roll, 0)) <= limit)
		return angle;
	const fixed16_t c = Cosine(angle), s = Sine(angle);
	// One candidate is the negated angle, the other 180 degrees minus the angle, and the nearer
	// one is taken. For 30 degrees these are 330 and 150, so 330 wins; for 80 degrees they are 280
	// and 100, so 100 wins.
	const binangle_t mirrored = R_PointToAngle2(0, 0, c, -s);
	const binangle_t reflected = R_PointToAngle2(0, 0, -c, s);
	return AngleDelta(reflected, angle) < AngleDelta(mirrored, angle) ? reflected : mirrored;
}

namespace
{
binangle_t Heading(const player_t *player)
{
	// Steering is compared with the angle the player really turns from, which under water differs
	// from the object's own.
	return player->mo->angle + K_GetUnderwaterTurnAdjust(player);
}

// The whole-unit distance the bot looks ahead: what it covers while it turns
// a full circle's worth of its steering, at most 1152 units.
int32_t PredictionDistance(const player_t *player)
{
	int32_t turn = K_GetZudaTurnValue(player, kFullTurn);
	if (player->stairjank)
		turn = static_cast<int16_t>(turn) / 4;
	// A turn value of 800 gives 35 steps, so at a speed of 20 units the bot looks 700 units ahead;
	// at 40 it would be 1400 and the limit cuts it to 1152 at scale 1.0. The lower bound of 1
	// keeps the divisor positive, and with it 28000 still fits 16 bits.
	const uint16_t steps = static_cast<uint16_t>(28000 / std::max(turn, 1));
	const fixed16_t speed = K_BotSpeedScaled(player, FixedHypot(player->mo->momx, player->mo->momy));
	const int64_t limit = int64_t{1152} * mapobjectscale / FRACUNIT;
	return static_cast<int32_t>(std::min<int64_t>(limit, int64_t{speed / FRACUNIT} * steps));
}

// 16.16 length of a route segment as the bot judges it: longer uphill.
fixed16_t SegmentLength(const mobj_t *wpmo, binangle_t angle, fixed16_t length)
{
	const pslope_t *slope = PhysicsSlope(wpmo);
	if (!slope)
		return length;
	const fixed16_t c = Cosine(AgainstSlope(wpmo, slope, angle));
	// A cosine of 1 gives 1.75 times the length, 0 leaves it unchanged and -1 gives a quarter.
	return FixedMul(length, (3 * c + 3 * FRACUNIT) / 4 + FRACUNIT / 4);
}

// 1.0 on a straight down to 1/32 at a corner of 22.5 degrees or more.
fixed16_t CornerFactor(const waypoint_t *waypoint)
{
	const mobj_t *mo = waypoint->mobj;
	// The sharpest pairing of a way in with a way out decides, so a fork is judged by its hardest
	// branch. A waypoint without links on one side counts as straight.
	binangle_t corner = 0;
	for (const waypoint_t *next : waypoint->nextlinks)
		for (const waypoint_t *prev : waypoint->prevlinks)
		{
			if (Gone(next->mobj) || Gone(prev->mobj))
				continue;
			const binangle_t out = R_PointToAngle2(mo->x, mo->y, next->mobj->x, next->mobj->y);
			const binangle_t in = R_PointToAngle2(prev->mobj->x, prev->mobj->y, mo->x, mo->y);
			corner = std::max(corner, AngleDelta(out, in));
		}
	corner = std::min(corner, ANGLE_22h);
	// The constant is -31/32 in 16.16. A corner of 11.25 degrees is half the limit and gives 1 -
	// 0.484, about 0.516.
	return FRACUNIT + FixedMul(AngleRatio(corner, ANGLE_22h), -63488);
}

// Keeps the first view's bot prediction for "debugbots" while the game runs.
void K_MarkBotPrediction(const player_t *player, const botprediction_t &prediction)
{
	// Other players leave the mark alone; for the first view's player the old one is dropped
	// first, so that switching the display off or pausing also clears it.
	if (player != &players[displayplayers[0]])
		return;
	g_debugMark.reset();
	if (!cv_kartdebugbots.value || paused || P_AutoPause())
		return;
	g_debugMark = botdebugmark_t{prediction.x, prediction.y, player->mo->z, prediction.radius, player->mo->angle};
}

// Frees the path when K_CreateBotPrediction ends, whichever way it leaves.
struct PathGuard
{
	pathresult_t path{};
	~PathGuard() { K_FreePath(&path); }
};
} // namespace

std::optional<botprediction_t> K_CreateBotPrediction(const player_t *player)
{
	mobj_t *botmo = player->mo;
	waypoint_t *start = player->nextwaypoint;
	if (Gone(botmo) || !start || Gone(start->mobj))
		return std::nullopt;
	// The budget of whole units still to be looked ahead; the route is followed until it is used
	// up.
	int64_t remaining = PredictionDistance(player);
	const bool cut = K_BotCanTakeCut(player);

	// Direction and length to the next waypoint serve as the last segment when no path is found.
	binangle_t angle = R_PointToAngle2(botmo->x, botmo->y, start->mobj->x, start->mobj->y);
	fixed16_t length = R_PointToDist2(botmo->x, botmo->y, start->mobj->x, start->mobj->y);
	const waypoint_t *end = start;
	// The radii start at the top so that the first waypoint's own radius replaces them.
	fixed16_t radius = INT32_MAX, rawradius = INT32_MAX, factor = FRACUNIT;

	PathGuard guard;
	if (K_PathfindThruCircuit(start, static_cast<uint32_t>(remaining), &guard.path, cut, false))
	{
		fixed16_t prevx = botmo->x, prevy = botmo->y;
		for (size_t i = 0; i < guard.path.numnodes; i++)
		{
			const waypoint_t *waypoint = static_cast<const waypoint_t *>(guard.path.array[i].nodedata);
			mobj_t *wpmo = waypoint ? waypoint->mobj : nullptr;
			if (Gone(wpmo))
				break;
			angle = R_PointToAngle2(prevx, prevy, wpmo->x, wpmo->y);
			length = R_PointToDist2(prevx, prevy, wpmo->x, wpmo->y);
			// The segment is charged at its slope-adjusted length, while length itself stays the
			// true one for the push after the loop.
			int64_t units = SegmentLength(wpmo, angle, length) / FRACUNIT;
			// A waypoint the bot cannot reach in a straight line costs four times its distance, so
			// the prediction stops sooner. The halved factor is never reset and narrows the whole
			// prediction.
			if (!P_TraceBotTraversal(botmo, wpmo))
			{
				units *= 4;
				factor = FRACUNIT / 2;
			}
			rawradius = std::min(rawradius, wpmo->radius);
			// The narrowest waypoint on the way sets the radius, corners counting as narrower;
			// rawradius keeps the minimum without corners or blocked lines.
			radius = std::min(radius, FixedMul(wpmo->radius, CornerFactor(waypoint)));
			end = waypoint;
			prevx = wpmo->x;
			prevy = wpmo->y;
			remaining -= units;
			if (remaining <= 0)
				break;
		}
	}

	botprediction_t prediction{end->mobj->x, end->mobj->y, FixedMul(radius, factor), rawradius};
	// Carries the point past the last waypoint in the direction of the last segment. With a budget
	// of 700 and segments of 300 and 250, 150 units remain and are added; the push is never longer
	// than that segment.
	if (remaining > 0)
	{
		const fixed16_t push = Clamp32(std::min<int64_t>(remaining * FRACUNIT, length));
		prediction.x = Clamp32(int64_t{prediction.x} + FixedMul(push, Cosine(angle)));
		prediction.y = Clamp32(int64_t{prediction.y} + FixedMul(push, Sine(angle)));
	}
	return prediction;
}

int32_t K_HandleBotTrack(const player_t *player, ticcmd_t *cmd, const botprediction_t &prediction)
{
	const mobj_t *mo = player->mo;
	const binangle_t destangle = K_BotSmoothLanding(player, R_PointToAngle2(mo->x, mo->y, prediction.x, prediction.y));
	const binangle_t heading = Heading(player);
	const int32_t delta = AngleDeltaSigned(heading, destangle);
	const int32_t turn = delta < 0 ? kFullTurn : -kFullTurn;
	const binangle_t spread = AngleDelta(heading, destangle);
	// Facing more than 67.5 degrees away, the bot brakes and turns at full lock. Leaving here also
	// keeps ANGLE_90 - spread below from wrapping, as angles are unsigned.
	if (spread > ANGLE_67h)
	{
		cmd->forwardmove = -kFullForward;
		cmd->buttons |= BT_BRAKE;
		return turn;
	}

	const fixed16_t realradius = Clamp32(2 * int64_t{mo->radius});
	const fixed16_t r = Clamp32(int64_t{prediction.radius} * 3 / 4);
	// The tolerance shrinks with the aiming error and with low speed. A predicted radius of 256
	// gives r = 192; 45 degrees off leaves 96 and half of top speed 48.
	int64_t tolerance = (int64_t{r} * AngleRatio(ANGLE_90 - spread, ANGLE_90)) >> FRACBITS;
	const fixed16_t pace = FixedDiv(K_BotSpeedScaled(player, player->speed), K_GetZudaSpeed(player, false, false));
	tolerance = (tolerance * pace) >> FRACBITS;
	// The bot's own diameter is the least allowance, even where it exceeds r, so a slow or
	// airborne bot does not steer at every small offset.
	const fixed16_t allowed = std::max<fixed16_t>(realradius, Clamp32(std::min<int64_t>(tolerance, r)));

	cmd->buttons |= BT_ACCELERATE;
	cmd->forwardmove = kFullForward;
	// The line runs from the bot along its heading, so this measures how far it would pass beside
	// the point, not how far away the point is.
	const fixed16_t off = K_DistanceOfLineFromPoint(mo->x, mo->y, Clamp32(int64_t{mo->x} + Cosine(heading)),
		Clamp32(int64_t{mo->y} + Sine(heading)), prediction.x, prediction.y);
	return off > allowed ? turn : 0;
}

namespace
{
// The track's direction at the bot's next waypoint, from its first enabled
// previous waypoint; the fallback angle without one.
binangle_t TrackDirection(const waypoint_t *next, binangle_t fallback)
{
	// The first usable link wins, so at a merge the order of prevlinks decides the direction.
	for (const waypoint_t *prev : next->prevlinks)
		if (K_GetWaypointIsEnabled(prev) && !Gone(prev->mobj))
			return R_PointToAngle2(prev->mobj->x, prev->mobj->y, next->mobj->x, next->mobj->y);
	return fallback;
}

int32_t WholeDegrees(binangle_t a)
{
	return AngleFixed(a) / FRACUNIT;
}
} // namespace

int32_t K_HandleBotReverse(const player_t *player, ticcmd_t *cmd, const botprediction_t *prediction,
	binangle_t destangle)
{
	// With a prediction this is ordinary driving; the reversing below needs the null pointer that
	// LineUp passes.
	if (prediction)
		return K_HandleBotTrack(player, cmd, *prediction);
	const waypoint_t *next = player->nextwaypoint;
	if (!next || Gone(next->mobj))
		return 0;
	const mobj_t *mo = player->mo;
	destangle = K_BotSmoothLanding(player, TrackDirection(next, destangle));
	const binangle_t heading = Heading(player);
	const int32_t a = WholeDegrees(AngleDelta(heading, destangle));
	const int32_t turn = AngleDeltaSigned(heading, destangle) >= 0 ? -kFullTurn : kFullTurn;

	// True while the bot still moves along the track, within 90 degrees of its direction. That
	// motion is braked off with both pedals before it backs up.
	bool rolling = false;
	if (player->speed > mo->scale)
		rolling = WholeDegrees(AngleDelta(K_MomentumAngleEx(mo, 6 * mo->scale), destangle)) < 90;
	if (a > 90 || rolling)
	{
		cmd->forwardmove = 0;
		cmd->buttons |= BT_ACCELERATE | BT_BRAKE;
		return turn;
	}
	const pslope_t *slope = PhysicsSlope(mo);
	// A cosine below about -0.1 against the slope makes the bot hold both pedals instead of
	// reversing.
	if (slope && Cosine(AgainstSlope(mo, slope, mo->angle)) < -6553)
	{
		cmd->forwardmove = 0;
		cmd->buttons |= BT_ACCELERATE | BT_BRAKE;
	}
	else
	{
		cmd->forwardmove = -kFullForward;
		cmd->buttons |= BT_BRAKE;
	}
	// Within 10 degrees it stops steering, so it does not swing from side to side while backing
	// up.
	return a < 10 ? 0 : turn;
}

// Returns 0 for no spindash, 1 to hold accelerate and brake and 2 to charge as well. The player is
// const here: evidence of being stuck leaves as botspindashstep, and K_UpdateBotGameplayVars adds
// it to spindashconfirm.
int32_t K_TrySpindash(const player_t *player, ticcmd_t *cmd)
{
	const mobj_t *mo = player->mo;
	// The tic of the start signal itself gives 0, which lets go of the pedals and so of the charge
	// built up before it.
	if (player->spindashboost || player->tiregrease || !P_IsObjectOnGround(mo) || leveltime == starttime)
		return 0;
	const int32_t chargetime = K_GetSpindashChargeTime(player);
	const int32_t difficulty = player->botstate.difficulty;
	if (leveltime < starttime)
	{
		// Bots below difficulty 9 start early: with a charge time of 70, difficulty 4 begins 95
		// tics before the start and difficulty 9 begins 70 before it.
		const int64_t wait = int64_t{starttime} - chargetime - 5 * std::max(0, 9 - difficulty);
		return int64_t{leveltime} < wait ? 1 : 2;
	}
	// During the race stronger bots release sooner. With a charge time of 70, difficulty 1 charges
	// up to 70 and difficulty 9 or more up to 30; after that 0 releases it.
	if (player->botstate.spindashconfirm >= kSpindashWanted)
		return player->spindash <= chargetime - 5 * std::min(difficulty, 9) + 5 ? 2 : 0;

	const bool room = player->botstate.spindashconfirm < kSpindashWanted;
	bool wanted = false;
	// Several signs of trouble in one tic add up, so the count reaches its limit sooner.
	const auto want = [&] {
		wanted = true;
		if (room)
			cmd->botspindashstep = static_cast<int8_t>(cmd->botspindashstep + 1);
	};
	if (K_ApplyOffroad(player) && player->offroad > FRACUNIT * 3 / 2)
		want();
	// A bot pulling away normally should close about an eighth of the gap to its target speed each
	// tic: with 40 wanted and 24 present, gaining less than 2 counts as struggling.
	const int64_t gain = (int64_t{K_GetNewSpeed(player)} - FixedHypot(player->rmomx, player->rmomy)) >> 3;
	if (int64_t{player->speed} - player->lastspeed < gain)
		want();
	if (AngleDelta(mo->angle, K_MomentumAngleReal(mo)) >= ANG60)
		want();
	if (!K_SlopeResistance(player))
		if (const pslope_t *slope = PhysicsSlope(mo))
		{
			const binangle_t theta = AgainstSlope(mo, slope, K_MomentumAngleEx(mo, 6 * mo->scale));
			// Speed eases the test: standing still a cosine below -0.5 is enough, at 10 times the
			// scale it takes one below -0.75, and from 20 times the scale it cannot trigger.
			if (int64_t{FixedDiv(player->speed, 20 * mo->scale) / 2} + Cosine(theta) < -FRACUNIT / 2)
				want();
		}
	// Being carried by an outside push more than 90 degrees away from the facing counts too.
	if ((player->cmomx || player->cmomy) &&
		AngleDelta(R_PointToAngle2(0, 0, player->cmomx, player->cmomy), mo->angle) > ANGLE_90)
	{
		want();
		return 0;
	}
	// A tic without trouble takes one step back, so short hiccups fade instead of piling up.
	if (!wanted && player->botstate.spindashconfirm)
		cmd->botspindashstep = -1;
	return 0;
}

// Shared by Race, which presses the buttons, and K_UpdateBotGameplayVars, which does the counting,
// so both go by the same conditions.
bool K_TryRingShooter(const player_t *player, const botcontroller_t *controller)
{
	return player->respawn.state == RESPAWNST_NONE && !player->exiting && (gametyperules & GTR_CIRCUIT) &&
		leveltime > starttime && !(controller && (controller->flags & BOTCONTROLLER_NOINPUT));
}

bothooks_t bot_hooks;

namespace
{
bool ScriptTookOver(player_t *player, ticcmd_t *cmd)
{
	// With no hook installed the bot drives itself.
	return bot_hooks.scripts_take_over && bot_hooks.scripts_take_over(player, cmd);
}

void PodiumDrive(const player_t *player, ticcmd_t *cmd)
{
	const waypoint_t *target = player->currentwaypoint;
	if (!target || Gone(target->mobj))
		return;
	const mobj_t *mo = player->mo;
	cmd->forwardmove = K_GetWaypointIsSpawnpoint(target) ? kFullForward : kPodiumCruise;
	cmd->buttons |= BT_ACCELERATE;
	const int32_t delta = AngleDeltaSigned(R_PointToAngle2(mo->x, mo->y, target->mobj->x, target->mobj->y), mo->angle);
	const fixed16_t turnrate = Clamp32(int64_t{K_GetZudaTurnValue(player, kFullTurn)} * FRACUNIT);
	// The turn is proportional to the angle left: if half of one full turn step is needed, turning
	// becomes 400. This keeps the bot from swinging past its target, and ConfirmTurn is not
	// involved.
	const fixed16_t share = std::clamp(FixedDiv(delta, turnrate), -FRACUNIT, FRACUNIT);
	cmd->turning = static_cast<int16_t>(FixedMul(share, kFullTurn));
}

void TrickPanel(const player_t *player, const botcontroller_t *controller, ticcmd_t *cmd)
{
	// Without a controller, or with trick 0, the command stays without a direction.
	if (!controller || player->trickpanel != 1)
		return;
	switch (controller->trick)
	{
	case 1: cmd->turning = kFullTurn; break;
	case 2: cmd->turning = -kFullTurn; break;
	case 3: cmd->throwdir = kFullTurn; break;
	case 4: cmd->throwdir = -kFullTurn; break;
	default: break;
	}
}

// Presses accelerate and brake together for a spindash the bot wants; false
// when it wants none.
bool Spindash(const player_t *player, ticcmd_t *cmd)
{
	const int32_t s = K_TrySpindash(player, cmd);
	if (s == 0)
		return false;
	cmd->buttons |= BT_ACCELERATE | BT_BRAKE;
	cmd->forwardmove = 0;
	// The charge button is added only at low speed; until then both pedals bring the bot to a
	// halt.
	if (s == 2 && player->speed < 6 * mapobjectscale)
		cmd->buttons |= BT_DRIFT;
	return true;
}

// The turn toward the predicted point, 0 without one.
int32_t FollowTrack(const player_t *player, ticcmd_t *cmd, std::optional<botprediction_t> &prediction)
{
	// The prediction goes back to the caller so that Race can mark it, including the shift made by
	// the nudge below.
	prediction = K_CreateBotPrediction(player);
	if (!prediction)
		return 0;
	K_NudgePredictionTowardsObjects(&*prediction, player);
	return K_HandleBotTrack(player, cmd, *prediction);
}

// How the bot lines up before the start signal; true when the spindash step
// follows.
bool LineUp(const player_t *player, ticcmd_t *cmd, const line_t *finish, std::optional<botprediction_t> &prediction,
	int32_t *turn)
{
	const mobj_t *mo = player->mo;
	// Takes 17 tics of travel at the present speed off the distance, so the bot reacts to where it
	// will roll rather than where it is.
	const int64_t ahead = int64_t{K_DistanceOfLineFromPoint(finish->v1->x, finish->v1->y, finish->v2->x, finish->v2->y,
							  mo->x, mo->y)} -
		17 * int64_t{K_BotSpeedScaled(player, player->speed)};
	// Heavier karts line up closer. Weight 5 takes off 640, which leaves a waiting band from 992
	// to 1248 units; nearer than that the bot backs up, farther away it drives on.
	const int64_t weight = 128 * int64_t{player->kartweight};
	if (ahead < (1632 - weight) * mapobjectscale)
	{
		*turn = K_HandleBotReverse(player, cmd, nullptr, mo->angle);
		return false;
	}
	if (ahead >= (1888 - weight) * mapobjectscale)
	{
		*turn = FollowTrack(player, cmd, prediction);
		return false;
	}
	const int32_t bully = K_PositionBully(player);
	if (bully == K_NO_BULLY)
	{
		*turn = FollowTrack(player, cmd, prediction);
		// FollowTrack has set the pedals for driving; they are cleared so the bot keeps its aim
		// but waits in the band. Spindash sets them again if it is time to charge.
		cmd->buttons &= static_cast<uint16_t>(~(BT_ACCELERATE | BT_BRAKE));
		cmd->forwardmove = 0;
		return true;
	}
	*turn = bully;
	// While shoving a rival, a charge between 1 and 35 is kept going; at 0 or from 36 on the bot
	// drives forward, letting a built-up charge go.
	if (player->spindash == 0 || player->spindash >= 36)
	{
		cmd->buttons |= BT_ACCELERATE;
		cmd->forwardmove = kFullForward;
		return false;
	}
	return player->kartspeed >= 5;
}

void ConfirmTurn(const player_t *player, ticcmd_t *cmd, int32_t turn)
{
	if (turn == 0)
		return;
	turn = std::clamp(turn, -kFullTurn, kFullTurn);
	// Steps go out in the command and come back through turnconfirm, so a turn wanted from a count
	// of 0 moves it 1, 2, 3, 4 and is written once the count stands at 4. This filters out
	// single-tic twitches.
	const int32_t c = player->botstate.turnconfirm;
	if (turn > 0 && c < kTurnConfirmed)
		cmd->botturnstep = static_cast<int8_t>(cmd->botturnstep + 1);
	else if (turn < 0 && c > -kTurnConfirmed)
		cmd->botturnstep = static_cast<int8_t>(cmd->botturnstep - 1);
	if (std::abs(c) >= kTurnConfirmed)
		cmd->turning = static_cast<int16_t>(turn);
}

// Steering, speed and the spindash of a racing bot.
void Race(player_t *player, ticcmd_t *cmd)
{
	const mobj_t *mo = player->mo;
	const botcontroller_t *controller = K_GetBotController(mo);
	// The order of these exits is a ranking: a trick comes before the no-input flag, and that
	// before the ring shooter and any driving.
	if (player->trickpanel)
	{
		TrickPanel(player, controller, cmd);
		return;
	}
	if (controller && (controller->flags & BOTCONTROLLER_NOINPUT))
		return;
	if (K_TryRingShooter(player, controller) && player->botstate.respawnconfirm >= kStuckLimit)
	{
		cmd->buttons |= kRingShooterButtons;
		return;
	}

	std::optional<botprediction_t> prediction;
	const bool forced = controller && (controller->flags & BOTCONTROLLER_DIRECTION);
	if (forced)
	{
		// The forced direction is given as a made-up prediction 384 units ahead, so
		// K_HandleBotTrack can steer by it like any other.
		const fixed16_t reach = Clamp32(int64_t{384} * mo->scale);
		prediction = botprediction_t{Clamp32(int64_t{mo->x} + FixedMul(reach, Cosine(controller->forceangle))),
			Clamp32(int64_t{mo->y} + FixedMul(reach, Sine(controller->forceangle))),
			Clamp32(int64_t{96} * mapobjectscale), Clamp32(int64_t{96} * mapobjectscale)};
	}
	if (!P_IsObjectOnGround(mo) && !player->fastfall && player->respawn.state == RESPAWNST_NONE && controller &&
		(controller->flags & BOTCONTROLLER_AIRDROP))
	{
		cmd->buttons |= BT_ACCELERATE | BT_BRAKE;
		return;
	}

	int32_t turn = 0;
	bool spindashstep = false;
	const line_t *finish = K_GetFinishBeamLine();
	// A forced direction also wins over lining up at the start, and leaves spindashstep false.
	if (forced)
		turn = K_HandleBotTrack(player, cmd, *prediction);
	else if (leveltime <= starttime && finish)
		spindashstep = LineUp(player, cmd, finish, prediction, &turn);
	else
	{
		turn = FollowTrack(player, cmd, prediction);
		spindashstep = true;
	}

	// Items are left alone in a tic used for a spindash, since both write to the same command. The
	// turn is held to 16 bits for the call; ConfirmTurn applies the steering limit afterwards.
	if (!(spindashstep && Spindash(player, cmd)) && !player->exiting)
		K_BotItemUsage(player, cmd, static_cast<int16_t>(std::clamp(turn, -32768, 32767)));
	ConfirmTurn(player, cmd, turn);
	if (prediction)
		K_MarkBotPrediction(player, *prediction);
}
} // namespace

void K_BuildBotTiccmd(player_t *player, ticcmd_t *cmd)
{
	*cmd = ticcmd_t{};
	// This command stays entirely empty, without even the bot flag.
	if (Gone(player->mo) || player->spectator || !G_GamestateUsesLevel())
		return;
	if (ScriptTookOver(player, cmd))
	{
		cmd->flags |= TCF_BOT;
		return;
	}
	// Set before the checks below, so a bot that stands idle still sends a command marked as a
	// bot's.
	cmd->flags |= TCF_BOT;
	if (K_PodiumSequence())
	{
		PodiumDrive(player, cmd);
		return;
	}
	// A bot of style 1 gets no driving input; the podium and a script still move it, as they are
	// handled earlier.
	if (player->botstate.style == 1)
		return;
	if (!(gametyperules & GTR_BOTS) || K_GetNumWaypoints() == 0 || leveltime <= introtime ||
		player->playerstate == PST_DEAD || player->mo->scale < 2)
		return;
	// In a section race a finished bot stops getting input once its next waypoint is the finish
	// line.
	if (player->exiting && player->nextwaypoint == K_GetFinishLineWaypoint() && IsSectionRace())
		return;
	Race(player, cmd);
}

namespace
{
// A counter moved by a signed step from a command: never below 0, never past
// its type's top.
template <typename T>
T Stepped(T counter, int32_t step)
{
	// Done in 64 bits so that a negative step cannot wrap an unsigned counter: 0 with a step of -1
	// stays 0.
	const int64_t moved = int64_t{counter} + step;
	return static_cast<T>(std::clamp<int64_t>(moved, 0, std::numeric_limits<T>::max()));
}
} // namespace

void K_UpdateBotGameplayVars(player_t *player)
{
	if (gamestate != GS_LEVEL || Gone(player->mo))
		return;
	botstate_t &bot = player->botstate;
	if (cv_levelskull.value)
		bot.difficulty = MAXBOTDIFFICULTY;
	// Stores the smoothed factor; one call a tic sets the pace at which it follows the target.
	bot.rubberband = K_UpdateRubberband(player);

	const ticcmd_t &cmd = player->cmd;
	bot.turnconfirm = static_cast<int8_t>(std::clamp(bot.turnconfirm + cmd.botturnstep, INT8_MIN, INT8_MAX));
	// A spindash that has fired, or leaving the ground, discards the evidence of being stuck, so
	// the count starts afresh.
	if (player->spindashboost || player->tiregrease || !P_IsObjectOnGround(player->mo))
		bot.spindashconfirm = 0;
	else
		bot.spindashconfirm = Stepped(bot.spindashconfirm, cmd.botspindashstep);

	const botcontroller_t *controller = K_GetBotController(player->mo);
	// While the ring shooter is ruled out the count keeps its value rather than being cleared
	// here.
	if (K_TryRingShooter(player, controller))
		bot.respawnconfirm = P_IncrementGriefValue(player, bot.respawnconfirm, kStuckLimit);
	K_UpdateBotGameplayVarsItemUsage(player);
}
