// Definition blocks of condition sets: one condition per line.
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "info/info_cups.h"
#include "info/info_unlocks.h"
#include "modp_b64/modp_b64.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"
#include "resources/p_mapheader.h"
#include "resources/w_hooks.h"
#include "state/g_state.h"

namespace
{
// Keywords by condition kind; entry 0 is unused.
// clang-format off
constexpr const char *kConditionNames[] = {
	nullptr, "PLAYTIME", "ROUNDSPLAYED", "TOTALRINGS", "TOTALTUMBLETIME", "GAMECLEAR", "OVERALLTIME",
	"MAPVISITED", "MAPBEATEN", "MAPENCORE", "MAPSPBATTACK", "MAPMYSTICMELODY", "MAPTIME", "CHARACTERWINS",
	"ALLCUPRECORDS", "ALLCHAOS", "ALLSUPER", "ALLEMERALDS", "TOTALMEDALS", "EMBLEM", "UNLOCKABLE",
	"CONDITIONSET", "UNLOCKPERCENT", "ADDON", "CREDITS", "REPLAY", "CRASH", "TUTORIALSKIP", "TUTORIALDONE",
	"PASSWORD", "SPRAYCAN", "PRISONBLZCD", "AND", "THEN", "COMMA", "DESCRIPTIONOVERRIDE", "PREFIX_GRANDPRIX",
	"PREFIX_BONUSROUND", "PREFIX_TIMEATTACK", "PREFIX_PRISONBREAK", "PREFIX_SEALEDSTAR", "PREFIX_ISMAP", "ISMAP",
	"ISCHARACTER", "ISENGINECLASS", "HASFOLLOWER", "ISDIFFICULTY", "ISGEAR", "PODIUMCUP", "PODIUMEMERALD",
	"PODIUMPRIZE", "PODIUMNOCONTINUES", "FINISHCOOL", "FINISHPERFECT", "FINISHALLPRISONS", "SURVIVE",
	"NOCONTEST", "SMASHUFO", "CHASEDBYSPB", "MAPDESTROYOBJECTS", "MAKERETIRE", "FINISHPLACE",
	"FINISHPLACEEXACT", "FINISHGRADE", "FINISHTIME", "FINISHTIMEEXACT", "FINISHTIMELEFT", "RINGS", "RINGSEXACT",
	"SPEEDOMETER", "DRAFTDURATION", "GROWCONSECUTIVEBEAMS", "TRIGGER", "FALLOFF", "TOUCHOFFROAD",
	"TOUCHSNEAKERPANEL", "RINGDEBT", "FAULTED", "TRIPWIREHYUU", "WHIPHYUU", "SPBNEUTER", "LANDMINEDUNK",
	"HITMIDAIR", "HITDRAFTERLOOKBACK", "GIANTRACERSHRUNKENORBI", "RETURNMARKTOSENDER", "TRACKHAZARD",
	"TARGETATTACKMETHOD", "DERURIZEMISER", "WETPLAYER",
};
// clang-format on
static_assert(std::size(kConditionNames) == UC_LAST + 1);

// The array index is the kind, so kConditionNames has to follow the order of the UC_ constants;
// the static_assert above proves the length, not the order. The comparison is exact, which works
// because ReadConditionLine passes a word that CutWord has upper-cased.
uint32_t FindConditionKind(const char *word)
{
	// Starting at 1 keeps the null pointer of entry 0 away from strcmp and leaves 0 free to mean
	// an unknown word.
	for (uint32_t kind = 1; kind <= UC_LAST; kind++)
		if (!std::strcmp(kConditionNames[kind], word))
			return kind;
	return 0;
}

// Base64 of a password digest: at most 88 characters for its 64 bytes.
constexpr std::size_t PASSWORD_DIGEST = 64;
// 64 bytes are 21 groups of three and one byte over: 21 * 4 characters plus a padded group of 4
// makes 88.
constexpr std::size_t PASSWORD_TEXT_MAX = 88;

char *SkipBlanks(char *text)
{
	while (*text == ' ')
		text++;
	return text;
}

// Cuts the blank-separated word at text, upper-cased; *rest points after it
// and its blanks. None when text is empty.
char *CutWord(char *text, char **rest)
{
	char *word = M_CutWord(text, " ", rest);
	// A missing word stays null, which is how the readers later tell an absent parameter from a
	// given one.
	if (word)
		deh_upper(word);
	*rest = SkipBlanks(*rest);
	return word;
}

// One condition line split into its words.
struct condition_line
{
	// ReadConditionLine refuses numbers above 255 before it narrows them to this type.
	uint8_t id; // the condition number
	uint32_t kind;
	char *rest; // the text after the keyword, as written
	char *p1;   // none when missing
	char *p2;
	char *p3;
	// Never null after SplitParameters, which first points it at the terminator of rest, so an
	// absent text reads as an empty one.
	char *afterp1; // the text after p1, as written
};

// What a line adds.
struct condition_value
{
	// What the numbers mean depends on the kind: MAPTIME keeps its time here and its map in
	// extra1, while ISMAP keeps the map here. Fields a kind does not set stay zero.
	int32_t requirement = 0;
	int16_t extra1 = 0;
	int16_t extra2 = 0;
	// A zone copy, made only after the last check of a reader has passed. ReadConditionLine drops
	// a refused value without freeing it, so a copy made before a failing check would leak.
	char *text = nullptr;
};

// Parameter readers: each warns and returns false when the line is refused.
class condition_reader
{
public:
	// Keeps a reference and no copy, so the line must outlive the reader.
	explicit condition_reader(const condition_line &l) : l_(l) {}

	bool Read(condition_value &v);

private:
	const condition_line &l_;

	int32_t Shown() const { return l_.id + 1; }

	// The count is only printed. Callers test this first and stop on false, so a null word never
	// reaches strcmp or a number reader.
	bool Need(const char *word, int32_t count) const
	{
		if (word)
			return true;
		deh_warning("Too few parameters, need %d", count);
		return false;
	}

	// Unlike Need, this also refuses an empty text, because rest and afterp1 are empty and not
	// null when nothing was written.
	bool NeedText(const char *text, int32_t count) const
	{
		if (text && *text)
			return true;
		deh_warning("Missing extended parameter, need at least %d", count);
		return false;
	}

	bool Map(const char *word, int32_t *map) const
	{
		*map = resource_hooks.map_number(word);
		// A result at or past nummapheaders counts as an unknown map. *map has been overwritten by
		// then, even when the line is refused.
		if (*map < nummapheaders)
			return true;
		deh_warning("Invalid level %s for condition ID %d", word, Shown());
		return false;
	}

	bool Difficulty(const char *word, int32_t *difficulty) const
	{
		// The position plus one is stored: NORMAL 1, HARD 2, MASTER 3. That leaves 0 for
		// AllCupRecords to say that no difficulty was asked for.
		constexpr const char *names[] = {"NORMAL", "HARD", "MASTER"};
		for (int32_t i = 0; i < 3; i++)
			if (!std::strcmp(word, names[i]))
			{
				*difficulty = i + 1;
				return true;
			}
		deh_warning("difficulty requirement \"%s\" invalid for condition ID %d", word, Shown());
		return false;
	}

	// Only the first character decides: 0, FALSE and NO give 0, any other start gives 1. Testing
	// capitals is enough because CutWord has upper-cased the word.
	static int32_t Switch(const char *word) { return word[0] == '0' || word[0] == 'F' || word[0] == 'N' ? 0 : 1; }

	// `every` is the word that stands for no particular cup and is stored as -1; ALLCUPRECORDS
	// uses ALL and PODIUMCUP uses ANY. The name lookup minds case and gets an upper-cased word, so
	// it can match only cups whose stored name is upper case.
	bool Cup(const char *word, const char *every, int32_t *cup) const
	{
		if (!std::strcmp(word, every))
		{
			*cup = -1;
			return true;
		}
		if (const cupheader_t *found = VDLhelper_cupbyname(word))
		{
			*cup = found->id;
			return true;
		}
		deh_warning("Invalid cup %s for condition ID %d", word, Shown());
		return false;
	}

	// A number in low..high, else the warning with the number.
	bool InRange(int32_t number, int32_t low, int32_t high, const char *format) const
	{
		if (number >= low && number <= high)
			return true;
		// The format must hold exactly two %d, first the number and then the condition number.
		// Messages that need other arguments are written out by their own case instead.
		deh_warning(format, number, Shown());
		return false;
	}

	// One of count words, their values in order; false when none matches.
	template <std::size_t N>
	static bool Word(const char *word, const char *const (&words)[N], const int32_t (&values)[N], int32_t *out)
	{
		// Both arrays share N, so a word list and a value list of different lengths do not
		// compile. Without a match *out keeps its old value.
		for (std::size_t i = 0; i < N; i++)
			if (!std::strcmp(word, words[i]))
			{
				*out = values[i];
				return true;
			}
		return false;
	}

	bool RoundsPlayed(condition_value &v) const;
	bool AllCupRecords(condition_value &v) const;
	bool UnlockPercent(condition_value &v) const;
	bool Password(condition_value &v) const;
	bool PodiumCup(condition_value &v) const;
	bool WetPlayer(condition_value &v) const;
	bool Expression(condition_value &v) const;
	bool Other(condition_value &v) const;
};

// These tests lean on neighbouring UC_ constants. A kind inserted inside one of the ranges is
// accepted without reading its parameters, so place new kinds with these limits in mind.
bool IsParameterless(uint32_t kind)
{
	return (kind >= UC_ADDON && kind <= UC_TUTORIALDONE) || (kind >= UC_AND && kind <= UC_COMMA) ||
		(kind >= UC_PREFIX_GRANDPRIX && kind <= UC_PREFIX_SEALEDSTAR) ||
		(kind >= UC_PODIUMEMERALD && kind <= UC_CHASEDBYSPB) ||
		(kind >= UC_TRIPWIREHYUU && kind <= UC_RETURNMARKTOSENDER) || kind == UC_DERURIZEMISER;
}

bool IsMapKind(uint32_t kind)
{
	// PREFIX_ISMAP takes a map name, which is why it is listed here and left out of the prefix
	// range in IsParameterless.
	return (kind >= UC_MAPVISITED && kind <= UC_MAPMYSTICMELODY) || kind == UC_PREFIX_ISMAP || kind == UC_ISMAP;
}

bool IsSwitchKind(uint32_t kind)
{
	return kind >= UC_FALLOFF && kind <= UC_FAULTED;
}

// The kinds whose p1 is a name kept as text for a later lookup.
bool IsNameKind(uint32_t kind)
{
	return kind == UC_ISCHARACTER || kind == UC_HASFOLLOWER || kind == UC_MAKERETIRE;
}

// Picks the reader by kind, handling the groups that share one form first and leaving the rest to
// Other. When it returns false a warning has been printed and v may be half filled, so the caller
// must not use it.
bool condition_reader::Read(condition_value &v)
{
	const uint32_t kind = l_.kind;
	// Extra words on such a line are ignored without a warning, and v keeps its zeros and null
	// text.
	if (IsParameterless(kind))
		return true;
	if (kind == UC_DESCRIPTIONOVERRIDE)
	{
		if (!NeedText(l_.rest, 1))
			return false;
		v.text = Z_StrDup(l_.rest);
		return true;
	}
	if (kind == UC_PASSWORD)
		return Password(v);
	if (IsMapKind(kind))
		return Need(l_.p1, 1) && Map(l_.p1, &v.requirement);
	if (IsSwitchKind(kind))
	{
		if (!Need(l_.p1, 1))
			return false;
		v.requirement = Switch(l_.p1);
		return true;
	}
	if (IsNameKind(kind))
	{
		if (!Need(l_.p1, 1))
			return false;
		// The name is not looked up here, so -1 stands in the number's place and the text carries
		// the name.
		v.requirement = -1;
		v.text = Z_StrDup(l_.p1);
		return true;
	}
	return Other(v);
}

bool condition_reader::RoundsPlayed(condition_value &v) const
{
	if (!Need(l_.p1, 1))
		return false;
	v.requirement = deh_number(l_.p1);
	if (v.requirement == 0)
	{
		deh_warning("Rounds played requirement is %d for condition ID %d", v.requirement, Shown());
		return false;
	}
	// Kept when no gametype word follows, so 5 is distinct from the five listed categories 0 to 4.
	// "ROUNDSPLAYED 10 BATTLE" gives requirement 10 and extra1 1; "ROUNDSPLAYED 10" gives extra1
	// 5.
	int32_t category = 5;
	constexpr const char *words[] = {"RACE", "BATTLE", "PRISONS", "SPECIAL", "CUSTOM"};
	constexpr int32_t values[] = {0, 1, 2, 3, 4};
	if (l_.p2 && !Word(l_.p2, words, values, &category))
	{
		deh_warning("gametype requirement \"%s\" invalid for condition ID %d", l_.p2, Shown());
		return false;
	}
	v.extra1 = static_cast<int16_t>(category);
	return true;
}

bool condition_reader::AllCupRecords(condition_value &v) const
{
	// A missing cup means the same as ALL. The words are read by position, so a placement needs a
	// cup before it: "ALLCUPRECORDS ALL GOLD HARD" gives requirement -1, extra1 1 and extra2 2.
	v.requirement = -1;
	if (l_.p1 && !Cup(l_.p1, "ALL", &v.requirement))
		return false;
	int32_t placement = 0;
	constexpr const char *words[] = {"ANY", "GOLD", "SILVER", "BRONZE"};
	constexpr int32_t values[] = {0, 1, 2, 3};
	if (l_.p2 && !Word(l_.p2, words, values, &placement))
	{
		deh_warning("placement requirement \"%s\" invalid for condition ID %d", l_.p2, Shown());
		return false;
	}
	int32_t difficulty = 0;
	if (l_.p3 && !Difficulty(l_.p3, &difficulty))
		return false;
	v.extra1 = static_cast<int16_t>(placement);
	v.extra2 = static_cast<int16_t>(difficulty);
	return true;
}

bool condition_reader::UnlockPercent(condition_value &v) const
{
	if (!Need(l_.p1, 1))
		return false;
	v.requirement = deh_number(l_.p1);
	if (!InRange(v.requirement, 1, 100, "Condition percent %d out of range (1 - 100) for condition ID %d"))
		return false;
	if (!l_.p2)
	{
		// With a percentage alone, extra1 stays 0 and extra2 is 1. With a type word, extra1 holds
		// the type and extra2 the optional third number, or 0.
		v.extra2 = 1;
		return true;
	}
	const int16_t kind = parseunlockabletype(l_.p2);
	// The type must lie between these two constants, so their order and that of the kinds between
	// them matters here.
	if (kind < SECRET_EXTRAMEDAL || kind > SECRET_COLOR)
	{
		deh_warning("Condition challenge type \"%s\" invalid for condition ID %d", l_.p2, Shown());
		return false;
	}
	v.extra1 = kind;
	v.extra2 = static_cast<int16_t>(l_.p3 ? deh_number(l_.p3) : 0);
	return true;
}

// The digest is written as Base64; longer texts are refused before decoding.
bool condition_reader::Password(condition_value &v) const
{
	if (!NeedText(l_.rest, 1))
		return false;
	const std::size_t length = std::strlen(l_.rest);
	char digest[modp_b64_decode_len(PASSWORD_TEXT_MAX)];
	// The length test has to come first: it bounds what the decoder can write into digest. A
	// decoding error does not return 64 either, so one comparison covers bad characters and wrong
	// sizes.
	if (length > PASSWORD_TEXT_MAX || modp_b64_decode(digest, l_.rest, length) != PASSWORD_DIGEST)
	{
		deh_warning("Password hash is invalid");
		return false;
	}
	// The digest is binary and may hold zero bytes, so it is copied by size; a string copy would
	// stop at the first zero.
	v.text = static_cast<char *>(Z_Malloc(PASSWORD_DIGEST + 1, ZT_STATIC, nullptr));
	std::memcpy(v.text, digest, PASSWORD_DIGEST);
	v.text[PASSWORD_DIGEST] = '\0';
	return true;
}

bool condition_reader::PodiumCup(condition_value &v) const
{
	if (!Need(l_.p1, 1) || !Cup(l_.p1, "ANY", &v.requirement))
		return false;
	if (!l_.p2)
		return true;
	int32_t result = 0;
	// A single character is taken as a grade, anything longer as a place. "PODIUMCUP ANY B" gives
	// requirement -1, extra1 3, extra2 1; "PODIUMCUP ANY SILVER" gives -1, 2, 0.
	if (l_.p2[1] == '\0')
	{
		constexpr const char *grades[] = {"E", "D", "C", "B", "A", "S"};
		constexpr int32_t values[] = {0, 1, 2, 3, 4, 5};
		if (!Word(l_.p2, grades, values, &result))
		{
			deh_warning("Invalid grade %s for condition ID %d", l_.p2, Shown());
			return false;
		}
		// Marks extra1 as a grade. Without it grade E, stored as 0, would look the same as no
		// result word at all.
		v.extra2 = 1;
	}
	else
	{
		constexpr const char *places[] = {"GOLD", "SILVER", "BRONZE"};
		constexpr int32_t values[] = {1, 2, 3};
		if (!Word(l_.p2, places, values, &result))
		{
			deh_warning("Invalid cup result %s for condition ID %d", l_.p2, Shown());
			return false;
		}
	}
	v.extra1 = static_cast<int16_t>(result);
	return true;
}

bool condition_reader::WetPlayer(condition_value &v) const
{
	if (!Need(l_.p1, 1))
		return false;
	constexpr const char *words[] = {"STRICT", "STANDARD"};
	constexpr int32_t values[] = {12, 8};
	if (!Word(l_.p1, words, values, &v.requirement))
	{
		deh_warning("liquid strictness requirement \"%s\" invalid for condition ID %d", l_.p1, Shown());
		return false;
	}
	v.extra1 = 1;
	// The text after the strictness word is optional and keeps its case; when absent, v.text stays
	// null.
	if (*l_.afterp1)
		v.text = Z_StrDup(l_.afterp1);
	return true;
}

// The kinds whose p1 is a required number expression with a range.
bool condition_reader::Expression(condition_value &v) const
{
	if (!Need(l_.p1, 1))
		return false;
	// p1 ends at the first blank, so an expression has to be written without blanks inside it.
	v.requirement = get_number(l_.p1);
	switch (l_.kind)
	{
	case UC_FINISHTIME:
	case UC_FINISHTIMEEXACT:
	case UC_FINISHTIMELEFT:
		if (v.requirement >= 0)
			return true;
		deh_warning("Invalid time %s for condition ID %d", l_.p1, Shown());
		return false;
	case UC_RINGS:
	case UC_RINGSEXACT: return InRange(v.requirement, -20, 20, "Invalid ring count %d for condition ID %d");
	case UC_SPEEDOMETER:
		return InRange(v.requirement, 100, 999, "Speed percent %d out of range (100 - 999) for condition ID %d");
	case UC_DRAFTDURATION:
		// The upper limit can never be exceeded, so only the low side fails, as the message says.
		return InRange(v.requirement, 5, INT32_MAX, "Duration %d seconds too low for condition ID %d");
	case UC_GROWCONSECUTIVEBEAMS:
		// Not done with InRange because this message takes three arguments.
		if (v.requirement >= 2 && v.requirement <= 255)
			return true;
		deh_warning("Touch count %d out of range (2 - %u) for condition ID %d", v.requirement, 255u, Shown());
		return false;
	default: // PLAYTIME, TOTALTUMBLETIME, OVERALLTIME
		return true;
	}
}

// Handles the kinds that Read did not settle as a group. Cases with longer rules have their own
// method.
bool condition_reader::Other(condition_value &v) const
{
	const uint32_t kind = l_.kind;
	switch (kind)
	{
	case UC_ROUNDSPLAYED: return RoundsPlayed(v);
	case UC_TOTALRINGS:
		if (!Need(l_.p1, 1))
			return false;
		v.requirement = deh_number(l_.p1);
		// The message needs four arguments, so InRange does not fit here.
		if (v.requirement >= 2 && v.requirement <= 999999999)
			return true;
		deh_warning("Total Rings requirement %d out of range (%d - %d) for condition ID %d", v.requirement, 2,
			999999999, Shown());
		return false;
	// The count is optional: a bare GAMECLEAR asks for 1.
	case UC_GAMECLEAR: v.requirement = l_.p1 ? deh_number(l_.p1) : 1; return true;
	case UC_MAPTIME:
	{
		int32_t map = 0;
		if (!Need(l_.p1, 1) || !Map(l_.p1, &map) || !Need(l_.p2, 2))
			return false;
		// The time takes requirement, so the map moves to extra1. It is checked in a local first,
		// since Map writes a 32-bit number.
		v.extra1 = static_cast<int16_t>(map);
		v.requirement = get_number(l_.p2);
		return true;
	}
	case UC_CHARACTERWINS:
		if (!Need(l_.p1, 1) || !Need(l_.p2, 2))
			return false;
		v.requirement = -1;
		v.extra1 = static_cast<int16_t>(deh_number(l_.p2));
		v.text = Z_StrDup(l_.p1);
		return true;
	case UC_ALLCUPRECORDS: return AllCupRecords(v);
	case UC_ALLCHAOS:
	case UC_ALLSUPER:
	// Without a word the result is 1, the same as NORMAL.
	case UC_ALLEMERALDS: v.requirement = 1; return !l_.p1 || Difficulty(l_.p1, &v.requirement);
	case UC_TOTALMEDALS:
		if (!Need(l_.p1, 1))
			return false;
		v.requirement = deh_number(l_.p1);
		return true;
	case UC_EMBLEM:
		// The && keeps a missing p1 from being converted. The upper limit is also spelled out in
		// the message text here and in the next two cases, so change the constant and the text
		// together.
		return Need(l_.p1, 1) &&
			InRange(v.requirement = deh_number(l_.p1), 1, MAXEMBLEMS,
				"Emblem %d out of range (1 - 4096) for condition ID %d");
	case UC_UNLOCKABLE:
		return Need(l_.p1, 1) &&
			InRange(v.requirement = deh_number(l_.p1), 1, MAXUNLOCKABLES,
				"Unlockable %d out of range (1 - 1024) for condition ID %d");
	case UC_CONDITIONSET:
		return Need(l_.p1, 1) &&
			InRange(v.requirement = deh_number(l_.p1), 1, MAXCONDITIONSETS,
				"Condition set %d out of range (1 - 1024) for condition ID %d");
	case UC_UNLOCKPERCENT: return UnlockPercent(v);
	case UC_SPRAYCAN:
		if (!Need(l_.p1, 1))
			return false;
		v.requirement = get_skincolor(l_.p1);
		v.extra1 = l_.p2 && (l_.p2[0] == 'Y' || l_.p2[0] == 'T') ? 1 : 0;
		return true;
	// The map is optional; 32760 is stored when none is named.
	case UC_PRISONBLZCD: v.requirement = 32760; return !l_.p1 || Map(l_.p1, &v.requirement);
	case UC_ISENGINECLASS:
		if (!Need(l_.p1, 1))
			return false;
		// The second character must be the terminator, so "AB" is refused. Letters count from
		// zero: A gives 0, C gives 2, J gives 9.
		if (l_.p1[0] >= 'A' && l_.p1[0] <= 'J' && l_.p1[1] == '\0')
		{
			v.requirement = l_.p1[0] - 'A';
			return true;
		}
		deh_warning("engine class requirement \"%s\" invalid for condition ID %d", l_.p1, Shown());
		return false;
	case UC_ISDIFFICULTY: return Need(l_.p1, 1) && Difficulty(l_.p1, &v.requirement);
	case UC_ISGEAR:
	{
		if (!Need(l_.p1, 1))
			return false;
		const int32_t gear = deh_number(l_.p1);
		if (gear == 2 || gear == 3)
		{
			// Stored one lower than written: gear 2 becomes 1 and gear 3 becomes 2.
			v.requirement = gear - 1;
			return true;
		}
		deh_warning("gear requirement \"%s\" invalid for condition ID %d", l_.p1, Shown());
		return false;
	}
	case UC_PODIUMCUP: return PodiumCup(v);
	case UC_MAPDESTROYOBJECTS:
		// The text after the map is required here, unlike for WETPLAYER, and is kept as written.
		if (!Need(l_.p1, 1) || !NeedText(l_.afterp1, 2))
			return false;
		v.requirement = resource_hooks.map_number(l_.p1);
		v.text = Z_StrDup(l_.afterp1);
		return true;
	case UC_FINISHPLACE:
	case UC_FINISHPLACEEXACT:
		if (!Need(l_.p1, 1))
			return false;
		v.requirement = deh_number(l_.p1);
		if (v.requirement >= 1 && v.requirement <= 16)
			return true;
		deh_warning("Invalid place %s for condition ID %d", l_.p1, Shown());
		return false;
	case UC_FINISHGRADE:
		if (!Need(l_.p1, 1))
			return false;
		if (l_.p1[0] >= 'A' && l_.p1[0] <= 'E' && l_.p1[1] == '\0')
		{
			// Counts upwards from the worst grade: E gives 0, A gives 4. These are the numbers
			// PodiumCup uses, but S is refused here.
			v.requirement = 'E' - l_.p1[0];
			return true;
		}
		deh_warning("Invalid grade %s for condition ID %d", l_.p1, Shown());
		return false;
	case UC_TRIGGER:
		return Need(l_.p1, 1) &&
			InRange(v.requirement = deh_number(l_.p1), 0, 31,
				"Trigger ID %d out of range (0 - 31) for condition ID %d");
	case UC_TRACKHAZARD:
		if (!Need(l_.p1, 1))
			return false;
		v.requirement = Switch(l_.p1);
		// Without a second word the lap number is -1, and FINAL gives -2. "TRACKHAZARD YES FINAL"
		// therefore stores requirement 1 and extra1 -2.
		v.extra1 = static_cast<int16_t>(!l_.p2 ? -1 : !std::strcmp(l_.p2, "FINAL") ? -2 : deh_number(l_.p2));
		return true;
	case UC_TARGETATTACKMETHOD:
	{
		if (!Need(l_.p1, 1))
			return false;
		constexpr const char *words[] = {"BOOST", "WHIP", "BANANA", "ZEDEROVO", "RIDU", "SPB", "DERURIZE"};
		// Each method has a bit of its own, so the values must stay distinct powers of two.
		constexpr int32_t values[] = {2, 4, 8, 16, 32, 64, 128};
		if (Word(l_.p1, words, values, &v.requirement))
			return true;
		deh_warning("Unknown attack method %s for condition ID %d", l_.p1, Shown());
		return false;
	}
	case UC_WETPLAYER: return WetPlayer(v);
	// A kind with no case above ends up here and is accepted as a plain number, so give a new kind
	// its own case if it needs other rules.
	default: return Expression(v);
	}
}

// Splits the value after the keyword into the words its kind reads.
void SplitParameters(condition_line &l)
{
	l.p1 = l.p2 = l.p3 = nullptr;
	l.afterp1 = l.rest + std::strlen(l.rest);
	// Both kinds need rest untouched: cutting and upper-casing would spoil a sentence, and Base64
	// depends on case.
	if (l.kind == UC_DESCRIPTIONOVERRIDE || l.kind == UC_PASSWORD)
		return;
	char *after = nullptr;
	l.p1 = CutWord(l.rest, &after);
	if (l.kind == UC_WETPLAYER || l.kind == UC_MAPDESTROYOBJECTS)
	{
		// Everything after the first word stays one text, blanks and case included, so p2 and p3
		// remain null for these kinds.
		l.afterp1 = after;
		return;
	}
	l.p2 = CutWord(after, &after);
	l.p3 = CutWord(after, &after);
}

// The condition number of a key CONDITION<n>; 0 when the key is not one.
uint16_t ConditionNumber(const char *key)
{
	constexpr std::size_t prefix = sizeof "CONDITION" - 1;
	if (std::strncmp(key, "CONDITION", prefix))
		return 0;
	// Digits that are missing or unreadable make strtoul return 0, so "CONDITION" alone is
	// reported as an unknown word too.
	return static_cast<uint16_t>(std::strtoul(key + prefix, nullptr, 10));
}

// Reads the condition of one line into set `set`; `last` is the last accepted number.
void ReadConditionLine(uint16_t set, char *key, char *value, uint16_t *last)
{
	const uint16_t id = ConditionNumber(key);
	if (id == 0)
	{
		deh_warning("Condition set %d: unknown word '%s'", set + 1, key);
		return;
	}
	// An equal number passes, so several lines can add to the same condition; only going back is
	// refused.
	if (id < *last)
	{
		deh_warning("Condition set %d: conditions are out of order, ignoring this line", set + 1);
		return;
	}
	// Tested before *last is changed, so a refused CONDITION300 does not put the following lines
	// out of order. From here on the number is recorded even if the rest of the line is refused:
	// after a bad CONDITION5, CONDITION4 is still out of order.
	if (id > 255)
	{
		deh_warning("Condition set %d: too many Condition# types, ignoring this line", set + 1);
		return;
	}
	*last = id;
	value = SkipBlanks(value);
	// An empty value has to leave here, because FindConditionKind compares the keyword with strcmp
	// and needs a real word.
	if (*value == '\0')
	{
		deh_warning("condition line is empty for condition ID %d", id + 1);
		return;
	}
	condition_line l{};
	l.id = static_cast<uint8_t>(id);
	char *keyword = CutWord(value, &l.rest);
	l.kind = FindConditionKind(keyword);
	if (l.kind == 0)
	{
		deh_warning("Invalid condition name %s for condition ID %d", keyword, id + 1);
		return;
	}
	SplitParameters(l);
	condition_value v;
	if (condition_reader(l).Read(v))
		M_AddRawCondition(set, l.id, l.kind, v.requirement, v.extra1, v.extra2, v.text);
}
} // namespace

// A refused line only prints its warning and the loop goes on with the next one. The order check
// starts afresh for each block because `last` is local.
void readconditionset(deffile_t *f, uint16_t set)
{
	resource_hooks.clear_condition_set(set);
	uint16_t last = 0;
	char *key = nullptr;
	char *value = nullptr;
	while (DEH_NextAssignment(f, &key, &value))
		ReadConditionLine(set, key, value, &last);
}
