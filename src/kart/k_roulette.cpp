/*
 * Builds the list of results an item roulette runs through, then spins it until the player or a
 * time limit stops it. K_StartItemRoulette fills the record once: a census of the racers, then
 * either a fixed reel or one drawn from the odds tables by the distance behind the leader.
 * K_ZudaItemRoulette then runs each tic, moving the index along the reel and handing out the slot
 * it stops on. The reel's random stream is seeded with a constant before each draw, so equal
 * weights give an equal order, and the preview functions put the stream's seeds back afterwards.
 */
#include "kart/k_roulette.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "playsim/p_user.h"
#include "kart/k_zuda_round.h"
#include "math/m_random.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_specials.h"

// Row n holds result n + 1, as result 0 is none; the battle and special tables keep the same row
// order. Columns run from level with the leader to farthest behind. A weight is how many times the
// result goes on the reel before scaling, so 0 keeps it out of that column.
const uint8_t K_ZudaItemOddsRace[NUMKARTRESULTS - 1][ROULETTE_RACE_COLUMNS] = {
	{0, 0, 2, 3, 4, 0, 0, 0}, // sneaker
	{0, 0, 0, 0, 0, 3, 4, 5}, // rocket sneaker
	{0, 0, 0, 0, 2, 5, 5, 7}, // invincibility
	{2, 3, 1, 0, 0, 0, 0, 0}, // banana
	{1, 2, 0, 0, 0, 0, 0, 0}, // Bolzan mark
	{5, 5, 2, 2, 0, 0, 0, 0}, // Zederovo
	{0, 4, 2, 1, 0, 0, 0, 0}, // Ridu
	{0, 3, 3, 2, 0, 0, 0, 0}, // mine
	{3, 0, 0, 0, 0, 0, 0, 0}, // land mine
	{0, 0, 2, 2, 0, 0, 0, 0}, // Ruvazed
	{0, 0, 0, 0, 0, 2, 4, 0}, // SPB
	{0, 0, 0, 0, 2, 5, 0, 0}, // grow
	{0, 0, 0, 0, 0, 2, 4, 2}, // shrink
	{1, 0, 0, 0, 0, 0, 0, 0}, // lightning shield
	{0, 1, 2, 1, 0, 0, 0, 0}, // bubble shield
	{0, 0, 0, 0, 0, 1, 3, 5}, // flame shield
	{3, 0, 0, 0, 0, 0, 0, 0}, // Vedevar
	{0, 0, 0, 0, 0, 0, 0, 0}, // pogo spring
	{2, 1, 1, 0, 0, 0, 0, 0}, // super ring
	{0, 0, 0, 0, 0, 0, 0, 0}, // kitchen sink
	{3, 0, 0, 0, 0, 0, 0, 0}, // drop target
	{0, 0, 0, 1, 2, 2, 0, 0}, // Vaveda Vud
	{0, 0, 0, 0, 0, 0, 0, 0}, // Derurize
	{0, 0, 2, 3, 3, 1, 0, 0}, // sneaker x2
	{0, 0, 0, 0, 4, 4, 4, 0}, // sneaker x3
	{0, 1, 1, 0, 0, 0, 0, 0}, // banana x3
	{0, 0, 1, 0, 0, 0, 0, 0}, // Zederovo x3
	{0, 0, 0, 2, 0, 0, 0, 0}, // Zederovo x4
	{0, 0, 1, 2, 1, 0, 0, 0}, // Ridu x2
	{0, 0, 0, 0, 0, 0, 0, 0}, // Derurize x3
};

// ChooseColumn always answers 0 in battle, so a reel is drawn from the first column; the second is
// read only by a direct odds query.
const uint8_t K_ZudaItemOddsBattle[NUMKARTRESULTS - 1][ROULETTE_BATTLE_COLUMNS] = {
	{0, 1},
	{0, 0},
	{0, 1},
	{0, 0},
	{0, 0},
	{2, 0},
	{3, 1},
	{2, 1},
	{0, 0},
	{2, 1},
	{0, 0},
	{1, 1},
	{0, 0},
	{0, 0},
	{1, 0},
	{0, 0},
	{0, 0},
	{0, 0},
	{0, 0},
	{0, 0},
	{0, 0},
	{0, 0},
	{5, 0},
	{0, 0},
	{0, 1},
	{0, 0},
	{2, 0},
	{2, 1},
	{2, 1},
	{2, 0},
};

// The special stage has four columns, picked by the distance to the UFO instead of the leading
// racer.
const uint8_t K_ZudaItemOddsSpecial[NUMKARTRESULTS - 1][ROULETTE_SPECIAL_COLUMNS] = {
	{1, 1, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{1, 1, 1, 0},
	{1, 1, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 1},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 1, 1},
	{0, 0, 0, 0},
	{0, 0, 0, 0},
	{0, 0, 1, 1},
	{0, 0, 0, 0},
	{0, 0, 1, 1},
	{0, 0, 0, 0},
};

namespace
{

constexpr randclass_t PR_ITEMROULETTE = 13, PR_AUTOROULETTE = 26;
constexpr uint32_t kReelSeed = 584448680;
// Marks a front distance that the census has not found. Being the largest value, it also works as
// the start of a minimum.
constexpr uint32_t kNoDistance = UINT32_MAX;
constexpr int16_t kBattleGametype = 1;
constexpr fixed16_t kFranticScale = 78643; // 1.2
constexpr uint32_t kEarlyTics = 1050;      // 30 seconds after the start
constexpr uint32_t kNearFinish = 28672;
constexpr uint32_t kSlowFar = 307200;
// The first cooldown is set when a single-holder result is put on a reel, the second when a player
// actually receives it.
constexpr int32_t kFillCooldown = 560, kHeldCooldown = 700;
// Spin limits in tics: no stop before 18, an automatic stop after 69, a forced one after 560, and
// after 140 for the Bolzan roulette.
constexpr uint32_t kMinSpin = 18, kAutoSpin = 69, kMaxSpin = 560, kBolzanSpin = 140;

constexpr int8_t kBreakTheCapsules[] = {KITEM_DERURIZE, KRITEM_TRIPLEDERURIZE};
// Fixed reels are copied in this order without a shuffle, so the order here is the order the
// player sees.
constexpr int8_t kSPBAttack[] = {KITEM_DROPTARGET, KITEM_SUPERRING};
constexpr int8_t kRingSneaker[] = {KITEM_SNEAKER, KITEM_SUPERRING};
constexpr int8_t kBossIntro[] = {KITEM_DERURIZE, KITEM_ZEDEROVO, KITEM_ZEDEROVO, KITEM_ZEDEROVO, KITEM_ZEDEROVO,
	KITEM_DERURIZE, KITEM_ZEDEROVO, KITEM_ZEDEROVO, KITEM_ZEDEROVO};
// These are ring awards, not item results: Stop reads the slot as a number from 0 to 5.
constexpr int8_t kRingBox[] = {0, 1, 2, 3, 4, 5};

// Columns of the step list each odds column fills, by table.
constexpr int32_t kRaceSteps[ROULETTE_RACE_COLUMNS] = {1, 1, 1, 2, 2, 3, 3, 1};
constexpr int32_t kSpecialSteps[ROULETTE_SPECIAL_COLUMNS] = {2, 2, 3, 1};

// Result r takes bit r of a 32-bit mask, so result numbers must stay below 32.
constexpr uint32_t Bits(std::initializer_list<int32_t> results)
{
	uint32_t bits = 0;
	for (int32_t r : results)
		bits |= 1u << r;
	return bits;
}
// Results held back for the first 30 seconds, kept from a racer near the
// finish, and made stronger by the field's size.
constexpr uint32_t kEarlyResults = Bits({3, 8, 11, 12, 13, 14, 15, 16, 22});
constexpr uint32_t kFarResults = Bits({4, 5, 11, 13, 16, 17, 19, 22, 26});
constexpr uint32_t kPowerResults = Bits({2, 3, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 21, 22, 25, 26, 27, 28, 29});

// Indexed by item kind, not by result, so the double and triple forms share their item's priority.
constexpr int32_t kBotPriority[NUMKARTITEMS] = {0, 3, 3, 5, 1, 2, 1, 1, 1, 2, 1, 6, 5, 5, 5, 5, 5, 2, 3, 4, 2, 2, 3, 2};

bool ValidResult(int32_t result)
{
	return result >= 1 && result < NUMKARTRESULTS;
}

bool CanChangeRules()
{
	return gameflowhooks.can_change_rules && gameflowhooks.can_change_rules(true);
}

bool Circuit()
{
	return gametyperules & GTR_CIRCUIT;
}

bool SpecialStage()
{
	return racehooks.special_stage && racehooks.special_stage();
}

bool BossIntro()
{
	return racehooks.boss_intro && racehooks.boss_intro();
}

bool PrisonBreak()
{
	return gameflowhooks.prison_break && gameflowhooks.prison_break();
}

bool Racing(int32_t slot)
{
	return playeringame[slot] && !players[slot].spectator;
}

// A rival bot, or every racer under the level skull, gets stronger items from farther back.
bool BotBoost(const player_t *player)
{
	return player && ((player->bot && player->botstate.rival) || cv_levelskull.value);
}

uint32_t SaturateU32(uint64_t v)
{
	return static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
}

uint32_t MulFrac(uint32_t distance, fixed16_t scale)
{
	// The product is made in 64 bits and capped at the largest 32-bit value, so a long distance
	// can't wrap to a short one. A negative scale counts as 0.
	return SaturateU32((static_cast<uint64_t>(distance) * static_cast<uint64_t>(std::max(scale, 0))) >> FRACBITS);
}

// A distance in map units, in units of the map's object scale.
uint32_t ScaleToMap(uint32_t distance)
{
	const fixed16_t scale = mapobjectscale;
	if (scale == FRACUNIT)
		return distance;
	// This catches a useless scale and a quotient of 2^30 or more, which comes back as INT32_MAX.
	// Below that, a distance of 1000 on a half-scale map becomes 2000.
	if (scale <= 0 || (distance >> 14) >= static_cast<uint32_t>(scale))
		return INT32_MAX;
	return SaturateU32((static_cast<uint64_t>(distance) << FRACBITS) / static_cast<uint32_t>(scale));
}

// The field-size term: 1.5 for two players or fewer, 0 for eight, below 0 above.
fixed16_t FieldTerm(uint8_t count)
{
	// Steps of a quarter below eight players and of 1/32 above: 4 players give 1.0, 16 give -0.25.
	const int32_t n = std::max<int32_t>(count, 2);
	if (n < 8)
		return (8 - n) * FRACUNIT / 4;
	if (n == 8)
		return 0;
	return (8 - n) * FRACUNIT / 32;
}

uint32_t ScaleByField(uint32_t distance, uint8_t count)
{
	if (franticitems)
		distance = MulFrac(distance, kFranticScale);
	// Half the field term is added to 1, so small fields count as farther behind: 2 players
	// multiply by 1.75, 4 by 1.5, 8 by 1 and 16 by 0.875.
	return MulFrac(distance, FRACUNIT + FieldTerm(count) / 2);
}

fixed16_t DivFrac(int64_t a, int64_t b)
{
	// Division by zero gives the extreme of the matching sign, and other quotients are held to the
	// 32-bit range. 7168 / 28672 gives 16384, a quarter.
	if (b == 0)
		return a < 0 ? INT32_MIN : INT32_MAX;
	return static_cast<fixed16_t>(std::clamp<int64_t>(a * FRACUNIT / b, INT32_MIN, INT32_MAX));
}

void PutOnReel(roulettedata_t *roulette, int32_t result)
{
	// A full reel ends the program with an error instead of writing past the array. ITEM_LIST_SIZE
	// must cover the sum of a column's scaled weights, and twice that when K_AddItemToReel adds a
	// super ring behind each result.
	if (roulette->reellength >= static_cast<uint64_t>(ITEM_LIST_SIZE))
		I_Error("Out of space for item reel! Go and make ITEM_LIST_SIZE bigger I guess?\n");
	roulette->reel[roulette->reellength++] = static_cast<int8_t>(result);
}

template <std::size_t N>
void PutReel(roulettedata_t *roulette, const int8_t (&reel)[N])
{
	for (int8_t result : reel)
		PutOnReel(roulette, result);
}

// What the odds of every result share in one moment of the round, gathered once for a whole reel.
struct oddscontext_t
{
	bool canchange, circuit, special, battle, early;
	uint32_t shields; // a bit for each shield kind a racer holds as its item
};

oddscontext_t OddsContext()
{
	oddscontext_t c{CanChangeRules(), Circuit(), SpecialStage(), gametype == kBattleGametype,
		leveltime < starttime + kEarlyTics, 0};
	// Each racer's item is counted, the roulette's own player included. A racer without a shield
	// sets the KSHIELD_NONE bit, which ShieldTaken ignores.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (Racing(i))
			c.shields |= 1u << K_GetShieldFromItem(players[i].itemtype);
	return c;
}

int32_t TableWeight(const oddscontext_t &c, int32_t column, int32_t result)
{
	// The result must be valid, since the row is read without a range test. ResultOdds makes sure
	// of that by shutting out invalid results before Weigh gets here.
	const int32_t row = result - 1;
	if (column < 0)
		return 0;
	if (c.battle)
		return column < ROULETTE_BATTLE_COLUMNS ? K_ZudaItemOddsBattle[row][column] : 0;
	if (c.special)
		return column < ROULETTE_SPECIAL_COLUMNS ? K_ZudaItemOddsSpecial[row][column] : 0;
	return column < ROULETTE_RACE_COLUMNS ? K_ZudaItemOddsRace[row][column] : 0;
}

// Only one of each shield may be out at a time.
bool ShieldTaken(const oddscontext_t &c, int32_t result)
{
	// Built once, on the first call, because the shield that belongs to a result doesn't depend on
	// the round.
	static const auto shields = [] {
		std::array<shieldkind_t, NUMKARTRESULTS> kinds{};
		for (int32_t r = 1; r < NUMKARTRESULTS; r++)
			kinds[r] = K_GetShieldFromItem(K_ItemResultToType(r));
		return kinds;
	}();
	const shieldkind_t shield = shields[static_cast<std::size_t>(result)];
	return shield != KSHIELD_NONE && (c.shields & (1u << shield));
}

// What a result's weight is in any column: shut out, the SPB's own weight, or the table's scaled (fixed point).
struct resultodds_t
{
	bool open;
	bool spb;
	fixed16_t spbweight;
	int64_t scale;
};

resultodds_t ResultOdds(const oddscontext_t &c, const player_t *player, const roulettedata_t *roulette, int32_t result)
{
	// A value-initialized record has open false, so each refusal below returns a weight of zero
	// for every column.
	constexpr resultodds_t shut{};
	if (!ValidResult(result))
		return shut;
	if (c.canchange && !cv_items[result - 1].value)
		return shut;
	if (K_GetItemCooldown(result))
		return shut;
	// A shield held by any racer blocks its kind for the others, but only in circuit games.
	if (c.circuit && ShieldTaken(c, result))
		return shut;
	if (roulette && result == KITEM_GARDENTOP && roulette->autoroulette)
		return shut;
	// The SPB takes its weight from the gap between the leaders instead of a column. Shrink is
	// shut out once no more than one racer is still on the track, and the lightning shield while
	// an SPB is chasing a place.
	resultodds_t odds{true, false, 0, FRACUNIT};
	if (result == KITEM_SPB && roulette && c.circuit && !c.special)
		odds = {true, true, K_AdjustSPBOdds(roulette, player ? player->position : 0), FRACUNIT};
	else if (result == KITEM_SHRINK && roulette && c.circuit && roulette->playing - 1 <= roulette->exiting)
		return shut;
	else if (result == KITEM_LIGHTNINGSHIELD && c.circuit && spbplace != -1)
		return shut;
	// The time, distance and strength rules below belong to circuit games; elsewhere the table
	// weight is used as it is.
	if (!c.circuit)
		return odds;
	const uint32_t bit = 1u << result;
	// The SPB is in both masks, so it too is kept back early in the race and near the finish,
	// whatever its own weight.
	if ((kEarlyResults & bit) && c.early)
		return shut;
	if ((kFarResults & bit) && roulette && roulette->owndistance < kNearFinish)
		return shut;
	if (kPowerResults & bit)
	{
		// Frantic items and a bot boost each double the weight, and the field size is multiplied
		// on top. With both, in a field of 4, the scale is 4 * (1 + 1) = 8; for 16 plain racers it
		// is 0.75.
		int64_t boost = (franticitems ? 2 : 1) * (BotBoost(player) ? 2 : 1);
		odds.scale = roulette ? boost * (FRACUNIT + FieldTerm(roulette->playing)) : boost * FRACUNIT;
	}
	return odds;
}

// The weight in a column, rounded up to a whole result.
int32_t Weigh(const oddscontext_t &c, const resultodds_t &odds, int32_t column, int32_t result)
{
	const int32_t columns = c.battle ? ROULETTE_BATTLE_COLUMNS
		: c.special                  ? ROULETTE_SPECIAL_COLUMNS
									 : ROULETTE_RACE_COLUMNS;
	if (!odds.open || column < 0 || column >= columns)
		return 0;
	// The division rounds up, so scaling down doesn't drop a listed result: weight 1 at 0.75 stays
	// 1, and weight 2 gives 1.5, rounded to 2.
	const int64_t weight = odds.spb ? odds.spbweight : TableWeight(c, column, result) * odds.scale;
	return static_cast<int32_t>((weight + FRACUNIT - 1) / FRACUNIT);
}

int32_t Odds(const oddscontext_t &c, const player_t *player, const roulettedata_t *roulette, int32_t column,
	int32_t result)
{
	return Weigh(c, ResultOdds(c, player, roulette, result), column, result);
}

// Bits of the results with a weight in a column of the round's table.
uint32_t WeighedResults(const oddscontext_t &c, int32_t column)
{
	// Built once from the three constant tables, one bit per result. It lets a column be tested
	// for anything to give without weighing every result. Columns a smaller table doesn't have
	// stay empty.
	static const auto masks = [] {
		std::array<std::array<uint32_t, ROULETTE_RACE_COLUMNS>, 3> m{};
		for (int32_t r = 1; r < NUMKARTRESULTS; r++)
		{
			for (int32_t col = 0; col < ROULETTE_RACE_COLUMNS; col++)
				m[0][col] |= K_ZudaItemOddsRace[r - 1][col] ? 1u << r : 0;
			for (int32_t col = 0; col < ROULETTE_BATTLE_COLUMNS; col++)
				m[1][col] |= K_ZudaItemOddsBattle[r - 1][col] ? 1u << r : 0;
			for (int32_t col = 0; col < ROULETTE_SPECIAL_COLUMNS; col++)
				m[2][col] |= K_ZudaItemOddsSpecial[r - 1][col] ? 1u << r : 0;
		}
		return m;
	}();
	if (column < 0 || column >= ROULETTE_RACE_COLUMNS)
		return 0;
	return masks[c.battle ? 1 : c.special ? 2 : 0][static_cast<std::size_t>(column)];
}

// The odds of every result for one reel, with the context they share.
struct reelodds_t
{
	oddscontext_t context;
	std::array<resultodds_t, NUMKARTRESULTS> results;
	uint32_t open = 0; // bits of the results not shut out (the SPB by its own weight)
	bool spb = false;  // the SPB weighs in every column
};

reelodds_t ReelOdds(const player_t *player, const roulettedata_t *roulette)
{
	// The context is taken once, so the results of one reel are all judged against the same
	// shields, time and game rules.
	reelodds_t odds{OddsContext(), {}};
	for (int32_t r = 1; r < NUMKARTRESULTS; r++)
	{
		const resultodds_t &o = odds.results[r] = ResultOdds(odds.context, player, roulette, r);
		// An SPB with its own weight is kept out of the open mask, because the column masks know
		// only the table weights and would judge it by the wrong number.
		if (o.open && o.spb)
			odds.spb = o.spbweight > 0;
		else if (o.open)
			odds.open |= 1u << r;
	}
	return odds;
}

bool ColumnWeighs(const reelodds_t &odds, int32_t column)
{
	// With an SPB in play no column is empty, since its weight is the same in all of them.
	return odds.spb || (odds.open & WeighedResults(odds.context, column));
}

std::array<int32_t, NUMKARTRESULTS> ColumnWeights(const reelodds_t &odds, int32_t column)
{
	std::array<int32_t, NUMKARTRESULTS> weights{};
	for (int32_t r = 1; r < NUMKARTRESULTS; r++)
		weights[r] = Weigh(odds.context, odds.results[r], column, r);
	return weights;
}

// Census of the field into the record: its size, the finished, the two front distances and the gap between them.
void CountField(roulettedata_t *roulette, bool special)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!Racing(i))
			continue;
		const player_t &p = players[i];
		roulette->playing++;
		if (p.exiting)
			roulette->exiting++;
		const uint32_t distance = ScaleToMap(p.distancetofinish);
		// In the special stage the second distance is the closest racer's, whatever the positions
		// say, and the UFO takes the leader's part below.
		if (special)
			roulette->seconddistance = std::min(roulette->seconddistance, distance);
		else if (p.position == 2)
			roulette->seconddistance = distance;
		else if (p.position == 1)
			roulette->leaderdistance = distance;
	}
	if (special)
		roulette->leaderdistance = ScaleToMap(racehooks.ufo_distance ? racehooks.ufo_distance() : 0);
	// The gap stays 0 unless both distances were found and the second is really behind. The player
	// count is passed reversed here, so a fuller field makes the gap larger: with every slot
	// racing the factor is 1.75.
	if (roulette->leaderdistance != kNoDistance && roulette->seconddistance != kNoDistance &&
		roulette->seconddistance > roulette->leaderdistance)
		roulette->leadgap = ScaleByField(roulette->seconddistance - roulette->leaderdistance,
			static_cast<uint8_t>(MAXPLAYERS - roulette->playing));
}

// Slots stay longer far behind the leader and early in the race.
uint32_t SpinSpeed(const roulettedata_t *roulette)
{
	const uint32_t own = roulette->owndistance;
	// Two halves make up the slowness. The first grows with the distance to the finish beyond
	// kNearFinish, the second with the gap to the leader, and each stops at one half. An unknown
	// leader distance is the largest value, so it adds nothing.
	fixed16_t a = 0, b = 0;
	if (own > kNearFinish)
		a = std::min(DivFrac(own - kNearFinish, kSlowFar), FRACUNIT) / 2;
	if (own > roulette->leaderdistance)
		b = std::min(DivFrac(static_cast<int64_t>(own) - roulette->leaderdistance, kNearFinish), FRACUNIT) / 2;
	fixed16_t f = a + b;
	// Before the start the slots are at their slowest, 20 tics. Over the next 30 seconds the value
	// slides to the distance's own: halfway through, a leader near the finish line with f = 0 gets
	// 0.5, which is 2 + 9 = 11 tics.
	if (leveltime < starttime)
		f = FRACUNIT;
	else if (leveltime < starttime + kEarlyTics)
		f = FRACUNIT + FixedMul(DivFrac(leveltime - starttime, kEarlyTics), f - FRACUNIT);
	return static_cast<uint32_t>(2 + FixedMul(18, f));
}

void SetSpeed(roulettedata_t *roulette)
{
	if (BossIntro())
	{
		// The intro's slots follow the boss's health bar: empty gives 2 tics, a full 110 gives 12.
		const int32_t bar = std::clamp(racehooks.boss_healthbar ? racehooks.boss_healthbar() : 0, 0, 110);
		roulette->speed = roulette->tics = static_cast<uint32_t>(2 + FixedMul(10, DivFrac(bar, 110)));
	}
	else if (roulette->autoroulette)
		roulette->speed = 2;
	else if (K_TimeAttackRules() && !(modeattacking & ATTACKING_SPB))
		return;
	else
		roulette->speed = roulette->tics = SpinSpeed(roulette);
}

// Every enabled result once, in the order the constant seed gives.
void ShuffledReel(roulettedata_t *roulette)
{
	std::vector<int32_t> pool;
	for (int32_t r = 1; r < NUMKARTRESULTS; r++)
		if (K_ItemEnabled(r))
			pool.push_back(r);
	// Seeding must come right before the draws. The same set of enabled results then comes out in
	// the same order each time, whoever spins.
	P_SetRandSeed(PR_ITEMROULETTE, kReelSeed);
	while (!pool.empty())
	{
		const auto pick = static_cast<std::size_t>(P_RandomKey(PR_ITEMROULETTE, static_cast<int32_t>(pool.size())));
		PutOnReel(roulette, pool[pick]);
		pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
	}
}

// The special cases that decide the reel before the odds; true when one did.
bool FixedReel(roulettedata_t *roulette, bool special)
{
	if (special)
	{
		mobj_t *target = nullptr;
		// Without a target to chase, the reel holds nothing but a super ring. With one, the answer
		// is false and the odds decide as in a race.
		const bool chase = zuda_item_hooks.special_stage && zuda_item_hooks.special_stage(&target) && target;
		if (!chase)
			PutOnReel(roulette, KITEM_SUPERRING);
		return !chase;
	}
	// The boss intro is tested before the time attack rules, so it keeps its own reel when both
	// hold.
	if (BossIntro())
		PutReel(roulette, kBossIntro);
	else if (!K_TimeAttackRules())
		return false;
	else if (PrisonBreak())
		PutReel(roulette, kBreakTheCapsules);
	else if (modeattacking & ATTACKING_SPB)
		PutReel(roulette, kSPBAttack);
	else if (!CanChangeRules())
		PutReel(roulette, kRingSneaker);
	else
		ShuffledReel(roulette);
	return true;
}

bool ForcedBomb(const player_t *player, const roulettedata_t *roulette, bool special)
{
	// A gap of 32768 between first and second, after scaling by the field, puts only the SPB on
	// the reel. It needs a racer in second place or lower, no SPB already out and no cooldown
	// running. An unknown gap is 0, so it never forces one.
	return K_ItemEnabled(KITEM_SPB) && player && Circuit() && !special && player->position >= 2 && spbplace == -1 &&
		K_GetItemCooldown(KITEM_SPB) == 0 && roulette->leadgap >= 32768;
}

bool ColumnAvailable(const reelodds_t &odds, int32_t column, bool special)
{
	if ((gametype == kBattleGametype && column > 1) || (special && column > 3))
		return false;
	return ColumnWeighs(odds, column);
}

// The odds column by the distance behind the leader, spread over the columns that can give anything.
uint8_t ChooseColumn(const reelodds_t &odds, const roulettedata_t *roulette, bool special)
{
	if (gametype == kBattleGametype)
		return 0;
	const int32_t *weights = special ? kSpecialSteps : kRaceSteps;
	const int32_t columns = special ? ROULETTE_SPECIAL_COLUMNS : ROULETTE_RACE_COLUMNS;
	// Each column fills as many steps as its width, and the widths must add up to 16 at most; the
	// race table uses 14 and the special stage 8.
	std::array<uint8_t, 16> steps{};
	std::size_t length = 0;
	uint32_t total = 0;
	for (int32_t c = 0; c < columns; c++)
	{
		// The total counts every column's width, while length counts only those that can give
		// something. Empty columns thus close up, and their neighbours take over their distances.
		total += static_cast<uint32_t>(weights[c]);
		if (ColumnAvailable(odds, c, special))
			for (int32_t n = 0; n < weights[c]; n++)
				steps[length++] = static_cast<uint8_t>(c);
	}
	if (length == 0)
		return 0;
	for (uint32_t i = 0; i + 1 < total; i++)
	{
		// q is a step position in fixed point, and dividing by 32 makes each whole step 2048 units
		// wide. With all race columns open, a distance of 3000 passes the limits 0 and 2048, stops
		// at 4096 and takes step 2, column 2. Beyond 24576 the last step is used.
		const uint64_t q = (static_cast<uint64_t>(i) * length * 65536) / total;
		if (roulette->oddsdistance <= q / 32)
		{
			const uint64_t at = (q + 65535) / 65536;
			return steps[static_cast<std::size_t>(std::min<uint64_t>(at, length - 1))];
		}
	}
	return steps[length - 1];
}

// A column where nothing weighs gives the sad result: its results are cooling down, taken or shut out here.
void WeightedReel(const player_t *player, roulettedata_t *roulette, std::array<int32_t, NUMKARTRESULTS> weight)
{
	int64_t total = 0;
	for (int32_t r = 1; r < NUMKARTRESULTS; r++)
		total += weight[r];
	if (total == 0)
	{
		K_AddItemToReel(player, roulette, KITEM_SAD);
		return;
	}
	P_SetRandSeed(PR_ITEMROULETTE, kReelSeed);
	// One draw is made for each unit of weight, and the drawn result loses one, so each result
	// goes on the reel exactly as often as its weight; only the order is random. With weights 2
	// and 1, draws 0 and 1 pick the first and 2 the second.
	for (int64_t remaining = total; remaining > 0; remaining--)
	{
		int64_t r = P_RandomKey(PR_ITEMROULETTE, static_cast<int32_t>(std::min<int64_t>(remaining, INT32_MAX)));
		int32_t k = 1;
		while (k < NUMKARTRESULTS - 1 && r >= weight[k])
			r -= weight[k++];
		K_AddItemToReel(player, roulette, k);
		weight[k]--;
	}
}

void ResetRecord(roulettedata_t *roulette)
{
	// The sound cycle and the hold outlive a refill; the rest of the record starts from zero.
	const uint8_t soundcycle = roulette->soundcycle, holdtics = roulette->holdtics;
	*roulette = {};
	roulette->active = 1;
	// 255 means that no column was chosen, which is how fixed, debug and forced reels can be told
	// from drawn ones.
	roulette->oddscolumn = 255;
	roulette->leaderdistance = roulette->seconddistance = kNoDistance;
	roulette->speed = roulette->tics = 9;
	roulette->soundcycle = soundcycle;
	roulette->holdtics = holdtics;
}

// Steps the index back one slot, wrapping to the end.
void StepBack(roulettedata_t *roulette)
{
	// The reel must not be empty, or the wrap would give a huge index.
	roulette->index = roulette->index == 0 ? roulette->reellength - 1 : roulette->index - 1;
}

// Winds the reel back by the tics the press took to arrive.
void RewindLatency(roulettedata_t *roulette, uint32_t latency)
{
	const uint32_t speed = std::max<uint32_t>(roulette->speed, 1);
	// The cap ties the walk back to the reel's length, so a large latency can't wind it more than
	// one lap.
	latency = static_cast<uint32_t>(std::min<uint64_t>(latency, roulette->reellength));
	// tics can be larger than speed, as in an automatic roulette that starts at 9 with a speed of
	// 2. Without this limit the subtraction below would wrap.
	const uint32_t tics = std::min(roulette->tics, speed);
	const uint32_t spent = speed - tics;
	// The press still falls within the current slot, so only its countdown is set back. At speed 9
	// with 4 tics left, 5 are spent, and a latency of 3 gives 7.
	if (latency <= spent)
	{
		roulette->tics = (tics + latency) % speed;
		return;
	}
	// The current slot's spent tics are used up first, then whole slots. At speed 9 with 5 spent,
	// a latency of 20 leaves 15: one step back, another for 9 more, and 6 tics remain in that
	// slot.
	uint32_t rest = latency - spent;
	StepBack(roulette);
	while (rest > speed)
	{
		StepBack(roulette);
		rest -= speed;
	}
	roulette->tics = rest % speed;
}

// A pressed stop is wound back by the command's latency, an automatic one is not. Pressed also
// covers the forced stop at a time limit.
enum class stop_t
{
	spin,
	pressed,
	automatic
};

stop_t DecideStop(const player_t *player, const roulettedata_t *roulette, const ticcmd_t *cmd)
{
	const uint32_t e = roulette->elapsed;
	stop_t want;
	if (e < kMinSpin)
		return stop_t::spin;
	// Inside the time limit the Bolzan roulette stops itself after its own shorter spin, an
	// automatic one after 69 tics, and any other waits for the attack button.
	if (e <= kMaxSpin)
	{
		if (roulette->bolzan && !roulette->autoroulette && e > kBolzanSpin)
			want = stop_t::pressed;
		else if (roulette->autoroulette)
			return e <= kAutoSpin ? stop_t::spin : stop_t::automatic;
		else
			want = (cmd && (cmd->buttons & BT_ATTACK)) ? stop_t::pressed : stop_t::spin;
	}
	else if (roulette->autoroulette)
		return stop_t::automatic;
	else
		want = stop_t::pressed;
	// The button is busy while rings are in use or an item is out, so the reel spins on, even past
	// the time limit. Automatic stops have returned before this point and are not held up.
	if (want == stop_t::pressed && (player->itemflags & (IF_USERINGS | IF_ITEMOUT | IF_BOLZANOUT)))
		return stop_t::spin;
	return want;
}

void Spin(player_t *player, roulettedata_t *roulette)
{
	roulette->elapsed++;
	// A slot is left one tic after its countdown reaches 0, so it lasts speed + 1 tics; ReelOffset
	// divides by the same number.
	if (roulette->tics > 0)
	{
		roulette->tics--;
		return;
	}
	roulette->index = (roulette->index + 1) % roulette->reellength;
	roulette->tics = roulette->speed;
	// The cycle moves on before the test for a display player, and its length must match the eight
	// sounds below.
	roulette->soundcycle = static_cast<uint8_t>((roulette->soundcycle + 1) % 8);
	if (!K_IsPlayingDisplayPlayer(player))
		return;
	static const char *const kTicks[8] = {"sfx_itrol1", "sfx_itrol2", "sfx_itrol3", "sfx_itrol4", "sfx_itrol5",
		"sfx_itrol6", "sfx_itrol7", "sfx_itrol8"};
	K_ZudaSound(nullptr, roulette->ringbox ? "sfx_rbxtic" : kTicks[roulette->soundcycle], 255);
}

void Stop(player_t *player, roulettedata_t *roulette, uint32_t latency)
{
	// The rewind must come first, because it changes both the slot that is read and the tics that
	// the offset is worked out from.
	RewindLatency(roulette, latency);
	const int32_t result = roulette->reel[roulette->index];
	const bool shown = K_IsPlayingDisplayPlayer(player);
	fixed16_t offset;
	if (roulette->ringbox)
	{
		// The slot's value is the award itself. Awards up to 2 sound at volume 80, then 3, 4 and 5
		// at 105, 120 and 135.
		const int32_t award = std::clamp(result, 0, 5);
		player->ringboxdelay = 35;
		player->ringboxaward = static_cast<uint8_t>(award);
		offset = K_GetSlotOffset(roulette, FRACUNIT, static_cast<int32_t>(latency));
		static const char *const kSlots[6] = {"sfx_slot00", "sfx_slot01", "sfx_slot02", "sfx_slot03", "sfx_slot04",
			"sfx_slot05"};
		if (shown)
			K_ZudaSound(nullptr, kSlots[award], award <= 2 ? 80 : 60 + 15 * award);
	}
	else
	{
		K_ZudaGetItemResult(player, result);
		offset = K_GetRouletteOffset(roulette, FRACUNIT, static_cast<int32_t>(latency));
		if (shown)
			K_ZudaSound(nullptr, "sfx_itrolf", 255);
	}
	player->karthud[khud_rouletteoffset] = offset;
	player->karthud[khud_itemblink] = 35;
	player->karthud[khud_itemblinkmode] = 0;
	roulette->active = 0;
}

fixed16_t ReelOffset(const roulettedata_t *roulette, fixed16_t renderdelta, int32_t fudge, int32_t slotsize)
{
	// The offset is zero halfway through a slot and changes sign there. At speed 9 and 36 units a
	// slot, with no render delta, 9 tics left give -4.5 / 10 * 36 = -16.2 and 0 tics left give
	// +16.2. The steps run in 64 bits and are clamped at the end.
	const int64_t a = static_cast<int64_t>(renderdelta) - static_cast<int64_t>(roulette->tics) * FRACUNIT +
		static_cast<int64_t>(roulette->speed) * FRACUNIT / 2;
	const int64_t slot = (static_cast<int64_t>(roulette->speed) + 1) * FRACUNIT;
	const fixed16_t p = FixedDiv(static_cast<fixed16_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX)),
		static_cast<fixed16_t>(std::min<int64_t>(slot, INT32_MAX)));
	int64_t offset = FixedMul(p, slotsize * FRACUNIT);
	if (fudge)
		offset += static_cast<int64_t>(fudge) * (static_cast<int64_t>(roulette->speed) + 1);
	return static_cast<fixed16_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX));
}

} // namespace

bool K_ItemEnabled(int32_t result)
{
	if (!ValidResult(result))
		return false;
	// The item settings count only while the rules can be changed; otherwise all valid results are
	// enabled, whatever the settings say.
	if (CanChangeRules())
		return cv_items[result - 1].value != 0;
	return true;
}

bool K_ItemSingularity(int32_t result)
{
	// Only one racer should get these at a time. K_StartItemRoulette puts them on cooldown as soon
	// as they are on a reel, and ResultOdds shuts out a result that is cooling down.
	return result == KITEM_SPB || result == KITEM_SHRINK;
}

int32_t K_GetBotItemPriority(int32_t result)
{
	if (!ValidResult(result))
		return 0;
	const int32_t kind = K_ItemResultToType(result);
	return kind > 0 && kind < NUMKARTITEMS ? kBotPriority[kind] : 0;
}

uint8_t K_RouletteFieldSize()
{
	uint8_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += Racing(i) ? 1 : 0;
	return count;
}

uint32_t K_GetItemRouletteDistance(const player_t *player, uint8_t playing)
{
	if (!player)
		return 0;
	// Starting from the player's own distance makes the result 0 when nobody is in first place,
	// and also for the leader.
	uint32_t ahead = player->distancetofinish;
	if (SpecialStage())
		ahead = racehooks.ufo_distance ? racehooks.ufo_distance() : 0;
	else
	{
		const player_t *leader = nullptr;
		for (int32_t i = 0; i < MAXPLAYERS && !leader; i++)
			if (Racing(i) && players[i].position == 1)
				leader = &players[i];
		if (leader)
			ahead = leader->distancetofinish;
	}
	// The order of scaling is the map, the field, then the bot boost. At full scale without
	// frantic items, 1000 units behind in a field of 4 gives 1500, and about 1800 for a rival bot.
	const uint32_t behind = player->distancetofinish > ahead ? player->distancetofinish - ahead : 0;
	uint32_t d = ScaleByField(ScaleToMap(behind), playing);
	if (BotBoost(player))
		d = MulFrac(d, kFranticScale);
	return d;
}

fixed16_t K_AdjustSPBOdds(const roulettedata_t *roulette, uint8_t position)
{
	if (position == 1 || roulette->leaderdistance < 57344)
		return 0;
	// The weight rises from 0 at a gap of 16384 to its full 20 at 32768, the gap at which
	// ForcedBomb takes over. A gap of 24576 leaves 8192, four times that is one half, and the
	// weight is 10.
	const uint32_t gap = roulette->leadgap >= 16384 ? roulette->leadgap - 16384 : 0;
	const fixed16_t m = static_cast<fixed16_t>(std::min<uint64_t>(static_cast<uint64_t>(gap) * 4, FRACUNIT));
	return 20 * m;
}

int32_t K_ZudaGetItemOdds(const player_t *player, const roulettedata_t *roulette, int32_t column, int32_t result)
{
	// This gathers the context anew on each call, which suits a single question; a whole reel goes
	// through ReelOdds instead.
	return Odds(OddsContext(), player, roulette, column, result);
}

void K_AddItemToReel(const player_t *player, roulettedata_t *roulette, int32_t result)
{
	PutOnReel(roulette, result);
	// A leader without rings gets a super ring behind each result, so about every second slot
	// offers rings. It takes extra room on the reel on top of the weights.
	if (player && player->rings <= 0 && player->position == 1 && !(gametyperules & GTR_SPHERES) &&
		K_ItemEnabled(KITEM_SUPERRING))
		PutOnReel(roulette, KITEM_SUPERRING);
}

void K_FillItemRouletteData(const player_t *player, roulettedata_t *roulette, bool ringbox)
{
	ResetRecord(roulette);
	const bool special = SpecialStage();
	// The order matters: the census gives the leader's distance, and the player's own distance and
	// automatic flag must be stored before SetSpeed reads them. ResultOdds uses the same fields
	// later.
	CountField(roulette, special);
	if (player)
	{
		roulette->owndistance = ScaleToMap(player->distancetofinish);
		if (player->pflags & PF_AUTOROULETTE)
			roulette->autoroulette = 1;
		SetSpeed(roulette);
	}
	if (ringbox)
	{
		roulette->ringbox = 1;
		PutReel(roulette, kRingBox);
		return;
	}
	// The debug item goes on the reel alone, ahead of the special cases and without a test for
	// being enabled.
	if (cv_kartdebugitem.value != KITEM_NONE)
	{
		PutOnReel(roulette, cv_kartdebugitem.value);
		return;
	}
	if (FixedReel(roulette, special))
		return;
	if (ForcedBomb(player, roulette, special))
	{
		K_AddItemToReel(player, roulette, KITEM_SPB);
		return;
	}
	// Counting down leaves the lowest enabled result in lowest. With one enabled it fills the reel
	// without any odds, and with none the sad result does.
	int32_t enabled = 0, lowest = KITEM_SAD;
	for (int32_t r = NUMKARTRESULTS - 1; r >= 1; r--)
		if (K_ItemEnabled(r))
			enabled++, lowest = r;
	if (enabled <= 1)
	{
		K_AddItemToReel(player, roulette, lowest);
		return;
	}
	// The distance must be in the record before the column is chosen, and the odds must be
	// gathered first, since the choice skips columns that have nothing to give.
	roulette->oddsdistance = K_GetItemRouletteDistance(player, roulette->playing);
	const reelodds_t odds = ReelOdds(player, roulette);
	roulette->oddscolumn = ChooseColumn(odds, roulette, special);
	WeightedReel(player, roulette, ColumnWeights(odds, roulette->oddscolumn));
}

void K_PreviewItemRouletteData(const player_t *player, roulettedata_t *roulette)
{
	// Filling a reel seeds the shared random stream anew, so both seeds are saved and put back;
	// otherwise a mere preview would change later draws. Cooldowns are not touched, as only
	// K_StartItemRoulette sets them.
	const uint32_t init = P_GetInitSeed(PR_ITEMROULETTE), seed = P_GetRandSeed(PR_ITEMROULETTE);
	*roulette = {};
	K_FillItemRouletteData(player, roulette, false);
	P_SetRandSeedNet(PR_ITEMROULETTE, init, seed);
}

void K_StartItemRoulette(player_t *player, bool ringbox)
{
	roulettedata_t *roulette = &player->roulette;
	K_FillItemRouletteData(player, roulette, ringbox);
	// An automatic stop comes after a set number of tics, so the random first slot is what varies
	// its result on the same reel.
	if (roulette->autoroulette && roulette->reellength > 0)
		roulette->index = static_cast<uint64_t>(
			P_RandomRange(PR_AUTOROULETTE, 0, static_cast<int32_t>(roulette->reellength - 1)));
	if (user_hooks.uses_bot_movement(player))
		racehooks.bot_pick_item_priority(player);
	// The cooldown begins with the spin, not with the win, which keeps these results off reels
	// that other racers start in the meantime.
	for (uint64_t i = 0; i < roulette->reellength; i++)
		if (K_ItemSingularity(roulette->reel[i]))
			K_SetItemCooldown(roulette->reel[i], kFillCooldown);
}

void K_StartBolzanRoulette(player_t *player)
{
	K_StartItemRoulette(player, false);
	// This must follow the start, because filling the reel resets the whole record.
	player->roulette.bolzan = 1;
}

void K_StopRoulette(roulettedata_t *roulette)
{
	roulette->active = 0;
	roulette->bolzan = 0;
	roulette->ringbox = 0;
	roulette->holdtics = 0;
}

void K_ZudaItemRoulette(player_t *player, const ticcmd_t *cmd)
{
	roulettedata_t *roulette = &player->roulette;
	// A hold freezes the roulette completely: no slot moves and no press is read until it has run
	// out.
	if (roulette->holdtics > 0)
	{
		roulette->holdtics--;
		return;
	}
	if (!roulette->active)
		return;
	if (roulette->reellength == 0)
	{
		roulette->active = 0;
		return;
	}
	// Length and index are brought back into range before use, so a record changed elsewhere can't
	// be read past its end or divide by zero in Spin.
	roulette->reellength = std::min<uint64_t>(roulette->reellength, ITEM_LIST_SIZE);
	roulette->index %= roulette->reellength;
	const stop_t stop = DecideStop(player, roulette, cmd);
	if (stop == stop_t::spin)
	{
		Spin(player, roulette);
		return;
	}
	// The Bolzan roulette gives no item when it stops. It starts the explosion countdown instead,
	// whatever slot the index is on.
	if (roulette->bolzan)
	{
		player->bolzanexplode = 210;
		if (K_IsPlayingDisplayPlayer(player))
			K_ZudaSound(nullptr, "sfx_itrole", 255);
		roulette->active = 0;
		return;
	}
	// Only a pressed stop passes the latency on; an automatic one takes the slot it is in.
	Stop(player, roulette, stop == stop_t::pressed && cmd ? cmd->latency : 0);
}

void K_ZudaGetItemResult(player_t *player, int32_t result)
{
	// The sad result lies outside the valid range, so it is let through by name and handled apart
	// below.
	if (result != KITEM_SAD && !ValidResult(result))
	{
		K_ItemResultToType(result); // reports the bad result
		return;
	}
	// This sets the held cooldown in place of the one from the reel, so the wait starts over when
	// the item is received.
	if (K_ItemSingularity(result))
		K_SetItemCooldown(result, kHeldCooldown);
	if (player->bot)
		racehooks.set_bot_item_confirm(player, 0);
	if (result == KITEM_SAD)
	{
		player->itemtype = KITEM_SAD;
		player->itemamount = 1;
		return;
	}
	const itemkind_t kind = K_ItemResultToType(result);
	int32_t amount = K_ItemResultToAmount(result);
	// The debug amount applies only to the chosen debug item, and only from 2 up; below that the
	// result's own amount stands.
	if (cv_kartdebugitem.value == kind && cv_kartdebugamount.value >= 2)
		amount = cv_kartdebugamount.value;
	player->itemtype = kind;
	player->itemamount = amount;
	if (kind == KITEM_SPB)
		K_ItemHook(zuda_item_hooks.spb_eradicate_capsules);
}

fixed16_t K_GetRouletteOffset(const roulettedata_t *roulette, fixed16_t renderdelta, int32_t fudge)
{
	// An item slot is 36 units wide and a ring box slot 40; apart from that the two offsets are
	// worked out alike.
	return ReelOffset(roulette, renderdelta, fudge, 36);
}

fixed16_t K_GetSlotOffset(const roulettedata_t *roulette, fixed16_t renderdelta, int32_t fudge)
{
	return ReelOffset(roulette, renderdelta, fudge, 40);
}

namespace
{

// Indexed by result, so the order must match the result numbers, the double and triple forms
// included.
constexpr const char *kResultNames[NUMKARTRESULTS] = {"NONE", "SNEAKER", "ROCKETSNEAKER", "INVINCIBILITY", "BANANA",
	"BOLZAN", "ZEDEROVO", "RIDU", "MINE", "LANDMINE", "RUVAZED", "SPB", "GROW", "SHRINK", "LIGHTNINGSHIELD",
	"BUBBLESHIELD", "FLAMESHIELD", "VEDEVAR", "POGOSPRING", "SUPERRING", "KITCHENSINK", "DROPTARGET", "GARDENTOP",
	"DERURIZE", "DUALSNEAKER", "TRIPLESNEAKER", "TRIPLEBANANA", "TRIPLEZEDEROVO", "QUADZEDEROVO", "DUALJAWZ",
	"TRIPLEDERURIZE"};

std::string ResultName(int32_t result)
{
	// The sad result has no place in the name table and is tested first. Any other number outside
	// the table is printed as it is.
	if (result == KITEM_SAD)
		return "SAD";
	if (result >= 0 && result < NUMKARTRESULTS)
		return kResultNames[result];
	return std::to_string(result);
}

void Command_ItemReel_f()
{
	const int32_t slot = displayplayers[0];
	// Without a valid player on the first display the text is built for no player, which
	// K_FillItemRouletteData accepts.
	const player_t *player = slot >= 0 && slot < MAXPLAYERS && playeringame[slot] ? &players[slot] : nullptr;
	CONS_Printf("%s", K_ItemReelText(player).c_str());
}

} // namespace

std::string K_ItemReelText(const player_t *player)
{
	// The reel is built in a spare record, and the random seeds are put back afterwards, so
	// printing it changes neither the running roulette nor later draws.
	const uint32_t init = P_GetInitSeed(PR_ITEMROULETTE), seed = P_GetRandSeed(PR_ITEMROULETTE);
	roulettedata_t spare{};
	K_FillItemRouletteData(player, &spare, false);
	P_SetRandSeedNet(PR_ITEMROULETTE, init, seed);
	std::string text = "Item reel";
	// The column is named only when one was chosen; fixed reels keep the 255 from ResetRecord.
	if (spare.oddscolumn != 255)
		text += ", odds column " + std::to_string(spare.oddscolumn);
	text += ", distance " + std::to_string(spare.oddsdistance) + ", " + std::to_string(spare.reellength) +
		" results:\n";
	// Eight names go on each line: a multiple of 8 starts a new line, except for the very first
	// name, which gets only the indent.
	for (uint64_t i = 0; i < spare.reellength; i++)
		text += (i % 8 ? " " : i ? "\n  " : "  ") + ResultName(spare.reel[i]);
	return text + "\n";
}

void K_RegisterRouletteCommands()
{
	COM_AddDebugCommand("itemreel", Command_ItemReel_f);
}
