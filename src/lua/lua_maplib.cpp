// The level's map as scripts see it: sectors, subsectors, lines, sides and
// vertices with their views, 3D floors, slopes, vectors, bounding boxes, map
// headers and special activators, and the level arrays over them.
#include <cstring>
#include <string_view>

#include "blua/lauxlib.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "math/tables.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/r_geometry.h"
#include "world/taglist.h"

namespace
{
// The record of the userdata at index 1, or null once it went away.
template <typename T>
T *Self(lua_State *L, const char *meta)
{
	// The userdata holds one pointer, and a null in it marks a record that is gone. T must be the
	// type whose address was pushed under this metatable name; for views that is the address of a
	// member, not of the record.
	return *static_cast<T **>(luaL_checkudata(L, 1, meta));
}

// The field a key names in the type's list; a nil key counts as "valid".
int FieldIndex(lua_State *L, const char *const names[])
{
	if (lua_isnoneornil(L, 2))
		return 0;
	// The result is the name's place in the list, which the switches use as their case numbers, so
	// the two orders must match. An unknown name raises an error here, even when the record is
	// gone.
	return luaL_checkoption(L, 2, nullptr, names);
}

// The read of an invalid record: false for "valid", the record's message for the rest.
int InvalidRead(lua_State *L, int field, const char *message)
{
	// Relies on "valid" being the first entry of every list whose reader ends up here.
	if (field == 0)
	{
		lua_pushboolean(L, false);
		return 1;
	}
	return luaL_error(L, "%s", message);
}

void PushFlatName(lua_State *L, int32_t flat)
{
	// No flat list, a negative number and one past the end all read as an empty name instead of an
	// error.
	if (!levelflats || flat < 0 || static_cast<std::size_t>(flat) >= numlevelflats)
	{
		lua_pushstring(L, "");
		return;
	}
	// A name of the full 8 characters may have no terminator, so the length is capped.
	lua_pushlstring(L, levelflats[flat].name, strnlen(levelflats[flat].name, 8));
}

int32_t FlatOfArgument(lua_State *L)
{
	// Index 3 is the assigned value in a "__newindex" call. The script gives a flat by name, and
	// the record stores the level's number for it.
	return static_cast<int32_t>(P_AddLevelFlatRuntime(luaL_checkstring(L, 3)));
}

// A plane height written by a script, carrying and crushing what stands on it.
// A control sector whose 3D floors would leave something stuck goes back.
void GuardedPlaneMove(sector_t *sector, fixed16_t *plane, fixed16_t height)
{
	// g_tm is shared movement state that the sector checks may overwrite. It is put back at the
	// end so that a move already under way when the script wrote the height finds its own values
	// again.
	const trymove_t saved = g_tm;
	const fixed16_t old = *plane;
	*plane = height;
	// Reverting needs both a stuck object and attached 3D floors. A plain sector keeps its new
	// height even when something is crushed. The check must follow the assignment, since it tests
	// the plane at its new place.
	if (P_CheckSector(sector, true) && sector->numattached)
	{
		*plane = old;
		// Runs again at the old height so that whatever the first check carried along follows the
		// plane back; its result no longer matters.
		P_CheckSector(sector, true);
	}
	P_RestoreTMStruct(saved);
}

void GuardWrite(lua_State *L, const char *utype)
{
	// Unlike the sprite pivots, map records may be written from ordinary hooks; just the HUD and
	// command code is refused. luaL_error doesn't return, so callers simply go on after this call.
	if (hud_running)
		luaL_error(L, "Do not alter %s in HUD rendering code!", utype);
	if (hook_cmd_running)
		luaL_error(L, "Do not alter %s in CMD building code!", utype);
}

// ------------------------------------------------------------ per-record lists

// Steps of the lists a record's field hands out: the next element after the
// control value, which must be one the walk gave out and that still exists.
int StepList(lua_State *L, const char *meta, void *(*next)(void *))
{
	LUA_GuardLevel(L);
	// A generic "for" passes two values, the state and the control value, so fewer means that a
	// script called the step itself.
	if (lua_gettop(L) < 2)
		return luaL_error(L, "this function is only to be driven by a generic 'for'.");
	// PushListWalk stores nil for an empty list, and the loop ends before its first round.
	if (lua_isnil(L, 1))
		return 0;
	void *candidate = nullptr;
	// The first round has no control value yet and hands out the list's first element. Later
	// rounds follow the link of the previous one: for A then B, the calls give A, B and then
	// nothing.
	if (lua_isnil(L, 2))
		candidate = *static_cast<void **>(luaL_checkudata(L, 1, meta));
	else
	{
		void *current = *static_cast<void **>(luaL_checkudata(L, 2, meta));
		if (!current)
			return 0; // the element went away during the loop
		candidate = next(current);
	}
	// A null candidate makes LUA_PushUserdata push nil and return 0; answering with no values ends
	// the loop.
	return LUA_PushUserdata(L, candidate, meta) ? 1 : 0;
}

int thinglist_step(lua_State *L)
{
	// The lambda captures nothing and so converts to the plain function pointer that StepList
	// takes. The link is read only when the next step is asked for, so it reflects changes the
	// loop body made to the list.
	return StepList(L, "MOBJ_T*", [](void *mo) -> void * { return static_cast<mobj_t *>(mo)->snext; });
}

int ffloors_step(lua_State *L)
{
	return StepList(L, "FFLOOR_T*", [](void *rover) -> void * { return static_cast<ffloor_t *>(rover)->next; });
}

int polylist_step(lua_State *L)
{
	return StepList(L, "POLYOBJ_T*", [](void *po) -> void * { return static_cast<polyobj_t *>(po)->subsecnext; });
}

int sector_iterate(lua_State *L)
{
	// Arguments the script passed are dropped, so that exactly the three values of a generic "for"
	// remain: step function, state and a nil control value.
	lua_settop(L, 0);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushvalue(L, lua_upvalueindex(2));
	lua_pushnil(L);
	return 3;
}

// A field whose value is a function that starts a walk over the list from first.
void PushListWalk(lua_State *L, lua_CFunction step, void *first, const char *meta)
{
	// The push order fixes the upvalue numbers that sector_iterate reads: 1 is the step, 2 the
	// first element. That element is fixed when the field is read, not when the function is
	// called.
	lua_pushcfunction(L, step);
	LUA_PushUserdata(L, first, meta);
	lua_pushcclosure(L, sector_iterate, 2);
}

// ------------------------------------------------------------ sectors

const char *const sector_opt[] = {"valid", "floorheight", "ceilingheight", "floorpic", "ceilingpic", "lightlevel",
	"floorlightlevel", "floorlightabsolute", "ceilinglightlevel", "ceilinglightabsolute", "special", "tag", "taglist",
	"thinglist", "heightsec", "camsec", "lines", "ffloors", "f_slope", "c_slope", "flags", "specialflags", "damagetype",
	"triggertag", "triggerer", "friction", "gravity", "action", "args", "stringargs", "activation", nullptr};

// Must follow the order of sector_opt entry by entry, because the place luaL_checkoption returns
// is used as this enum's value. "tag" is at place 11 and so is sector_tag. A new field goes into
// both at the same position.
enum sector_e
{
	sector_valid,
	sector_floorheight,
	sector_ceilingheight,
	sector_floorpic,
	sector_ceilingpic,
	sector_lightlevel,
	sector_floorlightlevel,
	sector_floorlightabsolute,
	sector_ceilinglightlevel,
	sector_ceilinglightabsolute,
	sector_special,
	sector_tag,
	sector_taglist,
	sector_thinglist,
	sector_heightsec,
	sector_camsec,
	sector_lines,
	sector_ffloors,
	sector_fslope,
	sector_cslope,
	sector_flags,
	sector_specialflags,
	sector_damagetype,
	sector_triggertag,
	sector_triggerer,
	sector_friction,
	sector_gravity,
	sector_action,
	sector_args,
	sector_stringargs,
	sector_activation,
};

void PushSectorNumber(lua_State *L, int32_t number)
{
	// Sectors without a height or camera sector carry a number outside the array, and such a field
	// reads as nil.
	if (number < 0 || static_cast<std::size_t>(number) >= numsectors)
		lua_pushnil(L);
	else
		LUA_PushUserdata(L, &sectors[number], "SECTOR_T*");
}

int sector_get(lua_State *L)
{
	sector_t *sector = Self<sector_t>(L, "SECTOR_T*");
	const int field = FieldIndex(L, sector_opt);
	// The field is resolved first so that "valid" can be answered with false for a record that is
	// gone, while other fields raise an error.
	if (!sector)
		return InvalidRead(L, field, "accessed sector_t doesn't exist anymore.");
	switch (field)
	{
	case sector_valid: lua_pushboolean(L, true); break;
	case sector_floorheight: lua_pushnumber(L, sector->floorheight); break;
	case sector_ceilingheight: lua_pushnumber(L, sector->ceilingheight); break;
	case sector_floorpic: PushFlatName(L, sector->floorpic); break;
	case sector_ceilingpic: PushFlatName(L, sector->ceilingpic); break;
	case sector_lightlevel: lua_pushnumber(L, sector->lightlevel); break;
	case sector_floorlightlevel: lua_pushnumber(L, sector->floorlightlevel); break;
	case sector_floorlightabsolute: lua_pushboolean(L, sector->floorlightabsolute); break;
	case sector_ceilinglightlevel: lua_pushnumber(L, sector->ceilinglightlevel); break;
	case sector_ceilinglightabsolute: lua_pushboolean(L, sector->ceilinglightabsolute); break;
	case sector_special: lua_pushnumber(L, sector->special); break;
	// The tag is shown unsigned: a stored -1 reads as 65535. The tag of a line is pushed without
	// this conversion.
	case sector_tag: lua_pushnumber(L, static_cast<uint16_t>(Tag_FGet(&sector->taglist))); break;
	case sector_taglist: LUA_PushUserdata(L, &sector->taglist, "sector_t.taglist"); break;
	// The field's value is a function, so scripts loop with "for mo in sector.thinglist() do".
	case sector_thinglist: PushListWalk(L, thinglist_step, sector->thinglist, "MOBJ_T*"); break;
	case sector_heightsec: PushSectorNumber(L, sector->heightsec); break;
	case sector_camsec: PushSectorNumber(L, sector->camsec); break;
	// Pushes the address of the lines member and not the list it points to, as SectorOfLines
	// computes the sector back from that address.
	case sector_lines: LUA_PushUserdata(L, &sector->lines, "SECTOR_T*LINES"); break;
	case sector_ffloors: PushListWalk(L, ffloors_step, sector->ffloors, "FFLOOR_T*"); break;
	case sector_fslope: LUA_PushUserdata(L, sector->f_slope, "PSLOPE_T*"); break;
	case sector_cslope: LUA_PushUserdata(L, sector->c_slope, "PSLOPE_T*"); break;
	// The unsigned word goes through int32_t, so flags with the top bit set read as a negative
	// number with the same bits.
	case sector_flags: lua_pushnumber(L, static_cast<int32_t>(sector->flags)); break;
	case sector_specialflags: lua_pushnumber(L, static_cast<int32_t>(sector->specialflags)); break;
	case sector_damagetype: lua_pushnumber(L, sector->damagetype); break;
	case sector_triggertag: lua_pushnumber(L, sector->triggertag); break;
	case sector_triggerer: lua_pushnumber(L, sector->triggerer); break;
	case sector_friction: lua_pushnumber(L, sector->friction); break;
	case sector_gravity: lua_pushnumber(L, sector->gravity); break;
	case sector_action: lua_pushnumber(L, sector->action); break;
	case sector_args: LUA_PushUserdata(L, sector->args, "SECTOR_T*ARGS"); break;
	case sector_stringargs: LUA_PushUserdata(L, sector->stringargs, "SECTOR_T*STRINGARGS"); break;
	case sector_activation: lua_pushnumber(L, static_cast<int32_t>(sector->activation)); break;
	default: return 0;
	}
	return 1;
}

int sector_set(lua_State *L)
{
	sector_t *sector = Self<sector_t>(L, "SECTOR_T*");
	const int field = FieldIndex(L, sector_opt);
	if (!sector)
		return luaL_error(L, "accessed sector_t doesn't exist anymore.");
	GuardWrite(L, "sector_t");
	switch (field)
	{
	// The number is checked while the arguments are evaluated, before GuardedPlaneMove saves g_tm,
	// so a wrong type can't leave that state half restored.
	case sector_floorheight: GuardedPlaneMove(sector, &sector->floorheight, luaL_checknumber(L, 3)); break;
	case sector_ceilingheight: GuardedPlaneMove(sector, &sector->ceilingheight, luaL_checknumber(L, 3)); break;
	case sector_floorpic: sector->floorpic = FlatOfArgument(L); break;
	case sector_ceilingpic: sector->ceilingpic = FlatOfArgument(L); break;
	case sector_lightlevel: sector->lightlevel = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case sector_floorlightlevel: sector->floorlightlevel = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case sector_floorlightabsolute: sector->floorlightabsolute = luaL_checkboolean(L, 3); break;
	case sector_ceilinglightlevel: sector->ceilinglightlevel = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case sector_ceilinglightabsolute: sector->ceilinglightabsolute = luaL_checkboolean(L, 3); break;
	case sector_special: sector->special = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case sector_tag:
		// The tag is set through the tag code by sector number instead of in the record alone,
		// since tags_sectors keeps the sectors grouped by tag and has to follow.
		Tag_SectorFSet(static_cast<std::size_t>(sector - sectors), static_cast<mtag_t>(luaL_checknumber(L, 3)));
		break;
	case sector_taglist: return luaL_error(L, "sector_t field 'taglist' cannot be set directly.");
	case sector_flags:
		sector->flags = static_cast<uint32_t>(luaL_checknumber(L, 3));
		// The global is only ever raised here: clearing the flag on one sector doesn't lower it,
		// as others may still have theirs.
		if (sector->flags & MSF_GRAVITYFLIP)
			CheckForReverseGravity = true;
		break;
	case sector_specialflags: sector->specialflags = static_cast<uint32_t>(luaL_checknumber(L, 3)); break;
	case sector_damagetype: sector->damagetype = static_cast<uint8_t>(luaL_checknumber(L, 3)); break;
	case sector_triggertag: sector->triggertag = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case sector_triggerer: sector->triggerer = static_cast<uint8_t>(luaL_checknumber(L, 3)); break;
	case sector_gravity: sector->gravity = luaL_checknumber(L, 3); break;
	case sector_action: sector->action = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case sector_activation: sector->activation = static_cast<uint32_t>(luaL_checknumber(L, 3)); break;
	// Takes every field without a case above, such as "friction", "heightsec" or "lines", which
	// scripts can read but not assign.
	default: return luaL_error(L, "sector_t field '%s' cannot be set.", sector_opt[field]);
	}
	return 0;
}

int sector_num(lua_State *L)
{
	const sector_t *sector = Self<sector_t>(L, "SECTOR_T*");
	if (!sector)
		return luaL_error(L, "accessed sector_t doesn't exist anymore.");
	// The distance from the start of the level's array is the sector's number, the reverse of
	// indexing sectors.
	lua_pushnumber(L, static_cast<int32_t>(sector - sectors));
	return 1;
}

// The sector of a line-list view: the view is the address of the sector's lines member.
sector_t *SectorOfLines(line_t ***view)
{
	// Steps back from the member to the record around it by the member's offset. This holds only
	// for addresses taken from a sector's own lines field; a copy of that pointer kept elsewhere
	// would yield a wrong sector.
	return reinterpret_cast<sector_t *>(reinterpret_cast<char *>(view) - offsetof(sector_t, lines));
}

int sectorlines_get(lua_State *L)
{
	auto *view = Self<line_t **>(L, "SECTOR_T*LINES");
	if (lua_type(L, 2) != LUA_TNUMBER)
	{
		static const char *const valid_opt[] = {"valid", nullptr};
		luaL_checkoption(L, 2, nullptr, valid_opt);
		// True needs both a living sector and a line list, so a sector without lines answers
		// false.
		lua_pushboolean(L, view && *view);
		return 1;
	}
	if (!view)
		return luaL_error(L, "accessed sector_t doesn't exist anymore.");
	const sector_t *sector = SectorOfLines(view);
	// The cast to unsigned turns a negative index into a very large one: -1 becomes 4294967295.
	// The single comparison with linecount then refuses both ends of the range.
	const auto i = static_cast<std::size_t>(static_cast<uint32_t>(lua_tonumber(L, 2)));
	if (!sector->lines || i >= sector->linecount)
		return 0;
	LUA_PushUserdata(L, sector->lines[i], "LINE_T*");
	return 1;
}

int sectorlines_num(lua_State *L)
{
	auto *view = Self<line_t **>(L, "SECTOR_T*LINES");
	if (!view)
		return luaL_error(L, "accessed sector_t doesn't exist anymore.");
	lua_pushnumber(L, static_cast<int32_t>(SectorOfLines(view)->linecount));
	return 1;
}

// Argument views: numbers of a record that went away raise the record's message.
int ArgsGet(lua_State *L, const char *meta, const char *what, const char *gone)
{
	const auto *args = Self<int32_t>(L, meta);
	// The index is checked before the record, so a key that isn't a number gives an argument error
	// even when the record is gone.
	const int32_t i = luaL_checknumber(L, 2);
	if (!args)
		return luaL_error(L, "%s", gone);
	// Indexes start at 0, as in the record's own array. One outside it raises an error instead of
	// reading as nil.
	if (i < 0 || i >= NUM_SCRIPT_ARGS)
		return luaL_error(L, "'%s' index cannot be %d", what, i);
	lua_pushnumber(L, args[i]);
	return 1;
}

int StringArgsGet(lua_State *L, const char *meta, const char *what, const char *gone)
{
	char *const *args = Self<char *>(L, meta);
	const int32_t i = luaL_checknumber(L, 2);
	if (!args)
		return luaL_error(L, "%s", gone);
	if (i < 0 || i >= NUM_SCRIPT_STRINGARGS)
		return luaL_error(L, "'%s' index cannot be %d", what, i);
	// An argument that was never given is null and reads as nil, unlike an index out of range,
	// which is an error.
	if (!args[i])
		return 0;
	lua_pushstring(L, args[i]);
	return 1;
}

// These texts are named arrays because ViewLength takes them as template arguments, which must be
// objects with static storage; a string literal isn't allowed there.
constexpr char kSectorGone[] = "accessed sector_t doesn't exist anymore.";
constexpr char kSectorArgs[] = "SECTOR_T*ARGS", kSectorStringArgs[] = "SECTOR_T*STRINGARGS";
constexpr char kLineArgs[] = "LINE_T*ARGS", kLineStringArgs[] = "LINE_T*STRINGARGS";
constexpr char kLineGone[] = "accessed line_t doesn't exist anymore.";

int sectorargs_get(lua_State *L)
{
	return ArgsGet(L, "SECTOR_T*ARGS", "sector_t.args", kSectorGone);
}

int sectorstringargs_get(lua_State *L)
{
	return StringArgsGet(L, "SECTOR_T*STRINGARGS", "sector_t.stringargs", kSectorGone);
}

int lineargs_get(lua_State *L)
{
	return ArgsGet(L, "LINE_T*ARGS", "line_t.args", kLineGone);
}

int linestringargs_get(lua_State *L)
{
	return StringArgsGet(L, "LINE_T*STRINGARGS", "line_t.stringargs", kLineGone);
}

// The length of a view, refused once its record went away.
template <int32_t length, const char *meta, const char *gone>
int ViewLength(lua_State *L)
{
	// The views point at different types, but only the null test matters here, so the pointer is
	// read as void. The length itself is a compile-time constant and needs nothing from the
	// record.
	if (!*static_cast<void **>(luaL_checkudata(L, 1, meta)))
		return luaL_error(L, "%s", gone);
	lua_pushnumber(L, length);
	return 1;
}

// ------------------------------------------------------------ subsectors, lines, sides, vertices

const char *const subsector_opt[] = {"valid", "sector", "numlines", "firstline", "polyList", nullptr};

int subsector_get(lua_State *L)
{
	subsector_t *sub = Self<subsector_t>(L, "SUBSECTOR_T*");
	const int field = FieldIndex(L, subsector_opt);
	if (!sub)
		return InvalidRead(L, field, "accessed subsector_t doesn't exist anymore.");
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	case 1: LUA_PushUserdata(L, sub->sector, "SECTOR_T*"); break;
	case 2: lua_pushnumber(L, static_cast<int16_t>(sub->numlines)); break;
	case 3: lua_pushnumber(L, sub->firstline); break;
	// The default is the last name of the list, "polyList", as luaL_checkoption lets only listed
	// places through. A name added to the list needs its own case, or it would be answered by this
	// one.
	default: PushListWalk(L, polylist_step, sub->polyList, "POLYOBJ_T*"); break;
	}
	return 1;
}

// The places are the case numbers of line_get: "tag" is 9, "slopetype" 18, and "callcount", the
// last, falls to the default. Inserting a name in the middle would shift all the cases after it.
const char *const line_opt[] = {"valid", "v1", "v2", "dx", "dy", "angle", "flags", "activation", "special", "tag",
	"taglist", "args", "stringargs", "sidenum", "frontside", "backside", "alpha", "executordelay", "slopetype",
	"frontsector", "backsector", "polyobj", "callcount", nullptr};

void PushSide(lua_State *L, uint16_t number)
{
	// NO_SIDEDEF marks a missing side, so the back side of a one-sided line reads as nil. The
	// range test also refuses any other number past the level's sides.
	if (number == NO_SIDEDEF || number >= numsides)
		lua_pushnil(L);
	else
		LUA_PushUserdata(L, &sides[number], "SIDE_T*");
}

int line_get(lua_State *L)
{
	line_t *line = Self<line_t>(L, "LINE_T*");
	const int field = FieldIndex(L, line_opt);
	if (!line)
		return InvalidRead(L, field, kLineGone);
	static const char *const slopetypes[] = {"horizontal", "vertical", "positive", "negative"};
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	case 1: LUA_PushUserdata(L, line->v1, "VERTEX_T*"); break;
	case 2: LUA_PushUserdata(L, line->v2, "VERTEX_T*"); break;
	case 3: lua_pushnumber(L, line->dx); break;
	case 4: lua_pushnumber(L, line->dy); break;
	// Angles are unsigned with the full circle spread over 32 bits. As int32_t, 270 degrees
	// (0xC0000000) reads as -1073741824.
	case 5: lua_pushnumber(L, static_cast<int32_t>(line->angle)); break;
	case 6: lua_pushnumber(L, static_cast<int32_t>(line->flags)); break;
	case 7: lua_pushnumber(L, static_cast<int32_t>(line->activation)); break;
	case 8: lua_pushnumber(L, line->special); break;
	case 9: lua_pushnumber(L, Tag_FGet(&line->taglist)); break;
	case 10: LUA_PushUserdata(L, &line->taglist, "TAGLIST"); break;
	case 11: LUA_PushUserdata(L, line->args, "LINE_T*ARGS"); break;
	case 12: LUA_PushUserdata(L, line->stringargs, "LINE_T*STRINGARGS"); break;
	case 13: LUA_PushUserdata(L, line->sidenum, "LINE_T*SIDENUM"); break;
	case 14: PushSide(L, line->sidenum[0]); break;
	case 15: PushSide(L, line->sidenum[1]); break;
	case 16: lua_pushnumber(L, line->alpha); break;
	case 17: lua_pushnumber(L, line->executordelay); break;
	case 18:
		// slopetypes has four names, so a value outside 0 to 3 reads as nil instead of indexing
		// past them.
		if (line->slopetype < 0 || line->slopetype > 3)
			return 0;
		lua_pushstring(L, slopetypes[line->slopetype]);
		break;
	case 19: LUA_PushUserdata(L, line->frontsector, "SECTOR_T*"); break;
	// A null pointer is pushed as nil, so lines without a back sector need no test of their own.
	case 20: LUA_PushUserdata(L, line->backsector, "SECTOR_T*"); break;
	case 21: LUA_PushUserdata(L, line->polyobj, "POLYOBJ_T*"); break;
	default: lua_pushnumber(L, line->callcount); break;
	}
	return 1;
}

int sidenum_get(lua_State *L)
{
	// The view is the address of the line's two side numbers, 0 for the front and 1 for the back.
	const auto *sidenum = Self<uint16_t>(L, "LINE_T*SIDENUM");
	if (lua_type(L, 2) != LUA_TNUMBER)
	{
		static const char *const valid_opt[] = {"valid", nullptr};
		luaL_checkoption(L, 2, nullptr, valid_opt);
		lua_pushboolean(L, sidenum != nullptr);
		return 1;
	}
	if (!sidenum)
		return luaL_error(L, "%s", kLineGone);
	const int32_t i = lua_tonumber(L, 2);
	if (i < 0 || i > 1)
		return 0;
	// The raw number is given: a missing side shows as NO_SIDEDEF here, while "frontside" and
	// "backside" turn it into nil.
	lua_pushnumber(L, sidenum[i]);
	return 1;
}

const char *const side_opt[] = {"valid", "textureoffset", "rowoffset", "toptexture", "bottomtexture", "midtexture",
	"line", "sector", "special", "repeatcnt", nullptr};

int side_get(lua_State *L)
{
	side_t *side = Self<side_t>(L, "SIDE_T*");
	const int field = FieldIndex(L, side_opt);
	if (!side)
		return InvalidRead(L, field, "accessed side_t doesn't exist anymore.");
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	case 1: lua_pushnumber(L, side->textureoffset); break;
	// Textures of sides are read and written as numbers, unlike the flats of sectors, which
	// scripts see by name.
	case 2: lua_pushnumber(L, side->rowoffset); break;
	case 3: lua_pushnumber(L, side->toptexture); break;
	case 4: lua_pushnumber(L, side->bottomtexture); break;
	case 5: lua_pushnumber(L, side->midtexture); break;
	case 6: LUA_PushUserdata(L, side->line, "LINE_T*"); break;
	case 7: LUA_PushUserdata(L, side->sector, "SECTOR_T*"); break;
	case 8: lua_pushnumber(L, side->special); break;
	default: lua_pushnumber(L, side->repeatcnt); break;
	}
	return 1;
}

int side_set(lua_State *L)
{
	side_t *side = Self<side_t>(L, "SIDE_T*");
	const int field = FieldIndex(L, side_opt);
	if (!side)
	{
		// Assigning "valid" on a side that is gone is passed over quietly. On a living side the
		// same assignment reaches the default below and raises an error.
		if (field == 0)
			return 0;
		return luaL_error(L, "accessed side_t doesn't exist anymore.");
	}
	switch (field)
	{
	case 1: side->textureoffset = luaL_checknumber(L, 3); break;
	case 2: side->rowoffset = luaL_checknumber(L, 3); break;
	case 3: side->toptexture = luaL_checknumber(L, 3); break;
	case 4: side->bottomtexture = luaL_checknumber(L, 3); break;
	case 5: side->midtexture = luaL_checknumber(L, 3); break;
	// The only field narrowed to 16 bits here; the offsets and texture numbers are stored as
	// given.
	case 9: side->repeatcnt = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	default: return luaL_error(L, "side_t field '%s' cannot be set.", side_opt[field]);
	}
	return 0;
}

const char *const vertex_opt[] = {"valid", "x", "y", "floorz", "floorzset", "ceilingz", "ceilingzset", nullptr};

int vertex_get(lua_State *L)
{
	const vertex_t *vertex = Self<vertex_t>(L, "VERTEX_T*");
	const int field = FieldIndex(L, vertex_opt);
	if (!vertex)
		return InvalidRead(L, field, "accessed vertex_t doesn't exist anymore.");
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	case 1: lua_pushnumber(L, vertex->x); break;
	case 2: lua_pushnumber(L, vertex->y); break;
	case 3: lua_pushnumber(L, vertex->floorz); break;
	case 4: lua_pushboolean(L, vertex->floorzset); break;
	case 5: lua_pushnumber(L, vertex->ceilingz); break;
	// Only "ceilingzset" is left for the default, the other six places having cases of their own.
	default: lua_pushboolean(L, vertex->ceilingzset); break;
	}
	return 1;
}

// The place of a record in its level array; a record that went away raises its message.
template <typename T>
int RecordNumber(lua_State *L, const char *meta, T *array, const char *gone)
{
	// Self raises an error for a userdata of another kind, so the subtraction below is done only
	// on a record of type T. The record must lie in the given array for the result to be its
	// number; callers pass the global array as it is at the time of the call.
	const T *record = Self<T>(L, meta);
	if (!record)
		return luaL_error(L, "%s", gone);
	lua_pushnumber(L, static_cast<int32_t>(record - array));
	return 1;
}

int subsector_num(lua_State *L)
{
	return RecordNumber(L, "SUBSECTOR_T*", subsectors, "accessed subsector_t doesn't exist anymore.");
}

int line_num(lua_State *L)
{
	return RecordNumber(L, "LINE_T*", lines, kLineGone);
}

int side_num(lua_State *L)
{
	return RecordNumber(L, "SIDE_T*", sides, "accessed side_t doesn't exist anymore.");
}

int vertex_num(lua_State *L)
{
	return RecordNumber(L, "VERTEX_T*", vertexes, "accessed vertex_t doesn't exist anymore.");
}

// ------------------------------------------------------------ 3D floors

const char *const ffloor_opt[] = {"valid", "topheight", "toppic", "toplightlevel", "bottomheight", "bottompic",
	"t_slope", "b_slope", "sector", "fofflags", "flags", "master", "target", "next", "prev", "alpha", "blend",
	"bustflags", "busttype", "busttag", "sinkspeed", "friction", "bouncestrength", nullptr};

// Bits whose meaning in the older flag word differs from the present fofflags. Three of them stand
// for a bust type and one for a bust flag, which are now separate fields of the 3D floor.
constexpr uint32_t kOldShatterBottom = 0x200000, kOldShatter = 0x8000000, kOldSpinBust = 0x10000000,
				   kOldStrongBust = 0x20000000, kOldRipple = 0x40000000, kOldColormapOnly = 0x80000000;

uint32_t OldFOFFlags(const ffloor_t *rover)
{
	// Clears the bit at 0x200000 and the top five bits, 27 to 31, because the older layout gives
	// them other meanings. The remaining bits are the same in both and pass through; the cleared
	// ones are rebuilt below from the fields that hold them now.
	uint32_t old = rover->fofflags & ~(kOldShatterBottom | 0xF8000000u);
	if ((rover->fofflags & FOF_GOOWATER) || (rover->bustflags & FB_ONLYBOTTOM))
		old |= kOldShatterBottom;
	// Sets this flag in the result whether or not the mask above touched it.
	if (rover->fofflags & FOF_INTANGIBLEFLATS)
		old |= FOF_INTANGIBLEFLATS;
	// The bust type is a single value, so at most one of these bits is set: BT_SPINBUST gives
	// 0x10000000. BT_REGULAR has no bit and is told by the absence of all three.
	if (rover->busttype == BT_TOUCH)
		old |= kOldShatter;
	else if (rover->busttype == BT_SPINBUST)
		old |= kOldSpinBust;
	else if (rover->busttype == BT_STRONG)
		old |= kOldStrongBust;
	if (rover->fofflags & FOF_RIPPLE)
		old |= kOldRipple;
	if (rover->fofflags & FOF_COLORMAPONLY)
		old |= kOldColormapOnly;
	return old;
}
} // namespace

// The reverse of OldFOFFlags, spreading one old word over fofflags, busttype and bustflags. It
// stands outside the unnamed namespace because lua_libs.h declares it for other callers. It
// doesn't mark the target sector as moved; ffloor_set does that itself after comparing.
void P_SetOldFOFFlags(ffloor_t *rover, uint32_t old)
{
	// Keeps bits 0 to 26 as they are. The bits above have old meanings and are translated one by
	// one.
	uint32_t flags = old & 0x7FFFFFF;
	if (old & kOldRipple)
		flags |= FOF_RIPPLE;
	if (old & kOldColormapOnly)
		flags |= FOF_COLORMAPONLY;
	// Bouncy and splat are carried over from the present flags, so writing an old word never
	// clears them. This has to be read before fofflags is replaced on the next line.
	flags |= rover->fofflags & (FOF_BOUNCY | FOF_SPLAT);
	rover->fofflags = flags;
	// The order decides when several bits are set: 0x18000000 has both the shatter and the spin
	// bit and becomes BT_TOUCH. With none of the three the floor returns to the regular type.
	if (old & kOldShatter)
		rover->busttype = BT_TOUCH;
	else if (old & kOldSpinBust)
		rover->busttype = BT_SPINBUST;
	else if (old & kOldStrongBust)
		rover->busttype = BT_STRONG;
	else
		rover->busttype = BT_REGULAR;
	// Just this one flag follows the old word; the other bust flags stay as they are.
	if (old & kOldShatterBottom)
		rover->bustflags |= FB_ONLYBOTTOM;
	else
		rover->bustflags &= ~static_cast<uint32_t>(FB_ONLYBOTTOM);
}

namespace
{
sector_t *ControlSector(const ffloor_t *rover)
{
	// Null for a number past the sectors. The "sector" field then reads as nil, and
	// FFloorPlaneMove leaves the plane alone.
	return rover->secnum < numsectors ? &sectors[rover->secnum] : nullptr;
}

int ffloor_get(lua_State *L)
{
	ffloor_t *rover = Self<ffloor_t>(L, "FFLOOR_T*");
	const int field = FieldIndex(L, ffloor_opt);
	if (!rover)
		return InvalidRead(L, field, "accessed ffloor_t doesn't exist anymore.");
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	// Heights, flats, light levels and slopes are held by pointer. What is read is the present
	// value at its source, and a write through these fields changes that source as well.
	case 1: lua_pushnumber(L, *rover->topheight); break;
	case 2: PushFlatName(L, *rover->toppic); break;
	case 3: lua_pushnumber(L, *rover->toplightlevel); break;
	case 4: lua_pushnumber(L, *rover->bottomheight); break;
	case 5: PushFlatName(L, *rover->bottompic); break;
	case 6: LUA_PushUserdata(L, *rover->t_slope, "PSLOPE_T*"); break;
	case 7: LUA_PushUserdata(L, *rover->b_slope, "PSLOPE_T*"); break;
	case 8: LUA_PushUserdata(L, ControlSector(rover), "SECTOR_T*"); break;
	case 9: lua_pushnumber(L, static_cast<int32_t>(rover->fofflags)); break;
	// "flags" is the older layout and "fofflags" the present one, so the same floor may give two
	// different numbers. Scripts must not write a word read from one into the other.
	case 10: lua_pushnumber(L, static_cast<int32_t>(OldFOFFlags(rover))); break;
	case 11: LUA_PushUserdata(L, rover->master, "LINE_T*"); break;
	case 12: LUA_PushUserdata(L, rover->target, "SECTOR_T*"); break;
	case 13: LUA_PushUserdata(L, rover->next, "FFLOOR_T*"); break;
	case 14: LUA_PushUserdata(L, rover->prev, "FFLOOR_T*"); break;
	case 15: lua_pushnumber(L, rover->alpha); break;
	case 16: lua_pushnumber(L, rover->blend); break;
	case 17: lua_pushnumber(L, static_cast<int32_t>(rover->bustflags)); break;
	case 18: lua_pushnumber(L, rover->busttype); break;
	case 19: lua_pushnumber(L, rover->busttag); break;
	case 20: lua_pushnumber(L, rover->sinkspeed); break;
	case 21: lua_pushnumber(L, rover->friction); break;
	default: lua_pushnumber(L, rover->bouncestrength); break;
	}
	return 1;
}

void MarkTargetMoved(ffloor_t *rover)
{
	// Called only when a flag write changed something, so a script that stores the same flags
	// every tic doesn't keep marking the sector.
	if (rover->target)
		rover->target->moved = true;
}

void FFloorPlaneMove(lua_State *L, ffloor_t *rover, fixed16_t *plane)
{
	// The value is checked first, so a wrong type raises an error even when there is no control
	// sector to move.
	const fixed16_t height = luaL_checknumber(L, 3);
	if (sector_t *control = ControlSector(rover))
		GuardedPlaneMove(control, plane, height);
}

int ffloor_set(lua_State *L)
{
	ffloor_t *rover = Self<ffloor_t>(L, "FFLOOR_T*");
	const int field = FieldIndex(L, ffloor_opt);
	if (!rover)
		return luaL_error(L, "accessed ffloor_t doesn't exist anymore.");
	GuardWrite(L, "ffloor_t");
	switch (field)
	{
	case 1: FFloorPlaneMove(L, rover, rover->topheight); break;
	case 2: *rover->toppic = FlatOfArgument(L); break;
	case 3: *rover->toplightlevel = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case 4: FFloorPlaneMove(L, rover, rover->bottomheight); break;
	case 5: *rover->bottompic = FlatOfArgument(L); break;
	case 9:
	{
		const auto flags = static_cast<uint32_t>(luaL_checknumber(L, 3));
		if (flags != rover->fofflags)
			MarkTargetMoved(rover);
		rover->fofflags = flags;
		break;
	}
	case 10:
	{
		// An old word may change any of the three fields, so they are noted beforehand and
		// compared after the translation.
		const uint32_t before[] = {rover->fofflags, rover->busttype, rover->bustflags};
		P_SetOldFOFFlags(rover, static_cast<uint32_t>(luaL_checknumber(L, 3)));
		if (before[0] != rover->fofflags || before[1] != rover->busttype || before[2] != rover->bustflags)
			MarkTargetMoved(rover);
		break;
	}
	case 15: rover->alpha = luaL_checknumber(L, 3); break;
	case 16: rover->blend = static_cast<uint8_t>(luaL_checknumber(L, 3)); break;
	default: return luaL_error(L, "ffloor_t field '%s' cannot be set.", ffloor_opt[field]);
	}
	return 0;
}

// ------------------------------------------------------------ slopes, vectors, boxes

const char *const slope_opt[] = {"valid", "o", "d", "zdelta", "normal", "zangle", "xydirection", "flags", nullptr};

int slope_get(lua_State *L)
{
	pslope_t *slope = Self<pslope_t>(L, "PSLOPE_T*");
	const int field = FieldIndex(L, slope_opt);
	if (!slope)
		return InvalidRead(L, field, "accessed pslope_t doesn't exist anymore.");
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	// The vector views point into the slope itself, so one kept by a script shows later changes.
	// They have no setter; a new origin is assigned as a whole table to "o".
	case 1: LUA_PushUserdata(L, &slope->o, "VECTOR3_T"); break;
	case 2: LUA_PushUserdata(L, &slope->d, "VECTOR2_T"); break;
	case 3: lua_pushnumber(L, slope->zdelta); break;
	case 4: LUA_PushUserdata(L, &slope->normal, "VECTOR3_T"); break;
	case 5: lua_pushnumber(L, static_cast<int32_t>(slope->zangle)); break;
	case 6: lua_pushnumber(L, static_cast<int32_t>(slope->xydirection)); break;
	default: lua_pushnumber(L, slope->flags); break;
	}
	return 1;
}

// A member of the origin table: by name, else by place; absent counts as 0.
fixed16_t OriginMember(lua_State *L, const char *name, int place)
{
	// {64, 128, 0} and {x = 64, y = 128} give the same origin: the name is tried first, then the
	// place, and a missing z becomes 0. Only the place lookup bypasses metamethods.
	lua_getfield(L, 3, name);
	if (lua_isnil(L, -1))
	{
		lua_pop(L, 1);
		lua_rawgeti(L, 3, place);
	}
	const fixed16_t value = lua_isnil(L, -1) ? 0 : luaL_checknumber(L, -1);
	// Leaves the stack as it was, which keeps the table at index 3 valid for the next member.
	lua_pop(L, 1);
	return value;
}

void SetZAngle(lua_State *L, pslope_t *slope)
{
	const auto zangle = static_cast<binangle_t>(luaL_checknumber(L, 3));
	// The mask removes the half-turn bit, so 90 and 270 degrees are both refused: a vertical plane
	// has no finite tangent. The error comes before any field is written, so the slope stays as it
	// was.
	if ((zangle & 0x7FFFFFFF) == ANGLE_90)
		luaL_error(L, "invalid zangle for slope!");
	slope->zangle = zangle;
	// The tangent table covers half a turn in 4096 steps, from -90 to 90 degrees, hence the
	// quarter turn added: angle 0 lands on entry 2048, the middle, where the tangent is about 0.
	// The mask folds the other half turn onto it, since tangents repeat every 180 degrees.
	slope->zdelta = -finetangent[((zangle + ANGLE_90) >> ANGLETOFINESHIFT) & 4095];
	// Must come last, as the normal depends on the fields just changed.
	P_CalculateSlopeNormal(slope);
}

int slope_set(lua_State *L)
{
	pslope_t *slope = Self<pslope_t>(L, "PSLOPE_T*");
	const int field = FieldIndex(L, slope_opt);
	if (!slope)
		return luaL_error(L, "accessed pslope_t doesn't exist anymore.");
	GuardWrite(L, "pslope_t");
	switch (field)
	{
	case 1:
		luaL_checktype(L, 3, LUA_TTABLE);
		// The braces evaluate their members from left to right. Moving the origin doesn't tilt the
		// plane, so the normal isn't computed again here.
		slope->o = {OriginMember(L, "x", 1), OriginMember(L, "y", 2), OriginMember(L, "z", 3)};
		break;
	case 3:
		slope->zdelta = luaL_checknumber(L, 3);
		// Keeps the angle in step with the rise over one unit, with the same sign change as in
		// SetZAngle: a zdelta of FRACUNIT gives 315 degrees, and writing 315 degrees gives about
		// FRACUNIT again.
		slope->zangle = R_PointToAngle2(0, 0, FRACUNIT, -slope->zdelta);
		P_CalculateSlopeNormal(slope);
		break;
	case 5: SetZAngle(L, slope); break;
	case 6:
		slope->xydirection = static_cast<binangle_t>(luaL_checknumber(L, 3));
		// The direction vector points opposite to xydirection: an angle of 0 gives x near
		// -FRACUNIT and y near 0. The shifted 32-bit angle already spans the table exactly, so no
		// mask is needed.
		slope->d.x = -finecosine[slope->xydirection >> ANGLETOFINESHIFT];
		slope->d.y = -finesine[slope->xydirection >> ANGLETOFINESHIFT];
		P_CalculateSlopeNormal(slope);
		break;
	// "d", "normal" and "flags" can only be read; the direction and the normal follow from the
	// angles and the rise.
	default: return luaL_error(L, "pslope_t field '%s' cannot be set.", slope_opt[field]);
	}
	return 0;
}

const char *const vector_opt[] = {"x", "y", "z", nullptr};

int VectorGet(lua_State *L, const char *meta, int members, const char *gone)
{
	const auto *vector = Self<fixed16_t>(L, meta);
	// There is no "valid" in this list, so a missing key reads x instead, and a vector that is
	// gone always raises its error.
	const int field = lua_isnoneornil(L, 2) ? 0 : luaL_checkoption(L, 2, nullptr, vector_opt);
	if (!vector)
		return luaL_error(L, "%s", gone);
	// The name list is shared by both kinds of vector. "z" is place 2 and reads as nil on a vector
	// of two members, instead of the memory after it.
	if (field >= members)
		return 0;
	// Reads the vector as a plain run of fixed-point numbers, which needs its members to lie in
	// the order x, y, z.
	lua_pushnumber(L, vector[field]);
	return 1;
}

int vector2_get(lua_State *L)
{
	return VectorGet(L, "VECTOR2_T", 2, "accessed vector2_t doesn't exist anymore.");
}

int vector3_get(lua_State *L)
{
	return VectorGet(L, "VECTOR3_T", 3, "accessed vector3_t doesn't exist anymore.");
}

int bbox_get(lua_State *L)
{
	static const char *const bbox_opt[] = {"valid", "top", "bottom", "left", "right", nullptr};
	const auto *box = Self<fixed16_t>(L, "BOUNDING_BOX");
	int field = 0;
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const int32_t i = lua_tonumber(L, 2);
		if (i < 0 || i > 3)
			return 0;
		// Numbers count from 0 without "valid", names with it, so one is added: index 2 and "left"
		// both become field 3 and read box[2].
		field = i + 1;
	}
	else
		field = FieldIndex(L, bbox_opt);
	if (!box)
		return InvalidRead(L, field, "accessed bbox doesn't exist anymore.");
	if (field == 0)
		lua_pushboolean(L, true);
	else
		lua_pushnumber(L, box[field - 1]);
	return 1;
}

// ------------------------------------------------------------ map headers and activators

void PushMusicList(lua_State *L, const char (*names)[7], uint8_t count)
{
	// The count only sizes the table in advance. The loop also stops at MAXMUSNAMES, so a larger
	// count can't read past the names.
	lua_createtable(L, count, 0);
	for (int32_t i = 0; i < count && i < MAXMUSNAMES; i++)
	{
		// Each name has room for six characters and a terminator, and the length is capped at six
		// in case the terminator is absent. Places start at 1, as Lua lists do.
		lua_pushlstring(L, names[i], strnlen(names[i], 6));
		lua_rawseti(L, -2, i + 1);
	}
}

bool PushHeaderNumber(lua_State *L, const mapheader_t *header, std::string_view key)
{
	// The fields have different types, so each entry carries a small function that widens its
	// field to int32_t instead of a member pointer. The name must be the one scripts use.
	struct number_t
	{
		const char *name;
		int32_t (*read)(const mapheader_t &);
	};
	static const number_t numbers[] = {
		{"actnum", [](const mapheader_t &h) -> int32_t { return h.actnum; }},
		{"typeoflevel", [](const mapheader_t &h) -> int32_t { return static_cast<int32_t>(h.typeoflevel); }},
		{"mustrack", [](const mapheader_t &h) -> int32_t { return h.mustrack; }},
		{"muspos", [](const mapheader_t &h) -> int32_t { return static_cast<int32_t>(h.muspos); }},
		{"musname_size", [](const mapheader_t &h) -> int32_t { return h.musname_size; }},
		{"encoremusname_size", [](const mapheader_t &h) -> int32_t { return h.encoremusname_size; }},
		{"associatedmus_size", [](const mapheader_t &h) -> int32_t { return h.associatedmus_size; }},
		{"weather", [](const mapheader_t &h) -> int32_t { return h.weather; }},
		{"skybox_scalex", [](const mapheader_t &h) -> int32_t { return h.skybox_scalex; }},
		{"skybox_scaley", [](const mapheader_t &h) -> int32_t { return h.skybox_scaley; }},
		{"skybox_scalez", [](const mapheader_t &h) -> int32_t { return h.skybox_scalez; }},
		{"precutscenenum", [](const mapheader_t &h) -> int32_t { return h.precutscenenum; }},
		{"cutscenenum", [](const mapheader_t &h) -> int32_t { return h.cutscenenum; }},
		{"palette", [](const mapheader_t &h) -> int32_t { return h.palette; }},
		{"numlaps", [](const mapheader_t &h) -> int32_t { return h.numlaps; }},
		{"lapspersection", [](const mapheader_t &h) -> int32_t { return h.lapspersection; }},
		{"levelselect", [](const mapheader_t &h) -> int32_t { return h.levelselect; }},
		{"levelflags", [](const mapheader_t &h) -> int32_t { return h.levelflags; }},
		{"menuflags", [](const mapheader_t &h) -> int32_t { return h.menuflags; }},
		{"mobj_scale", [](const mapheader_t &h) -> int32_t { return h.mobj_scale; }},
		{"gravity", [](const mapheader_t &h) -> int32_t { return h.gravity; }},
	};
	for (const number_t &number : numbers)
		if (key == number.name)
		{
			lua_pushnumber(L, number.read(*header));
			return true;
		}
	// False means that nothing was pushed, which lets the caller try the next source with an
	// unchanged stack.
	return false;
}

bool PushHeaderText(lua_State *L, const mapheader_t *header, std::string_view key)
{
	struct text_t
	{
		const char *name;
		const char *(*read)(const mapheader_t &);
		// The size of the field's array. It bounds the length when the text fills the field
		// without a terminator.
		std::size_t capacity;
	};
	static const text_t texts[] = {
		{"lvlttl", [](const mapheader_t &h) -> const char * { return h.lvlttl; }, sizeof(mapheader_t::lvlttl)},
		{"menuttl", [](const mapheader_t &h) -> const char * { return h.menuttl; }, sizeof(mapheader_t::menuttl)},
		{"zonttl", [](const mapheader_t &h) -> const char * { return h.zonttl; }, sizeof(mapheader_t::zonttl)},
		{"keywords", [](const mapheader_t &h) -> const char * { return h.keywords; }, sizeof(mapheader_t::keywords)},
		{"skytexture", [](const mapheader_t &h) -> const char * { return h.skytexture; },
			sizeof(mapheader_t::skytexture)},
		{"runvdl", [](const mapheader_t &h) -> const char * { return h.runvdl; }, sizeof(mapheader_t::runvdl)},
		{"scriptname", [](const mapheader_t &h) -> const char * { return h.scriptname; },
			sizeof(mapheader_t::scriptname)},
	};
	for (const text_t &text : texts)
		if (key == text.name)
		{
			const char *value = text.read(*header);
			lua_pushlstring(L, value, strnlen(value, text.capacity));
			return true;
		}
	// The music names come as a fresh table on each read, so changing it in a script doesn't
	// change the header.
	if (key == "musname")
		PushMusicList(L, header->musname, header->musname_size);
	else if (key == "encoremusname")
		PushMusicList(L, header->encoremusname, header->encoremusname_size);
	else if (key == "associatedmus")
		PushMusicList(L, header->associatedmus, header->associatedmus_size);
	else
		return false;
	return true;
}

int mapheaderinfo_get(lua_State *L)
{
	const mapheader_t *header = Self<mapheader_t>(L, "MAPHEADER_T*");
	const char *key = luaL_checkstring(L, 2);
	// A header that is gone reads as nil for every key, where the other map records raise an
	// error.
	if (!header)
		return 0;
	// Built-in fields come first, so a custom option with the same name as one of them can't be
	// read here.
	if (PushHeaderText(L, header, key) || PushHeaderNumber(L, header, key))
		return 1;
	// The list may be null, which the loop condition tests before the count. The first option of a
	// name wins, and an unknown key ends in nil.
	for (int32_t i = 0; header->customoptions && i < header->customoptioncount; i++)
		if (std::strcmp(header->customoptions[i].name, key) == 0)
		{
			const customoption_t &option = header->customoptions[i];
			lua_pushlstring(L, option.value, strnlen(option.value, sizeof(option.value)));
			return 1;
		}
	return 0;
}

int activator_get(lua_State *L)
{
	static const char *const activator_opt[] = {"valid", "mo", "line", "side", "sector", "po", nullptr};
	activator_t *activator = Self<activator_t>(L, "ACTIVATOR_T*");
	const int field = FieldIndex(L, activator_opt);
	if (!activator)
		return InvalidRead(L, field, "accessed activator_t doesn't exist anymore.");
	switch (field)
	{
	case 0: lua_pushboolean(L, true); break;
	case 1:
		// The thing may have been removed since the activation started, so it is tested and reads
		// as nil instead of being handed to the script.
		LUA_PushUserdata(L, activator->mo && !P_MobjWasRemoved(activator->mo) ? activator->mo : nullptr, "MOBJ_T*");
		break;
	case 2: LUA_PushUserdata(L, activator->line, "LINE_T*"); break;
	case 3: lua_pushnumber(L, activator->side); break;
	case 4: LUA_PushUserdata(L, activator->sector, "SECTOR_T*"); break;
	default: LUA_PushUserdata(L, activator->po, "POLYOBJ_T*"); break;
	}
	return 1;
}

// ------------------------------------------------------------ level arrays

struct array_t
{
	// What the shared walk, index and count functions need to know about one level array.
	const char *meta;
	const char *directcall; // the message of a step function called by hand
	// A pointer to the count, as the count changes with each level while this description stays
	// constant.
	std::size_t *count;
	void *(*element)(std::size_t);
	// The reverse of element: the number of a record, from which the walk finds the following one.
	std::ptrdiff_t (*place)(const void *);
};

// The lambdas read the global array when they are called, so they follow it to a new level's
// memory. These descriptions are also template arguments further down, for which their static
// storage is required.
const array_t sector_array = {"SECTOR_T*",
	"Don't call sectors.iterate() directly, use it as 'for sector in sectors.iterate do <block> end'.", &numsectors,
	[](std::size_t i) -> void * { return &sectors[i]; },
	[](const void *r) -> std::ptrdiff_t { return static_cast<const sector_t *>(r) - sectors; }};
const array_t subsector_array = {"SUBSECTOR_T*",
	"Don't call subsectors.iterate() directly, use it as 'for subsector in subsectors.iterate do <block> end'.",
	&numsubsectors, [](std::size_t i) -> void * { return &subsectors[i]; },
	[](const void *r) -> std::ptrdiff_t { return static_cast<const subsector_t *>(r) - subsectors; }};
const array_t line_array = {"LINE_T*",
	"Don't call lines.iterate() directly, use it as 'for line in lines.iterate do <block> end'.", &numlines,
	[](std::size_t i) -> void * { return &lines[i]; },
	[](const void *r) -> std::ptrdiff_t { return static_cast<const line_t *>(r) - lines; }};
const array_t side_array = {"SIDE_T*",
	"Don't call sides.iterate() directly, use it as 'for side in sides.iterate do <block> end'.", &numsides,
	[](std::size_t i) -> void * { return &sides[i]; },
	[](const void *r) -> std::ptrdiff_t { return static_cast<const side_t *>(r) - sides; }};
const array_t vertex_array = {"VERTEX_T*",
	"Don't call vertexes.iterate() directly, use it as 'for vertex in vertexes.iterate do <block> end'.", &numvertexes,
	[](std::size_t i) -> void * { return &vertexes[i]; },
	[](const void *r) -> std::ptrdiff_t { return static_cast<const vertex_t *>(r) - vertexes; }};

int PushElement(lua_State *L, const array_t &array, std::size_t i)
{
	// No result serves two uses: an index past the end reads as nil, and a walk that has passed
	// the last element stops.
	if (i >= *array.count)
		return 0;
	LUA_PushUserdata(L, array.element(i), array.meta);
	return 1;
}

// The place of a record the walk gave out; -1 once it went away.
int64_t PlaceOf(lua_State *L, const array_t &array)
{
	// Index 2 is the loop's control value. A userdata of another kind raises an error here.
	const void *record = *static_cast<void **>(luaL_checkudata(L, 2, array.meta));
	return record ? array.place(record) : -1;
}

int StepArray(lua_State *L, const array_t &array)
{
	LUA_GuardLevel(L);
	if (lua_gettop(L) < 2)
		return luaL_error(L, "%s", array.directcall);
	lua_settop(L, 2);
	// Nil starts the walk at element 0. After that the record itself is the control value: with
	// three sectors, record 2 asks for element 3, which PushElement refuses, and the loop ends.
	if (lua_isnil(L, 2))
		return PushElement(L, array, 0);
	const int64_t place = PlaceOf(L, array);
	// A record that went away during the loop has no place any more, so the walk ends quietly.
	if (place < 0)
		return 0;
	return PushElement(L, array, static_cast<std::size_t>(place) + 1);
}

template <const array_t &array>
int lib_iterate(lua_State *L)
{
	// A lua_CFunction carries no data of its own, so the template makes a separate function for
	// each array.
	return StepArray(L, array);
}

template <const array_t &array>
int lib_count(lua_State *L)
{
	lua_pushnumber(L, static_cast<int32_t>(*array.count));
	return 1;
}

// The indexers of the taggable arrays: numbers only (the method table holds the rest).
template <const array_t &array>
int lib_getTaggable(lua_State *L)
{
	LUA_GuardLevel(L);
	if (lua_type(L, 2) != LUA_TNUMBER)
		return 0;
	// A negative number becomes a very large one through the unsigned cast and then fails the
	// count test like any other index past the end.
	return PushElement(L, array, static_cast<uint32_t>(lua_tonumber(L, 2)));
}

template <const array_t &array>
int lib_getPlain(lua_State *L)
{
	LUA_GuardLevel(L);
	if (lua_type(L, 2) == LUA_TNUMBER)
		return PushElement(L, array, static_cast<uint32_t>(lua_tonumber(L, 2)));
	static const char *const iterate_opt[] = {"iterate", nullptr};
	// "iterate" is the only name accepted, so the result isn't needed; anything else raises an
	// argument error.
	luaL_checkoption(L, 2, nullptr, iterate_opt);
	lua_pushcfunction(L, lib_iterate<array>);
	return 1;
}

int lib_getMapheaderinfo(lua_State *L)
{
	if (lua_type(L, 2) != LUA_TNUMBER)
		return 0;
	// Maps count from 1 but the array from 0, so map 1 is entry 0. Maps without a header read as
	// nil. No level has to be loaded for this, unlike the arrays above.
	const int32_t i = lua_tonumber(L, 2);
	if (i < 1 || i > nummapheaders || !mapheaderinfo || !mapheaderinfo[i - 1])
		return 0;
	LUA_PushUserdata(L, mapheaderinfo[i - 1], "MAPHEADER_T*");
	return 1;
}

int lib_nummapheaders(lua_State *L)
{
	lua_pushnumber(L, nummapheaders);
	return 1;
}

} // namespace

int LUA_MapLib(lua_State *L)
{
	// Views get no setter, which makes them read-only: scripts change a record through its own
	// fields.
	LUA_DefineMetatable(L, "SECTOR_T*LINES", sectorlines_get, nullptr, sectorlines_num);
	LUA_DefineMetatable(L, "SECTOR_T*", sector_get, sector_set, sector_num);
	LUA_DefineMetatable(L, "SECTOR_T*ARGS", sectorargs_get, nullptr,
		ViewLength<NUM_SCRIPT_ARGS, kSectorArgs, kSectorGone>);
	LUA_DefineMetatable(L, "SECTOR_T*STRINGARGS", sectorstringargs_get, nullptr,
		ViewLength<NUM_SCRIPT_STRINGARGS, kSectorStringArgs, kSectorGone>);
	LUA_DefineMetatable(L, "SUBSECTOR_T*", subsector_get, nullptr, subsector_num);
	LUA_DefineMetatable(L, "LINE_T*", line_get, nullptr, line_num);
	LUA_DefineMetatable(L, "LINE_T*ARGS", lineargs_get, nullptr, ViewLength<NUM_SCRIPT_ARGS, kLineArgs, kLineGone>);
	LUA_DefineMetatable(L, "LINE_T*STRINGARGS", linestringargs_get, nullptr,
		ViewLength<NUM_SCRIPT_STRINGARGS, kLineStringArgs, kLineGone>);
	LUA_DefineMetatable(L, "LINE_T*SIDENUM", sidenum_get, nullptr, nullptr);
	LUA_DefineMetatable(L, "SIDE_T*", side_get, side_set, side_num);
	LUA_DefineMetatable(L, "VERTEX_T*", vertex_get, nullptr, vertex_num);
	LUA_DefineMetatable(L, "FFLOOR_T*", ffloor_get, ffloor_set, nullptr);
	LUA_DefineMetatable(L, "BOUNDING_BOX", bbox_get, nullptr, nullptr);
	LUA_DefineMetatable(L, "PSLOPE_T*", slope_get, slope_set, nullptr);
	LUA_DefineMetatable(L, "VECTOR2_T", vector2_get, nullptr, nullptr);
	LUA_DefineMetatable(L, "VECTOR3_T", vector3_get, nullptr, nullptr);
	LUA_DefineMetatable(L, "MAPHEADER_T*", mapheaderinfo_get, nullptr, nullptr);
	LUA_DefineMetatable(L, "ACTIVATOR_T*", activator_get, nullptr, nullptr);

	// Sectors and lines can be looked up by tag, so they come with their tag groups and the
	// indexer that handles numbers only; the walk is passed separately.
	LUA_PushTaggableObjectArray(L, "sectors", lib_iterate<sector_array>, lib_getTaggable<sector_array>,
		lib_count<sector_array>, {tags_sectors, &numsectors, sector_array.element, sector_array.meta});
	// Without tags, the indexer itself has to answer "iterate", which is why these use
	// lib_getPlain.
	LUA_DefineArrayObject(L, "subsectors", lib_getPlain<subsector_array>, lib_count<subsector_array>);
	LUA_PushTaggableObjectArray(L, "lines", lib_iterate<line_array>, lib_getTaggable<line_array>, lib_count<line_array>,
		{tags_lines, &numlines, line_array.element, line_array.meta});
	LUA_DefineArrayObject(L, "sides", lib_getPlain<side_array>, lib_count<side_array>);
	LUA_DefineArrayObject(L, "vertexes", lib_getPlain<vertex_array>, lib_count<vertex_array>);
	LUA_DefineArrayObject(L, "mapheaderinfo", lib_getMapheaderinfo, lib_nummapheaders);
	return 0;
}
