/*
 * Turns the text of sprite information lumps into records for the global sprite table and for the
 * skins' own tables. Each definition builds up one working record, and every frame block in it
 * queues a full copy in the list behind pending. The queue is committed only after reading ends,
 * so a thrown Refusal discards the whole lump, while a syntax error keeps what was queued before
 * it. The tokenizer's position and pending are shared, so lumps must be parsed one at a time, and
 * the skins they name must already be loaded.
 */
#include "resources/r_spriteinfo.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "core/m_tokenizer.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

spriteinfo_t spriteinfo[NUMSPRITES];

namespace
{
// Both markers are one past the last valid index, so they can never be mistaken for a found entry.
constexpr int32_t NO_SPRITE = NUMSPRITES;
constexpr int32_t NO_SPRITE2 = NUMPLAYERSPRITES;
constexpr int32_t MAXSKINSPERDEFINITION = 255;
constexpr const char *kPrefix = "Error parsing SPRTINFO lump: ";

// Brightmap names, kept for the whole run so that records sharing or
// replacing a name never point at freed text.
std::set<std::string> &BrightmapNames()
{
	static std::set<std::string> names;
	return names;
}

// The bright-map names scripts gave, one per record's frame: a new name frees the one before.
std::unordered_map<const char **, std::string> &ScriptBrightmaps()
{
	static std::unordered_map<const char **, std::string> names;
	return names;
}

const char *InternBrightmap(const std::string &name)
{
	// Inserting a name already present returns the existing entry, so equal names share one
	// pointer. The set never moves its strings when it grows, which keeps the pointers handed out
	// earlier valid.
	return BrightmapNames().insert(name).first->c_str();
}

// The next token of the lump being read (of text, when given: its first),
// or false at its end.
bool NextToken(std::string &out, const char *text = nullptr)
{
	const M_Token token(M_GetToken(text));
	// At the end of the text out keeps its old value, so callers must test the result before they
	// use the token.
	if (token)
		out = token.get();
	return token != nullptr;
}

bool Is(const std::string &token, const char *keyword)
{
	return !strcasecmp(token.c_str(), keyword);
}

// Thrown for a lump that may not be used at all (its skin is not loaded).
struct Refusal
{
	std::string message;
};

// One application of the working record to its targets, held until the lump
// is known to be usable.
struct Application
{
	// A copy, not a reference: the working record goes on changing as later frames are read, and
	// this entry must keep its state at the time it was queued.
	spriteinfo_t record;
	bool sprite2;
	int32_t number;             // sprite or sprite2 number; -1 for every one
	bool allskins;              // sprite2: every loaded skin
	std::vector<int32_t> skins; // sprite2: the listed skins
};

// What one SPRITE or SPRITE2 definition has read so far.
struct DefinitionState
{
	bool sprite2 = false;
	int32_t number = NO_SPRITE;
	bool every = false;
	bool allskins = false;
	std::vector<int32_t> skins;
	// Starts zeroed, so a frame that is never mentioned has a pivot of 0/0 rather than
	// SPRINFO_NOT_GIVEN. Only its bit in available tells whether a pivot was given.
	spriteinfo_t working{};
	std::string name;
};

// Points at a vector local to R_ParseSPRTINFOLump and is null outside its reading phase. Apply
// uses it unchecked, so the parsing functions may run only during that phase.
std::vector<Application> *pending;

// Both strings are always passed on; a format with fewer %s simply ignores the rest.
void Warn(const char *format, const std::string &a = {}, const std::string &b = {})
{
	const std::string text = std::string(kPrefix) + format;
	CONS_Alert(ALERT_WARNING, text.c_str(), a.c_str(), b.c_str());
}

// The axis a word names, or -1 for a word that names none.
int32_t AxisNamed(const std::string &word)
{
	static constexpr struct
	{
		const char *word;
		int32_t axis;
	} kAxes[] = {{"X", 0}, {"XAXIS", 0}, {"ROLL", 0}, {"Y", 1}, {"YAXIS", 1}, {"PITCH", 1}, {"Z", 2}, {"ZAXIS", 2},
		{"YAW", 2}};
	for (const auto &entry : kAxes)
		if (Is(word, entry.word))
			return entry.axis;
	return -1;
}

// Reads the keys of a frame block after its "{"; false after a warning.
bool ReadFrameKeys(int32_t &x, int32_t &y, int32_t &axis, const char *&brightmap)
{
	std::string token;
	if (!NextToken(token))
	{
		Warn("Unexpected end of file where sprite info should be\n");
		return false;
	}
	const auto value = [&](std::string &out) {
		if (NextToken(out))
			return true;
		Warn("Unexpected end of file where sprite info or right curly brace should be\n");
		return false;
	};
	// Each turn handles one key with its value and then fetches the next token. An unknown word is
	// skipped alone and without a warning, so in "FOO 12 XPIVOT 4" both FOO and 12 are passed over
	// and the pivot is still read.
	while (token != "}")
	{
		std::string v;
		const bool key = Is(token, "XPIVOT") || Is(token, "YPIVOT") || Is(token, "ROTAXIS") || Is(token, "BRIGHTMAP");
		if (key && !value(v))
			return false;
		// Text that is not a number reads as 0, and the value is cut to 16 bits: 40000 becomes
		// -25536. A written -32768 equals SPRINFO_NOT_GIVEN and so counts as missing.
		if (Is(token, "XPIVOT"))
			x = static_cast<int16_t>(std::atoi(v.c_str()));
		else if (Is(token, "YPIVOT"))
			y = static_cast<int16_t>(std::atoi(v.c_str()));
		else if (Is(token, "ROTAXIS"))
			axis = AxisNamed(v) < 0 ? axis : AxisNamed(v);
		else if (Is(token, "BRIGHTMAP"))
			brightmap = InternBrightmap(v);
		if (!value(token))
			return false;
	}
	return true;
}

// Queues the whole working record for its targets.
bool Apply(const DefinitionState &state)
{
	if (state.sprite2 && !state.allskins && state.skins.empty())
	{
		Warn("No skins specified in this sprite2 definition\n");
		return false;
	}
	pending->push_back(
		Application{state.working, state.sprite2, state.every ? -1 : state.number, state.allskins, state.skins});
	return true;
}

bool R_ParseSpriteInfoFrame(DefinitionState &state, bool isdefault)
{
	int32_t frame = SPRINFO_DEFAULT_PIVOT;
	std::string token;
	if (!isdefault)
	{
		if (!NextToken(token))
		{
			Warn("Unexpected end of file where sprite frame should be\n");
			return false;
		}
		// A frame name is exactly one character; anything longer takes the same error path as an
		// unknown character.
		frame = token.size() == 1 ? R_SpriteFrameNumber(token[0]) : -1;
		if (frame < 0)
		{
			Warn("Invalid frame \"%s\"\n", token);
			return false;
		}
	}
	// One token has to be read ahead to see whether a block follows. A frame name that ends the
	// text is therefore an error, even though the block is optional.
	if (!NextToken(token))
	{
		Warn("Missing sprite info\n");
		return false;
	}
	int32_t x = SPRINFO_NOT_GIVEN, y = SPRINFO_NOT_GIVEN, axis = 0;
	const char *brightmap = nullptr;
	if (token == "{")
	{
		if (!ReadFrameKeys(x, y, axis, brightmap))
			return false;
	}
	else
		M_UnGetToken(); // a frame without a block: the token belongs to the definition
	spriteinfo_t &working = state.working;
	working.pivot[frame] = {x, y, axis};
	working.brightmap[frame] = brightmap;
	// One coordinate is enough to mark the pivot as given; the other then stays at
	// SPRINFO_NOT_GIVEN. Frame 10 sets bit 2 of byte 1, and the default, 64, sets bit 0 of byte 8,
	// which is why the array has nine bytes.
	if (x != SPRINFO_NOT_GIVEN || y != SPRINFO_NOT_GIVEN)
		working.available[frame >> 3] |= static_cast<uint8_t>(1u << (frame & 7));
	return Apply(state);
}

// The number of a four-letter name in a name table, or none.
int32_t FindName(const char (*names)[5], int32_t count, const std::string &name, int32_t none)
{
	// Blank table entries are skipped, and the first match wins. The comparison respects case, so
	// ReadName converts the name to upper case beforehand.
	for (int32_t i = 0; i < count; i++)
		if (names[i][0] && !std::strncmp(names[i], name.c_str(), 4))
			return i;
	return none;
}

// An unknown skin or a missing name throws and so drops the whole lump, whereas exceeding the skin
// limit only returns false and keeps the queued records. A "*" takes precedence over listed names,
// because Commit looks at allskins first.
bool ReadSkin(DefinitionState &state)
{
	std::string token;
	if (!NextToken(token))
		throw Refusal{std::string(kPrefix) + "Unexpected end of file where skin frame should be"};
	if (token == "*")
	{
		state.allskins = true;
		return true;
	}
	std::transform(token.begin(), token.end(), token.begin(), [](unsigned char c) { return std::tolower(c); });
	const int32_t skin = R_SkinAvailableEx(token.c_str(), false);
	if (skin < 0)
		throw Refusal{std::string(kPrefix) + "Unknown skin \"" + token + "\""};
	if (static_cast<int32_t>(state.skins.size()) >= MAXSKINSPERDEFINITION)
	{
		Warn("More than 255 skins listed for sprite \"%s\"\n", state.name);
		return false;
	}
	state.skins.push_back(skin);
	return true;
}

bool ReadName(DefinitionState &state)
{
	std::string token;
	if (!NextToken(token))
	{
		Warn("Unexpected end of file where sprite name should be\n");
		return false;
	}
	if (token == "*")
	{
		// The number stays at its "none" marker here; Apply queues -1 in its place when every is
		// set.
		state.every = true;
		state.name = token;
		return true;
	}
	if (token.size() != 4)
	{
		Warn("Sprite name \"%s\" isn't 4 characters long\n", token);
		return false;
	}
	std::transform(token.begin(), token.end(), token.begin(), [](unsigned char c) { return std::toupper(c); });
	state.name = token;
	if (state.sprite2)
		state.number = FindName(spr2names, NUMPLAYERSPRITES, token, NO_SPRITE2);
	else
		state.number = FindName(sprnames, NUMSPRITES, token, NO_SPRITE);
	if (state.number == (state.sprite2 ? NO_SPRITE2 : NO_SPRITE))
	{
		Warn(state.sprite2 ? "Unknown sprite2 name \"%s\"\n" : "Unknown sprite name \"%s\"\n", token);
		return false;
	}
	return true;
}

bool R_ParseSpriteInfo(bool sprite2)
{
	DefinitionState state;
	state.sprite2 = sprite2;
	state.number = sprite2 ? NO_SPRITE2 : NO_SPRITE;
	if (!ReadName(state))
		return false;
	std::string token;
	if (!NextToken(token))
	{
		Warn("Unexpected end of file where open curly brace for sprite \"%s\" should be\n", state.name);
		return false;
	}
	if (token != "{")
	{
		Warn("Expected \"{\" for sprite \"%s\", got \"%s\"\n", state.name, token);
		return false;
	}
	if (!NextToken(token))
	{
		Warn("Unexpected end of file where definition for sprite \"%s\" should be\n", state.name);
		return false;
	}
	// All frames of the definition share one working record, so the last one queued contains them
	// all. A definition without FRAME or DEFAULT queues nothing and changes no table.
	while (token != "}")
	{
		bool ok;
		if (Is(token, "SKIN") && sprite2)
			ok = ReadSkin(state);
		else if (Is(token, "SKIN"))
		{
			Warn("\"SKIN\" token found outside of a sprite2 definition\n");
			ok = false;
		}
		else if (Is(token, "FRAME") || Is(token, "DEFAULT"))
			ok = R_ParseSpriteInfoFrame(state, Is(token, "DEFAULT"));
		else
		{
			Warn("Unknown keyword \"%s\" in sprite %s\n", token, state.name);
			ok = false;
		}
		if (!ok)
			return false;
		if (!NextToken(token))
		{
			Warn("Unexpected end of file where sprite info or right curly brace for sprite \"%s\" should be\n",
				state.name);
			return false;
		}
	}
	return true;
}

void ApplyToSkin(const Application &application, int32_t skin)
{
	// The wildcard fills the first NUMPLAYERSPRITES records and leaves the second half of the
	// block as it was. The skin's sprinfo must already be allocated.
	if (application.number < 0)
		for (int32_t set = 0; set < NUMPLAYERSPRITES; set++)
			skins[skin].sprinfo[set] = application.record;
	else
		skins[skin].sprinfo[application.number] = application.record;
}

// A record replaces its target whole instead of merging with it: after two definitions of the same
// sprite, only the frames of the later one remain.
void Commit(const Application &application)
{
	if (!application.sprite2)
	{
		if (application.number < 0)
			std::fill(std::begin(spriteinfo), std::end(spriteinfo), application.record);
		else
			spriteinfo[application.number] = application.record;
		return;
	}
	if (application.allskins)
		for (int32_t skin = 0; skin < numskins; skin++)
			ApplyToSkin(application, skin);
	else
		for (int32_t skin : application.skins)
			ApplyToSkin(application, skin);
}

// Reads the lump's definitions into the pending list; a syntax error ends the reading
// with a warning and keeps what came before it.
void ReadDefinitions(const char *text)
{
	std::string token;
	// Only this first call passes the text; the later ones continue from where the tokenizer
	// stopped. Empty text returns without queuing anything.
	if (!NextToken(token, text))
		return;
	for (;;)
	{
		bool ok;
		if (Is(token, "SPRITE"))
			ok = R_ParseSpriteInfo(false);
		else if (Is(token, "SPRITE2"))
			ok = R_ParseSpriteInfo(true);
		else
		{
			Warn("Unknown keyword \"%s\"\n", token);
			ok = false;
		}
		if (!ok || !NextToken(token))
			return;
	}
}
} // namespace

int32_t R_SpriteFrameNumber(char c)
{
	if (c >= 'A' && c <= 'Z')
		return c - 'A';
	if (c >= '0' && c <= '9')
		return c - '0' + 26;
	if (c >= 'a' && c <= 'z')
		return c - 'a' + 36;
	if (c == '!')
		return 62;
	if (c == '@')
		return 63;
	return -1;
}

char R_SpriteFrameCharacter(int32_t frame)
{
	if (frame < 26)
		return static_cast<char>('A' + frame);
	if (frame < 36)
		return static_cast<char>('0' + frame - 26);
	if (frame < 62)
		return static_cast<char>('a' + frame - 36);
	return frame == 62 ? '!' : '@';
}

bool R_ParseSPRTINFOLump(uint16_t wadnum, uint16_t lumpnum)
{
	const std::size_t size = W_LumpLengthPwad(wadnum, lumpnum);
	// The string adds the terminating zero that the tokenizer relies on and that lump data need
	// not contain.
	std::string text(size, '\0');
	if (size)
		W_ReadLumpPwad(wadnum, lumpnum, text.data());
	std::vector<Application> applications;
	pending = &applications;
	try
	{
		ReadDefinitions(text.c_str());
	}
	catch (const Refusal &refusal)
	{
		// The list is about to go out of scope, so the pointer to it is cleared before anything
		// else is done.
		pending = nullptr;
		// The same refusal is a fatal error for an archive loaded at startup, but for an add-on it
		// only costs this one lump.
		if (wadfiles[wadnum]->startup)
			I_Error("%s", refusal.message.c_str());
		CONS_Alert(ALERT_ERROR, "%s (%s|%s)\n", refusal.message.c_str(), wadfiles[wadnum]->filename.c_str(),
			wadfiles[wadnum]->lumps[lumpnum].fullname.c_str());
		return false;
	}
	pending = nullptr;
	// Committing in reading order is what lets later definitions override earlier ones.
	for (const Application &application : applications)
		Commit(application);
	return true;
}

void R_LoadSpriteInfoLumps(uint16_t wadnum, uint16_t numlumps)
{
	for (uint16_t lump = 0; lump < numlumps; lump++)
	{
		const char *name = W_CheckNameForNumPwad(wadnum, lump);
		// The result of the parse is ignored, so a refused lump does not keep the following ones
		// from being read.
		if (name && (!std::strcmp(name, "SPRTINFO") || !std::strncmp(name, "SPR_", 4)))
			R_ParseSPRTINFOLump(wadnum, lump);
	}
}

void R_ClearSpriteInfo()
{
	// The sprite records are blanked before the script names are freed, so that none of them is
	// left pointing at released text.
	std::fill(std::begin(spriteinfo), std::end(spriteinfo), spriteinfo_t{});
	ScriptBrightmaps().clear();
	pending = nullptr;
}

void R_SetSpriteBrightmap(spriteinfo_t &info, int32_t frame, const char *name)
{
	const char **slot = &info.brightmap[frame];
	// The slot's address is the key, so setting the same frame of the same record again reuses its
	// string. The assignment may move the text, so the slot has to be refreshed afterwards.
	std::string &owned = ScriptBrightmaps()[slot];
	owned = name;
	*slot = owned.c_str();
}
