// The call-functions that read and write fields of lines, sides, sectors and
// objects by a property number, and read the user properties ("user_" keys) a map
// gives its elements. The numbers are the scripts' vocabulary: they keep
// their values.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "acs/acs_callfunc.h"
#include "acs/acs_environment.h"
#include "acs/acs_thread.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "kart/k_color.h"
#include "math/tables.h"
#include "objects/p_enemy_local.h"
#include "playsim/p_mobj.h"
#include "render/r_fps.h"
#include "resources/deh_tables.h"
#include "resources/r_skins.h"
#include "resources/r_textures.h"
#include "world/k_mapuser.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace yrvo::acs
{

namespace
{

// These limits guard more than the warnings: the default branches of the readers and writers below
// trust them when they index string arguments. Line property 17 would otherwise reach
// stringargs[2], past the two numbered 15 and 16. Raise a limit only together with both switches.
constexpr uint32_t kLastLineProperty = 16, kLastSideProperty = 5, kLastSectorProperty = 25;

int16_t Tag(int32_t value)
{
	return static_cast<int16_t>(value);
}

// A property number past the last one (negative numbers too, compared without sign).
bool OutOfRange(const char *function, int32_t property, uint32_t last)
{
	// Without sign, -1 is 4294967295 and fails the one comparison, so no separate test for
	// negative numbers is needed.
	if (static_cast<uint32_t>(property) <= last)
		return false;
	CONS_Alert(ALERT_WARNING, "%s type %d out of range (expected 0 - %u).\n", function, property, last);
	return true;
}

// The lines a script selects: tag 0 is the activator's line; a read takes the first.
std::vector<line_t *> SelectLines(vm::Thread *thread, int32_t tagArg, bool first)
{
	std::vector<line_t *> selected;
	// The test is on the narrowed tag, so 65536 also means the activator's line.
	if (Tag(tagArg) == 0)
	{
		if (line_t *own = GameThread(thread).info.line)
			selected.push_back(own);
		// A thread without a line gives an empty list, which reads answer with 0 and writes pass
		// over.
		return selected;
	}
	for (std::size_t n = 0;; n++)
	{
		const int32_t l = Tag_Iterate_Lines(Tag(tagArg), n);
		if (l < 0 || static_cast<std::size_t>(l) >= numlines)
			break;
		selected.push_back(&lines[l]);
		// A read needs just one line, so the walk stops here instead of gathering the whole tag.
		if (first)
			break;
	}
	return selected;
}

// Each sector a script selects, in tag order, until fn answers false: tag 0 is the activator's sector.
template <typename Fn>
void ForEachSelectedSector(vm::Thread *thread, int32_t tagArg, Fn &&fn)
{
	const int16_t tag = Tag(tagArg);
	if (tag == 0)
	{
		if (sector_t *own = GameThread(thread).info.sector)
			fn(*own);
		// The answer of fn is ignored for the activator's sector, as there is no second one to go
		// on to.
		return;
	}
	for (std::size_t n = 0;; n++)
	{
		const int32_t s = Tag_Iterate_Sectors(tag, n);
		// The order matters: the number is checked before sectors is indexed, and fn runs last, so
		// its false ends the walk after a sector was handled.
		if (s < 0 || static_cast<std::size_t>(s) >= numsectors || !fn(sectors[s]))
			return;
	}
}

// Collects through ForEachSelectedSector; with first set, the lambda answers false after one
// sector and so ends the walk.
std::vector<sector_t *> SelectSectors(vm::Thread *thread, int32_t tagArg, bool first)
{
	std::vector<sector_t *> selected;
	ForEachSelectedSector(thread, tagArg, [&](sector_t &sector) {
		selected.push_back(&sector);
		return !first;
	});
	return selected;
}

side_t *SideOf(const line_t *line, int32_t which)
{
	// Unlike a script's side argument, which is not checked here, which must already be 0 or 1, as
	// in the loop of SelectSides.
	const uint16_t side = line->sidenum[which];
	return side == NO_SIDEDEF || side >= numsides ? nullptr : &sides[side];
}

// The sides a script selects on the lines: 0 front, 1 back, for writes 2 both,
// anything else the activator's side.
std::vector<side_t *> SelectSides(vm::Thread *thread, int32_t tagArg, int32_t sideArg, bool read)
{
	// Cut to 8 bits before it is compared: 258 acts as 2, and -1 becomes 255, which falls to the
	// activator's side.
	const uint8_t which = static_cast<uint8_t>(sideArg);
	const uint8_t own = GameThread(thread).info.side & 1;
	std::vector<side_t *> selected;
	for (const line_t *line : SelectLines(thread, tagArg, read))
	{
		// A read has one result, so 2 does not mean both there and is treated like other large
		// values: it takes the activator's side.
		const bool both = !read && which == 2;
		for (int32_t s : {0, 1})
		{
			// With which 1, only s = 1 is taken. With which 7 and an activator on the front, own
			// is 0 and s = 0 is taken. A write with 2 takes both, front before back, and SideOf
			// drops a side the line lacks.
			const bool wanted = both ? true : (which <= 1 ? which == s : own == s);
			if (wanted)
				if (side_t *side = SideOf(line, s))
					selected.push_back(side);
		}
	}
	if (read && selected.size() > 1)
		selected.resize(1);
	return selected;
}

// A text field a script writes: a level copy, or unset for the empty text.
void SetStringArg(char *&slot, std::string_view text)
{
	// The slot owns its text, so the old copy is freed before the new one replaces it. For that
	// reason text must not point into the slot's own memory.
	if (slot)
		Z_Free(slot);
	// An empty text is kept as null; StringValue turns null back into the empty text when the
	// property is read.
	slot = text.empty() ? nullptr : P_LevelString(std::string(text).c_str());
}

// A texture's name, at most its 8 characters (a full name has no terminator).
int32_t TextureNameValue(int32_t texture)
{
	// Numbers outside the table and empty entries read as the empty text, so a script gets a
	// string value in every case.
	if (texture < 0 || texture >= numtextures || !textures[texture])
		return StringValue("");
	// strnlen stops after 8 characters, since a full name runs to the end of its field; the
	// std::string then supplies the terminator that StringValue needs.
	return StringValue(std::string(textures[texture]->name, strnlen(textures[texture]->name, 8)).c_str());
}

int32_t FlatNameValue(int32_t pic)
{
	// Flats are numbered within the level's own list, so the bound is numlevelflats and not a
	// global count.
	if (pic < 0 || static_cast<std::size_t>(pic) >= numlevelflats)
		return StringValue("");
	return StringValue(levelflats[pic].name);
}

int32_t UserValue(mapUserProperties_t *user, std::string_view name)
{
	// The result depends on the type the map gave the key: a truth value is 0 or 1, a fixed number
	// keeps its raw bits (1.5 reads as 98304) and a text becomes a string value. A missing key
	// reads as plain 0, even where the script expects a text.
	const mapUserProperty_t *property = K_UserPropertyFind(user, std::string(name).c_str());
	if (!property)
		return 0;
	switch (property->type)
	{
	case USER_PROP_BOOL: return property->boolvalue ? 1 : 0;
	case USER_PROP_INT: return property->intvalue;
	case USER_PROP_FIXED: return property->fixedvalue;
	case USER_PROP_STR: return StringValue(property->stringvalue);
	default: return 0;
	}
}

int32_t ReadLine(const line_t &line, int32_t property)
{
	// Numbers 5 to 14 are the ten integer arguments, so property 7 is args[2].
	if (property >= 5 && property <= 14)
		return line.args[property - 5];
	switch (property)
	{
	case 0: return static_cast<int32_t>(line.flags);
	case 1: return line.alpha;
	case 2: return line.blendmode;
	case 3: return static_cast<int32_t>(line.activation);
	case 4: return line.special;
	// Reached with 15 and 16 for the two text arguments. PushRead has refused larger numbers
	// before this runs.
	default: return StringValue(line.stringargs[property - 15]);
	}
}

void WriteLine(vm::Thread *thread, line_t &line, int32_t property, int32_t value)
{
	// The numbering mirrors ReadLine; a property added to one has to get the same number in the
	// other.
	if (property >= 5 && property <= 14)
	{
		line.args[property - 5] = value;
		return;
	}
	switch (property)
	{
	case 0: line.flags = static_cast<uint32_t>(value); break;
	case 1: line.alpha = value; break;
	// The raw blend mode is stored, cut to 8 bits, and alpha is not clamped.
	// CallFunc_SetLineRenderStyle, by contrast, maps a style and limits the alpha.
	case 2: line.blendmode = static_cast<uint8_t>(value); break;
	case 3: line.activation = static_cast<uint32_t>(value); break;
	case 4: line.special = static_cast<int16_t>(value); break;
	// Here value is a string value, not a number; SetStringArg frees the line's old text.
	default: SetStringArg(line.stringargs[property - 15], thread->stringText(value)); break;
	}
}

int32_t ReadSide(const side_t &side, int32_t property)
{
	switch (property)
	{
	case 0: return side.textureoffset;
	case 1: return side.rowoffset;
	// Textures are given to scripts by name, so a value read here can be passed to WriteSide
	// unchanged, where the name is looked up again.
	case 2: return TextureNameValue(side.toptexture);
	case 3: return TextureNameValue(side.bottomtexture);
	case 4: return TextureNameValue(side.midtexture);
	default: return side.repeatcnt;
	}
}

// The first offset a script writes on a side gives it a scroll interpolator,
// so the change is drawn smoothly between tics.
void InterpolateScroll(side_t &side)
{
	// The flag allows one interpolator for a side. Without it, a script that scrolls a wall each
	// tic would create another with every write.
	if (side.scriptscrolled)
		return;
	side.scriptscrolled = 1;
	R_CreateInterpolator_SideScroll(nullptr, &side);
}

void WriteSide(vm::Thread *thread, side_t &side, int32_t property, int32_t value)
{
	switch (property)
	{
	case 0:
		// Called before the offset is stored, so the interpolator is made while the side still has
		// its old position.
		InterpolateScroll(side);
		side.textureoffset = value;
		break;
	case 1:
		InterpolateScroll(side);
		side.rowoffset = value;
		break;
	// stringText gives a view, which need not end in a terminator, so it is copied into a
	// std::string before c_str is used.
	case 2: side.toptexture = R_TextureNumForName(std::string(thread->stringText(value)).c_str()); break;
	case 3: side.bottomtexture = R_TextureNumForName(std::string(thread->stringText(value)).c_str()); break;
	case 4: side.midtexture = R_TextureNumForName(std::string(thread->stringText(value)).c_str()); break;
	// Kept in 16 bits: 65537 is stored as 1.
	default: side.repeatcnt = static_cast<int16_t>(value); break;
	}
}

int32_t ReadSector(const sector_t &sector, int32_t property)
{
	// Numbers 14 to 23 are the ten integer arguments, so property 16 is args[2].
	if (property >= 14 && property <= 23)
		return sector.args[property - 14];
	switch (property)
	{
	case 0: return sector.floorheight;
	case 1: return sector.ceilingheight;
	case 2: return FlatNameValue(sector.floorpic);
	case 3: return FlatNameValue(sector.ceilingpic);
	case 4: return sector.lightlevel;
	case 5: return sector.floorlightlevel;
	case 6: return sector.ceilinglightlevel;
	case 7: return sector.floorlightabsolute;
	case 8: return sector.ceilinglightabsolute;
	case 9: return static_cast<int32_t>(sector.flags);
	case 10: return static_cast<int32_t>(sector.specialflags);
	case 11: return sector.gravity;
	case 12: return static_cast<int32_t>(sector.activation);
	case 13: return sector.action;
	// Reached with 24 and 25, the two text arguments; the range check of the callers keeps larger
	// numbers out.
	default: return StringValue(sector.stringargs[property - 24]);
	}
}

void WriteSector(vm::Thread *thread, sector_t &sector, int32_t property, int32_t value)
{
	if (property >= 14 && property <= 23)
	{
		sector.args[property - 14] = value;
		return;
	}
	// Kept in a lambda so that the value is taken as a text and a flat is added to the level only
	// for properties 2 and 3. For the other numbers value may be a plain integer.
	const auto flat = [&] {
		return static_cast<int32_t>(P_AddLevelFlatRuntime(std::string(thread->stringText(value)).c_str()));
	};
	switch (property)
	{
	case 0: sector.floorheight = value; break;
	case 1: sector.ceilingheight = value; break;
	case 2: sector.floorpic = flat(); break;
	case 3: sector.ceilingpic = flat(); break;
	// The three light levels and the action are 16-bit fields, so larger values lose their high
	// half; the heights and gravity take the full number.
	case 4: sector.lightlevel = static_cast<int16_t>(value); break;
	case 5: sector.floorlightlevel = static_cast<int16_t>(value); break;
	case 6: sector.ceilinglightlevel = static_cast<int16_t>(value); break;
	case 7: sector.floorlightabsolute = value; break;
	case 8: sector.ceilinglightabsolute = value; break;
	case 9: sector.flags = static_cast<uint32_t>(value); break;
	case 10: sector.specialflags = static_cast<uint32_t>(value); break;
	case 11: sector.gravity = value; break;
	case 12: sector.activation = static_cast<uint32_t>(value); break;
	case 13: sector.action = static_cast<int16_t>(value); break;
	// The same ownership as for lines: the sector's old text is freed and an empty one unsets the
	// field.
	default: SetStringArg(sector.stringargs[property - 24], thread->stringText(value)); break;
	}
}

// Objects ------------------------------------------------------------------------------------------------------

constexpr uint32_t kLastThingProperty = 62;

// Built-in types have their full name in MOBJTYPE_LIST, while a free slot stores its name without
// the prefix. "MT_" is therefore put in front, so a slot named "FOO" reads as "MT_FOO". A slot not
// in use and a number outside both ranges read as the empty text.
int32_t TypeNameValue(int32_t type)
{
	if (type >= 0 && type < MT_FIRSTFREESLOT)
		return StringValue(MOBJTYPE_LIST[type]);
	if (type >= MT_FIRSTFREESLOT && type <= MT_LASTFREESLOT && FREE_MOBJS[type - MT_FIRSTFREESLOT])
		return StringValue(("MT_" + std::string(FREE_MOBJS[type - MT_FIRSTFREESLOT])).c_str());
	return StringValue("");
}

int32_t StateNameValue(const state_t *state)
{
	// A state is held by pointer, and its number is the distance from the start of states. Null
	// becomes -1, which fails both ranges below and ends as the empty text.
	const std::ptrdiff_t number = state ? state - states : -1;
	if (number >= 0 && number < S_FIRSTFREESLOT)
		return StringValue(STATE_LIST[number]);
	// Free slots keep their name without "S_", which is added here; StateFromName takes it off
	// again.
	if (number >= S_FIRSTFREESLOT && number <= S_LASTFREESLOT && FREE_STATES[number - S_FIRSTFREESLOT])
		return StringValue(("S_" + std::string(FREE_STATES[number - S_FIRSTFREESLOT])).c_str());
	return StringValue("");
}

int32_t SpriteNameValue(int32_t sprite)
{
	// The bound also covers negative numbers, which read as the empty text.
	return StringValue(sprite >= 0 && sprite < NUMSPRITES ? sprnames[sprite] : "");
}

int32_t Sprite2NameValue(uint8_t sprite2)
{
	// The super flag is taken off before the name is looked up, so the super form of a sprite2
	// reads under the same name as the ordinary one. Writing that name back stores the number
	// without the flag.
	const uint8_t set = sprite2 & ~FF_SPR2SUPER;
	return StringValue(set < NUMPLAYERSPRITES ? spr2names[set] : "");
}

int32_t ColorNameValue(uint16_t color)
{
	return StringValue(color < numskincolors ? skincolors[color].name : "");
}

// A link's thing ID: 0 when it is not set or its object was removed.
int32_t LinkTid(const mobj_t *link)
{
	// The removal test comes before the ID is read, as a link can outlast its object in the game.
	// An object without a thing ID also reads as 0, so a script can't tell the cases apart.
	return link && !P_MobjWasRemoved(link) ? link->tid : 0;
}

// Expects one of the six name properties that ReadThing passes on; the default is the colour, 29.
int32_t ReadThingName(const mobj_t &mo, int32_t property)
{
	switch (property)
	{
	case 3: return TypeNameValue(mo.type);
	case 9: return SpriteNameValue(mo.sprite);
	case 10: return Sprite2NameValue(mo.sprite2);
	case 24: return StateNameValue(mo.state);
	// An object without a skin answers plain 0, whereas the other names fall back to the empty
	// text.
	case 28: return mo.skin ? StringValue(mo.skin->name) : 0;
	default: return ColorNameValue(mo.color);
	}
}

int32_t ReadThing(const mobj_t &mo, int32_t property)
{
	// The callers have limited property to 0 through 62, so the default at the end stands for 62
	// alone.
	switch (property)
	{
	case 0: return mo.x;
	case 1: return mo.y;
	case 2: return mo.z;
	case 3:
	case 9:
	case 10:
	case 24:
	case 28:
	case 29: return ReadThingName(mo, property);
	// Angles reach scripts as fixed-point degrees: a quarter turn reads as 90 * 65536 = 5898240.
	// WriteThing converts them back with FixedAngle.
	case 4: return AngleFixed(mo.angle);
	case 5: return AngleFixed(mo.pitch);
	case 6: return AngleFixed(mo.roll);
	case 7: return AngleFixed(mo.rollangle);
	case 8: return static_cast<int32_t>(mo.frame);
	case 11: return static_cast<int32_t>(mo.renderflags);
	case 12: return mo.spritexscale;
	case 13: return mo.spriteyscale;
	case 14: return mo.spritexoffset;
	case 15: return mo.spriteyoffset;
	case 16: return mo.floorz;
	case 17: return mo.ceilingz;
	case 18: return mo.radius;
	case 19: return mo.height;
	case 20: return mo.momx;
	case 21: return mo.momy;
	case 22: return mo.momz;
	case 23: return mo.tics;
	case 25: return static_cast<int32_t>(mo.flags);
	case 26: return static_cast<int32_t>(mo.flags2);
	case 27: return mo.eflags;
	case 30: return mo.health;
	case 31: return mo.movedir;
	case 32: return mo.movecount;
	case 33: return mo.reactiontime;
	case 34: return mo.threshold;
	case 35: return mo.lastlook;
	case 36: return mo.friction;
	case 37: return mo.movefactor;
	case 38: return mo.fuse;
	case 39: return mo.watertop;
	case 40: return mo.waterbottom;
	case 41: return mo.scale;
	case 42: return mo.destscale;
	case 43: return mo.scalespeed;
	case 44: return mo.extravalue1;
	case 45: return mo.extravalue2;
	case 46: return mo.cusval;
	case 47: return mo.cvmem;
	case 48: return mo.colorized;
	case 49: return mo.mirrored;
	case 50: return mo.shadowscale;
	case 51: return mo.whiteshadow;
	case 52: return mo.sprxoff;
	case 53: return mo.spryoff;
	case 54: return mo.sprzoff;
	case 55: return mo.hitlag;
	case 56: return mo.waterskip;
	case 57: return mo.dispoffset;
	// Links read as the linked object's thing ID, the same kind of number that WriteThingLink
	// searches for.
	case 58: return LinkTid(mo.target);
	case 59: return LinkTid(mo.tracer);
	case 60: return LinkTid(mo.hnext);
	case 61: return LinkTid(mo.hprev);
	default: return LinkTid(mo.trackernext);
	}
}

// Names written by scripts, each matched as its table keeps it; false when none matches.
bool SpriteFromName(std::string_view name, int32_t &sprite)
{
	// The prefix is optional, so "SPR_THOK" and "THOK" name the same sprite.
	if (name.starts_with("SPR_"))
		name.remove_prefix(4);
	// The comparison below reads four characters, so a shorter name has to be refused first. A
	// longer one matches by its first four: "THOKS" finds "THOK".
	if (name.size() < 4)
		return false;
	for (int32_t i = 0; i < NUMSPRITES; i++)
		if (std::memcmp(sprnames[i], name.data(), 4) == 0)
		{
			sprite = i;
			return true;
		}
	return false;
}

bool Sprite2FromName(std::string_view name, uint8_t &sprite2)
{
	if (name.starts_with("SPR2_"))
		name.remove_prefix(5);
	// Stops at free_spr2, so names are compared only in the part of the table in use, and
	// NUMPLAYERSPRITES bounds the index as well. The comparison covers the full name, unlike that
	// of the sprites.
	for (int32_t i = 0; i < free_spr2 && i < NUMPLAYERSPRITES; i++)
		if (name == spr2names[i])
		{
			sprite2 = static_cast<uint8_t>(i);
			return true;
		}
	return false;
}

bool StateFromName(std::string_view name, int32_t &state)
{
	if (name.starts_with("S_"))
		name.remove_prefix(2);
	// Free slots are searched before the built-in states, so a slot with the same name as a
	// built-in state wins. The first empty slot ends the loop, which relies on slots being filled
	// in order.
	for (int32_t slot = 0; slot < NUMSTATEFREESLOTS && FREE_STATES[slot]; slot++)
		if (name == FREE_STATES[slot])
		{
			state = S_FIRSTFREESLOT + slot;
			return true;
		}
	for (int32_t i = 0; i < S_FIRSTFREESLOT; i++)
	{
		// A missing list entry becomes the empty text, which fails the prefix test below and so
		// matches nothing.
		const std::string_view builtin = STATE_LIST[i] ? STATE_LIST[i] : "";
		// Both names are compared without "S_", so "S_NULL" and "NULL" find the same state.
		if (builtin.starts_with("S_") && builtin.substr(2) == name)
		{
			state = i;
			return true;
		}
	}
	return false;
}

void WriteThingType(mobj_t &mo, std::string_view name)
{
	int32_t type;
	// A player's object keeps its type, and an unknown name changes nothing. type is read only
	// after the lookup has succeeded.
	if (mo.player || !ACS_GetMobjTypeFromString(name, type))
		return;
	mo.type = type;
	// info has to change with the type, and before the size is worked out, because radius and
	// height are taken from it. At scale 2.0 (131072), a type 16 units wide in radius gets a
	// radius of 32 units.
	mo.info = &mobjinfo[type];
	// The size follows the new type at the object's scale (rescaling to the same scale would keep the old size).
	mo.radius = FixedMul(mo.info->radius, mo.scale);
	mo.height = FixedMul(mo.info->height, mo.scale);
}

void WriteThingState(mobj_t &mo, std::string_view name)
{
	int32_t state;
	if (!StateFromName(name, state))
		return;
	// A player's object has its own state function. The new state's action may remove the object,
	// so nothing on the way back to CallFunc_SetThingProperty uses its fields after this call.
	if (mo.player)
		P_SetPlayerMobjState(&mo, state);
	else
		P_SetMobjState(&mo, state);
}

void WriteThingSkin(mobj_t &mo, std::string_view name)
{
	const int32_t skin = R_SkinAvailable(std::string(name).c_str());
	// An unknown skin leaves the present one in place; it does not clear it.
	if (skin < 0)
		return;
	mo.skin = skin < numskins ? &skins[skin] : nullptr;
}

void WriteThingLink(mobj_t *&link, int32_t tid)
{
	// The link is changed through P_SetTarget2 and not by assignment, because links between
	// objects are counted references. An ID that finds nothing passes null on and so unsets the
	// link. The search gets a null activator, unlike the searches that select the objects to
	// write.
	P_SetTarget2(&link, P_FindMobjFromTID(Tag(tid), nullptr, nullptr));
}

// Writes of a text, each name searched inside its table.
void WriteThingName(vm::Thread *thread, mobj_t &mo, int32_t property, int32_t value)
{
	// The view is used during this call and handed to lookups that compare it or copy it into a
	// std::string where a terminator is needed.
	const std::string_view name = thread->stringText(value);
	switch (property)
	{
	case 3: WriteThingType(mo, name); break;
	// The answer can be ignored, as the lookup stores into mo.sprite only when a name matches; an
	// unknown name leaves the sprite as it was. The sprite2 and colour lookups behave alike.
	case 9: SpriteFromName(name, mo.sprite); break;
	case 10: Sprite2FromName(name, mo.sprite2); break;
	case 24: WriteThingState(mo, name); break;
	case 28: WriteThingSkin(mo, name); break;
	default: ACS_ColorFromName(name, mo.color); break;
	}
}

// Answers the field's name for the warning, or null when the property may be written, so the one
// table serves as both test and text.
const char *ReadOnlyThingProperty(int32_t property)
{
	switch (property)
	{
	case 0: return "x";
	case 1: return "y";
	case 2: return "z";
	case 18: return "radius";
	case 19: return "height";
	default: return nullptr;
	}
}

void WriteThing(vm::Thread *thread, mobj_t &mo, int32_t property, int32_t value)
{
	// Position and size can't be written directly. The size still changes through the type (3) and
	// the scale (41), which work it out from other values.
	if (const char *field = ReadOnlyThingProperty(property))
	{
		CONS_Alert(ALERT_WARNING, "SetThingProperty type '%s' cannot be written to.\n", field);
		return;
	}
	switch (property)
	{
	case 3:
	case 9:
	case 10:
	case 24:
	case 28:
	case 29: WriteThingName(thread, mo, property, value); break;
	// The value is in fixed-point degrees, the inverse of the read: 5898240 sets a quarter turn.
	case 4: mo.angle = FixedAngle(value); break;
	case 5: mo.pitch = FixedAngle(value); break;
	case 6: mo.roll = FixedAngle(value); break;
	case 7: mo.rollangle = FixedAngle(value); break;
	case 8: mo.frame = static_cast<uint32_t>(value); break;
	case 11: mo.renderflags = static_cast<uint32_t>(value); break;
	case 12: mo.spritexscale = value; break;
	case 13: mo.spriteyscale = value; break;
	case 14: mo.spritexoffset = value; break;
	case 15: mo.spriteyoffset = value; break;
	case 16: mo.floorz = value; break;
	case 17: mo.ceilingz = value; break;
	case 20: mo.momx = value; break;
	case 21: mo.momy = value; break;
	case 22: mo.momz = value; break;
	case 23: mo.tics = value; break;
	// flags goes through P_ActionStoreFlags, while flags2 and eflags are stored straight into
	// their fields; keep the call when reordering these cases.
	case 25: P_ActionStoreFlags(&mo, static_cast<uint32_t>(value)); break;
	case 26: mo.flags2 = static_cast<uint32_t>(value); break;
	// A 16-bit field: bits above the low 16 of the value are lost.
	case 27: mo.eflags = static_cast<uint16_t>(value); break;
	case 30: mo.health = value; break;
	case 31: mo.movedir = value; break;
	case 32: mo.movecount = value; break;
	case 33: mo.reactiontime = value; break;
	case 34: mo.threshold = value; break;
	case 35: mo.lastlook = value; break;
	case 36: mo.friction = value; break;
	case 37: mo.movefactor = value; break;
	case 38: mo.fuse = value; break;
	case 39: mo.watertop = value; break;
	case 40: mo.waterbottom = value; break;
	// Set through P_SetScale so that the object's size follows its scale. destscale on the next
	// line is a plain store, as it is the scale to be reached later.
	case 41: P_SetScale(&mo, value); break;
	case 42: mo.destscale = value; break;
	case 43: mo.scalespeed = value; break;
	case 44: mo.extravalue1 = value; break;
	case 45: mo.extravalue2 = value; break;
	case 46: mo.cusval = value; break;
	case 47: mo.cvmem = value; break;
	case 48: mo.colorized = value; break;
	case 49: mo.mirrored = value; break;
	case 50: mo.shadowscale = value; break;
	case 51: mo.whiteshadow = value; break;
	case 52: mo.sprxoff = value; break;
	case 53: mo.spryoff = value; break;
	case 54: mo.sprzoff = value; break;
	case 55: mo.hitlag = value; break;
	case 56: mo.waterskip = static_cast<uint8_t>(value); break;
	case 57: mo.dispoffset = value; break;
	case 58: WriteThingLink(mo.target, value); break;
	case 59: WriteThingLink(mo.tracer, value); break;
	case 60: WriteThingLink(mo.hnext, value); break;
	case 61: WriteThingLink(mo.hprev, value); break;
	// The range check leaves 62 as the one number that gets here; a new property needs its own
	// case above.
	default: WriteThingLink(mo.trackernext, value); break;
	}
}

// A read of the first element selected: 0 when there is none, whatever the property.
template <typename T, typename Read>
bool PushRead(vm::Thread *thread, const std::vector<T *> &selected, const char *function, int32_t property,
	uint32_t last, Read &&read)
{
	// The empty test comes first, so a tag that selects nothing answers 0 without a range warning
	// even when the number is wrong.
	if (selected.empty() || OutOfRange(function, property, last))
		thread->push(0);
	else
		thread->push(read(*selected.front(), property));
	return false;
}

// A write of every element selected, the range warning once for each.
template <typename T, typename Write>
bool WriteAll(const std::vector<T *> &selected, const char *function, int32_t property, uint32_t last, Write &&write)
{
	// The check sits inside the loop: three lines with a bad number print three warnings, and an
	// empty selection prints none.
	for (T *element : selected)
		if (!OutOfRange(function, property, last))
			write(*element);
	return false;
}

} // namespace

bool ACS_ColorFromName(std::string_view name, uint16_t &color)
{
	// Case counts, and the first match wins when two colours share a name. Without a match color
	// keeps its value, which WriteThingName relies on.
	for (int32_t i = 0; i < numskincolors; i++)
		if (name == skincolors[i].name)
		{
			color = static_cast<uint16_t>(i);
			return true;
		}
	return false;
}

bool CallFunc_GetLineProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// The true asks SelectLines for the first line alone, as PushRead uses no more than the front
	// of the list.
	return PushRead(thread, SelectLines(thread, args[0], true), "GetLineProperty", args[1], kLastLineProperty,
		ReadLine);
}

bool CallFunc_SetLineProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// The lambda adds the thread, which WriteLine needs to turn a string value into its text, and
	// the value, which WriteAll does not know about.
	return WriteAll(SelectLines(thread, args[0], false), "SetLineProperty", args[1], kLastLineProperty,
		[&](line_t &line) { WriteLine(thread, line, args[1], args[2]); });
}

bool CallFunc_GetLineUserProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::vector<line_t *> selected = SelectLines(thread, args[0], true);
	// The key's text is looked up only when a line was found. No range check applies, since user
	// properties go by name.
	thread->push(selected.empty() ? 0 : UserValue(&selected.front()->user, thread->stringText(args[1])));
	return false;
}

bool CallFunc_GetSideProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// The side takes the second argument, so the property number moves to args[2] and, for writes,
	// the value to args[3].
	return PushRead(thread, SelectSides(thread, args[0], args[1], true), "GetSideProperty", args[2], kLastSideProperty,
		ReadSide);
}

bool CallFunc_SetSideProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	return WriteAll(SelectSides(thread, args[0], args[1], false), "SetSideProperty", args[2], kLastSideProperty,
		[&](side_t &side) { WriteSide(thread, side, args[2], args[3]); });
}

bool CallFunc_GetSideUserProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// With read set, at most one side comes back, even when the script passes 2 for the side.
	const std::vector<side_t *> selected = SelectSides(thread, args[0], args[1], true);
	thread->push(selected.empty() ? 0 : UserValue(&selected.front()->user, thread->stringText(args[2])));
	return false;
}

bool CallFunc_GetSectorProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// Sectors have no side argument, so the property number is args[1], as for lines.
	return PushRead(thread, SelectSectors(thread, args[0], true), "GetSectorProperty", args[1], kLastSectorProperty,
		ReadSector);
}

bool CallFunc_SetSectorProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// Writing a sector removes nothing, so the sectors are written as the tag is walked.
	// A number out of range warns once for each sector selected.
	const int32_t property = args[1], value = args[2];
	// The same unsigned comparison as in OutOfRange, done once before the walk; OutOfRange is then
	// called just for its warning.
	const bool valid = static_cast<uint32_t>(property) <= kLastSectorProperty;
	ForEachSelectedSector(thread, args[0], [&](sector_t &sector) {
		if (valid)
			WriteSector(thread, sector, property, value);
		else
			OutOfRange("SetSectorProperty", property, kLastSectorProperty);
		// True in both branches, so a bad number does not end the walk and the sectors behind it
		// are visited too.
		return true;
	});
	return false;
}

bool CallFunc_GetSectorUserProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::vector<sector_t *> selected = SelectSectors(thread, args[0], true);
	thread->push(selected.empty() ? 0 : UserValue(&selected.front()->user, thread->stringText(args[1])));
	return false;
}

// Objects by thing ID: the user properties of the first one's map thing (none
// for an object spawned without one).
bool CallFunc_GetThingUserProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const mobj_t *mo = P_FindMobjFromTID(Tag(args[0]), nullptr, GameThread(thread).info.presentObject());
	// The user properties belong to the map thing the object was spawned from, so the object and
	// its spawnpoint are both tested before user is reached.
	thread->push(mo && mo->spawnpoint ? UserValue(&mo->spawnpoint->user, thread->stringText(args[1])) : 0);
	return false;
}

bool CallFunc_GetThingProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	mobj_t *mo = P_FindMobjFromTID(Tag(args[0]), nullptr, GameThread(thread).info.presentObject());
	// A missing object is tested first, so it answers 0 without a range warning.
	if (!mo || OutOfRange("GetThingProperty", args[1], kLastThingProperty))
		thread->push(0);
	else
		thread->push(ReadThing(*mo, args[1]));
	return false;
}

bool CallFunc_SetThingProperty(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// Gathered first: a state's action may remove objects, which ends their thing-ID links.
	mobj_t *activator = GameThread(thread).info.presentObject();
	std::vector<mobj_t *> selected;
	// Searches on from the last object found until there is none; nothing is written during this
	// walk, so the ID links it follows stay intact.
	for (mobj_t *mo = P_FindMobjFromTID(Tag(args[0]), nullptr, activator); mo;
		 mo = P_FindMobjFromTID(Tag(args[0]), mo, activator))
		selected.push_back(mo);
	// Tested right before each write, because writing a state to one object may have removed
	// another that is still in the list. Such an object is skipped without a warning.
	for (mobj_t *mo : selected)
		if (!P_MobjWasRemoved(mo) && !OutOfRange("SetThingProperty", args[1], kLastThingProperty))
			WriteThing(thread, *mo, args[1], args[2]);
	return false;
}

} // namespace yrvo::acs
