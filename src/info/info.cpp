/*
 * Holds the game's tables of sprites, states, object types, skin colours and player sprite sets,
 * and can bring them back to their start-up state. A static initializer fills the built-in rows
 * before main. P_PatchInfoTables then prepares the free slots, and P_BackupTables copies four of
 * the tables. P_ResetData restores chosen tables from those copies, so it changes no table until a
 * backup exists. The player sprite sets have no copy and are rebuilt from constants.
 */
#include "info/info.h"
#include "info/info_rows.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <algorithm>
#include <bitset>
#include <iterator>

#include "core/z_zone.h"

// Starts as a function that does nothing, so P_ResetData can call it without a null test.
infotable_hooks_t infotable_hooks = {.object_numbers_changed = [] {}};

// Four letters and a terminator each. The extra last entry is kept empty by P_PatchInfoTables.
char sprnames[NUMSPRITES + 1][5];
state_t states[NUMSTATES];
mobjinfo_t mobjinfo[NUMMOBJTYPES];
skincolor_t skincolors[MAXSKINCOLORS];
// clang-format off
namespace
{
constexpr char kSpr2Names[NUMPLAYERSPRITES][5] = {
	"STIN", "STIL", "STIR", "STGL", "STGR", "STLL", "STLR", "SLWN", "SLWL", "SLWR", "SLGL", "SLGR",
	"SLLL", "SLLR", "FSTN", "FSTL", "FSTR", "FSGL", "FSGR", "FSLL", "FSLR", "DRLN", "DRLO", "DRLI",
	"DRRN", "DRRO", "DRRI", "SPIN", "DEAD", "SIGN", "SIGL", "SSIG", "XTRA", "TALK",
};
// clang-format on
} // namespace

char spr2names[NUMPLAYERSPRITES][5];
int32_t free_spr2 = SPR2_FIRSTFREESLOT;
int32_t numskincolors = SKINCOLOR_FIRSTFREESLOT;

namespace
{
// clang-format off
enum spr2_e : int32_t
{
	// The values index spr2names and spr2defaults, so their order must follow kSpr2Names. XTRA and
	// TALK come last there and have no value here, which leaves the others aligned.
	SPR2_STIN, SPR2_STIL, SPR2_STIR, SPR2_STGL, SPR2_STGR, SPR2_STLL, SPR2_STLR, SPR2_SLWN, SPR2_SLWL,
	SPR2_SLWR, SPR2_SLGL, SPR2_SLGR, SPR2_SLLL, SPR2_SLLR, SPR2_FSTN, SPR2_FSTL, SPR2_FSTR, SPR2_FSGL,
	SPR2_FSGR, SPR2_FSLL, SPR2_FSLR, SPR2_DRLN, SPR2_DRLO, SPR2_DRLI, SPR2_DRRN, SPR2_DRRO, SPR2_DRRI,
	SPR2_SPIN, SPR2_DEAD, SPR2_SIGN, SPR2_SIGL, SPR2_SSIG,
};
// clang-format on
} // namespace

// One step of fallback for each set. Followed repeatedly, SLLL leads to SLGL, then SLWN, then
// STIN, which is 0 and its own fallback.
int32_t spr2defaults[NUMPLAYERSPRITES];

namespace
{
// Sets not listed fall back to STIN (0).
// clang-format off
constexpr std::pair<spr2_e, spr2_e> kSpr2Fallbacks[] = {
	{SPR2_STLL, SPR2_STGL}, {SPR2_STLR, SPR2_STGR}, {SPR2_SLWL, SPR2_SLWN}, {SPR2_SLWR, SPR2_SLWN},
	{SPR2_SLGL, SPR2_SLWN}, {SPR2_SLGR, SPR2_SLWN}, {SPR2_SLLL, SPR2_SLGL}, {SPR2_SLLR, SPR2_SLGR},
	{SPR2_FSTL, SPR2_FSTN}, {SPR2_FSTR, SPR2_FSTN}, {SPR2_FSGL, SPR2_FSTN}, {SPR2_FSGR, SPR2_FSTN},
	{SPR2_FSLL, SPR2_FSGL}, {SPR2_FSLR, SPR2_FSGR}, {SPR2_DRLO, SPR2_DRLN}, {SPR2_DRLI, SPR2_DRLN},
	{SPR2_DRRO, SPR2_DRRN}, {SPR2_DRRI, SPR2_DRRN}, {SPR2_SIGL, SPR2_SIGN}, {SPR2_SSIG, SPR2_SIGN},
};
// clang-format on

void FillSpr2Defaults()
{
	// Copies the full array, so entries past the listed names become empty and names added later
	// are erased.
	std::memcpy(spr2names, kSpr2Names, sizeof spr2names);
	std::fill(std::begin(spr2defaults), std::end(spr2defaults), 0);
	for (const auto &[set, fallback] : kSpr2Fallbacks)
		spr2defaults[set] = fallback;
}
} // namespace

namespace
{
void NameSprite(int32_t sprite, const char *name)
{
	// Clearing first removes the old letters behind a shorter name. With at most four letters
	// copied, the fifth byte stays zero and ends the string.
	std::memset(sprnames[sprite], 0, sizeof sprnames[sprite]);
	std::memcpy(sprnames[sprite], name, std::min<std::size_t>(std::strlen(name), 4));
}

#define YRVO_SPRITE_NAME(name) #name,
constexpr const char *kBuiltinSprites[SPR_FIRSTFREESLOT] = {YRVO_SPRITES(YRVO_SPRITE_NAME)};
#undef YRVO_SPRITE_NAME

void FillBuiltinSprites()
{
	for (int32_t i = 0; i < SPR_FIRSTFREESLOT; i++)
		NameSprite(i, kBuiltinSprites[i]);
}

// The placeholder types whose spawn was reported.
std::bitset<MT_FIRSTFREESLOT> placeholders_reported;

// The variable exists to run this code during static initialization; nothing may count on the rows
// in another source file's static initializers, whose order is not fixed.
const bool builtin_rows_filled = [] {
	FillBuiltinSprites();
	P_FillBuiltinColors();
	P_FillBuiltinRows();
	FillSpr2Defaults();
	return true;
}();
} // namespace

// Wipes the free slots and leaves the built-in rows alone. Free sprites get numbers as names: the
// first is "0001", the second "0002".
void P_PatchInfoTables()
{
	for (int32_t i = SPR_FIRSTFREESLOT; i <= SPR_LASTFREESLOT; i++)
		std::snprintf(sprnames[i], sizeof sprnames[i], "%04d", i - SPR_FIRSTFREESLOT + 1);
	std::memset(sprnames[NUMSPRITES], 0, sizeof sprnames[NUMSPRITES]);
	std::memset(&states[S_FIRSTFREESLOT], 0, sizeof(state_t) * NUMSTATEFREESLOTS);
	std::memset(&mobjinfo[MT_FIRSTFREESLOT], 0, sizeof(mobjinfo_t) * NUMMOBJFREESLOTS);
	// Must follow the memset, which would set these numbers back to 0.
	for (int32_t type = MT_FIRSTFREESLOT; type <= MT_LASTFREESLOT; type++)
		mobjinfo[type].doomednum = -1;
	std::memset(&skincolors[SKINCOLOR_FIRSTFREESLOT], 0, sizeof(skincolor_t) * NUMCOLORFREESLOTS);
}

namespace
{
// The tables as start-up left them. Plain copies (about 650 KB together):
// squeezing them cost more at each start than their memory is worth.
struct table_backup
{
	// The address also serves as the key by which RestoreBackup finds its entry.
	void *table;
	std::size_t tablesize;
	uint8_t *copy = nullptr;
};

table_backup backups[] = {
	{sprnames, sizeof sprnames},
	{states, sizeof states},
	{mobjinfo, sizeof mobjinfo},
	{skincolors, sizeof skincolors},
};

// A table back as start-up left it (once backed up).
template <typename Table>
void RestoreBackup(Table &table)
{
	// The table comes in as a reference to an array, so sizeof is the whole table and not a
	// pointer.
	for (const table_backup &backup : backups)
		if (backup.table == &table && backup.copy)
			std::memcpy(&table, backup.copy, sizeof table);
}
} // namespace

void P_BackupTables()
{
	for (table_backup &backup : backups)
	{
		// Memory is taken on the first call only; a later call overwrites the copy with the tables
		// as they are then.
		if (!backup.copy)
			backup.copy = static_cast<uint8_t *>(Z_Malloc(backup.tablesize, ZT_STATIC, nullptr));
		std::memcpy(backup.copy, backup.table, backup.tablesize);
	}
}

void P_ResetData(int32_t flags)
{
	if (flags & RESET_SPRITES)
		RestoreBackup(sprnames);
	if (flags & RESET_STATES)
		RestoreBackup(states);
	if (flags & RESET_MOBJINFO)
		RestoreBackup(mobjinfo);
	if (flags & RESET_SKINCOLORS)
		RestoreBackup(skincolors);
	// Runs after the restores, so the hook sees the object types already back. Clearing the bits
	// lets each placeholder be reported again.
	if (flags & RESET_MOBJINFO)
	{
		infotable_hooks.object_numbers_changed();
		placeholders_reported.reset();
	}
}

// True once for each placeholder type until the object types are reset. The type test comes first
// because the bitset's test throws for an index out of range.
bool P_FirstPlaceholderSpawn(int32_t type)
{
	if (!P_IsPlaceholderType(type) || placeholders_reported.test(static_cast<std::size_t>(type)))
		return false;
	placeholders_reported.set(static_cast<std::size_t>(type));
	return true;
}

void P_ResetInfo()
{
	P_ResetData(RESET_SPRITES | RESET_STATES | RESET_MOBJINFO | RESET_SKINCOLORS);
	// These tables and the two counters below are outside the backups, so P_ResetData alone would
	// leave added sets and colours counted.
	FillSpr2Defaults();
	free_spr2 = SPR2_FIRSTFREESLOT;
	numskincolors = SKINCOLOR_FIRSTFREESLOT;
}
