// The scripts' data in a save: the fields scripts put on player records and
// objects, what the NetVars hooks keep, and every table these reach. Each
// table is written once, in a section after everything else, and referred to
// by its number (first met, first numbered), so shared and cyclic tables come
// back as they were. The bytes come from a server or a replay file: every read
// is bounded, and a damaged block is refused whole.
#include "lua/lua_archive.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "blua/lauxlib.h"
#include "console/console.h"
#include "core/savebuffer.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
// The record kinds a value may hold, by their registry metatables.
struct archrow_t
{
	const char *meta;
	uint8_t code;
};
constexpr archrow_t meta2arch[] = {
	{"MOBJINFO_T*", ARCH_MOBJINFO},
	{"STATE_T*", ARCH_STATE},
	{"MOBJ_T*", ARCH_MOBJ},
	{"PLAYER_T*", ARCH_PLAYER},
	{"MAPTHING_T*", ARCH_MAPTHING},
	{"VERTEX_T*", ARCH_VERTEX},
	{"LINE_T*", ARCH_LINE},
	{"SIDE_T*", ARCH_SIDE},
	{"SUBSECTOR_T*", ARCH_SUBSECTOR},
	{"SECTOR_T*", ARCH_SECTOR},
	{"FFLOOR_T*", ARCH_FFLOOR},
	{"POLYOBJ_T*", ARCH_POLYOBJ},
	{"PSLOPE_T*", ARCH_SLOPE},
	{"MAPHEADER_T*", ARCH_MAPHEADER},
	{"SKINCOLOR_T*", ARCH_SKINCOLOR},
};

const char *MetaOf(uint8_t code)
{
	return meta2arch[code - ARCH_MOBJINFO].meta;
}

enum class written_e
{
	plain,       // written
	newtable,    // written, and a table newly listed
	unarchivable // nil was written in its place
};

enum class read_e
{
	value,    // one value pushed
	newtable, // one value pushed: a table newly made and listed
	end,      // the end byte of a table; nothing pushed
	bad       // damaged data; nothing pushed
};

// One archive or read under way.
struct archive_t
{
	archive_t(savebuffer_t *buffer, lua_State *state, bool netsave) : save(buffer), L(state), network(netsave) {}
	savebuffer_t *save;
	lua_State *L; // none: the block is read and dropped
	bool network;
	int list = LUA_NOREF; // the table list, by number
	int listindex = 0;    // the list's place on the stack, 0 while it is only in the registry
	std::unordered_map<const void *, uint16_t> numbers; // writing: a listed table's number
	uint32_t tables = 0;                                // listed so far
	uint32_t blocks = 0;                                // reading: field blocks that held fields
	bool bad = false;                                   // reading: the block is refused
	bool mobjsnumbered = false;
	std::unordered_map<int32_t, mobj_t *> mobjs; // reading: the objects by saved number
};

// The archive the NetVars save function works on, while its hooks run.
archive_t *netvars = nullptr;

// Level objects ----------------------------------------------------------------

template <typename F>
void ForEachLiveMobj(F &&visit)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th && th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function == P_MobjThinker && !P_MobjWasRemoved(reinterpret_cast<mobj_t *>(th)))
			visit(reinterpret_cast<mobj_t *>(th));
}

mobj_t *FindMobj(archive_t &a, int32_t number)
{
	if (number <= 0)
		return nullptr;
	if (!a.mobjsnumbered)
	{
		ForEachLiveMobj([&](mobj_t *mo) {
			if (mo->mobjnum)
				a.mobjs.emplace(static_cast<int32_t>(mo->mobjnum), mo);
		});
		a.mobjsnumbered = true;
	}
	const auto found = a.mobjs.find(number);
	return found == a.mobjs.end() ? nullptr : found->second;
}

// Writing values ---------------------------------------------------------------

void PushList(archive_t &a)
{
	lua_rawgeti(a.L, LUA_REGISTRYINDEX, a.list);
}

// Keeps the list on the stack for the walks that fetch it at every table.
void HoldList(archive_t &a)
{
	PushList(a);
	a.listindex = lua_gettop(a.L);
}

// Pushes listed table number.
void GetListed(archive_t &a, uint32_t number)
{
	if (a.listindex)
		return lua_rawgeti(a.L, a.listindex, static_cast<int>(number));
	PushList(a);
	lua_rawgeti(a.L, -1, static_cast<int>(number));
	lua_remove(a.L, -2);
}

// Lists the table at the (absolute) index under number.
void SetListed(archive_t &a, uint32_t number, int index)
{
	if (a.listindex)
	{
		lua_pushvalue(a.L, index);
		return lua_rawseti(a.L, a.listindex, static_cast<int>(number));
	}
	PushList(a);
	lua_pushvalue(a.L, index);
	lua_rawseti(a.L, -2, static_cast<int>(number));
	lua_pop(a.L, 1);
}

void WriteNumber(savebuffer_t *save, int32_t n)
{
	if (n >= INT8_MIN && n <= INT8_MAX)
	{
		P_WriteU8(save, ARCH_INT8);
		P_WriteI8(save, static_cast<int8_t>(n));
	}
	else if (n >= INT16_MIN && n <= INT16_MAX)
	{
		P_WriteU8(save, ARCH_INT16);
		P_WriteI16(save, static_cast<int16_t>(n));
	}
	else
	{
		P_WriteU8(save, ARCH_INT32);
		P_WriteI32(save, n);
	}
}

void WriteString(savebuffer_t *save, const char *text, std::size_t length)
{
	if (length < 255)
	{
		P_WriteU8(save, ARCH_SMALLSTRING);
		P_WriteU8(save, static_cast<uint8_t>(length));
	}
	else
	{
		P_WriteU8(save, ARCH_LARGESTRING);
		P_WriteU32(save, static_cast<uint32_t>(length));
	}
	P_WriteBytes(save, text, length);
}

written_e WriteTable(archive_t &a, int index)
{
	const void *table = lua_topointer(a.L, index);
	const auto found = a.numbers.find(table);
	if (found != a.numbers.end())
	{
		P_WriteU8(a.save, ARCH_TABLE);
		P_WriteU16(a.save, found->second);
		return written_e::plain;
	}
	if (a.tables >= kArchiveMaxTables)
	{
		CONS_Alert(ALERT_ERROR, "Too many tables to archive!\n");
		P_WriteU8(a.save, ARCH_NULL);
		return written_e::plain;
	}
	const auto number = static_cast<uint16_t>(++a.tables);
	a.numbers.emplace(table, number);
	SetListed(a, number, index);
	P_WriteU8(a.save, ARCH_TABLE);
	P_WriteU16(a.save, number);
	return written_e::newtable;
}

// The record's position in its table of count records; none when it is not in it.
template <typename T>
std::size_t IndexIn(const void *record, const T *base, std::size_t count)
{
	const auto *at = static_cast<const T *>(record);
	if (!base || at < base || at >= base + count)
		return SIZE_MAX;
	return static_cast<std::size_t>(at - base);
}

std::size_t MapheaderIndex(const void *record)
{
	for (int32_t i = 0; mapheaderinfo && i < nummapheaders; i++)
		if (mapheaderinfo[i] == record)
			return static_cast<std::size_t>(i);
	return SIZE_MAX;
}

void WriteIndexed(savebuffer_t *save, uint8_t code, std::size_t index)
{
	if (index > UINT16_MAX)
		return P_WriteU8(save, ARCH_NULL);
	P_WriteU8(save, code);
	P_WriteU16(save, static_cast<uint16_t>(index));
}

void WriteFFloor(savebuffer_t *save, const ffloor_t *rover)
{
	const std::size_t sector = IndexIn(rover->target, sectors, numsectors);
	const uint16_t place = P_GetFFloorID(rover);
	if (sector > UINT16_MAX || place == 0xFFFF)
		return P_WriteU8(save, ARCH_NULL);
	P_WriteU8(save, ARCH_FFLOOR);
	P_WriteU16(save, static_cast<uint16_t>(sector));
	P_WriteU16(save, place);
}

// An object is written by the number the network save gave it; a replay's
// objects have no numbers that its playback would know, so they are nil there.
void WriteMobj(archive_t &a, const mobj_t *mo)
{
	if (!a.network || P_MobjWasRemoved(mo) || mo->mobjnum == 0)
		return P_WriteU8(a.save, ARCH_NULL);
	P_WriteU8(a.save, ARCH_MOBJ);
	P_WriteI32(a.save, static_cast<int32_t>(mo->mobjnum));
}

void WriteRecord(archive_t &a, uint8_t code, const void *record)
{
	savebuffer_t *save = a.save;
	if (!record)
		return P_WriteU8(save, ARCH_NULL);
	switch (code)
	{
	case ARCH_MOBJINFO: return WriteIndexed(save, code, IndexIn(record, mobjinfo, NUMMOBJTYPES));
	case ARCH_STATE: return WriteIndexed(save, code, IndexIn(record, states, NUMSTATES));
	case ARCH_MOBJ: return WriteMobj(a, static_cast<const mobj_t *>(record));
	case ARCH_PLAYER:
	{
		const std::size_t slot = IndexIn(record, players, MAXPLAYERS);
		if (slot == SIZE_MAX)
			return P_WriteU8(save, ARCH_NULL);
		P_WriteU8(save, code);
		return P_WriteU8(save, static_cast<uint8_t>(slot));
	}
	case ARCH_MAPTHING: return WriteIndexed(save, code, IndexIn(record, mapthings, nummapthings));
	case ARCH_VERTEX: return WriteIndexed(save, code, IndexIn(record, vertexes, numvertexes));
	case ARCH_LINE: return WriteIndexed(save, code, IndexIn(record, lines, numlines));
	case ARCH_SIDE: return WriteIndexed(save, code, IndexIn(record, sides, numsides));
	case ARCH_SUBSECTOR: return WriteIndexed(save, code, IndexIn(record, subsectors, numsubsectors));
	case ARCH_SECTOR: return WriteIndexed(save, code, IndexIn(record, sectors, numsectors));
	case ARCH_FFLOOR: return WriteFFloor(save, static_cast<const ffloor_t *>(record));
	case ARCH_POLYOBJ:
		return WriteIndexed(save, code,
			IndexIn(record, PolyObjects, static_cast<std::size_t>(std::max(numPolyObjects, 0))));
	case ARCH_SLOPE: return WriteIndexed(save, code, static_cast<const pslope_t *>(record)->id);
	case ARCH_MAPHEADER: return WriteIndexed(save, code, MapheaderIndex(record));
	case ARCH_SKINCOLOR:
		return WriteIndexed(save, code,
			IndexIn(record, skincolors, static_cast<std::size_t>(std::clamp(numskincolors, 0, MAXSKINCOLORS))));
	default: return P_WriteU8(save, ARCH_NULL);
	}
}

written_e WriteUserdata(archive_t &a, int index)
{
	lua_State *L = a.L;
	if (!lua_getmetatable(L, index))
	{
		P_WriteU8(a.save, ARCH_NULL);
		return written_e::unarchivable;
	}
	for (const archrow_t &row : meta2arch)
	{
		luaL_getmetatable(L, row.meta);
		const bool same = lua_rawequal(L, -1, -2);
		lua_pop(L, 1);
		if (same)
		{
			lua_pop(L, 1);
			WriteRecord(a, row.code, *static_cast<void **>(lua_touserdata(L, index)));
			return written_e::plain;
		}
	}
	lua_pop(L, 1);
	P_WriteU8(a.save, ARCH_NULL);
	return written_e::unarchivable;
}

written_e ArchiveValue(archive_t &a, int index)
{
	lua_State *L = a.L;
	index = index < 0 ? lua_gettop(L) + index + 1 : index;
	switch (lua_type(L, index))
	{
	case LUA_TNONE:
	case LUA_TNIL: P_WriteU8(a.save, ARCH_NULL); return written_e::plain;
	case LUA_TBOOLEAN: P_WriteU8(a.save, lua_toboolean(L, index) ? ARCH_TRUE : ARCH_FALSE); return written_e::plain;
	case LUA_TNUMBER: WriteNumber(a.save, lua_tonumber(L, index)); return written_e::plain;
	case LUA_TSTRING:
	{
		std::size_t length = 0;
		const char *text = lua_tolstring(L, index, &length);
		WriteString(a.save, text, length);
		return written_e::plain;
	}
	case LUA_TTABLE: return WriteTable(a, index);
	case LUA_TUSERDATA: return WriteUserdata(a, index);
	default: P_WriteU8(a.save, ARCH_NULL); return written_e::unarchivable;
	}
}

// A value or key as a message shows it, without changing it.
std::string ShownAs(lua_State *L, int index)
{
	switch (lua_type(L, index))
	{
	case LUA_TSTRING: return lua_tostring(L, index);
	case LUA_TNUMBER: return std::to_string(lua_tonumber(L, index));
	case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
	case LUA_TNIL: return "nil";
	default:
	{
		char text[64];
		std::snprintf(text, sizeof text, "%s: %p", luaL_typename(L, index), lua_topointer(L, index));
		return text;
	}
	}
}

// Field blocks -------------------------------------------------------------------

// The name a field is written under: a text key up to its first zero byte, a
// number's digits; none for another key or a name the reader could not hold.
bool FieldName(lua_State *L, int index, std::string *name)
{
	if (lua_type(L, index) == LUA_TSTRING)
	{
		std::size_t length = 0;
		const char *text = lua_tolstring(L, index, &length);
		*name = std::string(text, strnlen(text, length));
	}
	else if (lua_type(L, index) == LUA_TNUMBER)
		*name = std::to_string(lua_tonumber(L, index));
	else
		return false;
	return name->size() <= kArchiveMaxFieldName;
}

uint32_t CountFields(lua_State *L, int table)
{
	uint32_t count = 0;
	std::string name;
	lua_pushnil(L);
	while (count < kArchiveMaxFields && lua_next(L, table))
	{
		count += FieldName(L, -2, &name) ? 1 : 0;
		lua_pop(L, 1);
	}
	if (count == kArchiveMaxFields)
		lua_pop(L, 1);
	return count;
}

void WriteFields(archive_t &a, int table, uint32_t count, const char *kind)
{
	lua_State *L = a.L;
	std::string name;
	uint32_t done = 0;
	lua_pushnil(L);
	while (done < count && lua_next(L, table))
	{
		if (FieldName(L, -2, &name))
		{
			P_WriteBytes(a.save, name.data(), name.size());
			P_WriteU8(a.save, 0);
			if (ArchiveValue(a, -1) == written_e::unarchivable)
				CONS_Alert(ALERT_ERROR, "Type of value for %s entry '%s' (%s) could not be archived!\n", kind,
					name.c_str(), luaL_typename(L, -1));
			done++;
		}
		else
			CONS_Alert(ALERT_ERROR, "Name of %s entry '%.64s' (%s) could not be archived!\n", kind,
				ShownAs(L, -2).c_str(), luaL_typename(L, -2));
		lua_pop(L, 1);
	}
	if (done == count)
		lua_pop(L, 1); // the last key
}

// One record's field block. An object writes its number first, and nothing at
// all when it has no fields; a player writes a count of 0.
void ArchiveExtVars(archive_t &a, void *record, const char *kind, int32_t number)
{
	const bool object = number >= 0;
	lua_State *L = a.L;
	uint32_t count = 0;
	if (L)
	{
		lua_getfield(L, LUA_REGISTRYINDEX, "LUA_VARS");
		lua_pushlightuserdata(L, record);
		lua_rawget(L, -2);
		count = lua_istable(L, -1) ? CountFields(L, lua_gettop(L)) : 0;
	}
	if (count || !object)
	{
		if (object)
			P_WriteI32(a.save, number);
		P_WriteU16(a.save, static_cast<uint16_t>(count));
	}
	if (count)
		WriteFields(a, lua_gettop(L), count, kind);
	if (L)
		lua_pop(L, 2);
}

void ArchivePlayers(archive_t &a)
{
	for (int32_t slot = 0; slot < MAXPLAYERS && !a.save->failed; slot++)
		if (slot == 0 || playeringame[slot])
			ArchiveExtVars(a, &players[slot], "player", -1);
}

void ArchiveMobjs(archive_t &a)
{
	if (gamestate == GS_LEVEL)
		ForEachLiveMobj([&](mobj_t *mo) {
			if (mo->mobjnum && !a.save->failed)
				ArchiveExtVars(a, mo, "mobj", static_cast<int32_t>(mo->mobjnum));
		});
	P_WriteI32(a.save, -1);
}

int NetArchive(lua_State *L);

void ArchiveTables(archive_t &a)
{
	lua_State *L = a.L;
	HoldList(a);
	for (uint32_t i = 1; i <= a.tables && !a.save->failed; i++)
	{
		GetListed(a, i);
		const int table = lua_gettop(L);
		lua_pushnil(L);
		while (lua_next(L, table))
		{
			if (ArchiveValue(a, -2) == written_e::unarchivable)
				CONS_Alert(ALERT_ERROR, "Index '%s' (%s) of table %u could not be archived!\n", ShownAs(L, -2).c_str(),
					luaL_typename(L, -2), i);
			if (ArchiveValue(a, -1) == written_e::unarchivable)
				CONS_Alert(ALERT_ERROR, "Type of value for table %u entry '%s' (%s) could not be archived!\n", i,
					ShownAs(L, -2).c_str(), luaL_typename(L, -1));
			lua_pop(L, 1);
		}
		P_WriteU8(a.save, ARCH_TEND);
		uint16_t metatable = 0;
		if (lua_getmetatable(L, table))
		{
			lua_getfield(L, LUA_REGISTRYINDEX, "METATABLES");
			lua_pushvalue(L, -2);
			lua_rawget(L, -2);
			metatable = static_cast<uint16_t>(lua_tonumber(L, -1));
			lua_pop(L, 3);
		}
		P_WriteU16(a.save, metatable);
		lua_pop(L, 1);
	}
}

// While it lives, the NetVars save function works on the archive.
class NetVarsScope
{
public:
	// The hooks run on an emptied stack, in frames of their own: the list is fetched from the registry there.
	explicit NetVarsScope(archive_t &a)
	{
		a.listindex = 0;
		netvars = &a;
	}
	~NetVarsScope() { netvars = nullptr; }
	NetVarsScope(const NetVarsScope &) = delete;
	NetVarsScope &operator=(const NetVarsScope &) = delete;
};

void WriteBlock(archive_t &a)
{
	ArchivePlayers(a);
	if (a.network)
	{
		ArchiveMobjs(a);
		if (a.L)
		{
			const NetVarsScope scope(a);
			LUA_HookNetArchive(NetArchive);
		}
	}
	if (a.L)
		ArchiveTables(a);
}

// Reading values -------------------------------------------------------------------

bool Has(const archive_t &a, std::size_t bytes)
{
	return !a.save->failed && P_SaveBufferRemaining(a.save) >= bytes;
}

read_e ReadString(archive_t &a, std::size_t length)
{
	if (!Has(a, length))
		return read_e::bad;
	if (a.L)
		lua_pushlstring(a.L, reinterpret_cast<const char *>(a.save->p), length);
	a.save->p += length;
	return read_e::value;
}

read_e ReadTable(archive_t &a)
{
	const uint16_t number = P_ReadU16(a.save);
	if (a.save->failed || number == 0 || number > a.tables + 1)
		return read_e::bad;
	if (number <= a.tables)
	{
		if (a.L)
			GetListed(a, number);
		return read_e::value;
	}
	a.tables = number;
	if (a.L)
	{
		lua_newtable(a.L);
		SetListed(a, number, lua_gettop(a.L));
	}
	return read_e::newtable;
}

template <typename T>
T *At(T *base, std::size_t count, std::size_t index)
{
	return base && index < count ? &base[index] : nullptr;
}

void *Resolve(archive_t &a, uint8_t code, uint16_t index)
{
	switch (code)
	{
	case ARCH_MOBJINFO: return At(mobjinfo, NUMMOBJTYPES, index);
	case ARCH_STATE: return At(states, NUMSTATES, index);
	case ARCH_MAPTHING: return At(mapthings, nummapthings, index);
	case ARCH_VERTEX: return At(vertexes, numvertexes, index);
	case ARCH_LINE: return At(lines, numlines, index);
	case ARCH_SIDE: return At(sides, numsides, index);
	case ARCH_SUBSECTOR: return At(subsectors, numsubsectors, index);
	case ARCH_SECTOR: return At(sectors, numsectors, index);
	case ARCH_FFLOOR:
	{
		const uint16_t place = P_ReadU16(a.save);
		const sector_t *target = At(sectors, numsectors, index);
		return target ? P_GetFFloorByID(target, place) : nullptr;
	}
	case ARCH_POLYOBJ: return At(PolyObjects, static_cast<std::size_t>(std::max(numPolyObjects, 0)), index);
	case ARCH_SLOPE: return P_SlopeById(index);
	case ARCH_MAPHEADER: return mapheaderinfo && index < nummapheaders ? mapheaderinfo[index] : nullptr;
	case ARCH_SKINCOLOR:
		return At(skincolors, static_cast<std::size_t>(std::clamp(numskincolors, 0, MAXSKINCOLORS)), index);
	default: return nullptr;
	}
}

read_e ReadRecord(archive_t &a, uint8_t code)
{
	void *record = nullptr;
	if (code == ARCH_MOBJ)
		record = FindMobj(a, P_ReadI32(a.save));
	else if (code == ARCH_PLAYER)
		record = At(players, MAXPLAYERS, P_ReadU8(a.save));
	else
		record = Resolve(a, code, P_ReadU16(a.save));
	if (a.save->failed)
		return read_e::bad;
	if (a.L)
		LUA_PushUserdata(a.L, record, MetaOf(code));
	return read_e::value;
}

// Reads one value; it is pushed (with a state) unless the result is end or bad.
read_e UnArchiveValue(archive_t &a)
{
	lua_State *L = a.L;
	const uint8_t code = P_ReadU8(a.save);
	if (a.save->failed)
		return read_e::bad;
	switch (code)
	{
	case ARCH_NULL:
		if (L)
			lua_pushnil(L);
		return read_e::value;
	case ARCH_TRUE:
	case ARCH_FALSE:
		if (L)
			lua_pushboolean(L, code == ARCH_TRUE);
		return read_e::value;
	case ARCH_INT8:
	case ARCH_INT16:
	case ARCH_INT32:
	{
		const int32_t n = code == ARCH_INT8 ? P_ReadI8(a.save)
			: code == ARCH_INT16            ? P_ReadI16(a.save)
											: P_ReadI32(a.save);
		if (a.save->failed)
			return read_e::bad;
		if (L)
			lua_pushnumber(L, n);
		return read_e::value;
	}
	case ARCH_SMALLSTRING: return Has(a, 1) ? ReadString(a, P_ReadU8(a.save)) : read_e::bad;
	case ARCH_LARGESTRING: return Has(a, 4) ? ReadString(a, P_ReadU32(a.save)) : read_e::bad;
	case ARCH_TABLE: return ReadTable(a);
	case ARCH_TEND: return read_e::end;
	default: return code <= ARCH_SKINCOLOR ? ReadRecord(a, code) : read_e::bad;
	}
}

bool Refuse(archive_t &a)
{
	a.bad = true;
	return false;
}

// A field name up to its zero byte, pushed; false when none ends within the limit.
bool ReadFieldName(archive_t &a)
{
	const std::size_t span = std::min(P_SaveBufferRemaining(a.save), kArchiveMaxFieldName + 1);
	const auto *zero = static_cast<const uint8_t *>(std::memchr(a.save->p, 0, span));
	if (a.save->failed || !zero)
		return false;
	const auto length = static_cast<std::size_t>(zero - a.save->p);
	if (a.L)
		lua_pushlstring(a.L, reinterpret_cast<const char *>(a.save->p), length);
	a.save->p += length + 1;
	return true;
}

// One record's field block, its fields stored for the record; with none (an
// object that is not there) the fields are read and dropped.
bool UnArchiveExtVars(archive_t &a, void *record, const char *meta)
{
	lua_State *L = a.L;
	const uint16_t count = P_ReadU16(a.save);
	if (a.save->failed || P_SaveBufferRemaining(a.save) / 2 < count)
		return Refuse(a);
	if (count == 0)
		return true;
	a.blocks++;
	if (L)
		lua_createtable(L, 0, count);
	for (uint16_t i = 0; i < count; i++)
	{
		if (!ReadFieldName(a))
			return Refuse(a);
		const read_e value = UnArchiveValue(a);
		if (value == read_e::end || value == read_e::bad)
			return Refuse(a);
		if (L)
			lua_rawset(L, -3);
	}
	if (L && record)
	{
		LUA_PushUserdata(L, record, meta); // the handle that drops the fields when the record goes
		lua_getfield(L, LUA_REGISTRYINDEX, "LUA_VARS");
		lua_pushlightuserdata(L, record);
		lua_pushvalue(L, -4);
		lua_rawset(L, -3);
		lua_pop(L, 2);
	}
	if (L)
		lua_pop(L, 1);
	return true;
}

void DropFields(lua_State *L, void *record)
{
	lua_getfield(L, LUA_REGISTRYINDEX, "LUA_VARS");
	lua_pushlightuserdata(L, record);
	lua_pushnil(L);
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

// Each slot read gets what the block holds, none when its count is 0.
bool UnArchivePlayers(archive_t &a)
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (slot != 0 && !playeringame[slot])
			continue;
		if (a.L)
			DropFields(a.L, &players[slot]);
		if (!UnArchiveExtVars(a, &players[slot], "PLAYER_T*"))
			return false;
	}
	return true;
}

bool UnArchiveMobjs(archive_t &a)
{
	for (;;)
	{
		const int32_t number = P_ReadI32(a.save);
		if (a.save->failed)
			return Refuse(a);
		if (number == -1)
			return true;
		if (!UnArchiveExtVars(a, FindMobj(a, number), "MOBJ_T*"))
			return false;
	}
}

int NetUnArchive(lua_State *L);

bool SetMetatable(archive_t &a, int table, uint16_t number)
{
	lua_State *L = a.L;
	if (!L || number == 0)
		return true;
	lua_getfield(L, LUA_REGISTRYINDEX, "METATABLES");
	lua_rawgeti(L, -1, number);
	const bool known = lua_istable(L, -1);
	if (known)
		lua_setmetatable(L, table);
	else
		lua_pop(L, 1);
	lua_pop(L, 1);
	if (!known)
		CONS_Alert(ALERT_ERROR, "Unknown metatable ID %d\n", number);
	return known || Refuse(a);
}

// One listed table's entries until its end byte, and its metatable number.
bool UnArchiveTable(archive_t &a, uint32_t i)
{
	lua_State *L = a.L;
	const int table = L ? lua_gettop(L) : 0;
	for (;;)
	{
		const read_e key = UnArchiveValue(a);
		if (key == read_e::end)
			break;
		if (key == read_e::bad)
			return Refuse(a);
		const read_e value = UnArchiveValue(a);
		if (value == read_e::end || value == read_e::bad)
			return Refuse(a);
		if (!L)
			continue;
		if (lua_isnil(L, -2))
		{
			CONS_Alert(ALERT_ERROR, "A nil key in table %u was found! (Invalid key type or corrupted save?)\n", i);
			lua_pop(L, 2);
		}
		else
			lua_rawset(L, table);
	}
	const uint16_t metatable = P_ReadU16(a.save);
	return a.save->failed ? Refuse(a) : SetMetatable(a, table, metatable);
}

bool UnArchiveTables(archive_t &a)
{
	lua_State *L = a.L;
	if (!L)
		return true;
	HoldList(a);
	for (uint32_t i = 1; i <= a.tables; i++)
	{
		GetListed(a, i);
		if (!UnArchiveTable(a, i))
			return false;
		lua_pop(L, 1);
	}
	return true;
}

// Without a state the table section is still walked, so what follows stays aligned.
bool SkipTables(archive_t &a)
{
	for (uint32_t i = 1; i <= a.tables; i++)
		if (!UnArchiveTable(a, i))
			return false;
	return true;
}

bool ReadBlock(archive_t &a)
{
	if (!UnArchivePlayers(a))
		return false;
	if (a.network)
	{
		if (!UnArchiveMobjs(a))
			return false;
		if (a.L)
		{
			const NetVarsScope scope(a);
			LUA_HookNetArchive(NetUnArchive);
		}
		if (a.bad)
			return false;
	}
	return a.L ? UnArchiveTables(a) : SkipTables(a);
}

// The save function NetVars hooks receive --------------------------------------------

int NetArchive(lua_State *L)
{
	if (!netvars || !netvars->L)
		return luaL_error(L, "the NetVars save function works only inside its hook");
	const int count = lua_gettop(L);
	for (int i = 1; i <= count; i++)
		ArchiveValue(*netvars, i);
	return count;
}

int NetUnArchive(lua_State *L)
{
	if (!netvars || !netvars->L)
		return luaL_error(L, "the NetVars save function works only inside its hook");
	const int count = lua_gettop(L);
	luaL_checkstack(L, count, "too many values for the NetVars save function");
	for (int i = 1; i <= count; i++)
	{
		const read_e value = netvars->bad ? read_e::bad : UnArchiveValue(*netvars);
		if (value == read_e::end || value == read_e::bad)
		{
			netvars->bad = true;
			lua_pushnil(L);
		}
	}
	return count;
}

// The state's table list: made once and emptied after each archive, so that
// grown once it makes no garbage (growing it checks no collection step, and
// rewind points archive one after another). It lives in the registry, as
// hooks run on an emptied stack.
int ListRef(lua_State *L)
{
	lua_getfield(L, LUA_REGISTRYINDEX, "ARCHIVE_TABLES");
	int ref = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : LUA_NOREF;
	lua_pop(L, 1);
	if (ref != LUA_NOREF)
		return ref;
	lua_newtable(L);
	ref = luaL_ref(L, LUA_REGISTRYINDEX);
	lua_pushnumber(L, ref);
	lua_setfield(L, LUA_REGISTRYINDEX, "ARCHIVE_TABLES");
	return ref;
}

void EmptyList(archive_t &a)
{
	if (a.list == LUA_NOREF)
		return;
	PushList(a);
	for (uint32_t i = 1; i <= a.tables; i++)
	{
		lua_pushnil(a.L);
		lua_rawseti(a.L, -2, static_cast<int>(i));
	}
	lua_pop(a.L, 1);
}

// The state's part of a write or read, inside a protected call.
int ProtectedWrite(lua_State *L)
{
	auto &a = *static_cast<archive_t *>(lua_touserdata(L, 1));
	a.list = ListRef(L);
	HoldList(a);
	WriteBlock(a);
	return 0;
}

int ProtectedRead(lua_State *L)
{
	auto &a = *static_cast<archive_t *>(lua_touserdata(L, 1));
	a.list = ListRef(L);
	HoldList(a);
	if (!ReadBlock(a))
		a.bad = true;
	return 0;
}

// Runs the protected part; false, with the error printed, when it raised one.
bool RunProtected(archive_t &a, lua_CFunction part)
{
	lua_State *L = a.L;
	const int top = lua_gettop(L);
	const int status = lua_cpcall(L, part, &a);
	if (status != 0)
	{
		const char *message = lua_tostring(L, -1);
		CONS_Alert(ALERT_ERROR, "The scripts' data: %s\n", message ? message : "(error object is not a string)");
	}
	lua_settop(L, top);
	EmptyList(a);
	return status == 0;
}
} // namespace

void LUA_Archive(savebuffer_t *save, bool network)
{
	archive_t a(save, gL, network);
	if (!a.L)
		return WriteBlock(a);
	if (!RunProtected(a, ProtectedWrite))
		save->failed = true;
}

namespace
{
// A replay's playback builds the state its data goes into, when the block
// holds any; one that holds none is taken as it stands. False for a damaged block.
bool StateForReplay(savebuffer_t *save, bool *done)
{
	savebuffer_t probe = *save;
	archive_t a(&probe, nullptr, false);
	if (!ReadBlock(a))
		return false;
	*done = a.blocks == 0;
	if (*done)
		save->p = probe.p;
	else
		LUA_ClearState();
	return true;
}
} // namespace

void LUA_UnArchive(savebuffer_t *save, bool network)
{
	bool done = false;
	if (!network && !gL && !StateForReplay(save, &done))
	{
		save->failed = true;
		return;
	}
	if (done)
		return;
	archive_t a(save, gL, network);
	const bool read = a.L ? RunProtected(a, ProtectedRead) && !a.bad : ReadBlock(a);
	if (!read)
		save->failed = true;
}
