/*
 * Keeps the list of gametypes and the table pairing level-type names with flag bits. Both start
 * with built-in rows in static storage, and added entries follow them on the zone heap. The reset
 * relies on that order to tell which entries it may free.
 */
#include "info/info_gametypes.h"

#include <array>

#include <strings.h>

#include <cctype>
#include <cstddef>
#include <cstring>

#include "core/z_zone.h"
#include "state/g_state.h"

namespace
{
enum : uint8_t
{
	int_none = 0,
	int_time = 1,
	int_scoreortimeattack = 3,
};

// The game's own gametypes, as every session starts with them.
constexpr std::array<gametypedef_t, 5> kBuiltinGametypes = {{
	{"Race", "GT_RACE", GTR_CIRCUIT | GTR_BOTS | GTR_ENCORE, TOL_RACE, int_time, -1, 0, 0, "", ""},
	{"Battle", "GT_BATTLE",
		GTR_BUMPERS | GTR_SPHERES | GTR_CLOSERPLAYERS | GTR_BATTLESTARTS | GTR_PAPERITEMS | GTR_POWERSTONES |
			GTR_KARMA | GTR_ITEMARROWS | GTR_PRISONS | GTR_POINTLIMIT | GTR_TIMELIMIT | GTR_OVERTIME,
		TOL_BATTLE, int_scoreortimeattack, 0, 0, 3, "TT_RNDB", "TT_RNSB"},
	{"Special", "GT_SPECIAL", GTR_CIRCUIT | GTR_CATCHER | GTR_ROLLINGSTART | GTR_SPECIALSTART | GTR_NOPOSITION,
		TOL_SPECIAL, int_time, -1, 0, 0, "TT_RNDSS", "TT_RNSSS"},
	{"Versus", "GT_VERSUS",
		GTR_BUMPERS | GTR_SPHERES | GTR_CLOSERPLAYERS | GTR_BOSS | GTR_POINTLIMIT | GTR_ENCORE | GTR_NOCUPSELECT,
		TOL_VERSUS, int_scoreortimeattack, 0, 0, 0, "", ""},
	{"Tutorial", "GT_TUTORIAL", GTR_CHECKPOINTS | GTR_NOMP | GTR_NOCUPSELECT | GTR_NOPOSITION, TOL_TUTORIAL, int_none,
		0, 0, 0, "", ""},
}};
// Writable copy that the list points into; the constant above stays untouched for the reset.
std::array<gametypedef_t, 5> builtin_gametypes = kBuiltinGametypes;
} // namespace

int16_t numgametypes = 5;
// Slots without an initialiser are null, and the name lookup stops at the first null instead of
// counting.
gametypedef_t *gametypes[MAXGAMETYPES + 1] = {
	&builtin_gametypes[0],
	&builtin_gametypes[1],
	&builtin_gametypes[2],
	&builtin_gametypes[3],
	&builtin_gametypes[4],
	nullptr,
};

tolinfo_t TYPEOFLEVEL[NUMTOLNAMES] = {
	{"RACE", TOL_RACE},
	{"BATTLE", TOL_BATTLE},
	{"SPECIAL", TOL_SPECIAL},
	{"VERSUS", TOL_VERSUS},
	{"TUTORIAL", TOL_TUTORIAL},
	{"TV", TOL_TV},
};
uint32_t lastcustomtol = 0x200;

int32_t G_GetGametypeByName(const char *name)
{
	for (int32_t i = 0; gametypes[i]; i++)
		if (!strcasecmp(gametypes[i]->name, name))
			return i;
	return -1;
}

char *G_PrepareGametypeConstant(const char *name)
{
	const std::size_t length = std::strlen(name);
	// Four extra bytes hold "GT_" and the terminator. The zeroed block ends the string wherever
	// writing stops: "My Mode 2" becomes "GT_MYMODE2".
	char *constant = static_cast<char *>(Z_Calloc(length + 4, ZT_STATIC, nullptr));
	std::memcpy(constant, "GT_", 3);
	char *out = constant + 3;
	for (const char *in = name; *in; in++)
	{
		if (std::strchr(" !#%&()*+,-./:;<=>?@[]^{}~", *in))
			continue;
		*out++ = static_cast<char>(std::toupper(static_cast<unsigned char>(*in)));
	}
	return constant;
}

void G_AddTOL(uint32_t newtol, const char *name)
{
	// Takes the first row with a null name; once only the end row is left, the new name is not
	// added.
	for (tolinfo_t &row : TYPEOFLEVEL)
	{
		if (&row == &TYPEOFLEVEL[NUMTOLNAMES - 1])
			return; // the end row stays empty
		if (row.name)
			continue;
		row.name = Z_StrDup(name);
		row.flag = newtol;
		return;
	}
}

void G_ResetGametypes()
{
	// Copied in place, so the list's first five pointers stay valid.
	builtin_gametypes = kBuiltinGametypes;
	constexpr int16_t builtin = 5;
	// Starts past the built-in rows, whose structs and literal names never came from the zone. An
	// added gametype must therefore have its struct, name and constant each allocated there.
	for (int16_t i = builtin; i < numgametypes; i++)
	{
		Z_Free(const_cast<char *>(gametypes[i]->name));
		Z_Free(const_cast<char *>(gametypes[i]->constant));
		Z_Free(gametypes[i]);
		gametypes[i] = nullptr;
	}
	numgametypes = builtin;
	constexpr int32_t builtintols = 6;
	// The first six names are literals too, so freeing starts at row 6.
	for (int32_t i = builtintols; i < NUMTOLNAMES; i++)
	{
		Z_Free(const_cast<char *>(TYPEOFLEVEL[i].name));
		TYPEOFLEVEL[i] = {nullptr, 0};
	}
	lastcustomtol = 0x200;
}
