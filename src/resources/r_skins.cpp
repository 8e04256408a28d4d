// Loading skins: S_SKIN and P_SKIN lumps and the sprite lumps after them.
#include "resources/r_skins.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "resources/sounds.h"
#include "console/command.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "info/info_colors.h"
#include "resources/dehacked.h"
#include "resources/r_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "state/g_demostate.h"

// Turns S_SKIN lumps into entries of the skins table and applies P_SKIN lumps to entries already
// there. R_InitSkins empties the table and takes the archives in order, adding before patching, so
// a patch can name a skin of its own archive or an earlier one. Both ways split the text into key
// and value pairs, fill a working skin_t, load sprites into it and then copy it into the table; a
// LumpRefusal thrown before that leaves the table unchanged. The table, numskins, the name index
// and Forceskin_cons_t must stay in step: Commit extends them together and R_ClearSkins empties
// them together.
skin_t skins[MAXSKINS];
// Entries 0 to numskins - 1 are in use, without gaps.
int32_t numskins = 0;
int32_t g_discord_skins = 0;
// Entry 0 is "Off", skin n sits at n + 1, and a null name ends the list; hence two entries more
// than there can be skins.
CV_PossibleValue_t Forceskin_cons_t[MAXSKINS + 2] = {{-1, "Off"}};

namespace
{
// The default bot's skin found by the first search; -1 before it.
int32_t botdefaultskin = -1;
constexpr const char *kBotDefaultSkinName = "tinvarro";
} // namespace

namespace
{
constexpr uint16_t SKINCOLOR_SUPERGOLD1 = 116;
// Built-in sounds a skin's sound keys may name: those before the character slots.
constexpr int32_t LASTSKINSOUNDCANDIDATE = sfx_skinsoundslot0 - 1;

// Sounds claimed for the lump being read, released when the lump is refused.
std::vector<int32_t> *claimedsounds;

// A lump that may not be used; fatal for a base archive.
struct LumpRefusal
{
	std::string message;
};

// dst must have room for SKINNAMESIZE + 1 characters; a longer src is cut and still terminated.
void CopyName(char *dst, const char *src)
{
	std::snprintf(dst, SKINNAMESIZE + 1, "%s", src);
}

std::string Lower(std::string text)
{
	// The lambda takes an unsigned char because std::tolower is undefined for negative values.
	std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
	return text;
}

// Display names are written with "_" for blanks.
void SetRealname(skin_t &skin, const char *value)
{
	CopyName(skin.realname, value);
	std::replace(skin.realname, skin.realname + SKINNAMESIZE, '_', ' ');
}

// Skin names become parts of file names (replays, ghosts).
bool IsSafeSkinName(const char *name)
{
	// Single dots are allowed further down, so ".." is ruled out here: "a.b" can pass, "a..b"
	// cannot.
	if (!M_IsPlainFileName(name) || std::strstr(name, ".."))
		return false;
	for (const char *c = name; *c; c++)
		if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != '-' && *c != '.')
			return false;
	return true;
}

// Accepts a number other than 0, or a word starting with Y or T in either case; "On" counts as
// false.
bool IsTrue(const char *value)
{
	return std::atoi(value) != 0 || std::toupper(static_cast<unsigned char>(value[0])) == 'Y' ||
		std::toupper(static_cast<unsigned char>(value[0])) == 'T';
}

// 1-9 from the low 8 bits of the number.
uint8_t Statistic(const char *value)
{
	// The cast comes before the clamp: 12 gives 9, 0 gives 1, but 259 wraps to 3, and -1 becomes
	// 255 and so 9.
	const uint8_t low = static_cast<uint8_t>(std::atoi(value));
	return static_cast<uint8_t>(std::clamp<int32_t>(low, 1, 9));
}

void SetFlag(skin_t &skin, uint32_t flag, const char *value)
{
	// A false value clears the bit, so the order of keys matters: a later "flags" key replaces the
	// whole set.
	skin.flags = IsTrue(value) ? skin.flags | flag : skin.flags & ~flag;
}

void ReadRivals(skin_t &skin, const char *value)
{
	// The list replaces an earlier one. Empty pieces take no place and names after the third are
	// ignored: ",Abc,,Def" gives "abc" and "def". Since blanks separate tokens, the names must be
	// joined by commas alone.
	std::memset(skin.rivals, 0, sizeof skin.rivals);
	int32_t count = 0;
	for (const char *piece = value; *piece && count < 3;)
	{
		const std::size_t length = std::strcspn(piece, ",");
		if (length)
			CopyName(skin.rivals[count++], Lower(std::string(piece, length)).c_str());
		piece += length;
		if (*piece == ',')
			piece++;
	}
}

// "DS" or a four-character prefix comes off a sound name.
const char *SoundNameOf(const char *text)
{
	// "DSgasp" gives "gasp" and "sfx_gasp" gives "gasp" too. A name of four characters or fewer
	// without "DS" leaves an empty string.
	if (std::toupper(static_cast<unsigned char>(text[0])) == 'D' &&
		std::toupper(static_cast<unsigned char>(text[1])) == 'S')
		return text + 2;
	return text + std::min<std::size_t>(std::strlen(text), 4);
}

// Looks for built-in sounds whose name matches the key and puts a new sound, with the row's
// singular and flags, into the skin's slot for each. False means that no row matched, so the
// caller can report an unknown key.
bool ReadSkinSound(skin_t &skin, const char *key, const char *value)
{
	const char *sound = SoundNameOf(key);
	const char *replacement = SoundNameOf(value);
	bool found = false;
	for (int32_t i = 0; i <= LASTSKINSOUNDCANDIDATE; i++)
	{
		const sfxinfo_t &row = S_sfx[i];
		if (!row.name || row.skinsound < 0 || row.skinsound >= NUMSKINSOUNDS || strcasecmp(row.name, sound))
			continue;
		found = true;
		if (!claimedsounds)
		{
			skin.soundsid[row.skinsound] = S_AddSoundFx(replacement, row.singular, row.flags, true);
			continue;
		}
		// A key repeated in the same lump gives its earlier sound back.
		const auto earlier = std::find(claimedsounds->begin(), claimedsounds->end(), skin.soundsid[row.skinsound]);
		// Built-in sounds, and those a patched skin already had, are not in the list and so are
		// left alone.
		if (earlier != claimedsounds->end())
		{
			S_RemoveSoundFx(*earlier);
			// The entry has to leave the list too, or a later refusal would remove the same sound
			// twice.
			claimedsounds->erase(earlier);
		}
		const int32_t added = S_TryAddSoundFx(replacement, row.singular, row.flags, true);
		// The throw leaves soundsid unchanged, which does no harm because the working skin is
		// dropped.
		if (added == sfx_None)
			throw LumpRefusal{std::string("Out of Sound Freeslots while allocating \"") + replacement +
				"\"\nLoad less addons to fix this."};
		skin.soundsid[row.skinsound] = added;
		claimedsounds->push_back(added);
	}
	return found;
}

void ReadFollowItem(skin_t &skin, const char *value)
{
	const int32_t type = get_number(value);
	// An unusable value keeps the follow item the skin had, and the lump is read on.
	if (type < 0 || type >= NUMMOBJTYPES)
	{
		CONS_Alert(ALERT_WARNING, "Skin '%s': follow item '%s' is not an object type\n", skin.name, value);
		return;
	}
	skin.followitem = type;
}

uint16_t ColorOr(uint16_t color, uint16_t fallback)
{
	// A zero from the colour lookup is replaced by the fallback.
	return color ? color : fallback;
}

// The built-in sound of each character slot.
void DefaultSounds(skin_t &skin)
{
	std::fill(std::begin(skin.soundsid), std::end(skin.soundsid), sfx_None);
	// Runs downwards so that the lowest sound number wins when several share a slot: with rows 40
	// and 12 on one slot, 40 is written first and 12 replaces it.
	for (int32_t i = LASTSKINSOUNDCANDIDATE; i >= 0; i--)
		if (S_sfx[i].skinsound >= 0 && S_sfx[i].skinsound < NUMSKINSOUNDS)
			skin.soundsid[S_sfx[i].skinsound] = i;
}

void SetDefaults(skin_t &skin, int32_t number, uint16_t wadnum)
{
	skin = skin_t{};
	// This name stays if the lump gives no usable one. It can't clash with a name from a lump,
	// because IsSafeSkinName refuses blanks.
	std::snprintf(skin.name, sizeof skin.name, "skin %u", static_cast<unsigned>(number));
	CopyName(skin.realname, "Someone");
	skin.kartspeed = skin.kartweight = 5;
	skin.starttranscolor = 96;
	skin.prefcolor = SKINCOLOR_GREEN;
	skin.supercolor = SKINCOLOR_SUPERGOLD1;
	skin.highresscale = FRACUNIT;
	DefaultSounds(skin);
	skin.wadnum = wadnum;
}

// ---------------------------------------------------------------- lump text

// Tokens split at line ends, "=" and blanks; "#" and "//" comment out the
// rest of their line.
std::vector<std::string> Tokenize(const std::string &text)
{
	// With "=" as a separator, "kartspeed = 5", "kartspeed=5" and "kartspeed 5" give the same two
	// tokens.
	constexpr std::string_view separators = "\r\n= \t";
	std::vector<std::string> tokens;
	std::size_t pos = 0;
	for (std::string_view word = M_NextWord(text, pos, separators); !word.empty();
		 word = M_NextWord(text, pos, separators))
	{
		// Checked at the start of a word only, so "abc#def" stays one token. A comment on the last
		// line has no line end to find, and min then moves pos to the end of the text.
		if (word[0] == '#' || word.substr(0, 2) == "//")
			pos = std::min(text.find_first_of("\r\n", pos), text.size());
		else
			tokens.emplace_back(word);
	}
	return tokens;
}

std::string LumpText(uint16_t wadnum, uint16_t lump)
{
	std::string text(W_LumpLengthPwad(wadnum, lump), '\0');
	if (!text.empty())
		W_ReadLumpPwad(wadnum, lump, text.data());
	// Cuts the text at the first zero byte, so padding behind it does not become tokens.
	text.resize(std::strlen(text.c_str()));
	return text;
}

const char *LumpName(uint16_t wadnum, uint16_t lump)
{
	return wadfiles[wadnum]->lumps[lump].name;
}

const char *WadName(uint16_t wadnum)
{
	return wadfiles[wadnum]->filename.c_str();
}

[[noreturn]] void SyntaxError(const char *who, const char *kind, uint16_t wadnum, uint16_t lump)
{
	char message[512];
	std::snprintf(message, sizeof message, "%s: syntax error in %s lump# %d(%s) in WAD %s\n", who, kind, lump,
		LumpName(wadnum, lump), WadName(wadnum));
	throw LumpRefusal{message};
}

// The first lump from start whose name begins with prefix (any case); the
// lump count when none does.
uint16_t FindPrefix(uint16_t wadnum, const char *prefix, uint32_t start)
{
	// A start at or beyond the last lump gives the lump count, which ends the callers' loops.
	// start is 32 bits wide so that their lump + 1 can't wrap.
	const resourcefile_t *file = wadfiles[wadnum];
	const std::size_t length = std::strlen(prefix);
	for (uint32_t i = start; i < file->numlumps; i++)
		if (!strncasecmp(file->lumps[i].name, prefix, length))
			return static_cast<uint16_t>(i);
	return file->numlumps;
}

// Whether a stored (lower-case) skin name equals a name in any case.
bool SameName(const char *stored, const char *name)
{
	for (;; stored++, name++)
	{
		// Only the searched name is folded, and only A to Z, so stored names have to be lower-case
		// already. The shared terminator ends the loop, so a name that merely begins alike does
		// not match.
		char c = *name;
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
		if (*stored != c)
			return false;
		if (!c)
			return true;
	}
}

// Loaded skins by name hash: open addressing with linear probing, twice as
// many slots as skins can exist. Each slot keeps a copy of its skin's hash
// and name, so a lookup stays inside this small table.
class SkinIndex
{
public:
	void Clear()
	{
		for (Slot &slot : slots_)
			slot = Slot{};
	}
	// Needs the skin's name and namehash to be final, since the slot holds copies of both.
	void Add(int32_t skinnum)
	{
		const skin_t &skin = skins[skinnum];
		uint32_t slot = skin.namehash & kMask;
		// Probing wraps at the end: a hash of 1023 starts at slot 511, and if that is taken the
		// next is 512 & 511 = 0. Free slots remain because the table is larger than the number of
		// skins.
		while (slots_[slot].skin != kEmpty)
			slot = (slot + 1) & kMask;
		slots_[slot].hash = skin.namehash;
		slots_[slot].skin = static_cast<int16_t>(skinnum);
		std::memcpy(slots_[slot].name, skin.name, sizeof skin.name);
	}
	int32_t Find(const char *name) const
	{
		// Must use the same function and length as Commit, or stored hashes would not match.
		const uint32_t hash = quickncasehash(name, SKINNAMESIZE);
		// An empty slot ends the search, so single entries can't simply be blanked: skins stored
		// further along the same run would be lost. Clear empties the whole table instead.
		for (uint32_t slot = hash & kMask; slots_[slot].skin != kEmpty; slot = (slot + 1) & kMask)
			if (slots_[slot].hash == hash && SameName(slots_[slot].name, name))
				return slots_[slot].skin;
		return -1;
	}

private:
	// Must be a power of two for kMask to work as a remainder.
	static constexpr uint32_t kSize = 512;
	static constexpr uint32_t kMask = kSize - 1;
	static constexpr int16_t kEmpty = -1;
	struct Slot
	{
		uint32_t hash = 0;
		int16_t skin = kEmpty;
		char name[SKINNAMESIZE + 1] = {};
	};
	Slot slots_[kSize];
};

SkinIndex &Index()
{
	static SkinIndex index;
	return index;
}

// The loaded skin with this name; -1 when none.
int32_t FindSkin(const char *name)
{
	return Index().Find(name);
}

void ReadName(skin_t &skin, int32_t number, const char *value, bool realnameset, uint16_t wadnum, uint16_t lump)
{
	// A refused name leaves the skin with the name it had, and the lump is still loaded.
	if (!IsSafeSkinName(value))
	{
		CONS_Alert(ALERT_WARNING, "R_AddSkins: invalid skin name '%s' in S_SKIN lump #%d (WAD %s)\n", value, lump,
			WadName(wadnum));
		return;
	}
	char wanted[SKINNAMESIZE + 1];
	CopyName(wanted, Lower(value).c_str());
	if (FindSkin(wanted) < 0)
		CopyName(skin.name, wanted);
	else
	{
		char candidate[SKINNAMESIZE + 1];
		// A taken name gets the skin number appended: "foo" as skin 12 becomes "foo12". If that is
		// taken as well, or the name is so long that the number is cut off, the skin keeps its
		// previous name.
		std::snprintf(candidate, sizeof candidate, "%s%d", Lower(value).c_str(), number);
		if (FindSkin(candidate) < 0)
			CopyName(skin.name, candidate);
	}
	// The display name follows the name unless a "realname" key came before; one that comes later
	// overwrites it.
	if (!realnameset)
		SetRealname(skin, skin.name);
}

// ---------------------------------------------------------------- sprites

void FreeSprites(skin_t &skin)
{
	for (spritedefinition_t &definition : skin.sprites)
		R_FreeSpriteDef(&definition);
}

// Gives the skin copies of its own sprite lists, so a working copy can change
// them without touching the original's. The rolled copies stay the original's
// (each is freed with the frame that owns it); the working copy rolls its own.
void DuplicateSprites(skin_t &skin)
{
	for (spritedefinition_t &definition : skin.sprites)
	{
		if (!definition.numframes)
			continue;
		// The frames are copied as plain bytes, so the patches they refer to are still shared with
		// the original.
		const std::size_t bytes = definition.numframes * sizeof *definition.framelist;
		auto *copy = static_cast<spriteframeinfo_t *>(Z_Malloc(bytes, ZT_STATIC, nullptr));
		std::memcpy(copy, definition.framelist, bytes);
		for (uint64_t f = 0; f < definition.numframes; f++)
			std::memset(copy[f].rolledpatches, 0, sizeof copy[f].rolledpatches);
		definition.framelist = copy;
	}
}

// Lumps after lump: fills the working skin and refuses it when it has no
// STIN frames.
uint16_t LoadSprites(uint16_t wadnum, uint16_t lump, skin_t &skin)
{
	uint16_t first = lump, last = 0;
	R_LoadSkinSprites(wadnum, &first, &last, &skin);
	// A patch works on copied lists, so it passes with the original's frames even if it brings no
	// sprites itself.
	if (!skin.sprites[0].numframes)
	{
		char message[256];
		std::snprintf(message, sizeof message, "R_LoadSkinSprites: no frames found for sprite SPR2_%s\n", spr2names[0]);
		throw LumpRefusal{message};
	}
	return last;
}

// A refused lump: fatal in a base archive, else reported.
void Refuse(const LumpRefusal &refusal, uint16_t wadnum)
{
	// Startup archives end the program here, so the callers' clean-up after Refuse matters for the
	// other archives.
	if (wadfiles[wadnum]->startup)
		I_Error("%s", refusal.message.c_str());
	CONS_Alert(ALERT_ERROR, "%s", refusal.message.c_str());
}

void ReleaseSounds(const std::vector<int32_t> &sounds)
{
	for (int32_t sfx : sounds)
		S_RemoveSoundFx(sfx);
}

// Makes the skin number n with what the working record holds.
void Commit(skin_t &working, int32_t n)
{
	// The hash is taken from the final name and must be set before Index().Add uses it.
	working.namehash = quickncasehash(working.name, SKINNAMESIZE);
	// The sprite lists now belong to the table entry, so FreeSprites must not be called on the
	// working record after this.
	skins[n] = working;
	skins[n].sprinfo = static_cast<spriteinfo_t *>(
		Z_Calloc(sizeof(spriteinfo_t) * NUMPLAYERSPRITES * 2, ZT_STATIC, nullptr));
	// The list points at the name inside the table instead of a copy. For skin 0 this fills entry
	// 1 and moves the end mark to entry 2.
	Forceskin_cons_t[n + 1] = {n, skins[n].name};
	Forceskin_cons_t[n + 2] = {0, nullptr};
	skin_hooks.take_over_unloaded(&skins[n], n);
	Index().Add(n);
	numskins = n + 1;
}

// Reads one S_SKIN lump into working; returns the end of its sprite range.
uint16_t ReadSkinLump(uint16_t wadnum, uint16_t lump, skin_t &working)
{
	const std::vector<std::string> tokens = Tokenize(LumpText(wadnum, lump));
	bool realnameset = false;
	for (std::size_t i = 0; i < tokens.size(); i += 2)
	{
		// A key without a value refuses the lump: with 5 tokens, i = 4 has no partner. The pairs
		// before it have changed the working record only.
		if (i + 1 >= tokens.size())
			SyntaxError("R_AddSkins", "S_SKIN", wadnum, lump);
		const char *key = tokens[i].c_str();
		const char *value = tokens[i + 1].c_str();
		if (!strcasecmp(key, "name"))
			ReadName(working, numskins, value, realnameset, wadnum, lump);
		else if (!strcasecmp(key, "realname"))
		{
			SetRealname(working, value);
			realnameset = true;
		}
		else if (!R_ProcessPatchableFields(&working, key, value))
			CONS_Debug(DBG_SETUP, "R_AddSkins: Unknown keyword '%s' in S_SKIN lump #%d (WAD %s)\n", key, lump,
				WadName(wadnum));
	}
	return LoadSprites(wadnum, lump, working);
}

// Reads one P_SKIN lump into a copy of its skin and replaces the skin with it.
void PatchSkinLump(uint16_t wadnum, uint16_t lump, bool quiet)
{
	const std::vector<std::string> tokens = Tokenize(LumpText(wadnum, lump));
	// The first pair must name the skin, because the working copy can't be made before it is
	// known.
	if (tokens.empty() || strcasecmp(tokens[0].c_str(), "name"))
	{
		CONS_Debug(DBG_SETUP, "R_PatchSkins: no skin name given in P_SKIN lump #%d (WAD %s)\n", lump, WadName(wadnum));
		return;
	}
	if (tokens.size() < 2)
		SyntaxError("R_PatchSkins", "P_SKIN", wadnum, lump);
	const int32_t number = FindSkin(Lower(tokens[1]).c_str());
	if (number < 0)
	{
		CONS_Debug(DBG_SETUP, "R_PatchSkins: unknown skin name in P_SKIN lump# %d(%s) in WAD %s\n", lump,
			LumpName(wadnum, lump), WadName(wadnum));
		return;
	}
	// The name is not among the keys a patch can set, so the index and the hash stay valid when
	// the copy goes back.
	auto working = std::make_unique<skin_t>(skins[number]);
	DuplicateSprites(*working);
	try
	{
		for (std::size_t i = 2; i < tokens.size(); i += 2)
		{
			if (i + 1 >= tokens.size())
				SyntaxError("R_PatchSkins", "P_SKIN", wadnum, lump);
			const char *key = tokens[i].c_str();
			const char *value = tokens[i + 1].c_str();
			if (!strcasecmp(key, "realname"))
				SetRealname(*working, value);
			else if (!R_ProcessPatchableFields(working.get(), key, value))
				CONS_Debug(DBG_SETUP, "R_PatchSkins: Unknown keyword '%s' in P_SKIN lump #%d (WAD %s)\n", key, lump,
					WadName(wadnum));
		}
		LoadSprites(wadnum, lump, *working);
	}
	catch (...)
	{
		// Frees the copied lists and throws on, so that R_PatchSkins can release the sounds and
		// report the lump.
		FreeSprites(*working);
		throw;
	}
	// The old lists must go before the assignment overwrites the last pointers to them.
	FreeSprites(skins[number]);
	skins[number] = *working;
	if (!quiet)
		CONS_Printf("Patched skin '%s'\n", skins[number].name);
}
} // namespace

// Handles the keys that both lump types share and tries an unknown one as a sound name.
// "highresscale" becomes fixed point, so 0.5 is stored as 32768.
bool R_ProcessPatchableFields(skin_t *skin, const char *key, const char *value)
{
	if (!strcasecmp(key, "rivals"))
		ReadRivals(*skin, value);
	else if (!strcasecmp(key, "startcolor"))
		skin->starttranscolor = static_cast<uint8_t>(std::atoi(value));
	else if (!strcasecmp(key, "flags"))
		skin->flags = static_cast<uint32_t>(get_number(value));
	else if (!strcasecmp(key, "followitem"))
		ReadFollowItem(*skin, value);
	else if (!strcasecmp(key, "prefcolor"))
		skin->prefcolor = ColorOr(R_GetColorByName(value), SKINCOLOR_GREEN);
	else if (!strcasecmp(key, "prefoppositecolor"))
		skin->prefoppositecolor = ColorOr(R_GetColorByName(value), SKINCOLOR_GREEN);
	else if (!strcasecmp(key, "supercolor"))
		skin->supercolor = ColorOr(R_GetSuperColorByName(value), SKINCOLOR_SUPERGOLD1);
	else if (!strcasecmp(key, "highresscale"))
		skin->highresscale = static_cast<fixed16_t>(std::strtof(value, nullptr) * 65536.0f);
	else if (!strcasecmp(key, "kartspeed"))
		skin->kartspeed = Statistic(value);
	else if (!strcasecmp(key, "kartweight"))
		skin->kartweight = Statistic(value);
	else if (!strcasecmp(key, "MACHINE"))
		SetFlag(*skin, SF_MACHINE, value);
	else if (!strcasecmp(key, "IRONMAN"))
		SetFlag(*skin, SF_IRONMAN, value);
	else if (!strcasecmp(key, "BADNIK"))
		SetFlag(*skin, SF_BADNIK, value);
	else
		return ReadSkinSound(*skin, key, value);
	// A known key counts as handled even if its value was replaced or ignored.
	return true;
}

// *lump comes in as the header lump and goes out as the first lump after it; *lastlump is the
// exclusive end. With S_SKIN lumps at 10 and 18 and no other boundary between them, the range is
// 11 up to 18. A header directly followed by a boundary gives an empty range.
void R_LoadSkinSprites(uint16_t wadnum, uint16_t *lump, uint16_t *lastlump, skin_t *skin)
{
	*lump = static_cast<uint16_t>(*lump + 1);
	const uint16_t first = *lump;
	uint16_t end = wadfiles[wadnum]->numlumps;
	for (const char *name : {"S_END", "S_START"})
		end = std::min(end, W_CheckNumForNamePwad(name, wadnum, first));
	end = std::min(end, W_FindNextEmptyInPwad(wadnum, first));
	end = std::min(end, FindPrefix(wadnum, "S_SKIN", first));
	end = std::min(end, FindPrefix(wadnum, "P_SKIN", first));
	*lastlump = std::max(end, first);
	for (int32_t set = 0; set < free_spr2; set++)
		R_AddSingleSpriteDef(spr2names[set], &skin->sprites[set], wadnum, first, *lastlump);
}

void R_AddSkins(uint16_t wadnum, bool quiet)
{
	const uint16_t numlumps = wadfiles[wadnum]->numlumps;
	// The search resumes at lump without adding 1, so each way through the body must move it past
	// the header: success sets it to the end of the sprites, and the other two branches add 1.
	for (uint32_t lump = FindPrefix(wadnum, "S_SKIN", 0); lump < numlumps; lump = FindPrefix(wadnum, "S_SKIN", lump))
	{
		if (numskins >= MAXSKINS)
		{
			CONS_Debug(DBG_RENDER, "ignored skin (%d skins maximum)\n", MAXSKINS);
			lump++;
			continue;
		}
		auto working = std::make_unique<skin_t>();
		SetDefaults(*working, numskins, wadnum);
		std::vector<int32_t> sounds;
		claimedsounds = &sounds;
		try
		{
			// A throw skips the assignment, so lump still names the refused header in the handler.
			lump = ReadSkinLump(wadnum, static_cast<uint16_t>(lump), *working);
		}
		catch (const LumpRefusal &refusal)
		{
			claimedsounds = nullptr;
			// The working record never reached the table, so nothing else would free its sprites
			// and sounds.
			FreeSprites(*working);
			ReleaseSounds(sounds);
			Refuse(refusal, wadnum);
			lump++;
			continue;
		}
		claimedsounds = nullptr;
		Commit(*working, numskins);
		if (!quiet)
			CONS_Printf("Added skin '%s'\n", skins[numskins - 1].name);
	}
}

void R_PatchSkins(uint16_t wadnum, bool quiet)
{
	const uint16_t numlumps = wadfiles[wadnum]->numlumps;
	// Unlike R_AddSkins, this steps just one lump on, whatever the patch did.
	for (uint32_t lump = FindPrefix(wadnum, "P_SKIN", 0); lump < numlumps;
		 lump = FindPrefix(wadnum, "P_SKIN", lump + 1))
	{
		std::vector<int32_t> sounds;
		claimedsounds = &sounds;
		try
		{
			PatchSkinLump(wadnum, static_cast<uint16_t>(lump), quiet);
		}
		catch (const LumpRefusal &refusal)
		{
			ReleaseSounds(sounds);
			Refuse(refusal, wadnum);
		}
		claimedsounds = nullptr;
	}
}

// R_InitSkins calls this and the next hook, if set, once the skins of all archives are loaded.
void (*R_ReloadFacesHook)() = nullptr;
void (*R_ConditionSetsHook)() = nullptr;

void R_InitSkins()
{
	R_ClearSkins();
	for (uint16_t wadnum = 0; wadnum < numwadfiles; wadnum++)
	{
		R_AddSkins(wadnum, true);
		R_PatchSkins(wadnum, true);
		R_LoadSpriteInfoLumps(wadnum, wadfiles[wadnum]->numlumps);
		// Counts the skins of the archives up to and including number mainwads.
		if (wadnum == mainwads)
			g_discord_skins = numskins;
	}
	if (R_ReloadFacesHook)
		R_ReloadFacesHook();
	if (R_ConditionSetsHook)
		R_ConditionSetsHook();
}

void R_ClearSkins()
{
	// Must run while numskins still tells which entries own sprites and a sprinfo block.
	for (int32_t i = 0; i < numskins; i++)
	{
		FreeSprites(skins[i]);
		Z_Free(skins[i].sprinfo);
		skins[i] = skin_t{};
	}
	numskins = 0;
	Index().Clear();
	Forceskin_cons_t[1] = {0, nullptr};
	// The remembered number would point to a different skin after a reload.
	botdefaultskin = -1;
	g_discord_skins = 0;
	claimedsounds = nullptr;
}

int32_t R_SkinAvailableEx(const char *name, bool demoskins)
{
	// During playback a match gives a position in the demo's own list, not in skins. A name
	// missing there falls through to the loaded skins, whose numbers count differently.
	if (demoskins && demo.playback && demo.skinlist)
	{
		const uint32_t hash = quickncasehash(name, SKINNAMESIZE);
		for (int32_t i = 0; i < demo.numskins; i++)
			if (demo.skinlist[i].namehash == hash && !strcasecmp(demo.skinlist[i].name, name))
				return i;
	}
	return FindSkin(name);
}

int32_t R_SkinAvailable(const char *name)
{
	return R_SkinAvailableEx(name, true);
}

const char *R_SkinName(int32_t skinnum)
{
	// A number out of range gives an empty name, so the result is never null. The pointer leads
	// into the table and its text changes when the skins are cleared.
	return skinnum >= 0 && skinnum < numskins ? skins[skinnum].name : "";
}

uint8_t R_BotDefaultSkin()
{
	if (demo.playback)
	{
		// Not remembered, since the number may belong to the demo's list; 255 means that the skin
		// was not found.
		const int32_t found = R_SkinAvailableEx(kBotDefaultSkinName, true);
		return found < 0 ? 255 : static_cast<uint8_t>(found);
	}
	// Searched once and then kept until R_ClearSkins. Without a match, skin 0 is used.
	if (botdefaultskin == -1)
		botdefaultskin = std::max(R_SkinAvailableEx(kBotDefaultSkinName, false), 0);
	return static_cast<uint8_t>(botdefaultskin);
}
