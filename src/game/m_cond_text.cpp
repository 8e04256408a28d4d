// The sentences that tell what earns an unlockable.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_cups.h"
#include "info/info_followers.h"
#include "info/info_gametypes.h"
#include "kart/k_follower.h"
#include "resources/r_skins.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "resources/p_mapheader.h"

namespace
{

// Turns condition sets into the sentences shown for an unlockable, hiding what the player has not
// discovered yet. M_BuildConditionSetString runs Compose over the set; Compose asks PhraseOf for
// the words of the conditions, joins them and writes them to a Description, which cuts the text at
// the buffer's size. PhraseOf hands the longer cases to helpers, whose wording has to follow the
// tests in CheckProgress and CheckRound. Unlock state is read from gamedata, so it must exist
// before a description is built.
constexpr std::size_t DESCRIPTIONSIZE = 1024;
constexpr char kTextColourGray = '\x86';
constexpr int32_t DESCRIPTIONWIDTH = 170;
constexpr int32_t DESCRIPTIONFONT = 2;

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The result is cut at 1023 characters. The attribute on the declaration lets the compiler check
// the arguments against a literal format.
std::string Format(const char *format, ...)
{
	char text[DESCRIPTIONSIZE];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	return text;
}

// The title comes as a zone string that the caller owns, so it is copied and freed here. The clamp
// makes negative maps 0 and keeps the cast from wrapping.
std::string Title(int32_t map)
{
	char *title = M_BuildConditionTitle(static_cast<uint16_t>(std::clamp<int32_t>(map, 0, 0xFFFF)));
	std::string text = title;
	Z_Free(title);
	return text;
}

// A negative count reads as 0. Minutes are fetched with true here, as they are the largest unit
// printed, and with false in LongTime, which prints hours separately.
std::string RaceTime(int32_t tics)
{
	const uint32_t t = static_cast<uint32_t>(std::max(tics, 0));
	return Format("%i:%02i.%02i", static_cast<int32_t>(G_TicsToMinutes(t, true)),
		static_cast<int32_t>(G_TicsToSeconds(t)), static_cast<int32_t>(G_TicsToCentiseconds(t)));
}

std::string LongTime(int32_t tics)
{
	const uint32_t t = static_cast<uint32_t>(std::max(tics, 0));
	return Format("%i:%02i:%02i", static_cast<int32_t>(G_TicsToHours(t)),
		static_cast<int32_t>(G_TicsToMinutes(t, false)), static_cast<int32_t>(G_TicsToSeconds(t)));
}

bool Open(int32_t kind)
{
	return M_SecretUnlocked(kind, true);
}

bool ValidMap(int32_t map)
{
	return map >= 0 && map < nummapheaders && mapheaderinfo[map];
}

bool ValidCharacter(int32_t skin)
{
	return skin >= 0 && skin < numskins && skins[skin].realname[0];
}

const char *MasterWord(const char *open, const char *shrouded)
{
	return Open(SECRET_MASTERMODE) ? open : shrouded;
}

// A phrase; hidden phrases are shown as "???" (or the find-more hint) and hide the rest of their group.
struct Phrase
{
	std::string text;
	bool hidden = false;
};

Phrase Hidden()
{
	return {"", true};
}

Phrase RoundsPlayed(const condition_t &cn)
{
	// Indexed by extra1, so the order must follow the GDGT_ values, with the empty word at
	// GDGT_MAX for the total over the categories. That gives "clear 1 Race Round" or "clear 5
	// Rounds".
	static const char *const words[] = {" Race", " Battle", " Prison", " Special", " custom gametype", ""};
	if (cn.extra1 < 0 || cn.extra1 > GDGT_MAX)
		return {Format("INVALID GAMETYPE CONDITION \"%d:%d:%d\"", cn.type, cn.extra1, cn.requirement)};
	const char *word = words[cn.extra1];
	if ((cn.extra1 == GDGT_PRISONS || cn.extra1 == GDGT_SPECIAL) && !gamedata->roundsplayed[cn.extra1])
		word = " ???";
	if (cn.extra1 == GDGT_CUSTOM && !Open(SECRET_ADDONS))
		word = " ???";
	return {Format("clear %d%s Round%s", cn.requirement, word, cn.requirement == 1 ? "" : "s")};
}

// Groups the digits by thousands; %03u keeps the inner zeros, so 1005007 reads "1,005,007".
Phrase TotalRings(uint32_t rings)
{
	if (rings < 1000)
		return {Format("collect %u Rings", rings)};
	if (rings < 1000000)
		return {Format("collect %u,%03u Rings", rings / 1000, rings % 1000)};
	return {Format("collect %u,%03u,%03u Rings", rings / 1000000, rings / 1000 % 1000, rings % 1000)};
}

Phrase MapVisit(const condition_t &cn)
{
	// One verb for each kind from UC_MAPVISITED to UC_MAPMYSTICMELODY, picked by the distance from
	// the first, so the five kinds must stay adjacent and in this order.
	static const char *const verbs[] = {"visit", "finish a round on", "finish a round on", "conquer",
		"play a melody for the ancient shrine in"};
	if (!ValidMap(cn.requirement))
		return {Format("INVALID MAP CONDITION \"%d:%d\"", cn.type, cn.requirement)};
	const char *prefix = "";
	if (cn.type == UC_MAPENCORE)
		prefix = Open(SECRET_ENCORE) ? "ENCORE MODE: " : "???: ";
	else if (cn.type == UC_MAPSPBATTACK)
		prefix = Open(SECRET_SPBATTACK) ? "SPB ATTACK: " : "???: ";
	return {Format("%s%s %s", prefix, verbs[cn.type - UC_MAPVISITED], Title(cn.requirement).c_str())};
}

const char *CupDifficulty(int32_t difficulty)
{
	switch (difficulty)
	{
	case 1: return " on Intense";
	case 2: return " on Vicious";
	case 3: return MasterWord(" on Master", " on ???");
	default: return "";
	}
}

Phrase AllCupRecords(const condition_t &cn)
{
	// The second half follows the medal, so extra1 at 2, requirement at 3 and extra2 at 2 read
	// "GRAND PRIX: get Silver or better over the first 3 Cups on Vicious".
	static const char *const verbs[][2] = {{"Complete", ""}, {"get Gold over", ""}, {"get Silver", " or better over"},
		{"get Bronze", " or better over"}};
	const auto &verb = verbs[std::clamp<int32_t>(cn.extra1, 0, 3)];
	const char *difficulty = CupDifficulty(cn.extra2);
	if (cn.requirement < 0)
		return {Format("GRAND PRIX: %s%s %s%s", verb[0], verb[1], "every Cup", difficulty)};
	// A count of 6 or more would give away cups of the second row, so the number is withheld while
	// that row is locked.
	if (cn.requirement >= 6 && M_CupSecondRowLocked())
		return {Format("GRAND PRIX: %s%s %s%s", verb[0], verb[1], "the first ??? Cups", difficulty)};
	return {Format("GRAND PRIX: %s%s the first %d Cups%s", verb[0], verb[1], cn.requirement, difficulty)};
}

Phrase AllEmeralds(const condition_t &cn)
{
	if (!gamedata->everseenspecial)
		return Hidden();
	// The Chaos set is described as soon as everseenspecial is set, while the Super set and the
	// full 14 also wait for the second cup row.
	if (cn.type != UC_ALLCHAOS && M_CupSecondRowLocked())
		return Hidden();
	const char *which = cn.type == UC_ALLCHAOS ? "7 Chaos" : cn.type == UC_ALLSUPER ? "7 Super" : "14";
	const char *difficulty = cn.requirement == 2 ? " on Vicious"
		: cn.requirement == 3                    ? MasterWord(" on Master", " on ???")
												 : "";
	return {Format("GRAND PRIX: collect all %s Emeralds%s", which, difficulty)};
}

bool ValidColour(uint16_t colour)
{
	return colour >= 1 && colour < numskincolors;
}

// The medal number counts from 1. Slot, type and map are checked before a title is built, and the
// colour before skincolors is indexed, so bad data yields an INVALID text instead of a stray read.
Phrase Medal(const condition_t &cn)
{
	const int32_t number = cn.requirement;
	emblemdef_t *medal = number >= 1 && number <= MAXEMBLEMS ? &emblemlocations[number - 1] : nullptr;
	const int32_t map = medal ? M_EmblemMapNum(medal) : NEXTMAP_INVALID;
	if (!medal || !medal->type || !ValidMap(map))
		return {Format("INVALID MEDAL MAP \"%d:%d\"", number, map)};
	switch (medal->type)
	{
	case ET_TIME:
		if (!ValidColour(medal->color))
			return {Format("INVALID MEDAL COLOR \"%d:%d\"", number, map)};
		return {Format("TIME ATTACK: get the %s Medal for %s", skincolors[medal->color].name, Title(map).c_str())};
	case ET_MAP:
		if (medal->flags & ME_SPBATTACK)
			return {
				Format("%s%s %s", Open(SECRET_SPBATTACK) ? "SPB ATTACK: " : "???: ", "conquer", Title(map).c_str())};
		return {Format("%s%s %s", (medal->flags & ME_ENCORE) ? (Open(SECRET_ENCORE) ? "ENCORE MODE: " : "???: ") : "",
			"finish a round on", Title(map).c_str())};
	case ET_GLOBAL:
	{
		if (!ValidColour(medal->color))
			return {Format("INVALID MEDAL COLOR \"%d:%d:%d\"", number, medal->tag, map)};
		const bool secret = medal->flags & GE_NOTMEDAL;
		std::string text = Format("%s: find %s%s%s", Title(map).c_str(), secret ? "a " : "the ",
			secret ? "" : skincolors[medal->color].name, secret ? "secret" : " Medal");
		if (medal->flags & GE_TIMED)
			text += Format(" before %s", RaceTime(medal->var).c_str());
		return {text};
	}
	default: return {Format("find a secret in %s", Title(map).c_str())};
	}
}

bool AnyUnlocked(int32_t kind)
{
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		if (unlockables[i].type == kind && gamedata->unlocked[i])
			return true;
	return false;
}

Phrase UnlockPercent(const condition_t &cn)
{
	// Indexed by extra1, where 0 means the whole list, so the order must match the SECRET_ values
	// up to SECRET_COLOR.
	static const char *const words[] = {"completion", "of Challenge Medals", "of Cups", "of Courses",
		"of alternate music", "of Characters", "of Followers", "of Spray Cans"};
	if (cn.extra1 < 0 || cn.extra1 > SECRET_COLOR)
		return {Format("INVALID CHALLENGE FOR PERCENT \"%d\"", cn.extra1)};
	const char *word = words[cn.extra1];
	// The kinds from SECRET_ALTMUSIC to SECRET_FOLLOWER are not named until something of the kind
	// is unlocked, so the text does not reveal that they exist.
	if (cn.extra1 >= SECRET_ALTMUSIC && cn.extra1 <= SECRET_FOLLOWER && !AnyUnlocked(cn.extra1))
		word = "of ???";
	if (cn.extra1 == SECRET_COLOR && !gamedata->grabbedcancount)
		word = "of ???";
	return {Format("CHALLENGES: get %u%% %s", static_cast<uint32_t>(cn.requirement), word)};
}

Phrase SprayCan(const condition_t &cn)
{
	if (cn.requirement < 1 || cn.requirement >= numskincolors)
		return {Format("INVALID SPRAYCAN COLOR \"%d\"", cn.requirement)};
	const uint16_t can = skincolors[cn.requirement].spraycan;
	if (can >= gamedata->spraycancount)
		return {Format("INVALID SPRAYCAN ID \"%d:%u\"", cn.requirement, can)};
	// can counts from 0 in the order of grabbing, so the first needs no number and can 4 reads
	// "grab 5 Spray Cans". The later ones stay hidden until a first can is grabbed.
	if (can == 0)
		return {"grab a Spray Can"};
	if (!gamedata->grabbedcancount)
		return Hidden();
	return {Format("grab %d Spray Cans", can + 1)};
}

const cupheader_t *CupNumbered(int32_t number)
{
	for (const cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->id == number)
			return cup;
	return nullptr;
}

Phrase PodiumCup(const condition_t &cn)
{
	// A requirement of -1 leaves cup null, which later reads as "any Cup"; another number that
	// matches no cup is an error.
	const cupheader_t *cup = nullptr;
	if (cn.requirement != -1 && !(cup = CupNumbered(cn.requirement)))
		return {Format("INVALID CUP CONDITION \"%d:%d\"", cn.type, cn.requirement)};
	std::string verb, after;
	if (cn.extra2)
	{
		// Grades rise from 0 for E to 5 for S. An extra1 of 3 gives "get grade B or better in",
		// and 5 drops "or better" because nothing is above it.
		static const char grades[] = "EDCBAS";
		verb = cn.extra1 >= 0 && cn.extra1 <= 5 ? Format("get grade %c", grades[cn.extra1]) : "complete";
		after = cn.extra1 < 5 ? " or better in" : " in";
	}
	else
	{
		static const char *const places[][2] = {{"complete", ""}, {"get Gold in", ""}, {"get Silver", " or better in"},
			{"get Bronze", " or better in"}};
		const auto &place = places[std::clamp<int32_t>(cn.extra1, 0, 3)];
		verb = place[0];
		after = place[1];
	}
	if (!cup)
		return {Format("%s%s any Cup", verb.c_str(), after.c_str())};
	return {Format("%s%s %s CUP", verb.c_str(), after.c_str(), M_CupLocked(cup) ? "???" : cup->realname)};
}

// The extra1 values match the lapsetting of the check: 0 is bit 0, -2 the final lap, -1 the whole
// race, and others a lap number.
Phrase TrackHazard(const condition_t &cn)
{
	const char *base = cn.requirement ? "touch a course hazard" : "don't touch any course hazards";
	switch (cn.extra1)
	{
	case 0: return {Format("%s during POSITION", base)};
	case -2: return {Format("%s on the final lap", base)};
	case -1: return {Format("%s%s", base, cn.requirement ? " on every lap" : "")};
	default: return {Format("%s on lap %u", base, static_cast<uint32_t>(cn.extra1))};
	}
}

Phrase AttackMethod(const condition_t &cn)
{
	static const char *const methods[] = {"boost power", "Insta-Whip", "Bananas", "Zederovos", "Ridu",
		"Self-Propelled Bombs", "Derurize"};
	// Accepts exactly one bit from 1 to 7, as the check compares the whole mask: 128 is bit 7 and
	// reads "using only Derurize". Combined bits give the INVALID text.
	for (int32_t bit = 1; bit <= 7; bit++)
		if (cn.requirement == (1 << bit))
			return {Format("using only %s", methods[bit - 1])};
	return {Format("INVALID ATTACK CONDITION \"%d:%d\"", cn.type, cn.requirement)};
}

Phrase Deed(const condition_t &cn)
{
	// Rows follow the five kinds from UC_FALLOFF to UC_FAULTED, which must stay adjacent in that
	// order. The first column is for a deed asked for, the second for one to avoid.
	static const char *const deeds[][2] = {{"fall off the course", "don't fall off the course"},
		{"touch offroad", "don't touch any offroad"}, {"touch a Sneaker Panel", "don't touch any Sneaker Panels"},
		{"go into Ring debt", "don't go into Ring debt"}, {"FAULT during POSITION", "don't FAULT during POSITION"}};
	return {deeds[cn.type - UC_FALLOFF][cn.requirement ? 0 : 1]};
}

const char *Ordinal(int32_t place)
{
	switch (place)
	{
	case 1: return "st";
	case 2: return "nd";
	case 3: return "rd";
	default: return "th";
	}
}

// format needs a single %s, and the compiler cannot check it here because it is not a literal at
// the Format call.
Phrase Character(const condition_t &cn, const char *format, bool needsdirect)
{
	if (!ValidCharacter(cn.requirement))
		return {Format("INVALID CHAR CONDITION \"%d:%d\"", cn.type, cn.requirement)};
	return {Format(format, M_GetConditionCharacter(cn.requirement, needsdirect))};
}

// The fixed phrases bring no spaces at their ends; Compose adds those between phrases, and
// M_BuildConditionSetString raises the first letters. Prefix kinds end in a colon, which is where
// the second capital is placed. Numbers that are range-checked here come out as an INVALID text
// when they are wrong, so bad data shows up in the description.
Phrase PhraseOf(const condition_t &cn)
{
	switch (cn.type)
	{
	case UC_PLAYTIME: return {"play the game for " + LongTime(cn.requirement)};
	case UC_ROUNDSPLAYED: return RoundsPlayed(cn);
	case UC_TOTALRINGS: return TotalRings(static_cast<uint32_t>(cn.requirement));
	case UC_TOTALTUMBLETIME: return {"tumble through the air for " + RaceTime(cn.requirement)};
	case UC_GAMECLEAR:
		return {cn.requirement <= 1 ? "beat the game" : Format("beat the game %d times", cn.requirement)};
	case UC_OVERALLTIME: return {"get overall time of " + LongTime(cn.requirement)};
	case UC_MAPVISITED:
	case UC_MAPBEATEN:
	case UC_MAPENCORE:
	case UC_MAPSPBATTACK:
	case UC_MAPMYSTICMELODY: return MapVisit(cn);
	case UC_MAPTIME:
		if (!ValidMap(cn.extra1))
			return {Format("INVALID MAP CONDITION \"%d:%d:%d\"", cn.type, cn.extra1, cn.requirement)};
		return {Format("beat %s in %s", Title(cn.extra1).c_str(), RaceTime(cn.requirement).c_str())};
	case UC_CHARACTERWINS:
		if (!ValidCharacter(cn.requirement))
			return {Format("INVALID CHAR CONDITION \"%d:%d:%d\"", cn.type, cn.requirement, cn.extra1)};
		return {Format("win %d Round%s as %s", cn.extra1, cn.extra1 == 1 ? "" : "s",
			M_GetConditionCharacter(cn.requirement, true))};
	case UC_ALLCUPRECORDS: return AllCupRecords(cn);
	case UC_ALLCHAOS:
	case UC_ALLSUPER:
	case UC_ALLEMERALDS: return AllEmeralds(cn);
	case UC_TOTALMEDALS: return {Format("get %d Medals", cn.requirement)};
	case UC_EMBLEM: return Medal(cn);
	case UC_UNLOCKABLE:
		if (cn.requirement >= 1 && cn.requirement <= MAXUNLOCKABLES && gamedata->unlocked[cn.requirement - 1])
			return {Format("get %s", unlockables[cn.requirement - 1].name)};
		return {"???"};
	case UC_UNLOCKPERCENT: return UnlockPercent(cn);
	case UC_ADDON: return Open(SECRET_ADDONS) ? Phrase{"load a custom addon"} : Hidden();
	case UC_CREDITS: return {"watch the developer credits all the way from start to finish"};
	case UC_REPLAY: return {"save a replay after finishing a round"};
	case UC_CRASH: return gamedata->everendedabnormally ? Phrase{"re-launch the game after a crash"} : Hidden();
	case UC_TUTORIALSKIP: return {"successfully skip the Tutorial"};
	case UC_TUTORIALDONE: return {"complete the Tutorial"};
	case UC_PASSWORD: return {"enter a secret password"};
	case UC_SPRAYCAN: return SprayCan(cn);
	case UC_PRISONBLZCD: return {"GRAND PRIX: grab a certain prize from a random Prison Blz"};
	case UC_AND: return {"&"};
	case UC_THEN: return {"then"};
	case UC_COMMA: return {","};
	case UC_PREFIX_GRANDPRIX:
	case UC_PREFIX_BONUSROUND: return {"GRAND PRIX:"};
	case UC_PREFIX_TIMEATTACK: return Open(SECRET_TIMEATTACK) ? Phrase{"TIME ATTACK:"} : Hidden();
	case UC_PREFIX_PRISONBREAK: return {"PRISON BREAK:"};
	case UC_PREFIX_SEALEDSTAR: return gamedata->everseenspecial ? Phrase{"SEALED STARS:"} : Hidden();
	case UC_PREFIX_ISMAP:
		if (!ValidMap(cn.requirement))
			return {Format("INVALID MAP CONDITION \"%d:%d\":", cn.type, cn.requirement)};
		return {Title(cn.requirement) + ":"};
	case UC_ISMAP:
		if (!ValidMap(cn.requirement))
			return {Format("INVALID MAP CONDITION \"%d:%d\"", cn.type, cn.requirement)};
		return {"on " + Title(cn.requirement)};
	case UC_ISCHARACTER: return Character(cn, "as %s", true);
	case UC_ISENGINECLASS: return {Format("with engine class %c", static_cast<char>('A' + cn.requirement))};
	case UC_HASFOLLOWER:
		// The range is tested before K_FollowerUsable and the table are given the number, since an
		// unknown follower name leaves requirement at -1.
		if (cn.requirement < 0 || cn.requirement >= numfollowers)
			return {Format("INVALID FOLLOWER CONDITION \"%d:%d\"", cn.type, cn.requirement)};
		return {Format("with %s in tow", K_FollowerUsable(cn.requirement) ? followers[cn.requirement].name : "???")};
	case UC_ISDIFFICULTY:
		switch (cn.requirement)
		{
		case 1: return {"on Intense"};
		case 2: return {"on Vicious"};
		case 3: return {MasterWord("on Master", "on ???")};
		default: return {""};
		}
	case UC_ISGEAR: return {Format("in Gear %d", cn.requirement + 1)};
	case UC_PODIUMCUP: return PodiumCup(cn);
	case UC_PODIUMEMERALD: return {gamedata->everseenspecial ? "collect the Emerald" : "???"};
	case UC_PODIUMPRIZE: return {gamedata->everseenspecial ? "collect the prize" : "???"};
	case UC_PODIUMNOCONTINUES: return {"without using any continues"};
	case UC_FINISHCOOL: return {"finish in good standing"};
	case UC_FINISHPERFECT: return {"finish a perfect round"};
	case UC_FINISHALLPRISONS: return {"break every Prison Blz"};
	case UC_SURVIVE: return {"survive"};
	case UC_NOCONTEST: return {"NO CONTEST"};
	case UC_SMASHUFO: return gamedata->everseenspecial ? Phrase{"smash the UFO Catcher"} : Hidden();
	case UC_CHASEDBYSPB: return {"while chased by a Self-Propelled Bomb"};
	case UC_MAPDESTROYOBJECTS:
		// The sentence has no default noun, so a missing text is an error here, unlike
		// UC_WETPLAYER, which falls back to "water".
		if (!cn.text)
			return {Format("INVALID DESTROY CONDITION \"%d\"", cn.type)};
		return {Format("%s: destroy all the %s", Title(cn.requirement).c_str(), cn.text)};
	case UC_MAKERETIRE: return Character(cn, "make %s retire", false);
	case UC_FINISHPLACE:
	case UC_FINISHPLACEEXACT:
		return {Format("finish in %d%s%s", cn.requirement, Ordinal(cn.requirement),
			cn.type == UC_FINISHPLACE && cn.requirement > 1 ? " or better" : "")};
	case UC_FINISHGRADE:
		return {Format("get grade %c%s", cn.requirement >= 0 && cn.requirement <= 4 ? "EDCBA"[cn.requirement] : '?',
			cn.requirement < 4 ? " or better" : "")};
	case UC_FINISHTIME: return {"finish in " + RaceTime(cn.requirement)};
	case UC_FINISHTIMEEXACT:
	{
		const uint32_t t = static_cast<uint32_t>(std::max(cn.requirement, 0));
		// XX stands for the hundredths, which the check ignores by comparing whole seconds.
		return {Format("finish in exactly %i:%02i.XX", static_cast<int32_t>(G_TicsToMinutes(t, true)),
			static_cast<int32_t>(G_TicsToSeconds(t)))};
	}
	case UC_FINISHTIMELEFT: return {Format("finish with %s remaining", RaceTime(cn.requirement).c_str())};
	case UC_RINGS:
		return {Format(cn.requirement == 20 ? "with exactly %d Rings" : "with at least %d Rings", cn.requirement)};
	case UC_RINGSEXACT: return {Format("with exactly %d Rings", cn.requirement)};
	case UC_SPEEDOMETER:
		return {Format("reach %s%u%% on the speedometer", cn.requirement == 999 ? "" : "at least ",
			static_cast<uint32_t>(cn.requirement))};
	case UC_DRAFTDURATION:
		return {Format("consistently tether off other racers for %u seconds", static_cast<uint32_t>(cn.requirement))};
	case UC_GROWCONSECUTIVEBEAMS:
		return {Format("touch the blue beams from your own Shrink at least %u times before returning to normal size",
			static_cast<uint32_t>(cn.requirement))};
	case UC_TRIGGER: return {"do something special"};
	case UC_FALLOFF:
	case UC_TOUCHOFFROAD:
	case UC_TOUCHSNEAKERPANEL:
	case UC_RINGDEBT:
	case UC_FAULTED: return Deed(cn);
	case UC_TRIPWIREHYUU: return {"go through Tripwire while afflicted by Vedevar"};
	case UC_WHIPHYUU: return {"Insta-Whip a racer while afflicted by Vedevar"};
	case UC_SPBNEUTER: return {"shock a Self-Propelled Bomb into submission"};
	case UC_LANDMINEDUNK: return {"dunk a Land Mine on another racer's head"};
	case UC_HITMIDAIR: return {"hit another racer with a projectile while you're both in the air"};
	case UC_HITDRAFTERLOOKBACK: return {"hit a racer tethering off you while looking back at them"};
	case UC_GIANTRACERSHRUNKENORBI: return {"hit a giant racer with a shrunken Zederovo"};
	case UC_RETURNMARKTOSENDER: return {"when cursed with Blzmark, blow up the racer responsible"};
	case UC_TRACKHAZARD: return TrackHazard(cn);
	case UC_TARGETATTACKMETHOD: return AttackMethod(cn);
	case UC_DERURIZEMISER: return {"using exactly one Derurize repeatedly"};
	case UC_WETPLAYER:
		// The mask bit of value 4 switches the verb to touching. The text names what to avoid and
		// was lowercased by M_UpdateConditionSetsPending if extra1 was 1.
		return {
			Format("without %s %s", (cn.requirement & 4) ? "touching any" : "going into", cn.text ? cn.text : "water")};
	default: return {Format("UNSUPPORTED CONDITION \"%d\"", cn.type)};
	}
}

// The description buffer: appends never pass its room.
class Description
{
public:
	explicit Description(char *buffer) : buffer_(buffer) { buffer_[0] = '\0'; }

	void Append(const std::string &text)
	{
		// length_ stays at or below DESCRIPTIONSIZE - 1, so the subtraction cannot wrap and the
		// closing zero fits. Text beyond the room is dropped without notice. The buffer must hold
		// DESCRIPTIONSIZE bytes.
		const std::size_t room = DESCRIPTIONSIZE - 1 - length_;
		const std::size_t n = std::min(room, text.size());
		std::memcpy(buffer_ + length_, text.data(), n);
		length_ += n;
		buffer_[length_] = '\0';
	}
	// Nothing readable yet: empty, or only the colour code.
	bool NothingShown() const { return !length_ || (length_ == 1 && buffer_[0] == kTextColourGray); }
	bool Empty() const { return !length_; }

private:
	char *buffer_;
	std::size_t length_ = 0;
};

bool Plain(char c)
{
	return !(static_cast<unsigned char>(c) & 0x80) && c != ' ';
}

void RaiseFirst(char *text)
{
	// Skips spaces and bytes with the high bit set, such as the leading colour code, which toupper
	// must not touch. A digit counts as the first character and ends the search unchanged.
	for (; *text; text++)
		if (Plain(*text))
		{
			*text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
			return;
		}
}

// Walks the conditions in order, with " - OR " where the id changes. UC_PREFIX_PRISONBREAK,
// UC_FINISHALLPRISONS, UC_COMMA and UC_SURVIVE in one group give "PRISON BREAK: break every Prison
// Blz, survive".
void Compose(Description &out, const conditiongroup_t &group)
{
	bool hiding = false;
	for (uint32_t i = 0; i < group.numconditions; i++)
	{
		const condition_t &cn = group.condition[i];
		if (i > 0)
		{
			if (cn.id != group.condition[i - 1].id)
			{
				out.Append(" - OR ");
				// Hiding ends with its group, so the next alternative gets its own chance to be
				// shown.
				hiding = false;
			}
			else if (cn.type != UC_COMMA && !hiding)
				out.Append(" ");
		}
		if (hiding)
			continue;
		// An override ends the sentence: conditions after it are not described, while text already
		// written stays. Within a hidden group it is skipped like the rest.
		if (cn.type == UC_DESCRIPTIONOVERRIDE)
		{
			out.Append(cn.text ? cn.text : "");
			return;
		}
		const Phrase phrase = PhraseOf(cn);
		if (phrase.hidden)
		{
			out.Append(out.NothingShown() ? "(Find other secrets to learn about this...)" : "???");
			hiding = true;
			continue;
		}
		out.Append(phrase.text);
	}
}

} // namespace

// Returns null for a row out of range, absent gamedata, a row without a usable set or an empty
// description. conditionset counts from 1, the arrays from 0.
char *M_BuildConditionSetString(uint16_t unlockable)
{
	if (unlockable >= MAXUNLOCKABLES || !gamedata)
		return nullptr;
	const unlockdef_t &row = unlockables[unlockable];
	if (!row.conditionset || row.conditionset > MAXCONDITIONSETS)
		return nullptr;
	// Static storage means that the calls share one buffer, so two threads must not build
	// descriptions at once.
	static char buffer[DESCRIPTIONSIZE];
	Description out(buffer);
	// Grey marks an unlockable that is open although its condition set is not achieved.
	if (gamedata->unlocked[unlockable] && !gamedata->achieved[row.conditionset - 1])
		out.Append(std::string(1, kTextColourGray));
	Compose(out, conditionSets[row.conditionset - 1]);
	if (out.Empty())
		return nullptr;
	// Raises the first letter after the first colon as well as the first of the text: "GRAND PRIX:
	// survive" becomes "GRAND PRIX: Survive".
	if (char *colon = std::strchr(buffer, ':'); colon && colon[1])
		RaiseFirst(colon + 1);
	RaiseFirst(buffer);
	if (usedTourney && row.conditionset == CONDITIONSET_SHROUDED && !gamedata->unlocked[unlockable])
		std::snprintf(buffer, sizeof buffer, "%s",
			"Power shrouds this challenge in darkness... (Return here without Tournament Mode!)");
	return V_ScaledWordWrap(DESCRIPTIONWIDTH << FRACBITS, FRACUNIT, FRACUNIT, FRACUNIT, 0, DESCRIPTIONFONT, buffer);
}

// The caller owns the returned zone string and releases it with Z_Free, as Title does.
char *M_BuildConditionTitle(uint16_t map)
{
	const mapheader_t *header = map < nummapheaders ? mapheaderinfo[map] : nullptr;
	std::string title;
	// The title is withheld until the map has been visited or needs no visit, and while it is
	// locked. The null test comes first, so a map beyond the table never reaches the header or
	// M_MapLocked.
	if (!header || (!(header->menuflags & LF2_NOVISITNEEDED) && !(header->records.mapvisited & MV_VISITED)) ||
		M_MapLocked(static_cast<uint16_t>(map + 1)))
		title = "???";
	else if (header->menuttl[0] && (header->typeoflevel & TOL_TUTORIAL))
		title = Format("the %s Tutorial", header->menuttl);
	else
	{
		if (header->menuttl[0])
			title = header->menuttl;
		else if (char *built = G_BuildMapTitle(map + 1))
		{
			title = built;
			Z_Free(built);
		}
		for (char &c : title)
			c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	}
	char *copy = Z_StrDup(title.c_str());
	if (!copy)
		I_Error("M_BuildConditionTitle: out of memory");
	return copy;
}

// The returned name belongs to the skins table or is a literal, so it must not be freed.
const char *M_GetConditionCharacter(int32_t skin, bool needsdirect)
{
	if (skin < 0 || skin >= numskins)
		return "???";
	if (R_SkinUsable(-1, skin, false))
		return skins[skin].realname;
	// Without needsdirect, a locked character is also named when a usable one lists it as a rival,
	// compared without regard to case. UC_MAKERETIRE asks for this, as its character is an
	// opponent and not the player's own.
	if (!needsdirect)
		for (int32_t other = 0; other < numskins; other++)
		{
			if (other == skin || !R_SkinUsable(-1, other, false))
				continue;
			for (const char *rival : skins[other].rivals)
				if (!strcasecmp(rival, skins[skin].name))
					return skins[skin].realname;
		}
	return "???";
}
