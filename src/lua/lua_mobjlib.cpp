// Map objects as scripts see them: the "MOBJ_T*" fields, their argument views,
// script-defined fields, and the walk over every object of the level.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "blua/lauxlib.h"
#include "console/console.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{
// Picks the branch mobj_get and mobj_set take for a field. The number, 16-bit, boolean, reference
// and chain kinds read the member straight at its offset, while special and readonly go by name
// through ReadSpecial.
enum class kind
{
	number,    // signed 32-bit, read and written
	fixedpos,  // a number that only the movement functions set
	u16,       // the low 16 bits
	s16,       // the low 16 bits, signed
	boolean,   // a 32-bit truth
	reference, // a counted object reference
	chain,     // an uncounted object link that only the map's lists set
	unexposed, // neither read nor written
	special,   // its own reader and writer
	readonly,  // its own reader; writes refused
};

// One row of the field table. Its position in the table is the number PushFieldNames stores under
// the name and FieldOfKey turns back into a row.
struct field_t
{
	const char *name;
	kind how;
	// Bytes from the start of mobj_t, used through At. The SPECIAL, READONLY and UNEXPOSED rows
	// carry 0, which is harmless only because their kinds never reach At.
	std::size_t offset;
};

// The member's own name becomes the script name, and offsetof stops the build if the member goes.
// The member must be 32 bits wide, since it is read and written as an int32_t.
#define NUMBER(f) \
	{ \
#f, kind::number, offsetof(mobj_t, f) \
	}
// The kind given here has to match the member's width: At reinterprets the bytes, so a 16-bit
// member listed as a number would drag its neighbour's bytes along.
#define OF(f, k) \
	{ \
#f, k, offsetof(mobj_t, f) \
	}
// Nothing here ties the name to a member. It has to match a comparison in ReadSpecial and one in
// WriteSpecial, letter for letter.
#define SPECIAL(f) \
	{ \
#f, kind::special, 0 \
	}
#define READONLY(f) \
	{ \
#f, kind::readonly, 0 \
	}
#define UNEXPOSED(f) \
	{ \
#f, kind::unexposed, 0 \
	}
// Rows may stand in any order, because the name table is built from this same array at
// registration. A name may stand here once: of two equal rows the script lookup would find the
// later one and FindField the earlier.
const field_t fields[] = {READONLY(valid), OF(x, kind::fixedpos), OF(y, kind::fixedpos), SPECIAL(z),
	OF(snext, kind::chain), UNEXPOSED(sprev), SPECIAL(angle), NUMBER(pitch), NUMBER(roll), NUMBER(rollangle),
	SPECIAL(sprite), NUMBER(frame), SPECIAL(sprite2), OF(anim_duration, kind::u16), NUMBER(spritexscale),
	NUMBER(spriteyscale), NUMBER(spritexoffset), NUMBER(spriteyoffset), READONLY(floorspriteslope),
	OF(lightlevel, kind::s16), UNEXPOSED(touching_sectorlist), OF(subsector, kind::special), OF(floorz, kind::fixedpos),
	OF(ceilingz, kind::fixedpos), READONLY(floorrover), READONLY(ceilingrover), SPECIAL(radius), SPECIAL(height),
	NUMBER(momx), NUMBER(momy), NUMBER(momz), SPECIAL(pmomz), NUMBER(tics), SPECIAL(state), SPECIAL(flags),
	NUMBER(flags2), NUMBER(renderflags), OF(eflags, kind::u16), SPECIAL(skin), SPECIAL(color), OF(bnext, kind::chain),
	UNEXPOSED(bprev), OF(hnext, kind::reference), OF(hprev, kind::reference), OF(target, kind::reference),
	OF(tracer, kind::reference), OF(punt_ref, kind::reference), OF(owner, kind::reference), SPECIAL(type),
	READONLY(info), NUMBER(health), NUMBER(movedir), NUMBER(movecount), NUMBER(reactiontime), NUMBER(threshold),
	NUMBER(lastlook), READONLY(player), SPECIAL(spawnpoint), NUMBER(friction), NUMBER(movefactor), NUMBER(fuse),
	NUMBER(watertop), NUMBER(waterbottom), UNEXPOSED(mobjnum), SPECIAL(scale), SPECIAL(destscale), NUMBER(scalespeed),
	NUMBER(extravalue1), NUMBER(extravalue2), NUMBER(cusval), NUMBER(cvmem), READONLY(standingslope),
	OF(colorized, kind::boolean), OF(mirrored, kind::boolean), OF(whiteshadow, kind::boolean), NUMBER(shadowscale),
	NUMBER(sprxoff), NUMBER(spryoff), NUMBER(sprzoff), NUMBER(hitlag), SPECIAL(waterskip), NUMBER(dispoffset),
	SPECIAL(tid), OF(special, kind::s16), READONLY(args), READONLY(stringargs), NUMBER(reappear)};
#undef NUMBER
#undef OF
#undef SPECIAL
#undef READONLY
#undef UNEXPOSED

// A plain scan by name that needs no Lua state. mobj_set uses it when the key is missing and the
// stack holds nothing for FieldOfKey to look up.
const field_t *FindField(std::string_view name)
{
	for (const field_t &field : fields)
		if (name == field.name)
			return &field;
	return nullptr;
}

// The field the key at index 2 names, through the name table the accessors hold
// as their upvalue: script strings are interned, so this is one table lookup.
const field_t *FieldOfKey(lua_State *L)
{
	// A negative place means the key is no built-in field. The null returned then sends the
	// accessors to the script-defined fields.
	const int place = LUA_FieldOfKey(L);
	return place < 0 ? nullptr : &fields[place];
}

// The object of the userdata at index 1, its metatable compared with the accessor's second upvalue (the registry
// lookup of luaL_checkudata costs as much as the whole field read).
mobj_t *SelfMobj(lua_State *L)
{
	// Null when the object behind the userdata is gone, so both accessors test the result before
	// they touch a member.
	return static_cast<mobj_t *>(LUA_SelfRecord(L, "MOBJ_T*"));
}

// Leaves one table on the stack that maps each field name to its row number. LUA_MobjLib hands the
// same table to the reader and the writer.
void PushFieldNames(lua_State *L)
{
	lua_createtable(L, 0, static_cast<int>(std::size(fields)));
	for (std::size_t i = 0; i < std::size(fields); i++)
	{
		lua_pushnumber(L, static_cast<int32_t>(i));
		lua_setfield(L, -2, fields[i].name);
	}
}

// A typed view of a member inside the object. The compiler can't check T against the member, so
// the kind in the table is the only thing that keeps the two in line.
template <typename T>
T &At(mobj_t *mo, const field_t &field)
{
	// The step through char * makes the offset count bytes and not whole objects.
	return *reinterpret_cast<T *>(reinterpret_cast<char *>(mo) + field.offset);
}

void PushMobj(lua_State *L, mobj_t *mo)
{
	LUA_PushUserdata(L, mo, "MOBJ_T*");
}

// A reference read: one to an object that went is dropped and reads as nil.
void PushReference(lua_State *L, mobj_t **slot)
{
	// The slot's address is passed in, not its value, so that dropping a dead reference clears the
	// member in the owning object too. It goes through P_SetTarget2 because these links are
	// counted.
	if (*slot && P_MobjWasRemoved(*slot))
		P_SetTarget2(slot, static_cast<mobj_t *>(nullptr));
	PushMobj(L, *slot);
}

// Map elements as records of their own kinds (the map library's metatables).
void PushMapRecord(lua_State *L, void *record, const char *meta)
{
	LUA_PushUserdata(L, record, meta);
}

// True means exactly one value was pushed; false means none, which mobj_get turns into nil. Each
// special or readonly row needs a branch here, since an unmatched name falls through to true with
// nothing pushed. Pointers into tables are given as positions: an object whose state is &states[5]
// reads as 5.
bool ReadSpecial(lua_State *L, mobj_t *mo, std::string_view name)
{
	// A gone object was dealt with in mobj_get, so any object that gets here is valid.
	if (name == "valid")
		lua_pushboolean(L, true);
	else if (name == "z")
		lua_pushnumber(L, mo->z);
	else if (name == "angle")
		lua_pushnumber(L, static_cast<int32_t>(mo->angle));
	else if (name == "sprite2")
		lua_pushnumber(L, mo->sprite2);
	else if (name == "floorspriteslope")
		PushMapRecord(L, mo->floorspriteslope, "PSLOPE_T*");
	else if (name == "subsector")
		PushMapRecord(L, mo->subsector, "SUBSECTOR_T*");
	else if (name == "floorrover")
		PushMapRecord(L, mo->floorrover, "FFLOOR_T*");
	else if (name == "ceilingrover")
		PushMapRecord(L, mo->ceilingrover, "FFLOOR_T*");
	else if (name == "radius")
		lua_pushnumber(L, mo->radius);
	else if (name == "height")
		lua_pushnumber(L, mo->height);
	else if (name == "pmomz")
		lua_pushnumber(L, mo->pmomz);
	else if (name == "state")
		lua_pushnumber(L, static_cast<int32_t>(mo->state - states));
	else if (name == "flags")
		lua_pushnumber(L, static_cast<int32_t>(mo->flags));
	else if (name == "skin")
	{
		// An object without a skin has no name to push.
		if (!mo->skin)
			return false;
		lua_pushstring(L, mo->skin->name);
	}
	else if (name == "color")
		lua_pushnumber(L, mo->color);
	else if (name == "type")
		lua_pushnumber(L, mo->type);
	else if (name == "info")
		LUA_PushUserdata(L, &mobjinfo[mo->type], "MOBJINFO_T*");
	else if (name == "player")
		LUA_PushUserdata(L, mo->player, "PLAYER_T*");
	else if (name == "spawnpoint")
		LUA_PushUserdata(L, mo->spawnpoint, "MAPTHING_T*");
	else if (name == "scale")
		lua_pushnumber(L, mo->scale);
	else if (name == "destscale")
		lua_pushnumber(L, mo->destscale);
	else if (name == "standingslope")
		PushMapRecord(L, mo->standingslope, "PSLOPE_T*");
	else if (name == "waterskip")
		lua_pushnumber(L, mo->waterskip);
	else if (name == "tid")
		lua_pushnumber(L, mo->tid);
	else if (name == "sprite")
		lua_pushnumber(L, mo->sprite);
	else if (name == "args")
		LUA_PushUserdata(L, mo->args, "MAPTHING_T*ARGS");
	else if (name == "stringargs")
		LUA_PushUserdata(L, mo->stringargs, "MAPTHING_T*STRINGARGS");
	return true;
}

// Checks go from the object to the level to the key, so that no member is read from a gone object.
// Key valid is the one name that never raises an error: it reads false where any other key would
// stop the script.
int mobj_get(lua_State *L)
{
	mobj_t *mo = SelfMobj(L);
	const char *key = luaL_checkstring(L, 2);
	const field_t *field = FieldOfKey(L);
	const bool valid = field && std::strcmp(field->name, "valid") == 0;
	// Outside a level even an object that still exists counts as not valid.
	if (!mo || !G_GamestateUsesLevel())
	{
		if (valid)
		{
			lua_pushboolean(L, false);
			return 1;
		}
		if (!mo)
			return luaL_error(L, "accessed mobj_t doesn't exist anymore, please check 'valid' before using mobj_t.");
		return luaL_error(L, "Do not access an mobj_t field outside a level!");
	}
	// Not a built-in name: look among the fields scripts have stored for this object. A built-in
	// name therefore hides a script field of the same name.
	if (!field)
		return LUA_PushScriptField(L, mo, "mobj_t", key);
	switch (field->how)
	{
	case kind::number:
	case kind::fixedpos: lua_pushnumber(L, At<int32_t>(mo, *field)); return 1;
	case kind::u16: lua_pushnumber(L, At<uint16_t>(mo, *field)); return 1;
	case kind::s16: lua_pushnumber(L, At<int16_t>(mo, *field)); return 1;
	// The member is 32 bits wide, and any non-zero value reads as true.
	case kind::boolean: lua_pushboolean(L, At<int32_t>(mo, *field)); return 1;
	// The member's address goes in, so that a dead reference can be cleared on the way.
	case kind::reference: PushReference(L, &At<mobj_t *>(mo, *field)); return 1;
	// Chain links are not counted, so they are passed on as they stand, with no check for removal
	// and no clearing.
	case kind::chain: PushMobj(L, At<mobj_t *>(mo, *field)); return 1;
	case kind::unexposed:
		return luaL_error(L, "'mobj_t' field '%s' is not implemented for Lua and cannot be accessed.", key);
	// Special and readonly fields both end here; they differ only when written.
	default: return ReadSpecial(L, mo, key) ? 1 : 0;
	}
}

// The object's floor and ceiling from a position check where it stands, the
// try-move state of any move in progress kept.
void RefreshFloor(mobj_t *mo)
{
	// P_CheckPosition leaves its findings in the shared g_tm. A script may write a field from
	// within a move that still needs those values, hence the full copy.
	const trymove_t saved = g_tm;
	P_CheckPosition(mo, mo->x, mo->y, nullptr);
	mo->floorz = g_tm.floorz;
	mo->ceilingz = g_tm.ceilingz;
	mo->floorrover = g_tm.floorrover;
	mo->ceilingrover = g_tm.ceilingrover;
	// This has to follow the four reads above, which take their values from the g_tm it
	// overwrites.
	P_RestoreTMStruct(saved);
}

// An unknown name raises an error, but a skin this player may not use is ignored without one.
// Objects that belong to no player skip the second test.
void SetSkin(lua_State *L, mobj_t *mo)
{
	const char *name = luaL_checkstring(L, 3);
	const int32_t skin = R_SkinAvailableEx(name, demo.playback);
	// luaL_error does not return, so from here on the number is a proper index into skins.
	if (skin < 0 || skin >= numskins)
		luaL_error(L, "mobj.skin '%s' not found!", name);
	// The distance from the start of players is the player's slot number.
	if (mo->player && !R_SkinUsable(static_cast<int32_t>(mo->player - players), skin, demo.playback))
		return;
	mo->skin = &skins[skin];
}

// Shared by scale and destscale, so that neither can become zero or negative. A write of 0 or -10
// gives 655, while 656 is kept.
fixed16_t CheckedScale(lua_State *L)
{
	constexpr fixed16_t kSmallestScale = 655;
	const fixed16_t scale = luaL_checknumber(L, 3);
	return scale < kSmallestScale ? kSmallestScale : scale;
}

void SetState(lua_State *L, mobj_t *mo)
{
	const int32_t state = luaL_checknumber(L, 3);
	// The guard comes before the change, so an error it raises leaves the object in its old state.
	// As an unsigned number a negative state becomes very large: -1 turns into 4294967295.
	LUA_GuardState(L, static_cast<uint32_t>(state));
	// An object that belongs to a player changes state through the player's own function.
	if (mo->player)
		P_SetPlayerMobjState(mo, state);
	else
		P_SetMobjState(mo, state);
}

// A format with one %s for the field name. mobj_set uses it for the fixedpos and chain kinds,
// WriteSpecial for subsector, which is special only because it reads as a record.
constexpr const char *kMoveRefusal = "'mobj_t' field '%s' should not be set directly. Use 'P_Move', 'P_TryMove', or "
									 "'P_SetOrigin', or 'P_MoveOrigin' instead.";

// mobj_set has already checked the level, the object and the running hook. The new value is at
// stack index 3, and the checks in each branch come before its store, so a refused value changes
// nothing.
void WriteSpecial(lua_State *L, mobj_t *mo, std::string_view name)
{
	if (name == "z")
	{
		mo->z = luaL_checknumber(L, 3);
		// After the store, because the position check has to see the new height: another floor or
		// ceiling may now be the nearest one.
		RefreshFloor(mo);
	}
	else if (name == "angle")
	{
		mo->angle = static_cast<binangle_t>(luaL_checknumber(L, 3));
		// A player keeps an angle of its own, which has to turn with the object.
		if (mo->player)
			P_SetPlayerAngle(mo->player, mo->angle);
	}
	else if (name == "sprite2")
		mo->sprite2 = P_GetSkinSprite2(mo->skin, static_cast<uint8_t>(luaL_checknumber(L, 3)), mo->player);
	else if (name == "radius" || name == "height")
	{
		// A negative size becomes 0: -5 stores 0. The floor is then looked up again, since a wider
		// or taller object can touch other surfaces.
		const fixed16_t size = luaL_checknumber(L, 3);
		(name == "radius" ? mo->radius : mo->height) = size < 0 ? 0 : size;
		RefreshFloor(mo);
	}
	else if (name == "pmomz")
	{
		mo->pmomz = luaL_checknumber(L, 3);
		// The flag goes with the value; storing pmomz alone would not mark it to be applied.
		mo->eflags |= MFE_APPLYPMOMZ;
	}
	else if (name == "state")
		SetState(L, mo);
	else if (name == "flags")
		P_ActionStoreFlags(mo, static_cast<uint32_t>(luaL_checknumber(L, 3)));
	else if (name == "skin")
		SetSkin(L, mo);
	else if (name == "color")
	{
		const int32_t value = luaL_checknumber(L, 3);
		const uint16_t color = static_cast<uint16_t>(value);
		// Only the low 16 bits take part in the test and the store, so -1 counts as 65535.
		if (color >= numskincolors)
			luaL_error(L, "mobj.color %d out of range (0 - %d).", color, numskincolors - 1);
		mo->color = color;
	}
	else if (name == "type")
	{
		const int32_t type = luaL_checknumber(L, 3);
		// The number indexes mobjinfo below and again whenever a script reads info, so it is
		// checked before anything is stored.
		if (type < 0 || type >= NUMMOBJTYPES)
			luaL_error(L, "mobj.type %d out of range (0 - %d).", type, NUMMOBJTYPES - 1);
		mo->type = static_cast<mobjtype_t>(type);
		// Type and info have to change together, as ReadSpecial finds info through the type while
		// this member points to it directly. The scale call comes last, with the new info in
		// place.
		mo->info = &mobjinfo[type];
		P_SetScale(mo, mo->scale);
	}
	else if (name == "spawnpoint")
	{
		// The link is a plain pointer without a count. Pointing it elsewhere also makes the old
		// map thing's mobj read as nil, because SpawnedMobj wants the link to hold both ways.
		if (lua_isnil(L, 3))
			mo->spawnpoint = nullptr;
		else
			mo->spawnpoint = static_cast<mapthing_t *>(LUA_CheckRecord(L, 3, "MAPTHING_T*"));
	}
	else if (name == "scale")
	{
		const fixed16_t scale = CheckedScale(L);
		// All three scales are set, which makes the change immediate: with the old destscale left
		// in place, the object would go on scaling towards it. A write to destscale alone sets
		// just the target.
		mo->destscale = scale;
		P_SetScale(mo, scale);
		mo->old_scale = scale;
	}
	else if (name == "destscale")
		mo->destscale = CheckedScale(L);
	else if (name == "waterskip")
		mo->waterskip = static_cast<uint8_t>(luaL_checknumber(L, 3));
	else if (name == "tid")
		P_SetThingTID(mo, static_cast<int16_t>(luaL_checknumber(L, 3)));
	else if (name == "sprite")
	{
		// The renderer indexes the sprite table with it.
		const int32_t sprite = luaL_checknumber(L, 3);
		// Checked as a signed number before the store, so -1 is refused and not wrapped.
		if (sprite < 0 || sprite >= NUMSPRITES)
			luaL_error(L, "sprite number %d is invalid.", sprite);
		mo->sprite = sprite;
	}
	else if (name == "subsector")
		luaL_error(L, kMoveRefusal, "subsector");
}

// The object of a reference write: nil clears it, a gone object stores none.
mobj_t *ReferencedMobj(lua_State *L)
{
	if (lua_isnil(L, 3))
		return nullptr;
	// The userdata holds a pointer to the object, hence the extra dereference. A value that is not
	// an object raises an argument error.
	return *static_cast<mobj_t **>(luaL_checkudata(L, 3, "MOBJ_T*"));
}

// The guards stand before the field lookup is used, so script-defined fields are refused in HUD
// and command code just as built-in ones are.
int mobj_set(lua_State *L)
{
	mobj_t *mo = SelfMobj(L);
	// A missing or nil key is treated as valid, a readonly field, so the write ends in the usual
	// refusal and not in a complaint about the argument.
	const char *key = lua_isnoneornil(L, 2) ? "valid" : luaL_checkstring(L, 2);
	const field_t *field = lua_isnoneornil(L, 2) ? FindField(key) : FieldOfKey(L);
	LUA_GuardLevel(L);
	if (!mo)
		return luaL_error(L, "accessed mobj_t doesn't exist anymore, please check 'valid' before using mobj_t.");
	if (hud_running)
		return luaL_error(L, "Do not alter mobj_t in HUD rendering code!");
	if (hook_cmd_running)
		return luaL_error(L, "Do not alter mobj_t in CMD building code!");
	if (!field)
		return LUA_StoreScriptField(L, mo, "mobj_t", key);
	switch (field->how)
	{
	case kind::number: At<int32_t>(mo, *field) = luaL_checknumber(L, 3); break;
	// The low 16 bits are kept: 65537 stores 1.
	case kind::u16: At<uint16_t>(mo, *field) = static_cast<uint16_t>(luaL_checknumber(L, 3)); break;
	// As above but signed: 40000 stores -25536.
	case kind::s16: At<int16_t>(mo, *field) = static_cast<int16_t>(luaL_checknumber(L, 3)); break;
	case kind::boolean: At<int32_t>(mo, *field) = luaL_checkboolean(L, 3); break;
	// P_SetTarget2 keeps the counts of the old and the new object right; a plain assignment would
	// leave both wrong.
	case kind::reference: P_SetTarget2(&At<mobj_t *>(mo, *field), ReferencedMobj(L)); break;
	case kind::fixedpos:
	case kind::chain: return luaL_error(L, kMoveRefusal, key);
	case kind::unexposed:
		return luaL_error(L, "'mobj_t' field '%s' is not implemented for Lua and cannot be accessed.", key);
	case kind::readonly: return luaL_error(L, "'mobj_t' field '%s' should not be set directly.", key);
	case kind::special: WriteSpecial(L, mo, key); break;
	}
	return 0;
}

// ------------------------------------------------------------ argument views

int args_get(lua_State *L)
{
	// One reader for both owners: objects and map things push their args under this same
	// metatable, which is why the message names mapthing_t in either case.
	const auto *args = static_cast<const int32_t *>(LUA_CheckRecord(L, 1, "MAPTHING_T*ARGS"));
	const int32_t i = luaL_checknumber(L, 2);
	// Indexes start at 0, so the last good one is NUM_MOBJ_ARGS - 1.
	if (i < 0 || i >= NUM_MOBJ_ARGS)
		return luaL_error(L, "'mapthing_t.args' index cannot be %d", i);
	lua_pushnumber(L, args[i]);
	return 1;
}

int stringargs_get(lua_State *L)
{
	char *const *args = static_cast<char *const *>(LUA_CheckRecord(L, 1, "MAPTHING_T*STRINGARGS"));
	const int32_t i = luaL_checknumber(L, 2);
	if (i < 0 || i >= NUM_MOBJ_STRINGARGS)
		return luaL_error(L, "'mapthing_t.stringargs' index cannot be %d", i);
	// A string that was never set gives no result, which the script sees as nil.
	if (!args[i])
		return 0;
	lua_pushstring(L, args[i]);
	return 1;
}

// Registers a metatable that has a reader but no __newindex, so Lua itself refuses writes to the
// view.
void DefineView(lua_State *L, const char *meta, lua_CFunction get, int32_t length)
{
	luaL_newmetatable(L, meta);
	lua_pushcfunction(L, get);
	lua_setfield(L, -2, "__index");
	LUA_SetFixedLength(L, length);
	lua_pop(L, 1);
}

// ------------------------------------------------------------ map things

// The object spawned from the thing while it lives. The thing's link is not
// cleared when its object goes, so it is only followed to an object on the
// level's list that still names this thing.
mobj_t *SpawnedMobj(const mapthing_t *thing)
{
	if (!thing->mobj)
		return nullptr;
	// The list is a ring that starts and ends at its head. The stored pointer is only compared
	// while walking and is followed once it has been found on the ring. The cost grows with the
	// number of objects, on every read of mobj.
	const thinker_t *head = &thlist[THINK_MOBJ];
	for (thinker_t *th = head->next; th && th != head; th = th->next)
		if (th == reinterpret_cast<thinker_t *>(thing->mobj))
		{
			auto *mo = reinterpret_cast<mobj_t *>(th);
			// Memory of a removed object can be used again for a new one at the same address; the
			// spawnpoint test tells the two apart.
			return !P_MobjWasRemoved(mo) && mo->spawnpoint == thing ? mo : nullptr;
		}
	return nullptr;
}

// Returns true with one value pushed, or false with the stack untouched, so that the caller can
// choose between an error and nil.
bool PushMapthingField(lua_State *L, mapthing_t *thing, std::string_view name)
{
	struct number_t
	{
		const char *name;
		// A function and not an offset, so each member is converted from its own width and sign.
		int32_t (*read)(const mapthing_t &);
	};
	static const number_t numbers[] = {
		{"x", [](const mapthing_t &t) -> int32_t { return t.x; }},
		{"y", [](const mapthing_t &t) -> int32_t { return t.y; }},
		{"z", [](const mapthing_t &t) -> int32_t { return t.z; }},
		{"angle", [](const mapthing_t &t) -> int32_t { return t.angle; }},
		{"pitch", [](const mapthing_t &t) -> int32_t { return t.pitch; }},
		{"roll", [](const mapthing_t &t) -> int32_t { return t.roll; }},
		{"type", [](const mapthing_t &t) -> int32_t { return t.type; }},
		{"options", [](const mapthing_t &t) -> int32_t { return t.options; }},
		{"extrainfo", [](const mapthing_t &t) -> int32_t { return t.extrainfo; }},
		{"tid", [](const mapthing_t &t) -> int32_t { return t.tid; }},
		{"special", [](const mapthing_t &t) -> int32_t { return t.special; }},
		{"scale", [](const mapthing_t &t) -> int32_t { return t.scale; }},
		{"spritexscale", [](const mapthing_t &t) -> int32_t { return t.spritexscale; }},
		{"spriteyscale", [](const mapthing_t &t) -> int32_t { return t.spriteyscale; }},
	};
	for (const number_t &number : numbers)
		if (name == number.name)
		{
			lua_pushnumber(L, number.read(*thing));
			return true;
		}
	if (name == "valid")
		lua_pushboolean(L, true);
	else if (name == "args")
		LUA_PushUserdata(L, thing->args, "MAPTHING_T*ARGS");
	else if (name == "stringargs")
		LUA_PushUserdata(L, thing->stringargs, "MAPTHING_T*STRINGARGS");
	else if (name == "mobj")
		PushMobj(L, SpawnedMobj(thing));
	else
		return false;
	return true;
}

int mapthing_get(lua_State *L)
{
	auto *thing = *static_cast<mapthing_t **>(luaL_checkudata(L, 1, "MAPTHING_T*"));
	const char *name = luaL_checkstring(L, 2);
	if (!thing)
	{
		if (std::strcmp(name, "valid") == 0)
		{
			lua_pushboolean(L, false);
			return 1;
		}
		// With devparm set the script gets an error; otherwise the read gives nothing and the
		// script goes on with nil.
		return devparm ? luaL_error(L, "accessed mapthing_t doesn't exist anymore.") : 0;
	}
	if (PushMapthingField(L, thing, name))
		return 1;
	return devparm ? luaL_error(L, "'mapthing_t' has no field named '%s'", name) : 0;
}

int mapthing_len(lua_State *L)
{
	auto *thing = *static_cast<mapthing_t **>(luaL_checkudata(L, 1, "MAPTHING_T*"));
	if (!thing)
		return luaL_error(L, "accessed mapthing_t doesn't exist anymore.");
	// The length operator gives the thing's position in mapthings, counted from 0: for
	// &mapthings[3] it is 3.
	lua_pushnumber(L, static_cast<int32_t>(thing - mapthings));
	return 1;
}

int PushMapthing(lua_State *L, std::size_t i)
{
	// Running past the end gives no value. That is also what ends the loop in mapthings_step.
	if (i >= nummapthings)
		return 0;
	LUA_PushUserdata(L, &mapthings[i], "MAPTHING_T*");
	return 1;
}

int mapthings_step(lua_State *L)
{
	LUA_GuardLevel(L);
	// A for loop passes two arguments, the state and the last value, even when both are nil. Fewer
	// means that the script made the call itself.
	if (lua_gettop(L) < 2)
		return luaL_error(L,
			"Don't call mapthings.iterate() directly, use it as 'for mapthing in mapthings.iterate "
			"do <block> end'.");
	lua_settop(L, 2);
	if (lua_isnil(L, 2))
		return PushMapthing(L, 0);
	const auto *thing = static_cast<mapthing_t *>(LUA_CheckRecord(L, 2, "MAPTHING_T*"));
	// The position follows from the thing's address. With 10 things the step after number 9 asks
	// for 10, which PushMapthing answers with nothing.
	return PushMapthing(L, static_cast<std::size_t>(thing - mapthings) + 1);
}

int mapthings_get(lua_State *L)
{
	LUA_GuardLevel(L);
	// Tests the real type, so the string "3" is not taken as an index. A negative number becomes
	// huge through the unsigned cast and falls past the end.
	if (lua_type(L, 2) == LUA_TNUMBER)
		return PushMapthing(L, static_cast<uint32_t>(lua_tonumber(L, 2)));
	if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "iterate") == 0)
	{
		lua_pushcfunction(L, mapthings_step);
		return 1;
	}
	return 0;
}

void DefineMapthings(lua_State *L)
{
	luaL_newmetatable(L, "MAPTHING_T*");
	lua_pushcfunction(L, mapthing_get);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, mapthing_len);
	lua_setfield(L, -2, "__len");
	lua_pop(L, 1);
	// An empty userdata: it only exists to carry the metatable that answers indexing and length.
	lua_newuserdata(L, 0);
	lua_createtable(L, 0, 2);
	lua_pushcfunction(L, mapthings_get);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, [](lua_State *L) {
		lua_pushnumber(L, static_cast<int32_t>(nummapthings));
		return 1;
	});
	lua_setfield(L, -2, "__len");
	lua_setmetatable(L, -2);
	lua_setglobal(L, "mapthings");
}

// ------------------------------------------------------------ thinker iteration

// A walk's filter; the look-ahead lives in slot 1 of the state's own table.
struct iteration_t
{
	// Thinkers whose function differs are skipped; a null filter would let each one through.
	actionf_p1 filter;
};

// The step's upvalues: the metatables of its state and of objects, compared
// without looking their names up on every step.
constexpr int kStateMetaUpvalue = 1, kMobjMetaUpvalue = 2;

// The userdata at index when its metatable is the upvalue's; the standard argument error otherwise.
void *CheckStepUserdata(lua_State *L, int index, int upvalue, const char *meta)
{
	void *record = lua_touserdata(L, index);
	if (record && lua_getmetatable(L, index))
	{
		const bool same = lua_rawequal(L, -1, lua_upvalueindex(upvalue));
		// Popped before either way out, because iterate_step counts on fixed stack slots.
		lua_pop(L, 1);
		if (same)
			return record;
	}
	return luaL_checkudata(L, index, meta);
}

// The object of a handed-out value; none for a gone one or another value.
thinker_t *ThinkerOf(lua_State *L, int index)
{
	// The userdata's pointer to an object is read as one to a thinker, which relies on the thinker
	// standing at the start of mobj_t.
	return *static_cast<thinker_t **>(CheckStepUserdata(L, index, kMobjMetaUpvalue, "MOBJ_T*"));
}

// The first thinker from th on that passes the filter, or the list head.
thinker_t *Passing(const iteration_t *it, thinker_t *th, thinker_t *head)
{
	// Stops at null too, which a broken link gives; the caller turns that into an error.
	while (th && th != head && it->filter && th->function != it->filter)
		th = th->next;
	return th;
}

// One step of the walk. The look-ahead is the next object that passes, kept as
// its userdata (which a removal empties): a loop body that removes the current
// object goes on from it, and no address of a thinker that may be freed is ever kept.
int iterate_step(lua_State *L)
{
	LUA_GuardLevel(L);
	auto *it = static_cast<iteration_t *>(CheckStepUserdata(L, 1, kStateMetaUpvalue, "iteration state"));
	// Exactly two slots, so that the state's table pushed next lands in slot 3, the one kLookAhead
	// names.
	lua_settop(L, 2);
	lua_getfenv(L, 1);
	constexpr int kLookAhead = 3;
	thinker_t *const head = &thlist[THINK_MOBJ];
	thinker_t *next = nullptr;
	if (lua_isnil(L, 2))
		next = head->next;
	else if (lua_type(L, 2) != LUA_TUSERDATA)
		next = nullptr;
	else if (thinker_t *current = ThinkerOf(L, 2))
		next = current->next;
	else
	{
		// The object given last went: go on from the one that followed it.
		lua_rawgeti(L, kLookAhead, 1);
		// No look-ahead means the removed object was the last one, so the loop ends normally.
		if (lua_isnil(L, -1))
			return 0;
		// With objects A, B and C, removing A in its own turn goes on with B. Removing both A and
		// B empties this look-ahead as well, and the null leads to the error below.
		next = ThinkerOf(L, -1);
		lua_pop(L, 1);
	}
	next = Passing(it, next, head);
	if (!next)
		return luaL_error(L, "next thinker invalidated during iteration");
	if (next == head)
	{
		lua_pushnil(L);
		lua_rawseti(L, kLookAhead, 1);
		return 0;
	}
	// Mostly the look-ahead given last is this one's userdata already.
	lua_rawgeti(L, kLookAhead, 1);
	// Reuses the userdata when it already stands for this object and makes the push only when the
	// list has changed in between.
	if (lua_type(L, -1) != LUA_TUSERDATA || *static_cast<thinker_t **>(lua_touserdata(L, -1)) != next)
	{
		lua_pop(L, 1);
		LUA_PushUserdata(L, next, "MOBJ_T*");
	}
	if (thinker_t *after = Passing(it, next->next, head); after && after != head)
		LUA_PushUserdata(L, after, "MOBJ_T*");
	else
		lua_pushnil(L);
	// Takes the look-ahead off the stack, which leaves the object to return on top.
	lua_rawseti(L, kLookAhead, 1);
	return 1;
}

int mobjs_iterate(lua_State *L)
{
	LUA_GuardLevel(L);
	lua_pushvalue(L, lua_upvalueindex(1));
	// The state is made anew for each loop, and so is its table below; nested loops would
	// otherwise overwrite each other's look-ahead.
	static_cast<iteration_t *>(lua_newuserdata(L, sizeof(iteration_t)))->filter = P_MobjThinker;
	luaL_getmetatable(L, "iteration state");
	lua_setmetatable(L, -2);
	lua_createtable(L, 1, 0);
	lua_setfenv(L, -2);
	// The step and its state. Lua fills the missing third value with nil, which the step reads as
	// the start of the walk.
	return 2;
}
} // namespace

// Has to run before LUA_ThinkerLib, which fetches the metatable made here. The stack holds the
// metatable with the name table above it while the two closures are built.
int LUA_MobjLib(lua_State *L)
{
	luaL_newmetatable(L, "MOBJ_T*");
	PushFieldNames(L);
	lua_pushvalue(L, -1);
	lua_pushvalue(L, -3);
	// Upvalue 1 is the name table and upvalue 2 the metatable, the order in which both accessors
	// expect them.
	lua_pushcclosure(L, mobj_get, 2);
	lua_setfield(L, -3, "__index");
	lua_pushvalue(L, -2);
	// This closure takes the original name table, not a copy, so only the metatable is left below
	// it.
	lua_pushcclosure(L, mobj_set, 2);
	lua_setfield(L, -2, "__newindex");
	lua_pop(L, 1);
	DefineView(L, "MAPTHING_T*ARGS", args_get, NUM_MOBJ_ARGS);
	DefineView(L, "MAPTHING_T*STRINGARGS", stringargs_get, NUM_MOBJ_STRINGARGS);
	DefineMapthings(L);
	return 0;
}

int LUA_ThinkerLib(lua_State *L)
{
	luaL_newmetatable(L, "iteration state");
	lua_createtable(L, 0, 1);
	// Moves the library table under the state metatable, so that the two metatables end up next to
	// each other as the step's upvalues 1 and 2.
	lua_insert(L, -2);
	luaL_getmetatable(L, "MOBJ_T*");
	lua_pushcclosure(L, iterate_step, 2);
	// The step closure becomes the upvalue of mobjs_iterate, which hands out this one closure for
	// every loop.
	lua_pushcclosure(L, mobjs_iterate, 1);
	lua_setfield(L, -2, "iterate");
	lua_setglobal(L, "mobjs");
	return 0;
}

// Script fields live in the registry's LUA_VARS, in one table per record, keyed by the record's
// address. The lookup uses the key at stack index 2; utype and name serve only the messages.
int LUA_PushScriptField(lua_State *L, void *record, const char *utype, const char *name)
{
	lua_getfield(L, LUA_REGISTRYINDEX, "LUA_VARS");
	lua_pushlightuserdata(L, record);
	lua_rawget(L, -2);
	if (!lua_istable(L, -1))
	{
		CONS_Debug(DBG_LUA, "'%s' has no extvars table or field named '%s'; returning nil.\n", utype, name);
		return 0;
	}
	lua_pushvalue(L, 2);
	lua_gettable(L, -2);
	if (lua_isnil(L, -1))
		CONS_Debug(DBG_LUA, "'%s' has no field named '%s'; returning nil.\n", utype, name);
	return 1;
}

// The table for a record is made at its first write. Key and value are taken from stack indexes 2
// and 3, so this works only from a __newindex call. Storing nil removes the field.
int LUA_StoreScriptField(lua_State *L, void *record, const char *utype, const char *name)
{
	lua_getfield(L, LUA_REGISTRYINDEX, "LUA_VARS");
	lua_pushlightuserdata(L, record);
	lua_rawget(L, -2);
	if (!lua_istable(L, -1))
	{
		CONS_Debug(DBG_LUA, "'%s' has no field named '%s'; adding it as Lua data.\n", utype, name);
		lua_pop(L, 1);
		lua_newtable(L);
		lua_pushlightuserdata(L, record);
		lua_pushvalue(L, -2);
		// Index -4 is LUA_VARS at this point. The call takes the address and the copy away and
		// leaves the new table on top, just where an existing one would be.
		lua_rawset(L, -4);
	}
	lua_pushvalue(L, 2);
	lua_pushvalue(L, 3);
	lua_settable(L, -3);
	return 0;
}
