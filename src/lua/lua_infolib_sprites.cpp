// The info library's sprite tables: sprite and sprite-2 names, the sprite-2
// fallback chain, and each sprite's frame pivots and bright-map names. Pivots
// change only while a script file loads; the views read from a record are
// fresh userdata that name it (and the frame) by pointer.
#include <cstring>
#include <string>

#include "blua/lauxlib.h"
#include "info/info.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "resources/r_spriteinfo.h"

namespace
{
// The registered names tell the userdata kinds apart: a value is unwrapped under the same name it
// was pushed with, so a pivot list can't be mistaken for a bright-map list although both hold the
// same record pointer.
constexpr char kInfoMeta[] = "SPRITEINFO_T*", kPivotsMeta[] = "SPRITEFRAMEPIVOT_T[]",
			   kPivotMeta[] = "SPRITEFRAMEPIVOT_T*", kBrightMeta[] = "SPRITEBRIGHTMAP_T[]";
constexpr int32_t kDefaultFrame = SPRINFO_DEFAULT_PIVOT;

// The payload of a single pivot's userdata. It names the record and frame instead of the pivot's
// address because a write must also mark the frame in the record's available bits.
struct frame_pivot_view
{
	spriteinfo_t *info;
	uint8_t frame;
};

// The number of the first name of table (count entries) equal to name, or -1.
int32_t FindName(const char (*table)[5], int32_t count, const char *name)
{
	// The comparison needs each five-byte entry to end in a null. The lowest number wins among
	// equal names, and a count of 0 finds nothing.
	for (int32_t i = 0; i < count; i++)
		if (std::strcmp(table[i], name) == 0)
			return i;
	return -1;
}

void MarkAvailable(spriteinfo_t &info, int32_t frame)
{
	// One bit for each frame, eight to a byte: frame 10 is byte 1, bit 2, so the mask is 4. The
	// cast narrows the int that the "or" yields.
	info.available[frame >> 3] = static_cast<uint8_t>(info.available[frame >> 3] | 1 << (frame & 7));
}

// A frame named by its letter or "default".
int32_t CheckFrameKey(lua_State *L, int narg)
{
	// luaL_checkstring turns a number into a string in place on the stack. ReadPivotTable
	// therefore calls this only for keys that are strings already, as lua_next can't go on from a
	// key that changed its type.
	const char *key = luaL_checkstring(L, narg);
	if (std::strcmp(key, "default") == 0)
		return kDefaultFrame;
	// Only the first character names the frame. An empty key becomes -1 here and takes the same
	// error as an unknown letter.
	const int32_t frame = key[0] ? R_SpriteFrameNumber(key[0]) : -1;
	if (frame < 0)
		luaL_error(L, "invalid frame %s", key);
	return frame;
}

// The guards of pivot writes: load time only, never in HUD or command code.
void GuardPivots(lua_State *L, const char *record)
{
	// luaL_error never returns to its caller, so code that follows a call of this guard runs only
	// when all three tests passed.
	if (!lua_lumploading)
		luaL_error(L, "Do not alter %s from within a hook or coroutine!", record);
	if (hud_running)
		luaL_error(L, "Do not alter %s in HUD rendering code!", record);
	if (hook_cmd_running)
		luaL_error(L, "Do not alter %s in CMD building code!", record);
}

// "bad value for 'WHAT' in table passed to spriteinfo[] (EXPECTED expected, got TYPE)".
int BadValue(lua_State *L, const char *what, const char *expected, int index)
{
	// The int result only lets callers write "return BadValue(...)"; control never comes back from
	// here. The index must be that of the offending value, since its type goes into the message.
	return luaL_error(L, "bad value for '%s' in table passed to spriteinfo[] (%s expected, got %s)", what, expected,
		luaL_typename(L, index));
}

// Reads the table at index as frame's x and y; true when it had an entry.
bool ReadPivotEntry(lua_State *L, int index, spriteframepivot_t &pivot)
{
	// The index must be absolute, such as 3 or lua_gettop(L). The walk below pushes keys and
	// values, which would shift what a negative index refers to.
	if (!lua_istable(L, index))
		BadValue(L, "sprite pivot", "table", index);
	// Stays false for an empty table, which lets the callers leave the frame's available bit as it
	// was.
	bool any = false;
	lua_pushnil(L);
	while (lua_next(L, index))
	{
		any = true;
		// The types are read without converting anything. Calling lua_tostring on a number key
		// would rewrite it in place and break the next lua_next.
		const int key = lua_type(L, -2), value = lua_type(L, -1);
		if (key != LUA_TNUMBER && key != LUA_TSTRING)
			luaL_error(L,
				"bad value for 'pivot key' in table passed to spriteinfo[] (string or number expected, got %s)",
				luaL_typename(L, -2));
		if (value != LUA_TBOOLEAN && value != LUA_TNUMBER)
			BadValue(L, "pivot value", "number", lua_gettop(L));
		// A boolean is stored as 0 or 1. Numeric strings were refused above, although lua_tonumber
		// would convert them.
		const auto number = static_cast<int32_t>(value == LUA_TBOOLEAN ? lua_toboolean(L, -1) : lua_tonumber(L, -1));
		int32_t *field = nullptr;
		if (key == LUA_TNUMBER)
		{
			const auto n = static_cast<int32_t>(lua_tonumber(L, -2));
			// Places 1 and 2 stand for x and y, so {4, 8} gives x 4 and y 8. Other numbers are
			// passed over, while an unknown string key raises an error.
			field = n == 1 ? &pivot.x : n == 2 ? &pivot.y : nullptr;
		}
		else
		{
			const char *name = lua_tostring(L, -2);
			if (std::strcmp(name, "x") == 0)
				field = &pivot.x;
			else if (std::strcmp(name, "y") == 0)
				field = &pivot.y;
			else
				luaL_error(L, "bad value for 'pivot key' in table passed to spriteinfo[] (invalid option %s)", name);
		}
		if (field)
			*field = number;
		// Drops the value but keeps the key, from which lua_next finds the following entry.
		lua_pop(L, 1);
	}
	return any;
}

// Reads the table at index as frames and their pivot entries.
void ReadPivotTable(lua_State *L, int index, spriteinfo_t &info)
{
	if (!lua_istable(L, index))
		BadValue(L, "pivot table", "table", index);
	lua_pushnil(L);
	while (lua_next(L, index))
	{
		int32_t frame = 0;
		if (lua_type(L, -2) == LUA_TNUMBER)
		{
			frame = static_cast<int32_t>(lua_tonumber(L, -2));
			// Number keys are frames directly, 0 to 63, matching the length of 64 that the views
			// report. String keys go through CheckFrameKey instead.
			if (frame < 0 || frame > 63)
				luaL_error(L, "pivot frame %d out of range (0 - %d)", frame, 63);
		}
		else if (lua_type(L, -2) == LUA_TSTRING)
			frame = CheckFrameKey(L, lua_gettop(L) - 1);
		else
			BadValue(L, "pivot frame", "number", lua_gettop(L) - 1);
		// The entry's table is on the top of the stack, so lua_gettop gives its absolute index.
		// ReadPivotEntry leaves the stack as it found it, and the pop below then removes that
		// table.
		if (ReadPivotEntry(L, lua_gettop(L), info.pivot[frame]))
			MarkAvailable(info, frame);
		lua_pop(L, 1);
	}
}

void PushView(lua_State *L, spriteinfo_t *info, const char *meta)
{
	*static_cast<spriteinfo_t **>(lua_newuserdata(L, sizeof(spriteinfo_t *))) = info;
	// The metatable must be registered before a view is pushed, which LUA_SpriteTables does;
	// without it CheckView would refuse the userdata.
	luaL_getmetatable(L, meta);
	lua_setmetatable(L, -2);
}

spriteinfo_t *CheckView(lua_State *L, int narg, const char *meta)
{
	// For userdata made by PushView only. The sprite record itself is pushed by LUA_PushUserdata
	// and is unwrapped with LUA_CheckRecord.
	return *static_cast<spriteinfo_t **>(luaL_checkudata(L, narg, meta));
}

// ------------------------------------------------------------ names

// A name table's element: number 0 to last gives the name, a name the number of the first of count equal to it.
int NameTableGet(lua_State *L, const char (*table)[5], int32_t last, int32_t count)
{
	// The key's own type decides, so the string "5" is looked up as a name and not taken as number
	// 5. Returning 0 values reads as nil in the script.
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const auto i = static_cast<int32_t>(lua_tonumber(L, 2));
		if (i < 0 || i > last)
			return 0;
		lua_pushlstring(L, table[i], 4);
		return 1;
	}
	if (lua_type(L, 2) != LUA_TSTRING)
		return 0;
	const int32_t found = FindName(table, count, lua_tostring(L, 2));
	if (found < 0)
		return 0;
	lua_pushnumber(L, found);
	return 1;
}

// Entry NUMSPRITES is the table's empty end.
int sprnames_get(lua_State *L)
{
	return NameTableGet(L, sprnames, NUMSPRITES, NUMSPRITES);
}

int spr2names_get(lua_State *L)
{
	// free_spr2 is read on each call, so the readable range follows the sprite-2 sets in use at
	// that moment.
	return NameTableGet(L, spr2names, free_spr2 - 1, free_spr2);
}

int spr2_len(lua_State *L)
{
	lua_pushnumber(L, free_spr2);
	return 1;
}

// The sprite-2 set of a key: a number, or a name in use; lowest the first that may be named.
int32_t CheckSpr2Key(lua_State *L, int32_t lowest)
{
	int32_t set = -1;
	if (lua_type(L, 2) == LUA_TNUMBER)
		set = static_cast<int32_t>(lua_tonumber(L, 2));
	else if (lua_type(L, 2) == LUA_TSTRING)
	{
		set = FindName(spr2names, free_spr2, lua_tostring(L, 2));
		// An unknown name raises this error on writes, where lowest is above 0. On reads the -1
		// goes on to the range check below.
		if (set < 0 && lowest > 0)
			luaL_error(L, "spr2defaults[] invalid index");
	}
	else
		luaL_error(L, "spr2defaults[] invalid index");
	// A negative set is shown as free_spr2 in the message: with 40 sets in use, reading -3 reports
	// index 40 out of range (0 - 39).
	if (set < lowest || set >= free_spr2)
		luaL_error(L, "spr2defaults[] index %d out of range (%d - %d)", set < 0 ? free_spr2 : set, lowest,
			free_spr2 - 1);
	return set;
}

int spr2defaults_get(lua_State *L)
{
	lua_pushnumber(L, spr2defaults[CheckSpr2Key(L, 0)]);
	return 1;
}

int spr2defaults_set(lua_State *L)
{
	if (hud_running)
		return luaL_error(L, "Do not alter spr2defaults[] in HUD rendering code!");
	if (hook_cmd_running)
		return luaL_error(L, "Do not alter spr2defaults[] in CMD building code!");
	// Without free slots the writable range, from SPR2_FIRSTFREESLOT to free_spr2 - 1, is empty,
	// so this clearer message comes before the key is examined.
	if (free_spr2 == SPR2_FIRSTFREESLOT)
		return luaL_error(L,
			"You can only modify the spr2defaults[] entries of sprite2 freeslots, and none are "
			"currently added.");
	const int32_t set = CheckSpr2Key(L, SPR2_FIRSTFREESLOT);
	int32_t fallback = -1;
	if (lua_type(L, 3) == LUA_TNUMBER)
		fallback = static_cast<uint8_t>(lua_tonumber(L, 3));
	else if (lua_type(L, 3) == LUA_TSTRING)
		fallback = FindName(spr2names, free_spr2, lua_tostring(L, 3));
	// Reached by a name not in use and by a value that is neither number nor string. Numbers were
	// narrowed to 0 to 255 and can't be negative here.
	if (fallback < 0)
		return luaL_error(L, "spr2defaults[] invalid set");
	if (fallback >= free_spr2)
		return luaL_error(L, "spr2defaults[] set %d out of range (%d - %d)", fallback, 0, free_spr2 - 1);
	spr2defaults[set] = fallback;
	return 0;
}

// ------------------------------------------------------------ sprite information

int32_t CheckSpriteNumber(lua_State *L, int32_t number)
{
	// Number 0 is refused although sprnames has an entry for it, so spriteinfo_get raises this
	// error for that entry's name too.
	if (number < 1 || number >= NUMSPRITES)
		luaL_error(L, "spriteinfo[] index %d out of range (1 - %d)", number, NUMSPRITES - 1);
	return number;
}

int spriteinfo_get(lua_State *L)
{
	int32_t number = 0;
	if (lua_type(L, 2) == LUA_TSTRING)
	{
		const char *name = lua_tostring(L, 2);
		// A string is tried as a sprite name first and as a decimal number second. "12" is
		// accepted as 12 if no sprite has that name; "12x" stops at the x and is an unknown name.
		number = FindName(sprnames, NUMSPRITES, name);
		if (number < 0)
		{
			char *end = nullptr;
			number = static_cast<int32_t>(std::strtol(name, &end, 10));
			if (end == name || *end)
				return luaL_error(L, "unknown sprite name %s", name);
		}
	}
	else
		number = static_cast<int32_t>(luaL_checknumber(L, 2));
	// LUA_PushUserdata hands back the address's existing userdata when there is one, unlike the
	// views, which are made anew for each read.
	LUA_PushUserdata(L, &spriteinfo[CheckSpriteNumber(L, number)], kInfoMeta);
	return 1;
}

// The first entry of the table at index keyed 1 or "pivot" is read as its pivot table.
int spriteinfo_set(lua_State *L)
{
	GuardPivots(L, "spriteinfo_t");
	// Writes take a number only; the name lookup of spriteinfo_get has no counterpart here.
	spriteinfo_t &info = spriteinfo[CheckSpriteNumber(L, static_cast<int32_t>(luaL_checknumber(L, 2)))];
	luaL_checktype(L, 3, LUA_TTABLE);
	lua_pushnil(L);
	while (lua_next(L, 3))
	{
		// The type test comes before lua_tostring so that a number key is never converted during
		// the walk.
		const bool pivot = (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) == 1) ||
			(lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), "pivot") == 0);
		if (pivot)
		{
			if (!lua_istable(L, -1))
				return BadValue(L, "pivot", "table", lua_gettop(L));
			ReadPivotTable(L, lua_gettop(L), info);
			// The walk ends here, so both the key and the value are popped; entries that come
			// later aren't looked at.
			lua_pop(L, 2);
			break;
		}
		lua_pop(L, 1);
	}
	return 0;
}

int info_get(lua_State *L)
{
	spriteinfo_t *info = static_cast<spriteinfo_t *>(LUA_CheckRecord(L, 1, kInfoMeta));
	const char *field = luaL_checkstring(L, 2);
	if (std::strcmp(field, "pivot") == 0)
		PushView(L, info, kPivotsMeta);
	else if (std::strcmp(field, "brightmap") == 0)
		PushView(L, info, kBrightMeta);
	else
		return luaL_error(L, "'spriteinfo_t' has no field named '%s'", field);
	return 1;
}

int info_set(lua_State *L)
{
	spriteinfo_t *info = static_cast<spriteinfo_t *>(LUA_CheckRecord(L, 1, kInfoMeta));
	const char *field = luaL_checkstring(L, 2);
	// Only "pivot" can be assigned. Bright maps are changed one frame at a time through their own
	// view.
	if (std::strcmp(field, "pivot") != 0)
		return luaL_error(L, "Field %s does not exist in spriteinfo_t", field);
	GuardPivots(L, "spriteinfo_t");
	// A table is merged in: frames it doesn't name keep their pivots. A view of another record
	// replaces all pivots together with the available bits, so both records then agree on which
	// frames are set.
	if (lua_istable(L, 3))
		ReadPivotTable(L, 3, *info);
	else if (lua_isuserdata(L, 3))
	{
		const spriteinfo_t *from = CheckView(L, 3, kPivotsMeta);
		std::memcpy(info->pivot, from->pivot, sizeof info->pivot);
		std::memcpy(info->available, from->available, sizeof info->available);
	}
	return 0;
}

int info_len(lua_State *L)
{
	const auto *info = static_cast<spriteinfo_t *>(LUA_CheckRecord(L, 1, kInfoMeta));
	// The length operator gives the sprite's number, the reverse of indexing spriteinfo with it.
	lua_pushnumber(L, static_cast<int32_t>(info - spriteinfo));
	return 1;
}

int views_len(lua_State *L)
{
	lua_pushnumber(L, 64);
	return 1;
}

int pivots_get(lua_State *L)
{
	spriteinfo_t *info = CheckView(L, 1, kPivotsMeta);
	const int32_t frame = CheckFrameKey(L, 2);
	auto *view = static_cast<frame_pivot_view *>(lua_newuserdata(L, sizeof(frame_pivot_view)));
	*view = {info, static_cast<uint8_t>(frame)};
	luaL_getmetatable(L, kPivotMeta);
	lua_setmetatable(L, -2);
	return 1;
}

int pivots_set(lua_State *L)
{
	spriteinfo_t *info = CheckView(L, 1, kPivotsMeta);
	GuardPivots(L, "spriteframepivot_t");
	const int32_t frame = CheckFrameKey(L, 2);
	if (lua_istable(L, 3))
	{
		// An empty table changes nothing and doesn't mark the frame, whereas copying from another
		// pivot below marks it every time.
		if (ReadPivotEntry(L, 3, info->pivot[frame]))
			MarkAvailable(*info, frame);
	}
	else if (lua_isuserdata(L, 3))
	{
		const auto *from = static_cast<frame_pivot_view *>(luaL_checkudata(L, 3, kPivotMeta));
		info->pivot[frame] = from->info->pivot[from->frame];
		MarkAvailable(*info, frame);
	}
	return 0;
}

int32_t *PivotField(lua_State *L, frame_pivot_view &view, const char *field)
{
	spriteframepivot_t &pivot = view.info->pivot[view.frame];
	if (std::strcmp(field, "x") == 0)
		return &pivot.x;
	if (std::strcmp(field, "y") == 0)
		return &pivot.y;
	luaL_error(L, "Field %s does not exist in spriteframepivot_t", field);
	// Never reached, as luaL_error doesn't return; callers may therefore use the pointer without a
	// null test.
	return nullptr;
}

int pivot_get(lua_State *L)
{
	auto *view = static_cast<frame_pivot_view *>(luaL_checkudata(L, 1, kPivotMeta));
	lua_pushnumber(L, *PivotField(L, *view, luaL_checkstring(L, 2)));
	return 1;
}

int pivot_set(lua_State *L)
{
	auto *view = static_cast<frame_pivot_view *>(luaL_checkudata(L, 1, kPivotMeta));
	int32_t *field = PivotField(L, *view, luaL_checkstring(L, 2));
	GuardPivots(L, "spriteframepivot_t");
	*field = static_cast<int32_t>(luaL_checknumber(L, 3));
	// Comes after the value was read, so an argument error leaves both the pivot and the available
	// bit untouched.
	MarkAvailable(*view->info, view->frame);
	return 0;
}

int pivot_len(lua_State *L)
{
	lua_pushnumber(L, 2);
	return 1;
}

int brightmaps_get(lua_State *L)
{
	const spriteinfo_t *info = CheckView(L, 1, kBrightMeta);
	const char *name = info->brightmap[CheckFrameKey(L, 2)];
	// A frame without a bright map reads as nil.
	if (!name)
		return 0;
	lua_pushstring(L, name);
	return 1;
}

int brightmaps_set(lua_State *L)
{
	spriteinfo_t *info = CheckView(L, 1, kBrightMeta);
	const int32_t frame = CheckFrameKey(L, 2);
	R_SetSpriteBrightmap(*info, frame, luaL_checkstring(L, 3));
	return 0;
}

void DefineGlobalTable(lua_State *L, const char *global, lua_CFunction get, lua_CFunction set, lua_CFunction len)
{
	// The userdata has no content and exists to carry the metatable, which is registered under the
	// global's own name. LUA_DefineMetatable must leave the stack balanced, since the userdata is
	// expected right below the metatable afterwards.
	lua_newuserdata(L, 0);
	LUA_DefineMetatable(L, global, get, set, len);
	luaL_getmetatable(L, global);
	lua_setmetatable(L, -2);
	lua_setglobal(L, global);
}
} // namespace

void LUA_SpriteTables(lua_State *L)
{
	// A null accessor is left out of the metatable, which makes sprnames and spr2names read-only
	// for scripts.
	LUA_DefineMetatable(L, kInfoMeta, info_get, info_set, info_len);
	LUA_DefineMetatable(L, kPivotsMeta, pivots_get, pivots_set, views_len);
	LUA_DefineMetatable(L, kPivotMeta, pivot_get, pivot_set, pivot_len);
	LUA_DefineMetatable(L, kBrightMeta, brightmaps_get, brightmaps_set, views_len);
	// The length is NUMSPRITES, yet index NUMSPRITES can still be read, as sprnames_get allows the
	// end entry.
	DefineGlobalTable(L, "sprnames", sprnames_get, nullptr, [](lua_State *L) {
		lua_pushnumber(L, NUMSPRITES);
		return 1;
	});
	DefineGlobalTable(L, "spr2names", spr2names_get, nullptr, spr2_len);
	DefineGlobalTable(L, "spr2defaults", spr2defaults_get, spr2defaults_set, spr2_len);
	DefineGlobalTable(L, "spriteinfo", spriteinfo_get, spriteinfo_set, [](lua_State *L) {
		lua_pushnumber(L, NUMSPRITES);
		return 1;
	});
}
