// The information commands: each prints what it reports and changes nothing.
#include "net/d_netcmd_info.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/build_info.h"
#include "core/version.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/deh_tables.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

#ifndef YRVO_BUILD_DATE
// The guard tests only the date, so a build that defines it has to supply the other macros too;
// D_BuildRevision would not compile without YRVO_BUILD_REVISION.
#define YRVO_BUILD_DATE ""
#define YRVO_BUILD_TIME ""
#define YRVO_BUILD_REVISION ""
#define YRVO_BUILD_BRANCH ""
#define YRVO_BUILD_UNCOMMITTED 0
#endif

// Command_Eval tests eval_math before calling through it, so the command does nothing while that
// hook is null.
infohooks_t infohooks;

const char *D_BuildRevision()
{
	return YRVO_BUILD_REVISION;
}

// Packs the first eight hex digits of the revision into four bytes, high digit first. Missing
// digits count as 0, as does any character that is not a hex digit: "3FA" gives 3f a0 00 00.
void D_BuildRevisionBytes(uint8_t out[4])
{
	const std::string_view text = YRVO_BUILD_REVISION;
	for (std::size_t i = 0; i < 4; i++)
	{
		uint8_t byte = 0;
		for (std::size_t k = 2 * i; k < 2 * i + 2; k++)
		{
			// tolower needs a value in the unsigned char range, hence the inner cast; a negative
			// char would be undefined behaviour.
			const char c = k < text.size() ? static_cast<char>(std::tolower(static_cast<unsigned char>(text[k]))) : '0';
			const int nibble = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : 0;
			byte = static_cast<uint8_t>(byte << 4 | nibble);
		}
		out[i] = byte;
	}
}

namespace
{
// The header of the map being played, or null outside a level. gamemap counts from 1 and the table
// from 0, so map 1 reads entry 0; the range test has to come before that read, and the entry
// itself may still be null.
const mapheader_t *CurrentHeader()
{
	if (gamestate != GS_LEVEL || gamemap < 1 || gamemap > nummapheaders)
		return nullptr;
	return mapheaderinfo[gamemap - 1];
}

// Prints the refusal itself, so a caller only has to return on false. After true, CurrentHeader is
// not null and may be dereferenced.
bool InALevel()
{
	if (CurrentHeader())
		return true;
	CONS_Printf("You must be in a level to use this.\n");
	return false;
}

} // namespace

void Command_Showmap_f()
{
	if (!InALevel())
		return;
	const mapheader_t &header = *CurrentHeader();
	const char *name = G_BuildMapName(gamemap);
	// The zone title is shown only when it is not empty and the map does not carry LF_NOZONE. An
	// act number of 0 means no act, which gives the four layouts below.
	const bool zone = header.zonttl[0] && !(header.levelflags & LF_NOZONE);
	if (zone && header.actnum)
		CONS_Printf("%s (%d): %s %s %d\n", name, gamemap, header.lvlttl, header.zonttl, header.actnum);
	else if (zone)
		CONS_Printf("%s (%d): %s %s\n", name, gamemap, header.lvlttl, header.zonttl);
	else if (header.actnum)
		CONS_Printf("%s (%d): %s %d\n", name, gamemap, header.lvlttl, header.actnum);
	else
		CONS_Printf("%s (%d): %s\n", name, gamemap, header.lvlttl);
}

void Command_Mapmd5_f()
{
	if (!InALevel())
		return;
	// Sixteen bytes at two hex digits each, plus the terminator. Each snprintf writes two digits
	// and a zero, and the next one starts on that zero.
	char digest[33];
	for (int32_t i = 0; i < 16; i++)
		std::snprintf(digest + 2 * i, 3, "%02x", mapmd5[i]);
	CONS_Printf("%s: %s\n", G_BuildMapName(gamemap), digest);
}

namespace
{
// The part after the last '/', or the whole path when it has none. The result points into the
// string passed in, so it is valid only while that string lives unchanged.
const char *BaseName(const std::string &path)
{
	const std::size_t slash = path.find_last_of('/');
	return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

void Command_ListWADS_f()
{
	CONS_Printf("There are %d wads loaded:\n", numwadfiles);
	// Runs from the newest file down to 1; file 0 is left for the IWAD line at the end. Numbers up
	// to mainwads get the star, and the rest are coloured by their gameplay flag.
	for (int32_t i = numwadfiles - 1; i > 0; i--)
	{
		const char *name = BaseName(wadfiles[i]->filename);
		if (i <= mainwads)
			CONS_Printf("\x82 * %.2d\x80: %s\n", i, name);
		else if (wadfiles[i]->gameplay)
			CONS_Printf("   %.2d: %s\n", i, name);
		else
			CONS_Printf("\x86   %.2d: %s\n", i, name);
	}
	if (numwadfiles > 0)
		CONS_Printf("\x82 IWAD\x80: %s\n", BaseName(wadfiles[0]->filename));
}

void Command_ShowGametype_f()
{
	// The index, the table entry and its name are tested in that order, so a gametype out of range
	// or without a name prints its number instead.
	if (gametype >= 0 && gametype < numgametypes && gametypes[gametype] && gametypes[gametype]->name)
		CONS_Printf("Current gametype is %s\n", gametypes[gametype]->name);
	else
		CONS_Printf("Unknown gametype set (%d)\n", gametype);
}

void Command_Version_f()
{
#ifdef NDEBUG
	constexpr const char *buildtype = "Release";
#else
	constexpr const char *buildtype = "Debug";
#endif
	CONS_Printf("Quelvarine %s (%s %s %s %s) ", VERSIONSTRING, BUILD_Date(), BUILD_Time(), BUILD_Revision(),
		BUILD_Branch());
	CONS_Printf("SDL ");
	CONS_Printf("%s ", I_GetPlatformName());
	if (sizeof(void *) == 8)
		CONS_Printf("64-bit ");
	CONS_Printf("%s ", buildtype);
	if (BUILD_Uncommitted())
		CONS_Printf("\x85! UNCOMMITTED CHANGES ! \x80");
	CONS_Printf("\n");
}

void Command_ModDetails_f()
{
	CONS_Printf("Mod App Name: %s\nMod Version: %d\nCode Base:%d\n", "Quelvarine", 4, 220);
}

void Command_Isgamemodified_f()
{
	// savemoddata is tested first because it is the more specific case: when both flags are set,
	// the message about separate save data wins.
	if (savemoddata)
		CONS_Printf("The game has been modified with an addon using its own save data.\n");
	else if (modifiedgame)
		CONS_Printf("The game has been modified, but is still using Quelvarine save data.\n");
	else
		CONS_Printf("The game has not been modified.\n");
}

namespace
{
// Like InALevel, prints its own refusal. Either flag is enough, so multiplayer without a netgame
// passes as well.
bool InAMultiplayerGame()
{
	if (netgame || multiplayer)
		return true;
	CONS_Printf("This only works in a netgame.\n");
	return false;
}

} // namespace

void Command_ShowScores_f()
{
	if (!InAMultiplayerGame())
		return;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot])
			CONS_Printf("%s's score is %u\n", player_names[slot], players[slot].score);
	CONS_Printf("The pointlimit is %d\n", g_pointlimit);
}

void Command_ShowTime_f()
{
	if (!InAMultiplayerGame())
		return;
	// Both values count tics at 35 a second: a leveltime of 2100 prints as 60.000000.
	CONS_Printf("The current time is %f.\nThe timelimit is %f\n", leveltime / 35.0, timelimitintics / 35.0);
}

namespace
{
// The highest number the listing handles. Tables get one entry more, so a number is its own index
// and entry 0 stays unused.
constexpr int32_t kMaxDoomednum = 4095;

// Who takes a map-thing number: a type, or none.
struct doomednumuse_t
{
	// The first type to claim the number. None is -1, because 0 is itself a valid type index.
	int32_t type = -1;
	// Set when a further type claims the number; the first owner stays in type.
	bool doubled = false;
};

// Takes a valid type, never -1. Types from MT_FIRSTFREESLOT on are named through FREE_MOBJS by
// their offset from it, with "?" for a null name.
std::string OwnerText(int32_t type)
{
	if (type < MT_FIRSTFREESLOT)
		return std::string("\x87hardcode ") + MOBJTYPE_LIST[static_cast<std::size_t>(type)];
	const char *name = FREE_MOBJS[type - MT_FIRSTFREESLOT];
	return std::string("\x81"
					   "freeslot MT_") +
		(name ? name : "?");
}

// The numbers the game itself reads from map things before any type.
void TakeHardcodedNumbers(doomednumuse_t (&uses)[kMaxDoomednum + 1])
{
	// These claims go in before the walk over mobjinfo, so a type numbered 600, for example, is
	// reported as a double define against MT_RING.
	for (int32_t d = 1; d <= 16; d++)
		uses[d].type = MT_PLAYER;
	for (int32_t d : {33, 34, 35})
		uses[d].type = MT_PLAYER;
	for (int32_t d = 600; d <= 609; d++)
		uses[d].type = MT_RING;
	for (int32_t d : {750, 777, 778})
		uses[d].type = MT_UNKNOWN;
	for (int32_t d : {1705, 1713})
		uses[d].type = MT_TELEPORTMAN;
}

} // namespace

void Command_ListDoomednums_f()
{
	// Index of the first number on the command line, moved past -nodoubles, which is recognised
	// only as the first argument. "-nodoubles 500 400" has an argument count of 4, so arg is 2 and
	// two numbers remain.
	int32_t arg = 1;
	const bool nodoubles = COM_Argc() > 1 && !std::strcmp(COM_Argv(1), "-nodoubles");
	if (nodoubles)
		arg++;
	const int32_t numbers = static_cast<int32_t>(COM_Argc()) - arg;
	if (numbers > 2)
	{
		CONS_Printf("listmapthings: \x86too many arguments!\n");
		return;
	}
	int32_t bounds[2] = {1, kMaxDoomednum};
	for (int32_t i = 0; i < numbers; i++)
	{
		// Text that is not a number reads as 0 and fails the range test. The value stays a long
		// until it has passed, so narrowing it cannot change it.
		const long value = std::strtol(COM_Argv(static_cast<std::size_t>(arg + i)), nullptr, 10);
		if (value < 1 || value > kMaxDoomednum)
		{
			CONS_Printf("arg %d: doomednum \x82%ld \x85out of range (1-4095)\n", i + 1, value);
			return;
		}
		bounds[i] = static_cast<int32_t>(value);
	}
	// A single number lists just itself; without numbers the full default range stands.
	if (numbers == 1)
		bounds[1] = bounds[0];
	// The two bounds may come in either order: 500 400 lists 400 to 500.
	const int32_t low = std::min(bounds[0], bounds[1]), high = std::max(bounds[0], bounds[1]);

	// The literal is split after the colour byte because a hex escape takes in every hex digit
	// that follows, and "C" is one. Other strings here are split for the same reason.
	CONS_Printf("\x82"
				"Checking for double defines...\n");
	// Static storage keeps the table of 4096 entries off the stack, but it also survives the call,
	// so it must be refilled before each listing.
	static doomednumuse_t uses[kMaxDoomednum + 1];
	std::fill(std::begin(uses), std::end(uses), doomednumuse_t{});
	TakeHardcodedNumbers(uses);
	for (int32_t type = 0; type < NUMMOBJTYPES; type++)
	{
		const int32_t d = mobjinfo[type].doomednum;
		// Free slots without a name are not allocated and are passed over. The range test also
		// guarantees that d is a valid index into uses.
		if (d < low || d > high || (type >= MT_FIRSTFREESLOT && !FREE_MOBJS[type - MT_FIRSTFREESLOT]))
			continue;
		// The first claimant owns the number. Types are walked in ascending order, so when a
		// built-in type and a free slot collide, the free slot is the one reported.
		if (uses[d].type < 0)
		{
			uses[d].type = type;
			continue;
		}
		uses[d].doubled = true;
		const std::string owner = OwnerText(type);
		CONS_Printf("\tdoomednum \x82%d\x80 is \x85"
					"double-defined\x80 by %s%s\n",
			d, owner.c_str(), type < MT_FIRSTFREESLOT ? " <-- MAJOR ERROR" : "");
	}

	CONS_Printf("\x82Printing doomednum usage...\n");
	int32_t first = low;
	if (numbers == 0 && !nodoubles)
	{
		CONS_Printf("\tdoomednums \x82"
					"1-35\x80 are used by \x87hardcode MT_PLAYER\n");
		first = 36;
	}
	for (int32_t d = first; d <= high; d++)
	{
		if (nodoubles && !uses[d].doubled)
			continue;
		if (uses[d].type >= 0)
			CONS_Printf("\tdoomednum \x82%d\x80 is used by %s\n", d, OwnerText(uses[d].type).c_str());
		else
			CONS_Printf("\tdoomednum \x82%d\x80 is \x83"
						"free!%s\n",
				d, d <= 99 ? " (Don't freeslot this low...)" : "");
	}
}

// Sprites no object state draws with. The listing of free slots stops at the first one neither allocated nor drawn.
void Command_ListUnusedSprites_f()
{
	std::vector<bool> drawn(NUMSPRITES, false);
	// A state's sprite number is checked before it is used as an index, since states can hold
	// values outside the sprite table.
	for (const state_t &state : states)
		if (state.sprite >= 0 && state.sprite < NUMSPRITES)
			drawn[state.sprite] = true;
	CONS_Printf("\x82Printing sprite non-usage...\n");
	for (int32_t i = 0; i < NUMSPRITES; i++)
	{
		if (drawn[i])
			continue;
		if (i < SPR_FIRSTFREESLOT)
		{
			// The precision stops reading after four characters, so the name needs no terminator.
			CONS_Printf("\t\x87hardcode SPR_%.4s\n", sprnames[i]);
			continue;
		}
		const uint8_t allocated = used_spr[(i - SPR_FIRSTFREESLOT) / 8];
		if (allocated == 0xFF)
		{
			for (int32_t j = i; j < i + 8 && j < NUMSPRITES; j++)
				CONS_Printf("\t\x81"
							"freeslot SPR_%.4s\n",
					sprnames[j]);
			i += 7;
			continue;
		}
		if (!(allocated & (1u << (i % 8))))
			break;
		CONS_Printf("\t\x81"
					"freeslot SPR_%.4s\n",
			sprnames[i]);
	}
}

namespace
{
// The unlock-data linter's state while it walks one condition (the entries of a set that share an id).
struct conditionwalk_t
{
	// Compared with each entry's id; a different id starts a fresh walk.
	uint32_t id = 0;
	bool started = false;
	uint32_t previous = 0; // the type of the entry before, within the condition
	bool course = false;
	int32_t gametype = -1; // fixed by a course entry; -1: none
	// playing and statistics stay set once an entry of that kind is seen; mixed limits the report
	// about their combination to one per condition.
	bool playing = false, statistics = false, mixed = false;
};

// Prints one finding and counts it. set and entry are the numbers shown to the user, already
// counted from 1 by the caller.
void CxReport(uint32_t &errors, uint32_t set, uint32_t entry, const condition_t &c, const char *finding,
	const char *detail = "")
{
	CONS_Printf("\x87\tConditionSet %u entry %u (Condition%u) %s%s\n", set, entry, c.id, finding, detail);
	errors++;
}

// The gametype a course requirement implies, or -1 when it names no loaded map header, which makes
// CheckAgainstGametype return without a finding. Requirement 0 gives gametype 0 without looking at
// a map.
int32_t CourseGametype(int32_t requirement)
{
	if (requirement == 0)
		return 0;
	if (requirement < 0 || requirement >= nummapheaders || !mapheaderinfo[requirement])
		return -1;
	return G_GuessGametypeByTOL(mapheaderinfo[requirement]->typeoflevel);
}

// An entry against the gametype its condition's course fixed.
void CheckAgainstGametype(uint32_t &errors, uint32_t set, uint32_t entry, const condition_t &c, int32_t gametype)
{
	if (gametype < 0 || gametype >= numgametypes || !gametypes[gametype])
		return;
	const uint32_t rules = gametypes[gametype]->rules;
	const std::string name = std::string(gametypes[gametype]->name ? gametypes[gametype]->name : "?") + " course";
	const auto is = [&c](std::initializer_list<uint32_t> types) {
		return std::find(types.begin(), types.end(), c.type) != types.end();
	};
	// The podium test relies on the enum order from UC_PODIUMCUP to UC_PODIUMNOCONTINUES. The
	// tests form one chain, so an entry yields at most one finding here.
	if (c.type >= UC_PODIUMCUP && c.type <= UC_PODIUMNOCONTINUES)
		CxReport(errors, set, entry, c, "is Podium state when specific course in Cup already requested");
	else if (is({UC_FINISHPERFECT, UC_GROWCONSECUTIVEBEAMS, UC_FAULTED}) && !(rules & GTR_CIRCUIT))
		CxReport(errors, set, entry, c, "is circuit-based, but with ", name.c_str());
	else if (is({UC_RINGS, UC_RINGSEXACT, UC_RINGDEBT}) && (rules & GTR_SPHERES))
		CxReport(errors, set, entry, c, "is Rings-based, but with ", name.c_str());
	else if (is({UC_PREFIX_PRISONBREAK, UC_FINISHALLPRISONS}) && !(rules & GTR_PRISONS))
		CxReport(errors, set, entry, c, "is Prison Break-based, but with ", name.c_str());
	else if (is({UC_PREFIX_SEALEDSTAR, UC_SMASHUFO}) && !(rules & GTR_CATCHER))
		CxReport(errors, set, entry, c, "is Sealed Star-based, but with ", name.c_str());
	else if (c.type == UC_FINISHTIMELEFT && !(rules & GTR_TIMELIMIT))
		CxReport(errors, set, entry, c, "is timelimit-based, but with ", name.c_str());
}

void CheckConditionEntry(uint32_t &errors, uint32_t set, uint32_t entry, const condition_t &c, conditionwalk_t &walk)
{
	// Both ranges here depend on the order of the condition enum; a type inserted inside one of
	// them joins that group. previous means something only once started is set.
	const bool conjunction = c.type >= UC_AND && c.type <= UC_COMMA;
	const bool afterprefix = walk.started && walk.previous >= UC_PREFIX_GRANDPRIX && walk.previous <= UC_PREFIX_ISMAP;
	if (conjunction && (!walk.started || afterprefix))
		CxReport(errors, set, entry, c, "- Conjunction immediately follows ",
			walk.started ? "Prefix type - this just looks plain weird!" : "start - this just looks plain weird!");
	if (c.type == UC_DESCRIPTIONOVERRIDE)
	{
		// A null or empty text is caught first, so the next test may read its first character.
		// That test finds capitals by lowering them: "Win" is reported because 'w' differs from
		// 'W', while "win" or "3 wins" passes.
		if (!c.text || !*c.text)
			CxReport(errors, set, entry, c, "- Description override has no description!?");
		else if (std::tolower(static_cast<unsigned char>(c.text[0])) != static_cast<unsigned char>(c.text[0]))
			CxReport(errors, set, entry, c,
				"- Description override begins with capital letter, which isn't necessary and can sometimes look "
				"weird in generated descriptions");
	}
	// Types above UC_DESCRIPTIONOVERRIDE count as playing and those below UC_AND as statistics.
	// Whatever lies from UC_AND to UC_DESCRIPTIONOVERRIDE sets neither flag, so joining words and
	// descriptions can go with both kinds.
	walk.playing |= c.type > UC_DESCRIPTIONOVERRIDE;
	walk.statistics |= c.type < UC_AND;
	if (walk.playing && walk.statistics && !walk.mixed)
	{
		walk.mixed = true;
		CxReport(errors, set, entry, c, "combines Playing condition and Statistics condition - will never be achieved");
	}
	if (c.type == UC_PREFIX_ISMAP || c.type == UC_ISMAP)
	{
		// Tested before course is set, so only a second course is reported; it then replaces the
		// gametype that later entries are checked against.
		if (walk.course)
			CxReport(errors, set, entry, c, "has multiple courses specified");
		walk.course = true;
		walk.gametype = CourseGametype(c.requirement);
	}
	else if (walk.course)
		CheckAgainstGametype(errors, set, entry, c, walk.gametype);
	// Updated last, because the checks above need to see the state left by the entry before.
	walk.started = true;
	walk.previous = c.type;
}

void CheckConditionSets(uint32_t &errors)
{
	CONS_Printf("\x82"
				"Evaluating ConditionSets...\n");
	for (uint32_t set = 0; set < MAXCONDITIONSETS; set++)
	{
		const conditiongroup_t &group = conditionSets[set];
		conditionwalk_t walk;
		for (uint32_t i = 0; i < group.numconditions && group.condition; i++)
		{
			const condition_t &c = group.condition[i];
			// started is tested as well, so the first entry begins a walk even if its id equals
			// the default 0. Ids 1, 1, 2 start walks at the first and third entries; the braces
			// set the id and leave the other fields at their defaults.
			if (!walk.started || c.id != walk.id)
				walk = conditionwalk_t{c.id};
			CheckConditionEntry(errors, set + 1, i + 1, c, walk);
		}
	}
}

void CheckChallenges(uint32_t &errors)
{
	CONS_Printf("\x82"
				"Evaluating Challenges...\n");
	for (uint32_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		const uint16_t set = unlockables[i].conditionset;
		// Set numbers count from 1 here, with 0 for none. Both limits are tested before the
		// subtraction, so the index stays inside conditionSets.
		if (set == 0 || set > MAXCONDITIONSETS || conditionSets[set - 1].numconditions > 0)
			continue;
		CONS_Printf("\x87\tUnlockable %u has ConditionSet %u, which has no Conditions successfully set - will never be "
					"unlocked?\n",
			i + 1, set);
		errors++;
	}
}

void CheckTimeMedal(uint32_t &errors, uint32_t number, const emblemdef_t &medal, const mapheader_t &map)
{
	const uint32_t ghosts = map.staffghostcount;
	const char *level = map.lumpname ? map.lumpname : "?";
	const int32_t tag = medal.tag;
	if (tag > 0 && static_cast<uint32_t>(tag) > ghosts)
		CONS_Printf("\x87\tTime Medal %u (level %s) has tag %d, which is greater than the number of associated Staff "
					"Ghosts (%u)\n",
			number, level, tag, ghosts);
	else if (tag >= AUTOMEDAL_BRONZE && tag <= AUTOMEDAL_GOLD && ghosts < 2)
		CONS_Printf("\x87\tTime Medal %u (level %s) is an Auto Medal, but there are %u associated Staff Ghosts, "
					"which is less than the 2 recommended minimum\n",
			number, level, ghosts);
	else if (tag == AUTOMEDAL_PLATINUM && ghosts == 0)
		CONS_Printf("\x87\tTime Medal %u (level %s) is AUTOMEDAL_PLATINUM, but there are no associated Staff Ghosts\n",
			number, level);
	else if (tag == 0 && medal.var <= 34)
		CONS_Printf("\x87\tTime Medal %u (level %s) is set to %d (less than a second?\?)\n", number, level, medal.var);
	else if (tag < AUTOMEDAL_BRONZE)
		CONS_Printf("\x87\tTime Medal %u (level %s) has invalid tag (%d)\n", number, level, tag);
	else
		return;
	// Reached only after one of the messages above; a medal that matches none of them has already
	// returned.
	errors++;
}

void CheckTimeMedals(uint32_t &errors)
{
	CONS_Printf("\x82"
				"Evaluating Time Medals...\n");
	for (int32_t i = 0; i < numemblems && i < MAXEMBLEMS; i++)
	{
		emblemdef_t &medal = emblemlocations[i];
		if (medal.type != ET_TIME)
			continue;
		const uint16_t map = M_EmblemMapNum(&medal);
		// The map number is used as an index from 0, and medals whose map has no header are passed
		// over without a finding.
		if (map < nummapheaders && mapheaderinfo[map])
			CheckTimeMedal(errors, static_cast<uint32_t>(i + 1), medal, *mapheaderinfo[map]);
	}
}

} // namespace

// The unlock-data linter: conditions that can never hold or read oddly, challenges without conditions, time medals
// their map's staff ghosts cannot back.
void Command_cxdiag_f()
{
	CONS_Printf("\x82Welcome to the Challenge eXception Diagnostic.\n");
	// One counter is passed by reference through all three passes, so the total covers sets,
	// challenges and medals together.
	uint32_t errors = 0;
	CheckConditionSets(errors);
	CheckChallenges(errors);
	CheckTimeMedals(errors);
	if (errors)
		CONS_Printf("\x85%u errors detected.\n", errors);
	else
		CONS_Printf("\x83No errors detected! Good job\n");
}

void Command_Eval()
{
	if (COM_Argc() < 2 || !infohooks.eval_math)
		return;
	// The result is fixed point with 16 fractional bits, printed as a real number and then raw:
	// 98304 shows as 1.500000 (98304).
	const int32_t value = infohooks.eval_math(COM_Args());
	CONS_Printf("%f (%d)\n", value / 65536.0, value);
}
