/*
 * Turns the text form of a map into the level's vertexes, sectors, lines, sides and things, in two
 * passes over the same tokens. TextmapCount checks the namespace, reads the version, counts the
 * blocks of each kind and notes where each one continues. The level arrays must then hold that
 * many entries before P_LoadTextmap runs. It goes back to each noted position, sets defaults, and
 * hands each key and value to the handler for that kind. Sector colours and plane equations
 * collect in shared scratch variables until TextmapFinishSector uses them.
 */
#include "world/p_udmf.h"

#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "resources/r_textures.h"
#include "sdl/i_system.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"

namespace
{

constexpr int32_t UDMF_CURRENT_VERSION = 1;

// The values index the keyword, counter and position tables alike, so a new kind needs an entry at
// the same place in each of them.
enum BlockKind
{
	BLOCK_THING,
	BLOCK_LINEDEF,
	BLOCK_SIDEDEF,
	BLOCK_VERTEX,
	BLOCK_SECTOR,
	NUM_BLOCK_KINDS,
};

const char *const blockKeywords[NUM_BLOCK_KINDS] = {"thing", "linedef", "sidedef", "vertex", "sector"};

// Gives the address of the level's own counter, so counting a block directly changes the size that
// the loaders later loop over.
std::size_t *BlockCount(BlockKind kind)
{
	std::size_t *const counts[NUM_BLOCK_KINDS] = {&nummapthings, &numlines, &numsides, &numvertexes, &numsectors};
	return counts[kind];
}

// Where each block's text continues after its keyword, per kind.
uint32_t blockPositions[NUM_BLOCK_KINDS][MAXTEXTMAPBLOCKS];

// The colours and plane equations of the sector being read.
struct textmap_colormap_t
{
	bool used;
	uint32_t lightcolor;
	uint8_t lightalpha;
	uint32_t fadecolor;
	uint8_t fadealpha;
	uint8_t fadestart;
	uint8_t fadeend;
	uint8_t flags;
};

struct textmap_plane_t
{
	uint8_t defined; // 0x1 a ... 0x8 d
	fixed16_t a, b, c, d;
};

// There is one set of these for all sectors, so it has to be reset before a sector's keys are
// read; otherwise a sector without colours would take over those of the one before.
textmap_colormap_t textmap_colormap;
textmap_plane_t textmap_planefloor;
textmap_plane_t textmap_planeceiling;

void ResetSectorScratch()
{
	textmap_colormap = {false, 0, 25, 0, 25, 0, 31, 0};
	textmap_planefloor = {};
	textmap_planeceiling = {};
}

bool Is(const char *a, const char *b)
{
	return std::strcmp(a, b) == 0;
}

bool IsTrue(const char *val)
{
	return Is(val, "true");
}

// Narrowing through the unsigned type wraps instead of failing: "4294967295" becomes -1.
int32_t Int32(const char *val)
{
	return static_cast<int32_t>(static_cast<uint32_t>(TextmapInteger(val)));
}

// Wraps at 16 bits, so "40000" reads as -25536.
int16_t Int16(const char *val)
{
	return static_cast<int16_t>(static_cast<uint16_t>(TextmapInteger(val)));
}

uint16_t UInt16(const char *val)
{
	return static_cast<uint16_t>(TextmapInteger(val));
}

uint8_t UInt8(const char *val)
{
	return static_cast<uint8_t>(TextmapInteger(val));
}

// A fraction is dropped because the integer reader stops at the point: "12.7" gives 12 units. The
// shift is done unsigned so that negative heights are well defined.
fixed16_t WholeUnits(const char *val)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(TextmapInteger(val)) << FRACBITS);
}

binangle_t Degrees(const char *val)
{
	return FixedAngle(TextmapDecimal(val));
}

// The copy is retagged ZT_LEVEL, which ties its lifetime to the level and not to the text being
// read.
char *LevelString(const char *text)
{
	char *copy = Z_StrDup(text);
	Z_ChangeTag(copy, ZT_LEVEL);
	return copy;
}

// This can set a bit but never clear one. A flag that is on by default therefore needs a key of
// its own to turn it off, as flipspecial_nofloor does.
void SetFlag(uint32_t &word, uint32_t flag, const char *val)
{
	if (IsTrue(val))
		word |= flag;
}

// The argument number after a key prefix ("arg3" -> 3), or -1 when the key
// has no such number in range: text that is no number reads 0.
int32_t ArgumentIndex(const char *param, const char *prefix, int32_t last)
{
	const std::size_t prefixLength = std::strlen(prefix);
	if (std::strncmp(param, prefix, prefixLength) != 0 || param[prefixLength] == '\0')
		return -1;
	const int64_t n = TextmapInteger(param + prefixLength);
	return n >= 0 && n <= last ? static_cast<int32_t>(n) : -1;
}

// "argN" and "stringargN" keys of a block; false when the key is neither.
bool ParseArgument(const char *param, const char *val, int32_t *args, char **stringargs, const char *argPrefix,
	const char *stringPrefix)
{
	if (int32_t n = ArgumentIndex(param, stringPrefix, NUM_SCRIPT_STRINGARGS - 1); n >= 0)
	{
		stringargs[n] = LevelString(val);
		return true;
	}
	if (std::strncmp(param, stringPrefix, std::strlen(stringPrefix)) == 0)
		return true; // a string argument out of range: ignored
	if (int32_t n = ArgumentIndex(param, argPrefix, NUM_SCRIPT_ARGS - 1); n >= 0)
	{
		args[n] = Int32(val);
		return true;
	}
	// An argument number out of range still counts as handled, so "arg" keys do not go on to the
	// later key tests of the caller.
	return std::strncmp(param, argPrefix, std::strlen(argPrefix)) == 0;
}

// Adds each blank-separated number of the text as a tag.
void AddMoreIds(tagset_t *set, const char *val)
{
	const std::string_view text(val);
	std::size_t pos = 0;
	for (std::string_view word = M_NextWord(text, pos, " \t"); !word.empty(); word = M_NextWord(text, pos, " \t"))
	{
		// A word is a view into the text without a terminator, so it is copied to a zeroed buffer,
		// cut to 31 characters, before it is read as a number. "5 12" adds the tags 5 and 12.
		char number[32] = {};
		std::memcpy(number, word.data(), std::min(word.size(), sizeof(number) - 1));
		Tag_Add(set, Int16(number));
	}
}

bool IsNumberText(const char *val, bool &hasDot)
{
	hasDot = false;
	if (!*val)
		return false;
	for (const char *c = val; *c; c++)
	{
		if (*c == '.')
			hasDot = true;
		else if (*c < '0' || *c > '9')
			return false;
	}
	return true;
}

// The last stop for keys that no other test took: without the "user_" prefix they are dropped
// silently. The type follows from the way the value is written, so user_a = 3 is stored as the
// integer 3 and user_a = 1.5 as the fixed-point value 98304.
void ParseUserProperty(mapUserProperties_t *user, const char *param, const char *val)
{
	if (std::strncmp(param, "user_", 5) != 0 || param[5] == '\0')
		return;
	const char *key = param + 5;
	// Quoting is tested first, so that a quoted "5" or "true" stays a string. The tokenizer
	// answers for the token it read last, so nothing may be read between the value and this call.
	if (M_TokenizerJustReadString())
	{
		K_UserPropertyPush(user, key, USER_PROP_STR, val);
		return;
	}
	bool hasDot;
	if (IsNumberText(val, hasDot))
	{
		const int32_t value = hasDot ? TextmapDecimal(val) : Int32(val);
		K_UserPropertyPush(user, key, hasDot ? USER_PROP_FIXED : USER_PROP_INT, &value);
		return;
	}
	if (Is(val, "true") || Is(val, "false"))
	{
		const int32_t value = Is(val, "true");
		K_UserPropertyPush(user, key, USER_PROP_BOOL, &value);
		return;
	}
	CONS_Alert(ALERT_WARNING, "Could not interpret user property \"%s\" value (%s)\n", param, val);
}

// Reads one block: the brace, then key and value pairs up to the closing brace.
void TextmapParse(uint32_t position, std::size_t num, void (*handler)(std::size_t, const char *, const char *))
{
	// The noted position lies just after the block's keyword, so the next token has to be the
	// opening brace.
	M_TokenizerSetEndPos(position);
	const char *token = M_TokenizerRead(0);
	if (!token || !Is(token, "{"))
	{
		CONS_Alert(ALERT_WARNING, "Invalid UDMF data capsule!\n");
		return;
	}
	while ((token = M_TokenizerRead(0)) && !Is(token, "}"))
	{
		const char *val = M_TokenizerRead(1);
		// A key without a value at the end of the text or of the block.
		if (!val || (Is(val, "}") && !M_TokenizerJustReadString()))
			return;
		handler(num, token, val);
	}
}

void ParseTextmapVertexParameter(std::size_t i, const char *param, const char *val)
{
	vertex_t *vt = &vertexes[i];
	if (Is(param, "x"))
		vt->x = TextmapDecimal(val);
	else if (Is(param, "y"))
		vt->y = TextmapDecimal(val);
	else if (Is(param, "zfloor"))
	{
		// The separate flag tells a height given as 0 from one not given at all.
		vt->floorz = TextmapDecimal(val);
		vt->floorzset = true;
	}
	else if (Is(param, "zceiling"))
	{
		vt->ceilingz = TextmapDecimal(val);
		vt->ceilingzset = true;
	}
}

// The text after the prefix must be a single letter from a to d. For "c", n is 2 and the bit 0x4
// is set; PlaneSlope wants all four bits.
bool ParsePlaneCoefficient(textmap_plane_t &plane, const char *which, const char *val)
{
	if (which[0] < 'a' || which[0] > 'd' || which[1] != '\0')
		return false;
	const int n = which[0] - 'a';
	fixed16_t *coefficients[4] = {&plane.a, &plane.b, &plane.c, &plane.d};
	*coefficients[n] = TextmapDecimal(val);
	plane.defined |= static_cast<uint8_t>(1u << n);
	return true;
}

bool ParseSectorColormap(const char *param, const char *val)
{
	textmap_colormap_t &cm = textmap_colormap;
	if (Is(param, "lightcolor"))
		cm.lightcolor = static_cast<uint32_t>(Int32(val));
	else if (Is(param, "lightalpha"))
		cm.lightalpha = UInt8(val);
	else if (Is(param, "fadecolor"))
		cm.fadecolor = static_cast<uint32_t>(Int32(val));
	else if (Is(param, "fadealpha"))
		cm.fadealpha = UInt8(val);
	else if (Is(param, "fadestart"))
		cm.fadestart = UInt8(val);
	else if (Is(param, "fadeend"))
		cm.fadeend = UInt8(val);
	else if (Is(param, "colormapfog") || Is(param, "colormapfadesprites"))
	{
		// A false flag is a known key but does not mark the colormap as used, so colormapfog =
		// false alone creates none.
		if (!IsTrue(val))
			return true;
		cm.flags |= Is(param, "colormapfog") ? CMF_FOG : CMF_FADEFULLBRIGHTSPRITES;
	}
	else
		return false;
	cm.used = true;
	return true;
}

struct FlagKey
{
	const char *key;
	uint32_t flag;
};

const FlagKey sectorFlagKeys[] = {
	{"flipspecial_ceiling", MSF_FLIPSPECIAL_CEILING},
	{"triggerspecial_touch", MSF_TRIGGERSPECIAL_TOUCH},
	{"triggerspecial_headbump", MSF_TRIGGERSPECIAL_HEADBUMP},
	{"invertprecip", MSF_INVERTPRECIP},
	{"gravityflip", MSF_GRAVITYFLIP},
	{"heatwave", MSF_HEATWAVE},
	{"noclipcamera", MSF_NOCLIPCAMERA},
	{"ripple_floor", MSF_RIPPLE_FLOOR},
	{"ripple_ceiling", MSF_RIPPLE_CEILING},
	{"invertencore", MSF_INVERTENCORE},
	{"flatlighting", MSF_FLATLIGHTING},
	{"forcedirectionallighting", MSF_DIRECTIONLIGHTING},
};

// Two spellings, cheatcheckactivator and starpostactivator, set the same bit.
const FlagKey sectorSpecialFlagKeys[] = {
	{"nostepup", SSF_NOSTEPUP},
	{"doublestepup", SSF_DOUBLESTEPUP},
	{"nostepdown", SSF_NOSTEPDOWN},
	{"cheatcheckactivator", SSF_CHEATCHECKACTIVATOR},
	{"starpostactivator", SSF_CHEATCHECKACTIVATOR},
	{"exit", SSF_EXIT},
	{"deleteitems", SSF_DELETEITEMS},
	{"fan", SSF_FAN},
	{"zoomtubestart", SSF_ZOOMTUBESTART},
	{"zoomtubeend", SSF_ZOOMTUBEEND},
};

const FlagKey sectorActivationKeys[] = {
	{"repeatspecial", SECSPAC_REPEATSPECIAL},
	{"continuousspecial", SECSPAC_CONTINUOUSSPECIAL},
	{"playerenter", SECSPAC_ENTER},
	{"playerfloor", SECSPAC_FLOOR},
	{"playerceiling", SECSPAC_CEILING},
	{"monsterenter", SECSPAC_ENTERMONSTER},
	{"monsterfloor", SECSPAC_FLOORMONSTER},
	{"monsterceiling", SECSPAC_CEILINGMONSTER},
	{"missileenter", SECSPAC_ENTERMISSILE},
	{"missilefloor", SECSPAC_FLOORMISSILE},
	{"missileceiling", SECSPAC_CEILINGMISSILE},
};

const FlagKey lineFlagKeys[] = {
	{"blocking", ML_IMPASSABLE},
	{"blockplayers", ML_BLOCKPLAYERS},
	{"twosided", ML_TWOSIDED},
	{"dontpegtop", ML_DONTPEGTOP},
	{"dontpegbottom", ML_DONTPEGBOTTOM},
	{"skewtd", ML_SKEWTD},
	{"noclimb", ML_NOCLIMB},
	{"noskew", ML_NOSKEW},
	{"midpeg", ML_MIDPEG},
	{"midsolid", ML_MIDSOLID},
	{"wrapmidtex", ML_WRAPMIDTEX},
	{"blockmonsters", ML_BLOCKMONSTERS},
	{"nonet", ML_NONET},
	{"netonly", ML_NETONLY},
	{"notbouncy", ML_NOTBOUNCY},
	{"transfer", ML_TFERLINE},
};

const FlagKey lineActivationKeys[] = {
	{"repeatspecial", SPAC_REPEATSPECIAL},
	{"playercross", SPAC_CROSS},
	{"monstercross", SPAC_CROSSMONSTER},
	{"missilecross", SPAC_CROSSMISSILE},
	{"playerpush", SPAC_PUSH},
	{"monsterpush", SPAC_PUSHMONSTER},
	{"impact", SPAC_IMPACT},
};

// Returns true once the key is in the table, whatever its value, so that a key set to false is not
// passed on as unknown.
template <std::size_t N>
bool ParseFlagKey(const FlagKey (&keys)[N], uint32_t &word, const char *param, const char *val)
{
	for (const FlagKey &k : keys)
	{
		if (Is(param, k.key))
		{
			SetFlag(word, k.flag, val);
			return true;
		}
	}
	return false;
}

const char *const damageTypeNames[] = {"Generic", "Lava", "DeathPit", "Instakill", "Stumble"};

void ParseDamageType(sector_t *sec, const char *val)
{
	// The position in the name table is added to SD_GENERIC, so the names must stay in the order
	// of those constants: "DeathPit" gives SD_GENERIC + 2. An unknown name leaves the damage type
	// as it was.
	for (uint8_t n = 0; n < 5; n++)
		if (Is(val, damageTypeNames[n]))
			sec->damagetype = static_cast<uint8_t>(SD_GENERIC + n);
}

// Keys of a sector's geometry, pictures, light and tags.
bool ParseSectorBasics(sector_t *sec, const char *param, const char *val)
{
	if (Is(param, "heightfloor"))
		sec->floorheight = WholeUnits(val);
	else if (Is(param, "heightceiling"))
		sec->ceilingheight = WholeUnits(val);
	else if (Is(param, "texturefloor"))
		sec->floorpic = static_cast<int32_t>(P_AddLevelFlat(val, foundflats));
	else if (Is(param, "textureceiling"))
		sec->ceilingpic = static_cast<int32_t>(P_AddLevelFlat(val, foundflats));
	else if (Is(param, "lightlevel"))
		sec->lightlevel = Int16(val);
	else if (Is(param, "lightfloor"))
		sec->floorlightlevel = Int16(val);
	else if (Is(param, "lightfloorabsolute"))
		sec->floorlightabsolute = sec->floorlightabsolute || IsTrue(val);
	else if (Is(param, "lightceiling"))
		sec->ceilinglightlevel = Int16(val);
	else if (Is(param, "lightceilingabsolute"))
		sec->ceilinglightabsolute = sec->ceilinglightabsolute || IsTrue(val);
	else if (Is(param, "id"))
		Tag_FSet(&sec->taglist, Int16(val));
	else if (Is(param, "moreids"))
		AddMoreIds(&sec->taglist, val);
	else if (Is(param, "xpanningfloor"))
		sec->floorxoffset = TextmapDecimal(val);
	else if (Is(param, "ypanningfloor"))
		sec->flooryoffset = TextmapDecimal(val);
	else if (Is(param, "xpanningceiling"))
		sec->ceilingxoffset = TextmapDecimal(val);
	else if (Is(param, "ypanningceiling"))
		sec->ceilingyoffset = TextmapDecimal(val);
	else if (Is(param, "rotationfloor"))
		sec->floorangle = Degrees(val);
	else if (Is(param, "rotationceiling"))
		sec->ceilingangle = Degrees(val);
	else if (std::strncmp(param, "floorplane_", 11) == 0)
		return ParsePlaneCoefficient(textmap_planefloor, param + 11, val);
	else if (std::strncmp(param, "ceilingplane_", 13) == 0)
		return ParsePlaneCoefficient(textmap_planeceiling, param + 13, val);
	else
		return false;
	return true;
}

void ParseTextmapSectorParameter(std::size_t i, const char *param, const char *val)
{
	sector_t *sec = &sectors[i];
	// Each helper reports whether it took the key, and the first one that does ends the search.
	// Keys can thus come in any order within the block.
	if (ParseSectorBasics(sec, param, val) || ParseSectorColormap(param, val))
		return;
	if (Is(param, "colormapprotected"))
		sec->colormapprotected = sec->colormapprotected || IsTrue(val);
	else if (Is(param, "flipspecial_nofloor"))
	{
		// The key is worded in the negative: the defaults switch this bit on, and a true value
		// takes it off.
		if (IsTrue(val))
			sec->flags &= ~MSF_FLIPSPECIAL_FLOOR;
	}
	else if (ParseFlagKey(sectorFlagKeys, sec->flags, param, val) ||
		ParseFlagKey(sectorSpecialFlagKeys, sec->specialflags, param, val))
		return;
	else if (Is(param, "friction"))
		sec->friction = TextmapDecimal(val);
	else if (Is(param, "gravity"))
		sec->gravity = TextmapDecimal(val);
	else if (Is(param, "damagetype"))
		ParseDamageType(sec, val);
	else if (Is(param, "action"))
		sec->action = Int16(val);
	else if (ParseArgument(param, val, sec->args, sec->stringargs, "arg", "stringarg") ||
		ParseFlagKey(sectorActivationKeys, sec->activation, param, val))
		return;
	else
		ParseUserProperty(&sec->user, param, val);
}

void ParseTextmapLinedefParameter(std::size_t i, const char *param, const char *val)
{
	line_t *ld = &lines[i];
	if (Is(param, "id"))
		Tag_FSet(&ld->taglist, Int16(val));
	else if (Is(param, "moreids"))
		AddMoreIds(&ld->taglist, val);
	else if (Is(param, "special"))
		ld->special = Int16(val);
	else if (Is(param, "v1"))
		P_SetLinedefV1(i, UInt16(val));
	else if (Is(param, "v2"))
		P_SetLinedefV2(i, UInt16(val));
	else if (ParseArgument(param, val, ld->args, ld->stringargs, "arg", "stringarg"))
		return;
	else if (Is(param, "sidefront"))
		ld->sidenum[0] = UInt16(val);
	else if (Is(param, "sideback"))
		ld->sidenum[1] = UInt16(val);
	else if (Is(param, "alpha"))
		ld->alpha = TextmapDecimal(val);
	else if (Is(param, "blendmode") || Is(param, "renderstyle"))
	{
		struct Style
		{
			const char *name;
			uint8_t mode;
		};
		static const Style styles[] = {{"translucent", AST_ALPHA}, {"add", AST_ADD}, {"subtract", AST_SUBTRACT},
			{"reversesubtract", AST_REVERSESUBTRACT}, {"modulate", AST_MODULATE}, {"fog", AST_FOG}};
		// A name not in the list leaves the AST_ALPHA that the defaults set.
		for (const Style &s : styles)
			if (Is(val, s.name))
				ld->blendmode = s.mode;
	}
	else if (ParseFlagKey(lineFlagKeys, ld->flags, param, val) ||
		ParseFlagKey(lineActivationKeys, ld->activation, param, val))
		return;
	else
		ParseUserProperty(&ld->user, param, val);
}

void ParseTextmapSidedefParameter(std::size_t i, const char *param, const char *val)
{
	side_t *sd = &sides[i];
	if (Is(param, "offsetx"))
		sd->textureoffset = WholeUnits(val);
	else if (Is(param, "offsety"))
		sd->rowoffset = WholeUnits(val);
	else if (Is(param, "texturetop"))
		sd->toptexture = P_SideTextureNumForName(i, SIDETEX_TOP, val);
	else if (Is(param, "texturebottom"))
		sd->bottomtexture = P_SideTextureNumForName(i, SIDETEX_BOTTOM, val);
	else if (Is(param, "texturemiddle"))
		sd->midtexture = P_SideTextureNumForName(i, SIDETEX_MIDDLE, val);
	else if (Is(param, "sector"))
		P_SetSidedefSector(i, UInt16(val));
	else if (Is(param, "repeatcnt"))
		sd->repeatcnt = Int16(val);
	else
		ParseUserProperty(&sd->user, param, val);
}

// Version 1 moved the plain argument keys to the thing's special.
bool ThingArgsAreSpecialArgs()
{
	return udmf_version >= 1;
}

// Before version 1 all three keys set the object's scale. From version 1 on, "scale" sets both
// sprite axes and the other two set one each: scale 2 followed by scaley 0.5 ends with 131072
// across and 32768 up.
void ParseThingScale(mapthing_t *mt, const char *param, const char *val)
{
	const fixed16_t scale = TextmapDecimal(val);
	if (!ThingArgsAreSpecialArgs())
	{
		mt->scale = scale;
		return;
	}
	if (!Is(param, "scaley"))
		mt->spritexscale = scale;
	if (!Is(param, "scalex"))
		mt->spriteyscale = scale;
}

void ParseTextmapThingParameter(std::size_t i, const char *param, const char *val)
{
	mapthing_t *mt = &mapthings[i];
	if (Is(param, "id"))
		mt->tid = Int16(val);
	else if (Is(param, "x"))
		mt->x = Int16(val);
	else if (Is(param, "y"))
		mt->y = Int16(val);
	else if (Is(param, "height"))
		mt->z = Int16(val);
	else if (Is(param, "angle"))
		mt->angle = Int16(val);
	else if (Is(param, "pitch"))
		mt->pitch = Int16(val);
	else if (Is(param, "roll"))
		mt->roll = Int16(val);
	else if (Is(param, "type"))
		mt->type = UInt16(val);
	else if (Is(param, "scale") || Is(param, "scalex") || Is(param, "scaley"))
		ParseThingScale(mt, param, val);
	else if (Is(param, "mobjscale"))
		mt->scale = TextmapDecimal(val);
	else if (Is(param, "flip"))
	{
		if (IsTrue(val))
			mt->options |= MTF_OBJECTFLIP;
	}
	else if (Is(param, "special"))
		mt->special = Int16(val);
	else if (Is(param, "foflayer"))
		mt->layer = UInt8(val);
	else if (ThingArgsAreSpecialArgs()
			? ParseArgument(param, val, mt->specialargs, mt->specialstringargs, "arg", "stringarg")
			: ParseArgument(param, val, mt->args, mt->stringargs, "arg", "stringarg"))
		return;
	else if (ParseArgument(param, val, mt->args, mt->stringargs, "thingarg", "thingstringarg"))
		return;
	else
		ParseUserProperty(&mt->user, param, val);
}

void TextmapVertexDefaults(vertex_t *vt)
{
	// INT32_MAX marks a coordinate as not given, which LoadVertices tests for after parsing.
	vt->x = vt->y = INT32_MAX;
	vt->floorzset = vt->ceilingzset = false;
	vt->floorz = vt->ceilingz = 0;
}

} // namespace

// Has to run before a sector's keys are parsed, because several keys only add to what is here:
// flags are combined by OR and the absolute-light switches can only be turned on.
void TextmapSectorDefaults(sector_t *sec)
{
	sec->floorheight = sec->ceilingheight = 0;
	sec->floorpic = sec->ceilingpic = 0;
	sec->lightlevel = 255;
	sec->special = 0;
	Tag_FSet(&sec->taglist, 0);
	K_UserPropertiesClear(&sec->user);
	sec->floorxoffset = sec->flooryoffset = sec->ceilingxoffset = sec->ceilingyoffset = 0;
	sec->floorangle = sec->ceilingangle = 0;
	sec->floorlightlevel = sec->ceilinglightlevel = 0;
	sec->floorlightabsolute = sec->ceilinglightabsolute = false;
	sec->colormapprotected = false;
	sec->gravity = FRACUNIT;
	sec->flags = MSF_FLIPSPECIAL_FLOOR;
	sec->specialflags = 0;
	sec->damagetype = SD_NONE;
	sec->triggertag = 0;
	sec->triggerer = TO_PLAYER;
	sec->friction = 0xF500;
	sec->action = 0;
	std::memset(sec->args, 0, sizeof(sec->args));
	std::memset(sec->stringargs, 0, sizeof(sec->stringargs));
	sec->activation = 0;

	// Clears the scratch for this sector too, so finishing a sector straight after its defaults
	// gives it neither colormap nor slopes.
	ResetSectorScratch();
}

void P_ResetTextmapReader()
{
	std::memset(blockPositions, 0, sizeof(blockPositions));
	ResetSectorScratch();
}

namespace
{

} // namespace

void TextmapLinedefDefaults(line_t *ld)
{
	ld->flags = 0;
	ld->special = 0;
	ld->activation = 0;
	std::memset(ld->args, 0, sizeof(ld->args));
	ld->executordelay = 0;
	// Null vertices here and NO_SIDEDEF below are the marks by which LoadLinedefs finds a line
	// with required keys missing. The back side may keep its mark.
	ld->v1 = ld->v2 = nullptr;
	Tag_FSet(&ld->taglist, 0);
	std::memset(ld->stringargs, 0, sizeof(ld->stringargs));
	ld->sidenum[0] = ld->sidenum[1] = NO_SIDEDEF;
	ld->alpha = FRACUNIT;
	ld->blendmode = AST_ALPHA;
	K_UserPropertiesClear(&ld->user);
}

namespace
{

void TextmapSidedefDefaults(side_t *sd)
{
	// line and special keep what the line initialisation gave them.
	sd->textureoffset = sd->rowoffset = 0;
	sd->toptexture = sd->bottomtexture = sd->midtexture = R_TextureNumForName("-");
	// LoadSidedefs treats a sector that is still null after parsing as a fatal omission.
	sd->sector = nullptr;
	sd->repeatcnt = 0;
	K_UserPropertiesClear(&sd->user);
}

} // namespace

void TextmapThingDefaults(mapthing_t *mt)
{
	// The properties are cleared first because the assignment that follows overwrites mt->user,
	// and the old ones could no longer be reached through it.
	K_UserPropertiesClear(&mt->user);
	*mt = mapthing_t{};
	// Full scale everywhere, so a thing that names only one of the scales keeps the others at 1.0.
	mt->scale = mt->spritexscale = mt->spriteyscale = FRACUNIT;
	mt->absolutez = INT32_MAX;
}

namespace
{

// Colours go to the colormap with red in the lowest byte and the alpha on top.
uint32_t ColormapRGBA(uint32_t rrggbb, uint8_t alpha)
{
	// Red and blue change places while green stays: 0xFF8040 with alpha 25 becomes 0x194080FF.
	return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16) | (uint32_t{alpha} << 24);
}

// Turns a plane's texture offsets by its angle, each product kept within 2048 units.
void RotatePlaneOffsets(fixed16_t &x, fixed16_t &y, binangle_t angle)
{
	if (angle == 0)
		return;
	constexpr fixed16_t span = 2048 << FRACBITS;
	const fixed16_t c = finecosine[angle >> ANGLETOFINESHIFT];
	const fixed16_t s = finesine[angle >> ANGLETOFINESHIFT];
	// Both results are worked out before either is stored, since each needs the old x and y. The
	// remainders keep their sign and stay below 2048 units, so their sum fits the type. A quarter
	// turn takes (16, 0) to about (0, 16).
	const fixed16_t nx = (FixedMul(x, c) % span) - (FixedMul(y, s) % span);
	const fixed16_t ny = (FixedMul(y, c) % span) + (FixedMul(x, s) % span);
	x = nx;
	y = ny;
}

pslope_t *PlaneSlope(const textmap_plane_t &plane)
{
	// An equation with fewer than four coefficients given makes no slope, so a partly written
	// plane stays flat.
	if (plane.defined != 0xF)
		return nullptr;
	return MakeViaEquationConstants(plane.a, plane.b, plane.c, plane.d);
}

} // namespace

// Must follow the parsing of the same sector and come before the next sector's defaults, as it
// reads the shared scratch and the final key values. It clears the run-time fields and then builds
// the colormap and slopes.
void TextmapFinishSector(sector_t *sec)
{
	sec->soundorg = {};
	sec->thinglist = nullptr;
	sec->floordata = sec->ceilingdata = sec->lightingdata = sec->fadecolormapdata = nullptr;
	sec->heightsec = sec->camsec = -1;
	sec->floorlightsector = sec->ceilinglightsector = -1;
	sec->ffloors = nullptr;
	sec->attached = nullptr;
	sec->attachedsolid = nullptr;
	sec->numattached = 0;
	sec->maxattached = 1;
	sec->lightlist = nullptr;
	sec->numlights = 0;
	sec->f_slope = sec->c_slope = nullptr;
	sec->planeslopes = false;
	sec->moved = true;
	// Copied here and not in the defaults, because the lightlevel key may have changed the value
	// since.
	sec->spawnlightlevel = sec->lightlevel;
	sec->colormap = sec->spawncolormap = nullptr;

	const textmap_colormap_t &cm = textmap_colormap;
	if (cm.used)
	{
		sec->colormap = R_CreateColormap(ColormapRGBA(cm.lightcolor, cm.lightalpha),
			ColormapRGBA(cm.fadecolor, cm.fadealpha), cm.fadestart, cm.fadeend, cm.flags);
		sec->spawncolormap = sec->colormap;
	}

	// Tested here as well as in PlaneSlope so that planeslopes is set just for sectors with a
	// complete equation.
	if (textmap_planefloor.defined == 0xF)
	{
		sec->f_slope = PlaneSlope(textmap_planefloor);
		sec->planeslopes = true;
	}
	if (textmap_planeceiling.defined == 0xF)
	{
		sec->c_slope = PlaneSlope(textmap_planeceiling);
		sec->planeslopes = true;
	}

	// Turning waits until all keys are read, because a block may give its panning before or after
	// its rotation.
	RotatePlaneOffsets(sec->floorxoffset, sec->flooryoffset, sec->floorangle);
	RotatePlaneOffsets(sec->ceilingxoffset, sec->ceilingyoffset, sec->ceilingangle);
}

namespace
{

void LoadVertices()
{
	for (std::size_t i = 0; i < numvertexes; i++)
	{
		vertex_t *vt = &vertexes[i];
		TextmapVertexDefaults(vt);
		TextmapParse(blockPositions[BLOCK_VERTEX][i], i, ParseTextmapVertexParameter);
		if (vt->x == INT32_MAX)
			I_Error("P_LoadTextmap: vertex %s has no x value set!\n", sizeu1(i));
		if (vt->y == INT32_MAX)
			I_Error("P_LoadTextmap: vertex %s has no y value set!\n", sizeu1(i));
	}
}

void LoadSectors()
{
	// Defaults, keys and finish have to stay together for each sector; split into separate loops,
	// all sectors would be finished with the scratch of the last one.
	for (std::size_t i = 0; i < numsectors; i++)
	{
		TextmapSectorDefaults(&sectors[i]);
		TextmapParse(blockPositions[BLOCK_SECTOR][i], i, ParseTextmapSectorParameter);
		TextmapFinishSector(&sectors[i]);
	}
}

void LoadLinedefs()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t *ld = &lines[i];
		TextmapLinedefDefaults(ld);
		TextmapParse(blockPositions[BLOCK_LINEDEF][i], i, ParseTextmapLinedefParameter);
		if (!ld->v1)
			I_Error("P_LoadTextmap: linedef %s has no v1 value set!\n", sizeu1(i));
		if (!ld->v2)
			I_Error("P_LoadTextmap: linedef %s has no v2 value set!\n", sizeu1(i));
		if (ld->sidenum[0] == NO_SIDEDEF)
			I_Error("P_LoadTextmap: linedef %s has no sidefront value set!\n", sizeu1(i));
		// Runs after the checks, so the line handed over has both vertices and a front side
		// number.
		P_InitializeLinedef(ld);
	}
}

void LoadSidedefs()
{
	for (std::size_t i = 0; i < numsides; i++)
	{
		side_t *sd = &sides[i];
		TextmapSidedefDefaults(sd);
		TextmapParse(blockPositions[BLOCK_SIDEDEF][i], i, ParseTextmapSidedefParameter);
		if (!sd->sector)
			I_Error("P_LoadTextmap: sidedef %s has no sector value set!\n", sizeu1(i));
		if (!sd->line)
		{
			CONS_Debug(DBG_SETUP, "P_LoadSidedefs: Sidedef %s is not used by any linedef\n", sizeu1(i));
			sd->line = &lines[0];
			sd->special = lines[0].special;
		}
		sd->colormap = nullptr;
	}
}

void LoadThings()
{
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		TextmapThingDefaults(&mapthings[i]);
		TextmapParse(blockPositions[BLOCK_THING][i], i, ParseTextmapThingParameter);
	}
}

bool IsBlockKeyword(const char *token, BlockKind &kind)
{
	for (int k = 0; k < NUM_BLOCK_KINDS; k++)
	{
		// The comparison is exact and case-sensitive, so "Sector" is not a block keyword.
		if (Is(token, blockKeywords[k]))
		{
			kind = static_cast<BlockKind>(k);
			return true;
		}
	}
	return false;
}

// Counts one block and remembers where it continues; false when the kind is full.
bool CountBlock(BlockKind kind)
{
	std::size_t &count = *BlockCount(kind);
	if (count >= MAXTEXTMAPBLOCKS)
	{
		CONS_Alert(ALERT_ERROR, "Textmap lump has more than %s %s blocks.\n", sizeu1(MAXTEXTMAPBLOCKS),
			blockKeywords[kind]);
		return false;
	}
	// Stores the position under the old count and then raises it, so the index matches the block's
	// place among its kind. The opening brace has not been read yet, which lets TextmapCount see
	// it next and TextmapParse expect it first.
	blockPositions[kind][count++] = M_TokenizerGetEndPos();
	return true;
}

void ReadVersion()
{
	const char *token = M_TokenizerRead(0);
	if (!token)
		return;
	udmf_version = Int32(token);
	// A newer version brings a warning and loading goes on, with the number kept as given.
	if (udmf_version >= 2)
		CONS_Alert(ALERT_WARNING,
			"Map is intended for future UDMF version '%d', current supported version is '%d'. This map may have "
			"issues loading.\n",
			udmf_version, UDMF_CURRENT_VERSION);
}

bool ReadNamespace()
{
	const char *token = M_TokenizerRead(0);
	// A missing namespace keyword ends the load, while a wrong name after it is merely reported.
	if (!token || !Is(token, "namespace"))
	{
		CONS_Alert(ALERT_ERROR, "No namespace at beginning of lump!\n");
		return false;
	}
	token = M_TokenizerRead(0);
	if (!token || !Is(token, "quelvarine"))
		CONS_Alert(ALERT_WARNING,
			"Invalid namespace '%s', only 'quelvarine' is supported. This map may have issues loading.\n",
			token ? token : "");
	return true;
}

} // namespace

// Reads a decimal number as 16.16 fixed point, cutting toward zero: "1.5" gives 98304 and "0.1"
// gives 6553. Text without a number gives 0.
fixed16_t TextmapDecimal(const char *text)
{
	// The C locale, whatever the program's locale says about decimal points.
	static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
	double value = strtod_l(text, nullptr, cLocale);
	if (std::isnan(value))
		return 0;
	// Anything beyond +-32768 saturates anyway; the clamp keeps the casts defined.
	value = std::fmax(-1.0e9, std::fmin(1.0e9, value));
	// The scaling is done in single precision, and volatile makes the compiler store a real float,
	// so extra precision in registers cannot alter the result.
	const volatile float scaled = static_cast<float>(value) * 65536.0f;
	// Converting a float outside the range of the integer type is undefined, so both ends are
	// caught before the cast. "32768" lands exactly on this limit and gives INT32_MAX.
	if (scaled >= 2147483648.0f)
		return INT32_MAX;
	if (scaled <= -2147483648.0f)
		return INT32_MIN;
	return static_cast<fixed16_t>(scaled);
}

// Reading stops at the first character that is not a decimal digit, so "12abc" gives 12 and "0x10"
// gives 0. Numbers too large for 64 bits stop at the limits of that type, and the narrower readers
// then cut the result down.
int64_t TextmapInteger(const char *text)
{
	return std::strtoll(text, nullptr, 10);
}

// Leaves the tokenizer at the end of the text on success. When it returns false the counters may
// hold a partial count, so the caller must not load from them.
bool TextmapCount()
{
	numvertexes = numsectors = numlines = numsides = nummapthings = 0;
	if (!ReadNamespace())
		return false;

	bool inBlock = false;
	while (const char *token = M_TokenizerRead(0))
	{
		BlockKind kind;
		// Inside a block only the closing brace matters. This keeps keys that share a name with a
		// block, such as "sector" in a sidedef, from being counted as blocks.
		if (inBlock)
			inBlock = !Is(token, "}");
		else if (Is(token, "{"))
			inBlock = true;
		else if (Is(token, "version"))
			ReadVersion();
		else if (IsBlockKeyword(token, kind))
		{
			if (!CountBlock(kind))
				return false;
		}
		else
			CONS_Alert(ALERT_NOTICE, "Unknown field '%s'.\n", token);
	}
	// The text ended before the last block was closed.
	if (inBlock)
	{
		CONS_Alert(ALERT_ERROR, "Unclosed brackets detected in textmap lump.\n");
		return false;
	}
	return true;
}

// Needs a successful TextmapCount first, for the counts, positions and version. Lines come before
// sides, because LoadSidedefs looks at the line that line initialisation gave each side and falls
// back on lines[0].
void P_LoadTextmap()
{
	LoadVertices();
	LoadSectors();
	LoadLinedefs();
	LoadSidedefs();
	LoadThings();
}
