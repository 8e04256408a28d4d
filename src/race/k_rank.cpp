/*
 * Keeps the score sheet of a cup and turns it into a grade. Init works out what the humans could
 * earn from the cup's levels, Update appends one record per round, and Rejigger shifts the totals
 * when a level is swapped. K_CalculateGPGrade then weighs earned against possible and maps the
 * fraction to a grade. Prison totals come from scanning map text with the shared tokenizer, which
 * is opened and closed around each scan.
 */
#include "race/k_rank.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "math/m_fixed.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "race/k_podium.h"
#include "race/k_race.h"
#include "resources/w_wad.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{
constexpr uint32_t kRingsPerRound = 20;
constexpr uint16_t kGametypeRace = 0;

// The parameter is wider than the map numbers passed in, so both negative and too large ones are
// caught before the header table is indexed; a null header also counts as no map.
bool IsMap(int32_t map)
{
	return map >= 0 && map < nummapheaders && mapheaderinfo[map];
}

// The finishing points the humans could win in one race round.
uint32_t PossiblePointsPerRace(const gpRank_t &rank)
{
	// Assumes the humans fill the top places: with 2 humans, the points of positions 1 and 2 are
	// added.
	uint32_t points = 0;
	for (uint8_t i = 1; i <= rank.humans; i++)
		points += K_CalculateGPRankPoints(i, rank.places);
	return points;
}

bool ParseThingType(const char *token, uint16_t &type)
{
	const std::string_view text(token);
	uint32_t value = 0;
	const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
	// The whole token must be a number: "12x" fails on the leftover character, "-5" because the
	// type is unsigned, and "70000" because it exceeds 16 bits.
	if (error != std::errc{} || end != text.data() + text.size() || value > UINT16_MAX)
		return false;
	type = static_cast<uint16_t>(value);
	return true;
}

bool IsCapsuleType(uint16_t type)
{
	return type == mobjinfo[MT_BATTLECAPSULE].doomednum || type == mobjinfo[MT_CDUFO].doomednum;
}

// Reads one thing's block after its "thing" token: whether its first "type" is
// a capsule. False at the end of the text (*cut set) or on a broken block.
bool ReadThingBlock(bool *cut)
{
	const char *token = M_TokenizerRead(0);
	if (!token)
	{
		*cut = true;
		return false;
	}
	if (std::strcmp(token, "{") != 0)
		return false; // a thing without its block: the token is taken as the next top-level one
	// typed makes the first "type" key decide, even if its value cannot be parsed; later ones in
	// the same block are ignored.
	bool capsule = false, typed = false;
	while ((token = M_TokenizerRead(0)) != nullptr)
	{
		if (std::strcmp(token, "}") == 0)
			return capsule;
		// Read under index 1 because the key in token is still compared afterwards. A closing
		// brace in the value's place ends the block too.
		const char *value = M_TokenizerRead(1);
		if (!value)
			break;
		if (std::strcmp(value, "}") == 0)
			return capsule;
		if (!typed && std::strcmp(token, "type") == 0)
		{
			typed = true;
			uint16_t type = 0;
			capsule = ParseThingType(value, type) && IsCapsuleType(type);
		}
	}
	*cut = true;
	return false;
}
} // namespace

uint32_t K_CountCapsulesInTextmap(const char *text, std::size_t length)
{
	if (!text || length == 0 || length > UINT32_MAX)
		return 0;
	M_TokenizerOpen(text, length);
	uint32_t count = 0;
	const char *token = M_TokenizerRead(0);
	// Text that does not begin with "namespace" counts as having no capsules.
	if (token && std::strcmp(token, "namespace") == 0)
	{
		// Depth skips the blocks of other kinds, so a "thing" inside one is not counted.
		// ReadThingBlock consumes the braces of its own block, and a stray closing brace cannot
		// push the depth below 0.
		int32_t depth = 0;
		bool cut = false;
		while (!cut && (token = M_TokenizerRead(0)) != nullptr)
		{
			if (std::strcmp(token, "{") == 0)
				depth++;
			else if (std::strcmp(token, "}") == 0)
				depth = std::max(0, depth - 1);
			else if (depth == 0 && std::strcmp(token, "thing") == 0)
				count += ReadThingBlock(&cut);
		}
	}
	M_TokenizerClose();
	return count;
}

uint32_t K_CountCapsulesInMap(int16_t map)
{
	if (!IsMap(map) || mapheaderinfo[map]->maplump == -1)
		return 0;
	vres_t *vres = vres_GetMap(mapheaderinfo[map]->maplump);
	if (!vres)
		return 0;
	uint32_t count = 0;
	if (const vreslump_t *textmap = vres_Find(vres, "TEXTMAP"))
		count = K_CountCapsulesInTextmap(reinterpret_cast<const char *>(textmap->data), textmap->size);
	else if (vres_Find(vres, "THINGS"))
		CONS_Printf("binary maps SMELL!!!!!\n");
	// The text is parsed in place from the resource's data, so the free has to come after the
	// count.
	vres_Free(vres);
	return count;
}

void gpRank_t::Init()
{
	*this = gpRank_t{};
	position = RANK_NEUTRAL_POSITION;
	skin = 255;
	const cupheader_t *cup = grandprixinfo.cup;
	if (!cup)
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS && humans < RANK_MAX_HUMANS; slot++)
		if (playeringame[slot] && !players[slot].spectator && !players[slot].bot)
			humans++;
	// Needs the final human count, and the points total below needs places in turn.
	places = K_GetGPPlayerCount(humans);

	// Entries 0 to 4 of cachedlevels are the races and the bonus rounds start at entry 5, so the
	// two counts are capped at 5 and 2.
	const uint8_t levels = std::min<uint8_t>(cup->numlevels, 5);
	totalpoints = PossiblePointsPerRace(*this) * levels;
	// For example, 2 humans over 5 levels could collect 2 * 5 * 20 = 200 rings.
	totalrings = humans * levels * kRingsPerRound;
	uint32_t lapsum = 0;
	for (uint8_t i = 0; i < levels; i++)
		if (IsMap(cup->cachedlevels[i]))
			lapsum += K_RaceLapCount(static_cast<int16_t>(cup->cachedlevels[i]));
	// One share per human plus one for the extra lap point of first place. Five maps of 3 laps
	// with 2 humans give 3 * 15 = 45.
	totallaps += (humans + 1u) * lapsum;
	for (uint8_t i = 0; i < std::min<uint8_t>(cup->numbonus, 2); i++)
		if (IsMap(cup->cachedlevels[5 + i]))
			totalprisons += K_CountCapsulesInMap(static_cast<int16_t>(cup->cachedlevels[5 + i]));
}

void gpRank_t::Update()
{
	if (nextmapoverride != 0)
		return;
	if (roundcount >= RANK_MAX_ROUNDS)
	{
		CONS_Alert(ALERT_ERROR, "gpRank_t::Update(): Too many courses recorded in rank, discarding this round");
		return;
	}
	prisons += static_cast<uint32_t>(std::max(numtargets, 0));
	// Reset each round to a value worse than any real place, so the loop below finds the best
	// human's podium position. On a tie the lower slot keeps its skin.
	position = MAXPLAYERS;
	skin = 255;

	gpRank_Level_t &round = roundlist[roundcount];
	round = gpRank_Level_t{};
	round.map = static_cast<int16_t>(gamemap - 1);
	round.type = grandprixinfo.gp ? grandprixinfo.eventmode : (gametype != kGametypeRace ? 1 : 0);
	// The largest time stands for none yet, so the minimum taken over the local players works from
	// the first one.
	round.time = UINT32_MAX;
	// Twice the laps, because a lap is worth at most 2 lap points to one player.
	round.totallaps = static_cast<uint16_t>(K_RaceLapCount(static_cast<int16_t>(gamemap - 1)) * 2);
	round.totalprisons = static_cast<uint16_t>(std::clamp(maptargets, 0, int32_t{UINT16_MAX}));

	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const player_t &player = players[slot];
		if (!playeringame[slot] || player.spectator || player.bot)
			continue;
		const uint8_t podium = K_GetPodiumPosition(&player);
		if (podium < position)
		{
			position = podium;
			skin = static_cast<uint8_t>(player.skin);
		}
	}
	// Entries are indexed by local view, not by player slot. Views without a playing human are
	// skipped and keep their cleared entry.
	for (uint8_t local = 0; local <= splitscreen && local < humans; local++)
	{
		const int32_t slot = g_localplayers[local];
		if (slot < 0 || slot >= MAXPLAYERS || !playeringame[slot])
			continue;
		const player_t &player = players[slot];
		if (player.spectator || player.bot)
			continue;
		round.time = std::min(round.time, player.realtime);
		gpRank_Level_Perplayer_t &entry = round.perPlayer[local];
		entry.position = player.position;
		entry.rings = static_cast<uint8_t>(std::clamp(player.hudrings, 0, 255));
		entry.laps = static_cast<uint16_t>(std::clamp(player.lappoints, 0, int32_t{UINT16_MAX}));
		// numtargets is one count for the whole round, so every local entry gets the same number.
		entry.prisons = static_cast<uint16_t>(std::clamp(numtargets, 0, int32_t{UINT16_MAX}));
		entry.finished = !(player.pflags & PF_NOCONTEST);
		entry.grade = grandprixhooks.tally_grade(&player);
	}
	// Raised last, since the old count is the index of the record filled above.
	roundcount++;
}

namespace
{
// What one level puts into the totals.
struct LevelShare
{
	int32_t laps = 0, rings = 0, prisons = 0;
	bool race = false;
};

// An unknown map or gametype gives an empty share, so that side of a swap changes no laps, rings
// or prisons.
LevelShare ShareOfLevel(uint16_t map, uint16_t gt, bool removed, uint8_t humans)
{
	LevelShare share;
	if (!IsMap(map) || gt >= numgametypes || !gametypes[gt])
		return share;
	const uint32_t rules = gametypes[gt]->rules;
	share.race = gt == kGametypeRace;
	if (share.race)
	{
		if (removed)
			share.laps = cv_numlaps.value != -1 ? cv_numlaps.value : mapheaderinfo[map]->numlaps;
		else
			share.laps = K_RaceLapCount(static_cast<int16_t>(map));
	}
	if (!(rules & GTR_SPHERES))
		share.rings = static_cast<int32_t>(kRingsPerRound * humans);
	if (rules & GTR_PRISONS)
		share.prisons = static_cast<int32_t>(K_CountCapsulesInMap(static_cast<int16_t>(map)));
	return share;
}

uint32_t AddClamped(uint32_t value, int64_t change)
{
	// Summing in 64 bits lets a loss stop at 0 instead of wrapping: 10 with a change of -25 gives
	// 0.
	return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{value} + change, 0, UINT32_MAX));
}
} // namespace

void gpRank_t::Rejigger(uint16_t removedmap, uint16_t removedgt, uint16_t addedmap, uint16_t addedgt)
{
	// Swapping a race for a race, or one other gametype for another, leaves the possible points as
	// they are.
	if ((removedgt == kGametypeRace) != (addedgt == kGametypeRace))
	{
		const int64_t possible = PossiblePointsPerRace(*this);
		totalpoints = AddClamped(totalpoints, addedgt == kGametypeRace ? possible : -possible);
	}
	const LevelShare gone = ShareOfLevel(removedmap, removedgt, true, humans);
	const LevelShare come = ShareOfLevel(addedmap, addedgt, false, humans);
	const int64_t lapchange = int64_t{come.laps} - gone.laps;
	if (lapchange != 0)
	{
		laps = AddClamped(laps, lapchange);
		// Scaled by humans + 1 as in Init: with 2 humans, a 3-lap race replaced by a 5-lap one
		// adds 2 * 3 = 6.
		totallaps = AddClamped(totallaps, lapchange * (humans + 1));
	}
	const int64_t prisonchange = int64_t{come.prisons} - gone.prisons;
	if (prisonchange != 0)
		totalprisons = AddClamped(totalprisons, prisonchange);
	if (totalrings != 0)
		totalrings = AddClamped(totalrings, int64_t{come.rings} - gone.rings);
}

void K_InitGrandPrixRank(gpRank_t *rank)
{
	rank->Init();
}

void K_UpdateGPRank(gpRank_t *rank)
{
	rank->Update();
}

void K_RejiggerGPRankData(gpRank_t *rank, uint16_t removedmap, uint16_t removedgametype, uint16_t addedmap,
	uint16_t addedgametype)
{
	rank->Rejigger(removedmap, removedgametype, addedmap, addedgametype);
}

namespace
{
// A share of weight in proportion won / total; none for a zero total.
int32_t Share(uint64_t won, uint64_t total, int64_t weight)
{
	if (total == 0)
		return 0;
	// Multiplies before dividing, in 64 bits, so the fraction is not lost: 45 of 60 at weight 100
	// gives 75.
	return static_cast<int32_t>(static_cast<int64_t>(won) * weight / static_cast<int64_t>(total));
}
} // namespace

uint8_t K_CalculateGPGrade(gpRank_t *rank)
{
	// Debug values from 2 up force a grade, 2 giving E, and leave the score terms in the record
	// untouched.
	if (cv_debugrank.value >= 2)
		return static_cast<uint8_t>(cv_debugrank.value - 2);
	// A cup without laps or prisons drops that weight from the total too, so its absence does not
	// lower the grade.
	const int32_t lapweight = rank->totallaps > 0 ? 100 : 0;
	const int32_t prisonweight = rank->totalprisons > 0 ? 100 : 0;
	const int32_t total = 300 + lapweight + prisonweight;

	rank->posscore = rank->position != 0 ? (RANK_NEUTRAL_POSITION - rank->position) * 75 : 0;
	rank->pointsscore = Share(rank->points, rank->totalpoints, 100);
	rank->lapsscore = Share(rank->laps, rank->totallaps, 100);
	rank->prisonsscore = Share(rank->prisons, rank->totalprisons, 100);
	rank->ringsscore = Share(rank->rings, rank->totalrings, 50);
	// Two continues are neutral. With a total of 500 each step is worth 25: none used adds 50,
	// four take 50 away. The clamp leaves room for the sum that follows.
	rank->continuesscore = static_cast<int32_t>(
		std::clamp<int64_t>((2 - int64_t{rank->continues}) * (total / 20), INT32_MIN / 8, INT32_MAX / 8));
	rank->totalscore = rank->posscore + rank->pointsscore + rank->lapsscore + rank->prisonsscore + rank->ringsscore +
		rank->continuesscore;

	// A 16.16 fraction: the limits are about 0.35, 0.5, 0.7 and 0.85. A score of 400 out of 500 is
	// 0.8, or 52428, which is a B.
	const fixed16_t fraction = FixedDiv(rank->totalscore, total);
	uint8_t grade = GRADE_A;
	if (fraction < 22937)
		grade = GRADE_E;
	else if (fraction < 32768)
		grade = GRADE_D;
	else if (fraction < 45875)
		grade = GRADE_C;
	else if (fraction < 55705)
		grade = GRADE_B;
	// The emerald lifts any grade by one step, and S can be reached only this way, from A.
	return rank->emerald ? static_cast<uint8_t>(grade + 1) : grade;
}

uint16_t K_GetGradeColor(int32_t grade)
{
	// Indexed by grade from E to S; a new grade needs an entry here and in kLetters.
	static constexpr uint16_t kColors[] = {82, 57, 31, 22, 91, 10};
	return grade >= GRADE_E && grade <= GRADE_S ? kColors[grade] : 0;
}

char K_GetGradeChar(int32_t grade)
{
	static constexpr char kLetters[] = "EDCBAS";
	return grade >= GRADE_E && grade <= GRADE_S ? kLetters[grade] : '?';
}
