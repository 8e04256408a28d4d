#include "resources/sounds.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

sfxinfo_t S_sfx[NUMSFX];
int32_t sfxfree = sfx_freeslot0;

namespace
{
// A free slot's name; eight bytes so the seven-character defaults of the last
// slots ("fr10000" ...) keep their terminator. Claimed names hold at most six.
char freeslotnames[NUMSFXFREESLOTS][8];

// The search by name's index: each upper-cased name to the first row holding
// it. Dropped whenever this file renames a row; a row renamed elsewhere is
// caught when the index's answer no longer matches it.
std::unordered_map<std::string, int32_t> sfx_index;
bool sfx_index_built = false;
// Names no row held when last looked for, since the index was built: a name
// the game asks for often but has no row (a hit's sound) costs one look-up,
// not a walk of every row. Bounded: names from scripts are the players'.
std::unordered_set<std::string> sfx_misses;
constexpr std::size_t MAXSFXMISSES = 1024;

std::string UpperName(std::string_view name)
{
	std::string upper(name);
	for (char &c : upper)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	return upper;
}

void BuildSfxIndex()
{
	sfx_index.clear();
	sfx_misses.clear();
	sfx_index.reserve(NUMSFX);
	for (int32_t sfx = 1; sfx < NUMSFX; sfx++)
		if (S_sfx[sfx].name)
			sfx_index.try_emplace(UpperName(S_sfx[sfx].name), sfx);
	sfx_index_built = true;
}

int32_t SearchSfxRows(const char *name)
{
	for (int32_t sfx = 1; sfx < NUMSFX; sfx++)
		if (S_sfx[sfx].name && !strcasecmp(S_sfx[sfx].name, name))
			return sfx;
	return sfx_None;
}

struct builtin_row
{
	int32_t sfx;
	const char *name;
	int32_t singular, priority, flags, skinsound;
	const char *caption;
};

constexpr builtin_row kBuiltinRows[] = {
#include "resources/sfx_rows.inc"
};

void FillBuiltinRows()
{
	sfx_index_built = false;
	for (int32_t i = 0; i < sfx_freeslot0; i++)
	{
		S_sfx[i] = sfxinfo_t{};
		S_sfx[i].volume = -1;
		S_sfx[i].skinsound = -1;
		S_sfx[i].usefulness = -1;
		S_sfx[i].lumpnum = -1;
	}
	S_sfx[sfx_None].name = "none";
	for (const builtin_row &row : kBuiltinRows)
	{
		sfxinfo_t &sfx = S_sfx[row.sfx];
		sfx.name = row.name;
		sfx.singular = row.singular;
		sfx.priority = row.priority;
		sfx.flags = row.flags;
		sfx.skinsound = row.skinsound;
		std::snprintf(sfx.caption, sizeof sfx.caption, "%s", row.caption);
	}
}

const bool builtin_rows_filled = [] {
	FillBuiltinRows();
	return true;
}();

void ResetSlot(sfxinfo_t &slot)
{
	slot.singular = 0;
	slot.flags = 0;
	slot.volume = -1;
	slot.data = nullptr;
	slot.length = 0;
	slot.skinsound = -1;
	slot.usefulness = -1;
	slot.lumpnum = -1;
}

// "fre001" to "fre999", then "fr1000" on: the number padded to the six
// letters a sound's name has. Made without the formatted print, which took
// most of the start's time here with thousands of slots.
void NameFreeSlot(char (&name)[sizeof freeslotnames[0]], int32_t n)
{
	char digits[12];
	const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
	const std::string_view number(digits, static_cast<std::size_t>(end - digits));
	std::string text = n <= 999 ? "fre" : "fr";
	text.append(n <= 999 && number.size() < 3 ? 3 - number.size() : 0, '0').append(number);
	const std::size_t length = std::min(text.size(), sizeof name - 1);
	text.copy(name, length);
	name[length] = '\0';
}

int32_t FindSlot(bool skinsound)
{
	if (!skinsound)
		return sfxfree < NUMSFX ? sfxfree++ : sfx_None;
	for (int32_t i = sfx_skinsoundslot0; i < NUMSFX; i++)
		if (S_sfx[i].priority == 0)
			return i;
	return sfx_None;
}
} // namespace

void S_InitRuntimeSounds()
{
	sfx_index_built = false;
	for (int32_t s = sfx_freeslot0; s < NUMSFX; s++)
	{
		const int32_t n = s - sfx_freeslot0 + 1;
		NameFreeSlot(freeslotnames[n - 1], n);
		sfxinfo_t &slot = S_sfx[s];
		slot.name = freeslotnames[n - 1];
		slot.priority = 0;
		slot.caption[0] = '\0';
		ResetSlot(slot);
	}
	sfxfree = sfx_freeslot0;
}

int32_t S_TryAddSoundFx(const char *name, bool singular, int32_t flags, bool skinsound)
{
	const int32_t slot = FindSlot(skinsound);
	if (slot == sfx_None)
		return sfx_None;
	char *buffer = freeslotnames[slot - sfx_freeslot0];
	std::memset(buffer, 0, sizeof freeslotnames[0]);
	std::strncpy(buffer, name, 6);
	sfxinfo_t &row = S_sfx[slot];
	row.name = buffer;
	sfx_index_built = false;
	ResetSlot(row);
	row.singular = singular;
	row.flags = flags;
	row.priority = 60;
	return slot;
}

int32_t S_AddSoundFx(const char *name, bool singular, int32_t flags, bool skinsound)
{
	const int32_t slot = S_TryAddSoundFx(name, singular, flags, skinsound);
	if (slot == sfx_None)
		I_Error("Out of Sound Freeslots while allocating \"%s\"\nLoad less addons to fix this.", name);
	return slot;
}

void S_RemoveSoundFx(int32_t sfx)
{
	if (sfx < sfx_freeslot0 || sfx >= NUMSFX || S_sfx[sfx].priority == 0)
		return;
	resource_hooks.free_sound(sfx);
	S_sfx[sfx].priority = 0;
}

int32_t S_GetSfxLumpNum(const sfxinfo_t *sfx)
{
	char name[9] = {};
	std::snprintf(name, sizeof name, "ds%.6s", sfx->name ? sfx->name : "");
	lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
	{
		std::snprintf(name, sizeof name, "%.8s", sfx->name ? sfx->name : "");
		lump = name[0] ? W_CheckNumForName(name) : LUMPERROR;
	}
	// The sound archive is optional: without "dsthok" the row stays silent.
	if (lump == LUMPERROR)
		lump = W_CheckNumForName("dsthok");
	return lump == LUMPERROR ? -1 : static_cast<int32_t>(lump);
}

int32_t S_FindSfx(const char *name)
{
	if (!name || !name[0])
		return sfx_None;
	if (!sfx_index_built)
		BuildSfxIndex();
	std::string key = UpperName(name);
	const auto found = sfx_index.find(key);
	if (found != sfx_index.end() && S_sfx[found->second].name && !strcasecmp(S_sfx[found->second].name, name))
		return found->second;
	if (found == sfx_index.end() && sfx_misses.count(key))
		return sfx_None;
	// Not indexed, or a row renamed behind the index's back: the rows decide.
	const int32_t sfx = SearchSfxRows(name);
	if (sfx != sfx_None)
		sfx_index_built = false;
	else if (found == sfx_index.end())
	{
		if (sfx_misses.size() >= MAXSFXMISSES)
			sfx_misses.clear();
		sfx_misses.insert(std::move(key));
	}
	return sfx;
}

void S_ResetSounds()
{
	// Decoded sounds belong to their rows: free them before the rows are rebuilt.
	for (int32_t sfx = 0; sfx < NUMSFX; sfx++)
		if (S_sfx[sfx].data)
			resource_hooks.free_sound(sfx);
	FillBuiltinRows();
	S_InitRuntimeSounds();
	sfx_index.clear();
	sfx_misses.clear();
	sfx_index_built = false;
}
