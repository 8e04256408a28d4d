// Map titles, the map search, the next-map choice, the random pick with its
// recent-play countdown, and the round queue.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "math/m_random.h"
#include "menus/m_menu.h"
#include "net/d_netcmd.h"
#include "playsim/d_player.h"
#include "sdl/i_system.h"
#include "state/d_netstate.h"
#include "resources/p_mapheader.h"

// position is the index of the next entry to take, so the round being played sits at position - 1.
roundqueue_t roundqueue;
int16_t lastmap = 0;

namespace
{
// Filled by CollectRandomCandidates and kept between picks so that its storage is reused.
std::vector<uint16_t> g_allowedMaps;
} // namespace

void G_ResetMaps()
{
	roundqueue = roundqueue_t{};
	lastmap = 0;
	g_allowedMaps.clear();
	g_allowedMaps.shrink_to_fit();
}

namespace
{
// The header of 0-based map, when the map exists and its lump was found.
const mapheader_t *PlayableHeader(uint32_t map)
{
	if (map >= static_cast<uint32_t>(nummapheaders))
		return nullptr;
	const mapheader_t *header = mapheaderinfo[map];
	return header && header->maplump != -1 ? header : nullptr;
}

// Values from NEXTMAP_INVALID upward are markers such as the title or the vote, so this is tested
// before a value is used as a map.
bool IsMapIndex(uint16_t map)
{
	return map < NEXTMAP_INVALID;
}
} // namespace

namespace
{
// Room for a level title, a zone title, two blanks and an act number.
constexpr std::size_t kTitleSize = 64;

char *Append(char *to, const char *text, std::size_t limit)
{
	// Bounded because a fixed-size header field may be full and have no terminator. No terminator
	// is written here either: the caller adds one after the last piece.
	const std::size_t length = strnlen(text, limit);
	std::memcpy(to, text, length);
	return to + length;
}

// Writes the map's full title ("<level> Zone 2") into title; false when the
// map has no level title.
bool WriteMapTitle(int32_t map1, char (&title)[kTitleSize])
{
	if (map1 < 1 || map1 > nummapheaders || !mapheaderinfo[map1 - 1] || !mapheaderinfo[map1 - 1]->lvlttl[0])
		return false;
	const mapheader_t *header = mapheaderinfo[map1 - 1];
	char *end = Append(title, header->lvlttl, sizeof header->lvlttl);
	if (header->zonttl[0])
	{
		*end++ = ' ';
		end = Append(end, header->zonttl, sizeof header->zonttl);
	}
	else if (!(header->levelflags & LF_NOZONE))
		end = Append(end, " Zone", 5);
	if (header->actnum)
	{
		*end++ = ' ';
		// The temporary string lives until the end of this statement, long enough for the copy. At
		// most three digits are taken.
		end = Append(end, std::to_string(header->actnum).c_str(), 3);
	}
	*end = '\0';
	return true;
}
} // namespace

// Takes a 1-based map number and returns a fresh zone copy, or null when the map has no title to
// build.
char *G_BuildMapTitle(int32_t map1)
{
	char title[kTitleSize];
	return WriteMapTitle(map1, title) ? Z_StrDup(title) : nullptr;
}

// Map search ----------------------------------------------------------------------

namespace
{
// The blank-separated words of a search text, split once for every title.
class searchwords_t
{
public:
	// strtok_r cuts text_ in place and words_ points into it, so the object must be passed by
	// reference; a copy would still point into the first one's buffer. Runs of blanks give no
	// empty words, and a blank query gives no words at all.
	explicit searchwords_t(const char *query) : text_(query)
	{
		char *rest = text_.data();
		for (char *word = strtok_r(rest, " ", &rest); word; word = strtok_r(nullptr, " ", &rest))
			words_.push_back(word);
	}
	const std::vector<const char *> &words() const { return words_; }

private:
	std::string text_;
	std::vector<const char *> words_;
};

// Adds the words found in one text to a running result. Each query word counts once per text,
// however often it occurs there. Calls for further texts may pass the same array and count, and
// the new matches then follow the earlier ones.
void MeasureWords(mapsearchresult_t *result, mapsearchmatch_t **matches, uint8_t *matchcount, const char *text,
	const searchwords_t &query, bool wantpositions)
{
	// Makes room for the 255 matches that the total allows, so the loop can store without
	// checking. The block is trimmed to its real size at the end.
	if (wantpositions)
		*matches = static_cast<mapsearchmatch_t *>(std::realloc(*matches, 255 * sizeof **matches));
	for (const char *word : query.words())
	{
		if (result->total >= 255)
			break;
		const char *found = strcasestr(text, word);
		if (!found)
			continue;
		if (wantpositions)
			(*matches)[*matchcount] = {static_cast<uint8_t>(found - text), static_cast<uint8_t>(std::strlen(word))};
		++*matchcount;
		result->total++;
	}
	// At least one element is kept, since a realloc to size zero may free the block or return
	// null.
	if (wantpositions)
		*matches = static_cast<mapsearchmatch_t *>(
			std::realloc(*matches, std::max<std::size_t>(*matchcount, 1) * sizeof **matches));
}
} // namespace

void measurekeywords(mapsearchresult_t *result, mapsearchmatch_t **matches, uint8_t *matchcount, const char *text,
	const char *query, bool wantpositions)
{
	MeasureWords(result, matches, matchcount, text, searchwords_t(query), wantpositions);
}

// Releases what G_FindMap handed out through results. Either match array may be null, which free
// accepts.
void G_FreeMapSearch(mapsearchresult_t *results, uint16_t count)
{
	for (uint16_t i = 0; i < count; i++)
	{
		std::free(results[i].titlematches);
		std::free(results[i].keywordmatches);
	}
	std::free(results);
}

namespace
{
// One matched candidate with a single title match.
mapsearchresult_t SingleMatch(uint16_t mapnum, std::size_t pos, std::size_t length)
{
	mapsearchresult_t result{mapnum, 1, nullptr, 0, nullptr, 1};
	result.titlematches = static_cast<mapsearchmatch_t *>(std::malloc(sizeof *result.titlematches));
	*result.titlematches = {static_cast<uint8_t>(pos), static_cast<uint8_t>(length)};
	return result;
}

// Where text occurs in the title, or else in the non-empty menu title; -1 when nowhere.
std::ptrdiff_t SubstringAt(const char *title, const char *menuttl, const char *text)
{
	// The offset refers to whichever of the two titles matched. Zero is a valid offset, at the
	// very start, hence -1 for no match.
	if (const char *found = strcasestr(title, text))
		return found - title;
	if (menuttl[0])
		if (const char *found = strcasestr(menuttl, text))
			return found - menuttl;
	return -1;
}

// Keeps the map as a candidate when any word of text is in its titles or keywords.
void CountWords(uint16_t mapnum, const mapheader_t *header, const char *full, const searchwords_t &query, bool collect,
	std::vector<mapsearchresult_t> &found)
{
	mapsearchresult_t words{mapnum, 0, nullptr, 0, nullptr, 0};
	MeasureWords(&words, &words.titlematches, &words.titlematchcount, full, query, collect);
	for (const char *more : {header->menuttl, header->keywords})
		if (more[0])
			MeasureWords(&words, &words.keywordmatches, &words.keywordmatchcount, more, query, collect);
	// Pushing the result hands its arrays to the list. Without a match they must be freed here,
	// because MeasureWords allocates them before it knows whether a word will be found.
	if (words.total)
		found.push_back(words);
	else
	{
		std::free(words.titlematches);
		std::free(words.keywordmatches);
	}
}
} // namespace

// Ranks matches in three tiers: a title that starts with the text, a title that contains it, then
// the map with the most matching words. Within the first two tiers the earliest map wins. The
// answer is 1-based, with 0 for none. An empty text counts as the start of any title, so it finds
// the first playable map that has one.
uint16_t G_FindMap(const char *text, char **title, mapsearchresult_t **results, uint16_t *resultcount)
{
	const std::size_t length = std::strlen(text);
	const bool collect = results != nullptr;
	const searchwords_t query(text);
	std::vector<mapsearchresult_t> found;
	uint16_t prefixmap = 0, substringmap = 0;
	char full[kTitleSize];
	// Nothing outranks a title that starts with the text, so the scan stops there unless the
	// caller wants the full list of candidates.
	for (int32_t i = 0; i < nummapheaders && !(prefixmap && !collect); i++)
	{
		const mapheader_t *header = PlayableHeader(static_cast<uint32_t>(i));
		if (!header || !WriteMapTitle(i + 1, full))
			continue;
		const uint16_t mapnum = static_cast<uint16_t>(i + 1);
		if (!strncasecmp(full, text, length) || (header->menuttl[0] && !strncasecmp(header->menuttl, text, length)))
		{
			if (collect)
				found.push_back(SingleMatch(mapnum, 0, length));
			prefixmap = prefixmap ? prefixmap : mapnum;
		}
		else if (collect || !substringmap)
		{
			// Once a substring match is known, word counts can no longer decide the answer. They
			// are still gathered for later maps when the caller collects candidates.
			const std::ptrdiff_t at = SubstringAt(full, header->menuttl, text);
			if (at >= 0)
			{
				if (collect)
					found.push_back(SingleMatch(mapnum, static_cast<std::size_t>(at), length));
				substringmap = substringmap ? substringmap : mapnum;
			}
			else
				CountWords(mapnum, header, full, query, collect, found);
		}
	}
	uint16_t answer = prefixmap ? prefixmap : substringmap;
	if (!answer)
	{
		// The strict comparison keeps the earliest map on a tie: with totals 2, 3 and 3, the
		// second candidate wins.
		uint8_t best = 0;
		for (const mapsearchresult_t &candidate : found)
			if (candidate.total > best)
				best = candidate.total, answer = candidate.mapnum;
	}
	if (collect)
	{
		*results = static_cast<mapsearchresult_t *>(
			std::malloc(std::max<std::size_t>(found.size(), 1) * sizeof **results));
		// Copies the structs with their pointers, so the match arrays now belong to the caller. An
		// empty list still gets a block of one element, and the count tells that it holds nothing.
		std::copy(found.begin(), found.end(), *results);
		*resultcount = static_cast<uint16_t>(found.size());
	}
	else
		for (mapsearchresult_t &candidate : found)
			std::free(candidate.titlematches), std::free(candidate.keywordmatches);
	if (title)
		*title = answer ? G_BuildMapTitle(answer) : nullptr;
	return answer;
}

namespace
{
// A whole decimal number, with an optional sign.
bool ParseMapNumber(const char *text, long long *number)
{
	// A sign without digits is not a number. More than six digits, leading zeros included, yield
	// -1, which the caller turns down as out of range without risking an overflow.
	const char *digits = text + (*text == '-' || *text == '+');
	if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits))
		return false;
	*number = std::strlen(digits) > 6 ? -1 : std::atoll(text);
	return true;
}
} // namespace

// Tries a number first, then a map code, then the title search. Text that reads as a number ends
// there: with 50 maps, "99" returns 0 and is not looked for in titles.
uint16_t G_FindMapByNameOrCode(const char *text, char **title)
{
	long long number = 0;
	uint16_t map1 = 0;
	if (ParseMapNumber(text, &number))
		map1 = number >= 1 && number <= nummapheaders && PlayableHeader(static_cast<uint32_t>(number - 1))
			? static_cast<uint16_t>(number)
			: 0;
	else if (const uint16_t index = G_MapNumber(text); index < nummapheaders)
		map1 = static_cast<uint16_t>(index + 1);
	else
		return G_FindMap(text, title, nullptr, nullptr);
	if (title)
		*title = map1 ? G_BuildMapTitle(map1) : nullptr;
	return map1;
}

// Eligible maps ------------------------------------------------------------------------

namespace
{
// The filters differ in two ways: cuporder lets maps hidden in the menu through, and maporder and
// cuporder let marathon mode waive the visit rule.
enum class mapfilter
{
	maporder,
	cuporder,
	randompick,
	recentcount,
};

bool FirstLevelOfItsCup(const mapheader_t *header, uint16_t map)
{
	return header->cup && header->cup->cachedlevels[0] == map;
}

// Visited (or needing no visit, or first of its cup) and, when asked, beaten.
// The cup is looked at last: it is another record.
template <typename FirstOfCup>
bool PassesVisitRule(const mapheader_t *header, FirstOfCup firstofcup)
{
	// Tested before the waivers below, so a map that needs no visit must still have been beaten if
	// it carries LF2_FINISHNEEDED.
	const uint8_t visited = header->records.mapvisited;
	if ((header->menuflags & LF2_FINISHNEEDED) && !(visited & MV_BEATEN))
		return false;
	return (header->menuflags & LF2_NOVISITNEEDED) || (visited & MV_VISITED) || firstofcup();
}

bool Eligible(uint16_t map, uint32_t tol, mapfilter filter)
{
	const mapheader_t *header = PlayableHeader(map);
	if (!header || !(header->typeoflevel & tol) || M_MapHeaderLocked(header))
		return false;
	if (filter != mapfilter::cuporder && (header->menuflags & LF2_HIDEINMENU))
		return false;
	// A dedicated server waives the visit rule for every filter. Marathon mode does so for the
	// ordered walks, so random picks stay bound by the records.
	const bool waived = dedicated || (marathonmode && (filter == mapfilter::maporder || filter == mapfilter::cuporder));
	return waived || PassesVisitRule(header, [&] { return FirstLevelOfItsCup(header, map); });
}

// Unlike Eligible with map order, this accepts maps hidden in the menu. Slot 0 stands in for the
// first-of-cup test, as the caller reads the map from that slot of this same cup.
bool EligibleInCup(uint16_t map, uint32_t tol, const cupheader_t *cup, int32_t slot)
{
	const mapheader_t *header = PlayableHeader(map);
	if (!header || header->cup != cup || !(header->typeoflevel & tol) || M_MapHeaderLocked(header))
		return false;
	return dedicated || marathonmode || PassesVisitRule(header, [slot] { return slot == 0; });
}

int32_t PlayersInGame()
{
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] ? 1 : 0;
	return count;
}
} // namespace

// The random pick -----------------------------------------------------------------

namespace
{
// The list ends at the first value that is not a map index, so it must carry such a terminator. A
// null list excludes nothing.
bool Excluded(uint16_t map, const uint16_t *exclude)
{
	for (; exclude && IsMapIndex(*exclude); exclude++)
		if (*exclude == map)
			return true;
	return false;
}

void CollectRandomCandidates(uint32_t tolflags, uint16_t pprevmap, bool ignorebuffers, const uint16_t *exclude,
	uint8_t numplayers)
{
	g_allowedMaps.clear();
	for (int32_t i = 0; i < nummapheaders; i++)
	{
		const uint16_t map = static_cast<uint16_t>(i);
		// The previous map stays out even when the buffers are ignored.
		if (map == pprevmap || !Eligible(map, tolflags, mapfilter::randompick))
			continue;
		const mapheader_t *header = mapheaderinfo[map];
		// A pprevmap of 0xFFFE also limits the pick to maps with staff ghosts. A player count of
		// 0, as G_RandMap passes, puts no lower bound on the lobby size.
		if (header->lobbysize < numplayers || (pprevmap == 0xFFFE && !header->staffghostcount))
			continue;
		if (!ignorebuffers && (header->playcooldown != 0 || Excluded(map, exclude)))
			continue;
		g_allowedMaps.push_back(map);
	}
}
} // namespace

uint16_t G_RandMapPerPlayerCount(uint32_t tolflags, uint16_t pprevmap, bool ignorebuffers, bool keepbuffer,
	const uint16_t *exclude, uint8_t numplayers)
{
	g_allowedMaps.reserve(static_cast<std::size_t>(std::max(nummapheaders, 0)));
	CollectRandomCandidates(tolflags, pprevmap, ignorebuffers, exclude, numplayers);
	// The second pass drops both the play cooldown and the exclude list, so a small set of maps
	// that are all cooling down still yields a pick. The other conditions stay in force.
	if (g_allowedMaps.empty() && !ignorebuffers)
		CollectRandomCandidates(tolflags, pprevmap, true, exclude, numplayers);
	// The draw is skipped for an empty list. The 0 returned then looks the same as a real pick of
	// map 0.
	const uint16_t pick = g_allowedMaps.empty()
		? 0
		: g_allowedMaps[static_cast<std::size_t>(M_RandomKey(static_cast<int32_t>(g_allowedMaps.size())))];
	// The list keeps its room: the next pick fills it again without allocating.
	if (!keepbuffer)
		g_allowedMaps.clear();
	return pick;
}

uint16_t G_RandMap(uint32_t tolflags, uint16_t pprevmap, bool ignorebuffers, bool keepbuffer, const uint16_t *exclude)
{
	return G_RandMapPerPlayerCount(tolflags, pprevmap, ignorebuffers, keepbuffer, exclude, 0);
}

void G_AddMapToBuffer(uint16_t map)
{
	if (map >= nummapheaders || !mapheaderinfo[map])
		return;
	// The other maps age only when this one was off cooldown, so replaying a map that is still
	// cooling does not bring the rest back sooner. Ageing comes before the new count is set, or
	// that count would lose one at once.
	if (mapheaderinfo[map]->playcooldown == 0)
		for (int32_t i = 0; i < nummapheaders; i++)
			if (mapheaderinfo[i] && mapheaderinfo[i]->playcooldown != 0)
				mapheaderinfo[i]->playcooldown--;
	int64_t eligible = 0;
	const uint32_t tol = G_TOLFlag(gametype);
	for (int32_t i = 0; i < nummapheaders; i++)
		eligible += Eligible(static_cast<uint16_t>(i), tol, mapfilter::recentcount) ? 1 : 0;
	// With 20 eligible maps the count is 16, so the map returns to the random pick after 16 later
	// plays of maps that were off cooldown.
	mapheaderinfo[map]->playcooldown = eligible - 4;
	mapheaderinfo[map]->unpickedvotes = 0;
}

bool G_SometimesGetDifferentEncore()
{
	// A scramble value of 1 stands in for the unlock; other values need the secret. 255 means no
	// scramble is set.
	if (!(M_SecretUnlocked(SECRET_ENCORE, false) || encorescramble == 1))
		return false;
	if (!(gametyperules & GTR_ENCORE) || encorescramble == 255)
		return false;
	// True when the scramble disagrees with the setting: with kartencore at 1, a scramble of 0
	// gives true and a scramble of 1 gives false.
	return (cv_kartencore.value == 1) != (encorescramble != 0);
}

uint16_t G_GetFirstMapOfGametype(int32_t gt)
{
	const uint32_t tol = G_TOLFlag(gt);
	// An out-of-range gametype is not used as an index; it takes the plain list of levels instead
	// of the cups.
	const bool cupmode = gt >= 0 && gt < numgametypes && !(gametypes[gt]->rules & GTR_NOCUPSELECT);
	if (!cupmode)
		return M_GetFirstLevelInList(tol, nullptr);
	for (const cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
	{
		const uint16_t map = M_GetFirstLevelInList(tol, cup);
		if (IsMapIndex(map))
			return map;
	}
	return NEXTMAP_INVALID;
}

// The round queue ------------------------------------------------------------------

void G_MapIntoRoundQueue(uint16_t map, uint8_t gametype_, bool encore, bool rankgated)
{
	if (roundqueue.size >= ROUNDQUEUE_MAX)
	{
		CONS_Alert(ALERT_ERROR, "G_MapIntoRoundQueue: Unable to add map beyond %u\n", roundqueue.size);
		return;
	}
	roundqueue.entries[roundqueue.size++] = {map, gametype_, encore, rankgated, false};
}

// Overwrites one slot and leaves roundqueue.size alone, so the entry is reached only if size
// already covers it or the caller raises it. An index beyond the queue is ignored.
void G_MapSlipIntoRoundQueue(uint8_t index, uint16_t map, uint8_t gametype_, bool encore, bool rankgated)
{
	if (index < ROUNDQUEUE_MAX)
		roundqueue.entries[index] = {map, gametype_, encore, rankgated, false};
}

namespace
{
// The first gametype that can play the map, 255 when none.
uint8_t GametypeForMap(uint16_t map)
{
	const int16_t gt = IsMapIndex(map) && map < nummapheaders && mapheaderinfo[map]
		? G_GuessGametypeByTOL(mapheaderinfo[map]->typeoflevel)
		: -1;
	return gt < 0 ? 255 : static_cast<uint8_t>(gt);
}

constexpr int32_t CUPSLOT_SPECIAL = 7;

// The cup whose special stage a base cup plays while its own is not yet won.
const cupheader_t *SpecialStageCup(const cupheader_t *cup)
{
	// The swap applies to a base cup while the last slot of sealedswaps is empty and the special
	// attack secret is locked. Otherwise the cup keeps its own stage.
	const bool swapping = gamedata && !gamedata->sealedswaps[GDMAX_SEALEDSWAPS - 1] &&
		cup->id < basenumkartcupheaders && !M_SecretUnlocked(SECRET_SPECIALATTACK, false);
	if (!swapping)
		return cup;
	// Stops at the first free slot or the one that already holds the current grand prix cup, so
	// replaying a cup leads to the same stage. If the slots hold A and B and the cup is B, emerald
	// is 2.
	int32_t emerald = 1;
	while (emerald <= GDMAX_SEALEDSWAPS && gamedata->sealedswaps[emerald - 1] &&
		gamedata->sealedswaps[emerald - 1] != grandprixinfo.cup)
		emerald++;
	for (const cupheader_t *other = kartcupheaders; other && other->id < basenumkartcupheaders; other = other->next)
		if (other->emeraldnum == emerald)
			return other;
	return nullptr;
}
} // namespace

void G_GPCupIntoRoundQueue(const cupheader_t *cup, uint8_t gametype_, bool encore)
{
	const int32_t levels = cup->numlevels, bonuses = cup->numbonus;
	// Spreads the bonus rounds evenly. Five levels and two bonuses give (5 + 1) / (2 + 1) = 2, so
	// the order is two levels, bonus, two levels, bonus, one level. The result is at least 1,
	// which keeps the outer loop moving.
	const int32_t spacing = bonuses > levels ? 1 : (levels + 1) / (bonuses + 1);
	int32_t bonus = 0;
	for (int32_t level = 0; level < levels;)
	{
		for (int32_t run = 0; run < spacing && level < levels; run++, level++)
		{
			const uint16_t map = cup->cachedlevels[level];
			// A level without a valid map is queued as map 0, so the number of races stays the
			// same. A bonus without one is left out.
			G_MapIntoRoundQueue(IsMapIndex(map) ? map : 0, gametype_, encore, false);
		}
		if (level >= levels || bonus >= bonuses)
			continue;
		// Bonus maps start at slot 5 of cachedlevels, after the room for the levels.
		const uint16_t map = cup->cachedlevels[5 + bonus++];
		if (IsMapIndex(map))
			G_MapIntoRoundQueue(map, GametypeForMap(map), encore, false);
	}
	// The special stage goes last and is marked rankgated, so TakeFromQueue passes over it unless
	// GoodRank holds.
	if (const cupheader_t *special = SpecialStageCup(cup))
	{
		const uint16_t map = special->cachedlevels[CUPSLOT_SPECIAL];
		if (IsMapIndex(map))
			G_MapIntoRoundQueue(map, GametypeForMap(map), encore, true);
	}
	// A cup of nothing playable queues nothing; the cup does not start.
	if (!roundqueue.size)
		CONS_Alert(ALERT_ERROR, "G_CupToRoundQueue: roundqueue size is 0 after population!?\n");
}

// The next map ------------------------------------------------------------------------

namespace
{
void ChangeGametype(int16_t newgametype)
{
	// Saved before the switch, because D_GameTypeChanged is given the gametype that was left.
	const int16_t old = gametype;
	G_SetGametype(newgametype);
	D_GameTypeChanged(old);
}

bool GoodRank()
{
	return grandprixinfo.gp && grandprixinfo.gamespeed != 0 && gameflowhooks.gp_good_rank();
}

// The override: nextmap set from it; false when it names no loaded map and is dropped.
bool ApplyOverride()
{
	// The override is 1-based, with 0 for none, while nextmap is 0-based.
	nextmap = static_cast<int16_t>(nextmapoverride - 1);
	if (!netgame && gametype == GT_TUTORIAL && static_cast<uint16_t>(nextmap) == NEXTMAP_TUTORIALCHALLENGE)
	{
		nextmap = static_cast<int16_t>(tutorialchallengemap ? G_MapNumber(tutorialchallengemap) : NEXTMAP_INVALID);
		if (IsMapIndex(static_cast<uint16_t>(nextmap)))
		{
			tutorialchallenge = 2;
			if (gamedata)
				gamedata->enteredtutorialchallenge = true;
		}
	}
	const uint16_t map = static_cast<uint16_t>(nextmap);
	if (!IsMapIndex(map))
		return true;
	if (map >= nummapheaders || !mapheaderinfo[map])
	{
		// Scripts and map executors set the override: a map that is not loaded is dropped.
		CONS_Alert(ALERT_ERROR, "G_GetNextMap: Internal map ID %d not found (nummapheaders = %d)\n", map,
			nummapheaders);
		return false;
	}
	const uint32_t maptol = mapheaderinfo[map]->typeoflevel;
	// The gametype changes only when it cannot play the map, except for the tutorial challenge,
	// where it is worked out from the map regardless.
	if (tutorialchallenge == 2 || !(G_TOLFlag(gametype) & maptol))
	{
		const int16_t fit = G_GuessGametypeByTOL(maptol);
		ChangeGametype(fit < 0 ? 0 : fit);
	}
	if (roundqueue.position >= 1 && roundqueue.position <= roundqueue.size)
	{
		// Rewrites the entry of the round last taken and leaves position alone, so the queue later
		// goes on with the entry after it. The rank must be adjusted first, as the hook needs the
		// old map and gametype from the entry.
		roundentry_t &entry = roundqueue.entries[roundqueue.position - 1];
		if (grandprixinfo.gp)
			gameflowhooks.rejigger_rank(entry.mapnum, entry.gametype, static_cast<uint16_t>(map),
				static_cast<uint16_t>(gametype));
		entry.mapnum = map;
		entry.gametype = static_cast<uint16_t>(gametype);
		entry.replaced = true;
	}
	return true;
}

bool EntryQualifies(const roundentry_t &entry, bool goodrank)
{
	if (entry.mapnum >= nummapheaders || !mapheaderinfo[entry.mapnum])
		return false;
	if (!netgame)
		return goodrank || !entry.rankgated;
	// A bad gametype counts as having no rules here, which avoids reading past the table.
	// TakeFromQueue then reports the entry and skips it.
	const uint32_t rules = entry.gametype < numgametypes ? gametypes[entry.gametype]->rules : 0;
	return !(rules & (GTR_CATCHER | GTR_BOSS | GTR_NOMP)) && (goodrank || !entry.rankgated);
}

// The next queued round; false when the queue ran out (and was cleared).
bool TakeFromQueue()
{
	const bool goodrank = GoodRank();
	for (; roundqueue.position < roundqueue.size; roundqueue.position++)
	{
		const roundentry_t &entry = roundqueue.entries[roundqueue.position];
		if (!EntryQualifies(entry, goodrank))
			continue;
		if (entry.gametype >= numgametypes)
		{
			// A bonus round no gametype can play (a cup's add-on map): skipped.
			CONS_Alert(ALERT_ERROR, "G_GetNextMap: round queue entry with bad gametype %d skipped\n", entry.gametype);
			continue;
		}
		nextmap = static_cast<int16_t>(entry.mapnum);
		deferencoremode = entry.encore;
		if (entry.gametype != gametype)
			ChangeGametype(static_cast<int16_t>(entry.gametype));
		forcespecialstage = entry.rankgated;
		forceresetplayers = forceresetplayers || roundqueue.position == 0;
		roundqueue.position++;
		// Reads the gametype after ChangeGametype has run. In a grand prix only rounds of gametype
		// 0 raise the round number, so bonus rounds do not count.
		if (!grandprixinfo.gp || gametype == 0)
			roundqueue.roundnum++;
		roundqueue.sendpending = true;
		return true;
	}
	// sendpending is set after the wipe, which would otherwise overwrite it.
	roundqueue = roundqueue_t{};
	roundqueue.sendpending = true;
	return false;
}

uint16_t MapOrderNext(uint32_t tol)
{
	const uint16_t from = static_cast<uint16_t>(prevmap);
	// Wraps past the end of the list: with 10 maps and 8 as the previous one, it tries 9, 0, 1 and
	// so on up to 7. The previous map is the answer when no other is eligible.
	for (int32_t step = 1; step < nummapheaders; step++)
	{
		const uint16_t map = static_cast<uint16_t>((from + step) % nummapheaders);
		if (Eligible(map, tol, mapfilter::maporder))
			return map;
	}
	return from;
}

uint16_t CupOrderNext(uint32_t tol)
{
	const mapheader_t *current = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	bool pastprevious = false;
	for (const cupheader_t *cup = current ? current->cup : nullptr; cup; cup = cup->next)
	{
		if (!marathonmode && M_CupLocked(cup))
		{
			// A locked cup counts as passed. If the previous map were in it, the walk would
			// otherwise never meet that map and would go straight to the ceremony.
			pastprevious = true;
			continue;
		}
		for (int32_t slot = 0; slot < CUPSLOT_SPECIAL + 1; slot++)
		{
			const uint16_t map = cup->cachedlevels[slot];
			if (!EligibleInCup(map, tol, cup, slot))
				continue;
			// Maps before the previous one are stepped over, and the first eligible map after it
			// is the answer. The walk does not wrap to earlier cups.
			if (map == static_cast<uint16_t>(prevmap))
				pastprevious = true;
			else if (pastprevious)
				return map;
		}
	}
	return NEXTMAP_CEREMONY;
}

bool AnyoneNotSpectating()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			return true;
	return false;
}

// The choice by the gametype's maps; false when it settled nextmap for good.
bool NormalChoice()
{
	const uint32_t tol = G_TOLFlag(gametype);
	const uint16_t walked = (gametyperules & GTR_NOCUPSELECT) ? MapOrderNext(tol) : CupOrderNext(tol);
	nextmap = static_cast<int16_t>(walked);
	// When the rules may not be changed, the map found by the walk stands and cv_advancemap is not
	// consulted.
	if (!gameflowhooks.can_change_rules(true))
		return true;
	if (!netgame)
	{
		nextmap = lastmap = static_cast<int16_t>(NEXTMAP_TITLE);
		return false;
	}
	const uint16_t previous = static_cast<uint16_t>(prevmap);
	switch (cv_advancemap.value)
	{
	case 0: nextmap = static_cast<int16_t>(previous); break;
	case 3:
		// A vote needs someone who is playing. With spectators alone the case falls through to the
		// random pick.
		if (AnyoneNotSpectating())
		{
			nextmap = lastmap = static_cast<int16_t>(NEXTMAP_VOTING);
			return false;
		}
		[[fallthrough]];
	case 2:
		nextmap = static_cast<int16_t>(
			G_RandMapPerPlayerCount(tol, previous, false, false, nullptr, static_cast<uint8_t>(PlayersInGame())));
		break;
	default:
		// The cup walk ends in a marker after the last cup, so the order starts again from the
		// gametype's first map.
		if (!IsMapIndex(walked))
			nextmap = static_cast<int16_t>(G_GetFirstMapOfGametype(gametype));
		break;
	}
	return true;
}

void ValidateNextMap()
{
	const uint16_t map = static_cast<uint16_t>(nextmap);
	// Markers other than NEXTMAP_INVALID pass, as they name no map to load. A map index must have
	// a playable header, and lastmap is updated after that test.
	if (map == NEXTMAP_INVALID || (IsMapIndex(map) && !PlayableHeader(map)))
		I_Error("G_GetNextMap: Internal map ID %d not found (nummapheaders = %d)\n", map, nummapheaders);
	lastmap = nextmap;
}

// The queue, or what comes when it has none; false when nextmap is settled without validation.
bool ChooseNextMap()
{
	// An override that gets dropped falls through to the queue, as if none had been set.
	if (nextmapoverride != 0 && ApplyOverride())
		return true;
	if (roundqueue.size)
	{
		if (TakeFromQueue())
			return true;
		if (grandprixinfo.gp)
		{
			nextmap = static_cast<int16_t>(NEXTMAP_CEREMONY);
			return true;
		}
		// Reached when the queue has just run out outside a grand prix: the players are reset and
		// the map comes from the normal choice.
		forceresetplayers = true;
	}
	else if (grandprixinfo.gp)
	{
		nextmap = prevmap;
		return true;
	}
	return NormalChoice();
}
} // namespace

void G_GetNextMap()
{
	if (!server)
		return;
	if (grandprixinfo.gp)
		deferencoremode = grandprixinfo.encore;
	else
		deferencoremode = gameflowhooks.can_change_rules(true) ? cv_kartencore.value == 1 : encoremode;
	// Cleared before the choice because TakeFromQueue keeps a forceresetplayers that is already
	// set. The encore mode chosen above is a default that a queue entry replaces with its own.
	forcespecialstage = forceresetplayers = false;
	if (ChooseNextMap())
		ValidateNextMap();
}
