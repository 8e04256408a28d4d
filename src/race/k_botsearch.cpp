/*
 * Searches the blockmap around a bot or a point and turns what it finds into steering advice. One
 * search bends the predicted point away from hazards and toward pickups, one picks a racer to
 * shove, and one counts real and fake item boxes; a separate check judges the floor. A block
 * visitor receives just the object, so each search keeps its inputs and results in its own global
 * record, filled before the walk and read after it. A guard flag per record refuses a search
 * nested in its own kind, while different kinds may nest.
 */
#include "race/k_botsearch.h"

#include <algorithm>
#include <cstdlib>

#include "info/info.h"
#include "kart/k_terrain.h"
#include "kart/k_zuda.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_sight.h"
#include "race/k_bot.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"

namespace
{
// Blocks are 128 map units wide: 7 bits on top of the fraction.
constexpr int32_t kMapBlockShift = FRACBITS + 7;
constexpr fixed16_t kSearchMargin = 64 * FRACUNIT; // the largest radius an object linked elsewhere may reach in with
constexpr uint32_t kWanted = 44;                   // degrees either side of the prediction a wanted object may lie
constexpr uint32_t kFacing = 90;                   // degrees either side of the facing that count as ahead
constexpr uint32_t kDodgeMask = MF_SOLID | MF_BOSS | MF_MISSILE | MF_ENEMY | MF_PAIN;
constexpr uint32_t kBaseWeight = 20;

fixed16_t Saturate(int64_t value)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A 16.16 square kept in 64 bits.
int64_t Square(int64_t value)
{
	return value * value >> FRACBITS;
}

fixed16_t Cos(binangle_t angle)
{
	return finecosine[angle >> ANGLETOFINESHIFT];
}

fixed16_t Sin(binangle_t angle)
{
	return finesine[angle >> ANGLETOFINESHIFT];
}

// |a - b| in whole degrees, 0 to 180.
uint32_t DegreesApart(binangle_t a, binangle_t b)
{
	return static_cast<uint32_t>(AngleFixed(AngleDelta(a, b)) >> FRACBITS);
}

// The smallest angle that reads as at least that many whole degrees
// (AngleFixed never falls as the angle grows): comparing against it spares
// the conversion for every object of a search.
binangle_t AngleOfDegrees(uint32_t degrees)
{
	// Halves the range while keeping the answer between low and high: mid stays a candidate if it
	// reads high enough and is dropped otherwise, so the loop ends on the first angle that
	// qualifies.
	binangle_t low = 0, high = ANGLE_180;
	while (low < high)
	{
		const binangle_t mid = low + (high - low) / 2;
		if (static_cast<uint32_t>(AngleFixed(mid) >> FRACBITS) >= degrees)
			high = mid;
		else
			low = mid + 1;
	}
	return low;
}

// Calls visit on the objects of every block the square of half-width reach
// around (x, y) touches; false when a visit stopped the walk.
bool WalkBlocks(fixed16_t x, fixed16_t y, int64_t reach, blockthingfunc_t visit)
{
	// Without a blockmap there is nothing to visit, and that counts as a finished walk, not a
	// stopped one.
	if (!blockmap || bmapwidth <= 0 || bmapheight <= 0)
		return true;
	const auto block = [](int64_t at, fixed16_t origin) {
		// The unsigned cast turns a position before the map's origin into a very high block
		// number, which the checks below rely on.
		return static_cast<uint32_t>(static_cast<uint64_t>(at - origin)) >> kMapBlockShift;
	};
	uint32_t xl = block(x - reach, bmaporgx), xh = block(x + reach, bmaporgx);
	uint32_t yl = block(y - reach, bmaporgy), yh = block(y + reach, bmaporgy);
	// A low edge above the high edge means the square crosses the origin. With the origin at 0,
	// edges at -1 and 300 units give blocks 511 and 2, and the walk covers 0 to 2.
	if (xl > xh)
		xl = 0;
	if (yl > yh)
		yl = 0;
	// Cuts the high edge to the last block. A square wholly outside keeps its low edge beyond
	// that, so the loop doesn't run.
	xh = std::min<uint32_t>(std::max(xh, xl), static_cast<uint32_t>(bmapwidth - 1));
	yh = std::min<uint32_t>(std::max(yh, yl), static_cast<uint32_t>(bmapheight - 1));
	for (uint32_t by = yl; by <= yh; by++)
		for (uint32_t bx = xl; bx <= xh; bx++)
			if (!P_BlockThingsIterator(static_cast<int32_t>(bx), static_cast<int32_t>(by), visit))
				return false;
	return true;
}

// Marks a search as running; a search started from inside another is refused.
class SearchGuard
{
public:
	// entered_ reads the flag before the body sets it, so only the outermost guard counts as
	// entered.
	explicit SearchGuard(bool &active) : active_(active), entered_(!active) { active_ = true; }
	~SearchGuard()
	{
		// A refused guard must leave the flag set, or the search still running would lose its
		// protection.
		if (entered_)
			active_ = false;
	}
	// A copy would clear the flag a second time, possibly under a later search.
	SearchGuard(const SearchGuard &) = delete;
	SearchGuard &operator=(const SearchGuard &) = delete;
	bool entered() const { return entered_; }

private:
	bool &active_;
	bool entered_;
};

// ------------------------------------------------------------------ nudging

struct WeightedSide
{
	// Sums of position times weight, in whole map-scale units. AveragePoint divides them by the
	// weight, so an empty side must be ruled out first.
	int64_t x = 0, y = 0;
	uint32_t weight = 0;
};

struct NudgeSearch
{
	// The input and tallies of one nudge search. Index 1 of both arrays holds objects left of the
	// line to the prediction, index 0 those to the right or on it.
	bool active = false;
	mobj_t *botmo = nullptr;
	binangle_t angle = 0;
	int64_t distancesquared = 0; // 16.16 in 64 bits: a square past 181 units leaves 32 bits
	WeightedSide attract[2], avoid[2];
	int8_t pickup[4] = {-1, -1, -1, -1}; // what the bot may pick up, asked once a search (-1 not yet)
};
NudgeSearch g_nudgeSearch;

// The bot's state stays as it is through a search: each kind is asked once.
bool CanPickup(int32_t kind)
{
	// The cache has four entries, so kind must lie between 0 and 3. It is reset for each search,
	// because the answer depends on the bot's state.
	int8_t &known = g_nudgeSearch.pickup[kind];
	if (known < 0)
		known = P_CanPickupItem(g_nudgeSearch.botmo->player, kind) ? 1 : 0;
	return known != 0;
}

bool BotGone(const mobj_t *botmo)
{
	// Tested before and after each visit as well as after the walk, so a kart that disappears ends
	// the search without being read further.
	return !botmo || P_MobjWasRemoved(botmo) || !botmo->player;
}

// A point in whole map-scale units, as the sums keep it (the usual scale divides as a constant).
int32_t InScaleUnits(fixed16_t at)
{
	return mapobjectscale == FRACUNIT ? at / FRACUNIT : at / mapobjectscale;
}

// The object's edge nearest the line from the bot to its prediction; toward
// is the direction from the bot to the object.
void AddWeightedPoint(WeightedSide *sides, const mobj_t *thing, binangle_t toward, int32_t side, uint32_t weight)
{
	// An object without weight adds nothing, and a scale of zero or less can't be divided by.
	if (weight == 0 || mapobjectscale <= 0)
		return;
	// An object on the left offers its right edge and the other way round. With toward at 90
	// degrees and side 1, the edge lies at 0 degrees, so the point is one radius to the east.
	const binangle_t edge = side == 1 ? toward - ANGLE_90 : toward + ANGLE_90;
	const fixed16_t px = thing->x + FixedMul(thing->radius, Cos(edge));
	const fixed16_t py = thing->y + FixedMul(thing->radius, Sin(edge));
	WeightedSide &s = sides[side];
	// Weight 20 at position 100 adds 2000 here and 20 to the weight, which averages back to 100.
	s.x += int64_t{weight} * InScaleUnits(px);
	s.y += int64_t{weight} * InScaleUnits(py);
	s.weight += weight;
}

// An object seen from the bot: the direction to it, its side of the
// prediction line and how far off that line it lies.
struct Sighting
{
	binangle_t toward;
	int32_t side;
	binangle_t apart;
};

void K_AddAttackObject(const mobj_t *thing, const Sighting &seen, uint32_t weight)
{
	AddWeightedPoint(g_nudgeSearch.attract, thing, seen.toward, seen.side, weight);
}

void K_AddDodgeObject(const mobj_t *thing, const Sighting &seen, uint32_t weight)
{
	AddWeightedPoint(g_nudgeSearch.avoid, thing, seen.toward, seen.side, weight);
}

// Decides for the kart when exactly one of attack and dodge holds.
bool K_PlayerAttackSteer(const mobj_t *thing, const Sighting &seen, bool attack, bool dodge)
{
	// When both or neither hold, the rule can't tell the karts apart and returns false, so the
	// caller goes on to its next rule.
	if (attack && !dodge)
		K_AddAttackObject(thing, seen, kBaseWeight);
	else if (dodge && !attack)
		K_AddDodgeObject(thing, seen, kBaseWeight);
	else
		return false;
	return true;
}

void SteerAroundPlayer(const mobj_t *thing, const Sighting &seen)
{
	const mobj_t *botmo = g_nudgeSearch.botmo;
	const player_t *bot = botmo->player;
	const player_t *other = thing->player;
	// The rules run from strongest to weakest and the first that separates the two karts decides:
	// size, invincibility, shields, items out, rings, and finally weight.
	if (K_PlayerAttackSteer(thing, seen, K_IsBigger(botmo, thing), K_IsBigger(thing, botmo)))
		return;
	if (K_PlayerAttackSteer(thing, seen, bot->invincibilitytimer != 0, other->invincibilitytimer != 0))
		return;
	for (const int32_t shield : {KITEM_LIGHTNINGSHIELD, KITEM_BUBBLESHIELD, KITEM_FLAMESHIELD})
		if (K_PlayerAttackSteer(thing, seen, bot->itemtype == shield, other->itemtype == shield))
			return;
	constexpr uint8_t kItemsOut = IF_ITEMOUT | IF_BOLZANOUT;
	// The sides are swapped from the rules above: the other kart having items out is a reason to
	// go for it, and having one's own out a reason to keep away. The ring rule below works alike.
	if (K_PlayerAttackSteer(thing, seen, (other->itemflags & kItemsOut) != 0, (bot->itemflags & kItemsOut) != 0))
		return;
	if (K_PlayerAttackSteer(thing, seen, other->rings <= 0, bot->rings <= 0))
		return;
	static const binangle_t facing = AngleOfDegrees(kFacing);
	const int64_t own = K_GetMobjWeight(botmo, thing), theirs = K_GetMobjWeight(thing, botmo);
	// Beyond 90 degrees from the prediction line the comparison flips, so a heavier bot goes for a
	// lighter kart ahead but dodges it behind. The lead must exceed one map-scale unit; equal
	// karts dodge.
	const int64_t w = seen.apart < facing ? own - theirs : theirs - own;
	if (w > mapobjectscale)
		K_AddAttackObject(thing, seen, kBaseWeight);
	else
		K_AddDodgeObject(thing, seen, kBaseWeight);
}

bool IsPlainHazard(int32_t type)
{
	// These types are dodged at any angle and whoever owns them. A type listed here never reaches
	// the switch in WeighObject.
	switch (type)
	{
	case MT_BOLZANITEM_SHIELD:
	case MT_BANANA:
	case MT_BANANA_SHIELD:
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD:
	case MT_RIDU:
	case MT_RIDU_SHIELD:
	case MT_SSMINE_SHIELD:
	case MT_SSMINE:
	case MT_LANDMINE:
	case MT_DROPTARGET:
	case MT_DROPTARGET_SHIELD:
	case MT_RUVAZED:
	case MT_SPB:
	case MT_BUBBLESHIELDTRAP:
	case MT_DERURIZE:
	case MT_DUELBOMB:
	case MT_SPECIALSTAGEBOMB: return true;
	default: return false;
	}
}

void WeighObject(mobj_t *thing, const Sighting &seen)
{
	// The first angle that reads as 45 degrees, so comparing below it accepts everything up to 44
	// whole degrees. Being static, it is worked out once.
	static const binangle_t pastwanted = AngleOfDegrees(kWanted + 1);
	const mobj_t *botmo = g_nudgeSearch.botmo;
	const player_t *bot = botmo->player;
	const bool ahead = seen.apart < pastwanted;
	if (IsPlainHazard(thing->type))
	{
		K_AddDodgeObject(thing, seen, kBaseWeight);
		return;
	}
	switch (thing->type)
	{
	case MT_PLAYER:
		// Spectators are ignored, and so is any pair in which either kart has its vedevartimer
		// running.
		if (thing->player && !thing->player->spectator && bot->vedevartimer == 0 && thing->player->vedevartimer == 0)
			SteerAroundPlayer(thing, seen);
		return;
	case MT_RING:
	case MT_FLINGRING:
	{
		// Rings still on their way count as held, so the bot doesn't chase more than it can use.
		// Below 3 a ring weighs 5, from 3 to 19 only 1, and from 20 on it is ignored.
		const int32_t held = bot->rings + bot->pickuprings;
		if (ahead && held <= 19 && !(bot->pflags & PF_RINGLOCK) && CanPickup(PICKUP_RING) && thing->extravalue1 == 0 &&
			bot->itemtype != KITEM_LIGHTNINGSHIELD)
			K_AddAttackObject(thing, seen, held < 3 ? 5 : 1);
		return;
	}
	case MT_RANDOMITEM:
		if (ahead && CanPickup(PICKUP_ITEMBOX))
			K_AddAttackObject(thing, seen, thing->extravalue1 < 105 ? 10 : 20);
		return;
	case MT_FLOATINGITEM:
		if (ahead && CanPickup(PICKUP_FLOATING))
			K_AddAttackObject(thing, seen, kBaseWeight);
		return;
	case MT_BOLZANITEM:
		if (ahead && CanPickup(PICKUP_ITEMBOX))
		{
			// A fake box fools the bot if the stealth around it reaches the square of its
			// difficulty. Three real boxes and two fakes give (2 + 1) * 3 = 9, which fools
			// difficulty 3 but not 4.
			const uint8_t fooled = static_cast<uint8_t>(bot->botstate.difficulty * bot->botstate.difficulty);
			if (K_BlzboxStealth(thing->x, thing->y) >= fooled)
				K_AddAttackObject(thing, seen, kBaseWeight);
			else
				K_AddDodgeObject(thing, seen, kBaseWeight);
		}
		return;
	case MT_SHRINK_GUN:
		// The bot steers toward the one whose target is its own kart and away from any other.
		if (thing->target == botmo)
			K_AddAttackObject(thing, seen, kBaseWeight);
		else
			K_AddDodgeObject(thing, seen, kBaseWeight);
		return;
	case MT_RINGSHOOTER:
		if (ahead)
			K_AddAttackObject(thing, seen, 50);
		return;
	case MT_BOTHINT:
		if (ahead)
		{
			// A hint's own strength counts five times, so 3 gives 15; zero or less falls back to
			// the base weight of 20.
			const uint32_t weight = thing->extravalue2 > 0 ? static_cast<uint8_t>(thing->extravalue2 * 5) : kBaseWeight;
			if (thing->extravalue1 != 0)
				K_AddAttackObject(thing, seen, weight);
			else
				K_AddDodgeObject(thing, seen, weight);
		}
		return;
	default:
		// Types without a rule are dodged if their flags mark them as solid or harmful, and
		// otherwise have no effect.
		if (thing->flags & kDodgeMask)
			K_AddDodgeObject(thing, seen, kBaseWeight);
		return;
	}
}

int32_t K_FindObjectsForNudging(mobj_t *thing)
{
	mobj_t *botmo = g_nudgeSearch.botmo;
	// Stopping the walk makes the caller drop the tallies and leave the prediction alone.
	if (BotGone(botmo))
		return BMIT_ABORT;
	if (thing == botmo)
		return BMIT_CONTINUE;
	// Reach first: most objects of the blocks lie beyond it.
	const int64_t dx = int64_t{thing->x} - botmo->x, dy = int64_t{thing->y} - botmo->y;
	// Compares squares to avoid a square root for every object. The thing's squared radius is
	// taken off, which lets wide objects count from slightly farther away.
	const int64_t reach = Square(dx) + Square(dy) - Square(thing->radius);
	if (reach > g_nudgeSearch.distancesquared || thing->health <= 0)
		return BMIT_CONTINUE;
	const binangle_t toward = R_PointToAngle2(botmo->x, botmo->y, thing->x, thing->y);
	// A negative signed difference means that the object lies to the left of the line.
	const Sighting seen = {toward, AngleDeltaSigned(g_nudgeSearch.angle, toward) < 0 ? 1 : 0,
		AngleDelta(g_nudgeSearch.angle, toward)};
	WeighObject(thing, seen);
	return BotGone(botmo) ? BMIT_ABORT : BMIT_CONTINUE;
}

// The weighted average point of a side, back in map units.
void AveragePoint(const WeightedSide &side, fixed16_t *x, fixed16_t *y)
{
	*x = Saturate(side.x / side.weight * mapobjectscale);
	*y = Saturate(side.y / side.weight * mapobjectscale);
}

void MovePrediction(botprediction_t *prediction, binangle_t angle, fixed16_t distance)
{
	// Only x and y move; the height of the prediction stays.
	prediction->x = Saturate(int64_t{prediction->x} + FixedMul(distance, Cos(angle)));
	prediction->y = Saturate(int64_t{prediction->y} + FixedMul(distance, Sin(angle)));
}
} // namespace

void K_NudgePredictionTowardsObjects(botprediction_t *prediction, const player_t *player)
{
	if (!prediction || !player || BotGone(player->mo))
		return;
	const SearchGuard guard(g_nudgeSearch.active);
	if (!guard.entered())
		return;
	mobj_t *botmo = player->mo;
	// Half the distance to the prediction serves both as the reach around the kart and as the
	// half-width of the walked square.
	const fixed16_t half = R_PointToDist2(botmo->x, botmo->y, prediction->x, prediction->y) >> 1;
	g_nudgeSearch.botmo = botmo;
	g_nudgeSearch.angle = R_PointToAngle2(botmo->x, botmo->y, prediction->x, prediction->y);
	g_nudgeSearch.distancesquared = Square(half);
	for (int32_t side = 0; side < 2; side++)
		g_nudgeSearch.attract[side] = g_nudgeSearch.avoid[side] = WeightedSide{};
	// Answers from an earlier search may belong to another bot, so they are all asked again.
	std::fill(std::begin(g_nudgeSearch.pickup), std::end(g_nudgeSearch.pickup), int8_t{-1});

	// The square is centred halfway to the prediction, so it spans from the kart to the predicted
	// point. The margin catches objects linked in a neighbouring block.
	const fixed16_t cx = Saturate(int64_t{botmo->x} + FixedMul(half, Cos(g_nudgeSearch.angle)));
	const fixed16_t cy = Saturate(int64_t{botmo->y} + FixedMul(half, Sin(g_nudgeSearch.angle)));
	const bool walked = WalkBlocks(cx, cy, int64_t{half} + kSearchMargin, K_FindObjectsForNudging);
	// The kart pointer is cleared at once, so the record holds no object between searches.
	g_nudgeSearch.botmo = nullptr;
	if (!walked || BotGone(botmo))
		return;

	// The nudge is counted in eighths of the raw radius and never exceeds seven of them, so the
	// point stays within the original circle on each move.
	const fixed16_t step = prediction->rawradius >> 3;
	const fixed16_t largest = prediction->rawradius - step;
	const WeightedSide *avoid = g_nudgeSearch.avoid;
	int32_t attractside;
	if (avoid[0].weight || avoid[1].weight)
	{
		// Only the side with more hazard weight pushes; a tie goes to side 0.
		const int32_t side = avoid[1].weight > avoid[0].weight ? 1 : 0;
		fixed16_t ax, ay;
		AveragePoint(avoid[side], &ax, &ay);
		// Lighter karts dodge farther. With a raw radius of 256 the step is 32: weight 5 moves
		// 160, weight 9 moves 32, and weight 1 is cut from 288 to 224.
		const fixed16_t n = Saturate(std::min<int64_t>(int64_t{10 - player->kartweight} * step, largest));
		MovePrediction(prediction, R_PointToAngle2(ax, ay, prediction->x, prediction->y), n);
		// The tolerance shrinks by the distance moved, so the bot can't stay on its old line and
		// still count as on target. One step is always left.
		prediction->radius = std::max(Saturate(int64_t{prediction->radius} - n), step);
		// Pickups on the hazard's own side are ignored, since their pull would undo the push just
		// made.
		attractside = 1 - side;
	}
	else
		attractside = g_nudgeSearch.attract[1].weight > g_nudgeSearch.attract[0].weight ? 1 : 0;

	const WeightedSide &attract = g_nudgeSearch.attract[attractside];
	if (!attract.weight)
		return;
	fixed16_t ax, ay;
	AveragePoint(attract, &ax, &ay);
	// The pull depends on the speed stat as the push does on weight: the lower the stat, the
	// farther the point moves.
	const fixed16_t n = Saturate(std::min<int64_t>(int64_t{10 - player->kartspeed} * step, largest));
	// A pickup farther away than the allowed move only attracts the point; a nearer one becomes
	// the point itself, with the smallest tolerance.
	if (R_PointToDist2(prediction->x, prediction->y, ax, ay) > n)
	{
		MovePrediction(prediction, R_PointToAngle2(prediction->x, prediction->y, ax, ay), n);
		prediction->radius = std::max(Saturate(int64_t{prediction->radius} - n), step);
	}
	else
	{
		prediction->x = ax;
		prediction->y = ay;
		prediction->radius = step;
	}
}

// ------------------------------------------------------------------ grid bully

namespace
{
struct BullySearch
{
	// The input and the best find so far; best means something only once victim is set.
	bool active = false;
	mobj_t *botmo = nullptr;
	fixed16_t radius = 0;
	int64_t best = 0;
	mobj_t *victim = nullptr;
};
BullySearch g_bullySearch;

int32_t K_FindPlayersToBully(mobj_t *thing)
{
	mobj_t *botmo = g_bullySearch.botmo;
	if (BotGone(botmo))
		return BMIT_ABORT;
	if (thing == botmo || thing->health <= 0 || !thing->player || thing->player->spectator)
		return BMIT_CONTINUE;
	// Measured to the edge of the other kart, not its centre. Sight is checked only for karts in
	// range.
	const int64_t distance = int64_t{R_PointToDist2(botmo->x, botmo->y, thing->x, thing->y)} - thing->radius;
	if (distance > g_bullySearch.radius || !P_CheckSight(botmo, thing))
		return BMIT_CONTINUE;
	const uint32_t degrees = DegreesApart(botmo->angle, R_PointToAngle2(botmo->x, botmo->y, thing->x, thing->y));
	const int64_t own = K_GetMobjWeight(botmo, thing), theirs = K_GetMobjWeight(thing, botmo);
	// Ahead of the kart the bot wants to be the heavier one. From 90 degrees on the sign flips, so
	// it picks a heavier racer behind it.
	const int64_t w = degrees < 90 ? own - theirs : theirs - own;
	// The advantage must exceed one map-scale unit, and only a strictly larger one replaces the
	// current victim, so the first found wins a tie.
	if (w > mapobjectscale && (!g_bullySearch.victim || w > g_bullySearch.best))
	{
		g_bullySearch.best = w;
		g_bullySearch.victim = thing;
	}
	return BotGone(botmo) ? BMIT_ABORT : BMIT_CONTINUE;
}
} // namespace

int32_t K_PositionBully(const player_t *player)
{
	if (!player || BotGone(player->mo))
		return K_NO_BULLY;
	const SearchGuard guard(g_bullySearch.active);
	if (!guard.entered())
		return K_NO_BULLY;
	mobj_t *botmo = player->mo;
	g_bullySearch.botmo = botmo;
	// The reach grows with the kart's own scale, not the map's.
	g_bullySearch.radius = Saturate(int64_t{1024} * botmo->scale);
	g_bullySearch.best = 0;
	g_bullySearch.victim = nullptr;
	const bool walked = WalkBlocks(botmo->x, botmo->y, g_bullySearch.radius, K_FindPlayersToBully);
	mobj_t *victim = g_bullySearch.victim;
	// The victim is kept in a local first, so the global record can drop both pointers.
	g_bullySearch.botmo = g_bullySearch.victim = nullptr;
	if (!walked || !victim || P_MobjWasRemoved(victim) || BotGone(botmo))
		return K_NO_BULLY;
	const binangle_t toward = R_PointToAngle2(botmo->x, botmo->y, victim->x, victim->y);
	// Returns the turn itself: 0 when the victim is within 30 degrees, otherwise a full turn. The
	// zero means straight ahead, so callers must keep it apart from K_NO_BULLY.
	if (DegreesApart(botmo->angle, toward) < 30)
		return 0;
	// A signed difference of zero or more puts the victim to the right, hence -800.
	return AngleDeltaSigned(botmo->angle, toward) >= 0 ? -800 : 800;
}

// ------------------------------------------------------------------ fake item boxes

namespace
{
struct BlzboxSearch
{
	// Has its own guard flag, which lets WeighObject ask for the stealth at a box while the nudge
	// search is still running.
	bool active = false;
	fixed16_t radius = 0, x = 0, y = 0;
	uint8_t boxes = 0, fakes = 0;
};
BlzboxSearch g_blzboxSearch;

int32_t K_FindBlzboxes(mobj_t *thing)
{
	if (thing->health == 0 || (thing->type != MT_RANDOMITEM && thing->type != MT_BOLZANITEM))
		return BMIT_CONTINUE;
	// A flat distance to the object's centre; neither height nor radius counts.
	if (FixedHypot(thing->x - g_blzboxSearch.x, thing->y - g_blzboxSearch.y) > g_blzboxSearch.radius)
		return BMIT_CONTINUE;
	if (thing->type == MT_RANDOMITEM)
		g_blzboxSearch.boxes++;
	else
		g_blzboxSearch.fakes++;
	// Never stops the walk, because every box in range has to be counted.
	return BMIT_CONTINUE;
}
} // namespace

uint8_t K_BlzboxStealth(fixed16_t x, fixed16_t y)
{
	const SearchGuard guard(g_blzboxSearch.active);
	if (!guard.entered())
		return 0;
	g_blzboxSearch.radius = Saturate(int64_t{256} * mapobjectscale);
	g_blzboxSearch.x = x;
	g_blzboxSearch.y = y;
	g_blzboxSearch.boxes = g_blzboxSearch.fakes = 0;
	WalkBlocks(x, y, g_blzboxSearch.radius, K_FindBlzboxes);
	// Real boxes multiply the effect of the fakes: two boxes and one fake give 4, two boxes alone
	// give 2. Without a real box nearby the result is 0.
	return static_cast<uint8_t>((g_blzboxSearch.fakes + 1) * g_blzboxSearch.boxes);
}

// ------------------------------------------------------------------ floors to avoid

namespace
{
// Damage always; offroad unless the bot may cut through it. A terrain with no
// damage has the type -1.
bool HatesSurface(const player_t *player, const sector_t *sector, bool flipped)
{
	// A terrain found for the texture replaces the sector's own damage and offroad values. An
	// upside-down kart is judged by the ceiling it rides on.
	const terraindef_t *terrain = K_GetTerrainForFlatNum(flipped ? sector->ceilingpic : sector->floorpic);
	const bool damage = terrain ? terrain->damageType > 0 : sector->damagetype != 0;
	const bool offroad = terrain ? terrain->offroad > 0 : sector->offroad > 0;
	// Damage alone settles it; whether the bot can cut through matters only for offroad.
	return damage || (offroad && !K_BotCanTakeCut(player));
}
} // namespace

bool K_BotHatesThisSector(const player_t *player, sector_t *sector, fixed16_t x, fixed16_t y)
{
	if (!player || !sector)
		return false;
	// Without a live kart there is no height to compare, so the loop below is skipped and the
	// sector's own surface is judged.
	const mobj_t *mo = player->mo && !P_MobjWasRemoved(player->mo) ? player->mo : nullptr;
	const bool flipped = mo && (mo->eflags & MFE_VERTICALFLIP);
	const sector_t *checked = sector;
	// The height of the best floor so far. Solid floors in the loop raise it as long as they
	// aren't above the kart.
	fixed16_t h = P_GetSectorFloorZAt(sector, x, y);
	for (const ffloor_t *rover = sector->ffloors; rover && mo; rover = rover->next)
	{
		// Floors that are switched off or have no control sector have no surface to judge.
		if (!(rover->fofflags & FOF_EXISTS) || !rover->master || !rover->master->frontsector)
			continue;
		const sector_t *control = rover->master->frontsector;
		const fixed16_t top = P_GetFFloorTopZAt(rover, x, y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, x, y);
		if (rover->fofflags & FOF_BLOCKPLAYER)
		{
			// Keeps the highest solid top at or below the kart. With tops at 64 and 128 over a
			// floor at 0 and the kart at 100, the one at 64 is judged. A floor that doesn't block
			// players counts at once if it overlaps the kart's body.
			if (top > h && top <= mo->z)
			{
				checked = control;
				h = top;
			}
		}
		else if (top >= mo->z && bottom <= mo->z + mo->height && HatesSurface(player, control, flipped))
			return true;
	}
	return HatesSurface(player, checked, flipped);
}

void K_ResetBotSearches()
{
	// Assigning empty braces restores the member defaults, so the guard flags are cleared, the
	// object pointers dropped and the pickup answers set back to -1.
	g_nudgeSearch = {};
	g_bullySearch = {};
	g_blzboxSearch = {};
}
