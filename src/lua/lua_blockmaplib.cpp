// "searchBlockmap": a script function called for the objects, lines or
// polyobjects of the blockmap cells around an object.
#include <algorithm>
#include <vector>

#include "blua/lauxlib.h"
#include "console/console.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/p_mobj.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{
// A cell's outcome steers the loop in lib_searchBlockmap: done leaves the final result alone, cut
// turns it false but lets the remaining cells run, and stopped returns false at once.
enum class cell_result
{
	done,    // the cell's candidates all seen
	cut,     // the callback cut the cell short
	stopped, // the whole search ends
};

// One search. It keeps its own visit marks and error flag, so that a search
// started from inside a callback leaves the outer one's untouched (and the
// game's own visit mark is never moved by a script).
struct search_t
{
	lua_State *L;
	mobj_t *searcher;
	// Lines and polyobjects can appear in several cells, so these marks keep the callback from
	// seeing one twice. Objects need none, because their single bnext link puts each in one cell's
	// list.
	std::vector<bool> seenlines, seenpolys;
	bool reported = false;

	// Calls the function (index 1) with the searcher and the candidate on the top of the stack.
	cell_result Call(const char *meta, void *candidate, bool *ended)
	{
		// Relies on the stack lib_searchBlockmap leaves, with the function at 1 and the searcher
		// at 2. Copies are pushed because lua_pcall consumes what it calls.
		lua_pushvalue(L, 1);
		lua_pushvalue(L, 2);
		LUA_PushUserdata(L, candidate, meta);
		*ended = false;
		// The protected call keeps a script error inside the search, so Objects still gets to
		// release its reference. An error ends this cell but counts as done, so it does not make
		// the final result false. Later errors are printed only with DBG_LUA on.
		if (lua_pcall(L, 2, 1, 0) != 0)
		{
			if (!reported || (cht_debug & DBG_LUA))
				CONS_Alert(ALERT_WARNING, "%s\n", lua_tostring(L, -1));
			lua_pop(L, 1);
			reported = true;
			*ended = true;
			return cell_result::done;
		}
		// A callback that returns nothing yields nil here and the walk goes on. True ends the
		// whole search and false only this cell.
		if (!lua_isnil(L, -1))
		{
			const bool stop = lua_toboolean(L, -1);
			lua_pop(L, 1);
			*ended = true;
			return stop ? cell_result::stopped : cell_result::cut;
		}
		lua_pop(L, 1);
		if (P_MobjWasRemoved(searcher))
		{
			*ended = true;
			return cell_result::stopped;
		}
		return cell_result::done;
	}

	bool FirstVisit(std::vector<bool> &seen, std::size_t index)
	{
		// An index past the end counts as already seen, so a number outside the array is never
		// used. A negative pointer difference becomes a huge unsigned index and is refused the
		// same way.
		if (index >= seen.size() || seen[index])
			return false;
		seen[index] = true;
		return true;
	}

	cell_result Objects(int32_t cell)
	{
		mobj_t *next = nullptr;
		cell_result result = cell_result::done;
		for (mobj_t *mo = blocklinks[cell]; mo; mo = next)
		{
			// The next object is referenced before the callback runs, because the callback may
			// remove the current one and its link with it.
			P_SetTarget2(&next, mo->bnext);
			if (mo == searcher)
				continue;
			bool ended = false;
			result = Call("MOBJ_T*", mo, &ended);
			if (ended)
				break;
			// A removed object's link cannot be followed to the rest of the list, so the cell is
			// given up and reported as cut.
			if (next && P_MobjWasRemoved(next))
			{
				result = cell_result::cut;
				break;
			}
		}
		// The loop is left only by break or by running out, so the reference is released on every
		// path.
		P_SetTarget2(&next, static_cast<mobj_t *>(nullptr));
		return result;
	}

	cell_result Lines(int32_t cell)
	{
		// Polyobject lines come first. They share seenlines with the blockmap list below, so a
		// line found in both is called once.
		for (polymaplink_t *link = polyblocklinks[cell]; link; link = link->next)
		{
			polyobj_t *po = link->po;
			if (!po || !FirstVisit(seenpolys, static_cast<std::size_t>(po - PolyObjects)))
				continue;
			for (std::size_t i = 0; i < po->numlines; i++)
			{
				line_t *line = po->lines[i];
				if (!FirstVisit(seenlines, static_cast<std::size_t>(line - lines)))
					continue;
				bool ended = false;
				const cell_result result = Call("LINE_T*", line, &ended);
				if (ended)
					return result;
			}
		}
		const int32_t start = blockmap[cell];
		// The list's first word is skipped; it ends at -1 (or at the lump's end).
		for (auto i = static_cast<std::size_t>(start) + 1; start >= 0 && i < blockmaplumpsize; i++)
		{
			const int32_t number = blockmaplump[i];
			if (number < 0)
				break;
			if (!FirstVisit(seenlines, static_cast<std::size_t>(number)))
				continue;
			bool ended = false;
			const cell_result result = Call("LINE_T*", &lines[number], &ended);
			if (ended)
				return result;
		}
		return cell_result::done;
	}

	cell_result Polyobjs(int32_t cell)
	{
		for (polymaplink_t *link = polyblocklinks[cell]; link; link = link->next)
		{
			polyobj_t *po = link->po;
			if (!po || !FirstVisit(seenpolys, static_cast<std::size_t>(po - PolyObjects)))
				continue;
			bool ended = false;
			const cell_result result = Call("POLYOBJ_T*", po, &ended);
			if (ended)
				return result;
		}
		return cell_result::done;
	}
};

// The order matters: the position found here is the kind tested below, 0 for objects, 1 for lines
// and 2 for polyobjects.
const char *const search_opt[] = {"objects", "lines", "polyobjs", nullptr};

// The shift by 23 drops 16 fraction bits and divides by 128 map units, so 300 units past the
// origin is cell 2. Unsigned arithmetic makes a point left of the origin wrap high: one unit left
// gives cell 511.
uint32_t CellOf(fixed16_t coordinate, fixed16_t origin)
{
	return (static_cast<uint32_t>(coordinate) - static_cast<uint32_t>(origin)) >> 23;
}

int lib_searchBlockmap(lua_State *L)
{
	const int kind = luaL_checkoption(L, 1, "objects", search_opt);
	// Removing the option moves the function to 1, the searcher to 2 and the four bounds to 3 to
	// 6.
	lua_remove(L, 1);
	luaL_checktype(L, 1, LUA_TFUNCTION);
	auto *mo = *static_cast<mobj_t **>(luaL_checkudata(L, 2, "MOBJ_T*"));
	if (!mo)
		return luaL_error(L, "accessed mobj_t doesn't exist anymore, please check 'valid' before using mobj_t.");
	const int n = lua_gettop(L);
	fixed16_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
	if (n <= 2)
	{
		// Without bounds the box reaches 64 units beyond the object's radius, so a radius of 16
		// gives 80 units each way.
		const fixed16_t reach = mo->radius + 64 * FRACUNIT;
		x1 = mo->x - reach, x2 = mo->x + reach;
		y1 = mo->y - reach, y2 = mo->y + reach;
	}
	else if (n < 6)
		return luaL_error(L, "arguments 4 to 6 not all given (expected 4 fixed-point integers)");
	else
	{
		x1 = luaL_checknumber(L, 3), x2 = luaL_checknumber(L, 4);
		y1 = luaL_checknumber(L, 5), y2 = luaL_checknumber(L, 6);
	}
	lua_settop(L, 2);
	LUA_GuardLevel(L);
	uint32_t xl = CellOf(x1, bmaporgx), xh = CellOf(x2, bmaporgx);
	uint32_t yl = CellOf(y1, bmaporgy), yh = CellOf(y2, bmaporgy);
	// A box that begins left of the blockmap has a wrapped low cell, such as 511 to 1, and is
	// searched from cell 0 instead.
	if (xl > xh)
		xl = 0;
	if (yl > yh)
		yl = 0;
	// Cells outside the blockmap hold nothing.
	if (bmapwidth <= 0 || bmapheight <= 0 || !blocklinks || !polyblocklinks || !blockmap)
	{
		lua_pushboolean(L, true);
		return 1;
	}
	// The size test above guarantees at least one cell, so the subtraction cannot wrap. A box
	// wholly past the far edge now has its low cell above its high one, and the loops do not run.
	xh = std::min<uint32_t>(xh, static_cast<uint32_t>(bmapwidth - 1));
	yh = std::min<uint32_t>(yh, static_cast<uint32_t>(bmapheight - 1));

	search_t search{L, mo, std::vector<bool>(kind == 1 ? numlines : 0),
		std::vector<bool>(kind != 0 ? static_cast<std::size_t>(std::max(numPolyObjects, 0)) : 0)};
	bool result = true;
	for (uint32_t bx = xl; bx <= xh; bx++)
		for (uint32_t by = yl; by <= yh; by++)
		{
			const auto cell = static_cast<int32_t>(by * static_cast<uint32_t>(bmapwidth) + bx);
			const cell_result outcome = kind == 0 ? search.Objects(cell)
				: kind == 1                       ? search.Lines(cell)
												  : search.Polyobjs(cell);
			if (outcome == cell_result::stopped)
			{
				lua_pushboolean(L, false);
				return 1;
			}
			if (outcome == cell_result::cut)
				result = false;
			// Call tests the searcher only when the callback returned nil, so a removal followed
			// by an error or by false is caught here.
			if (P_MobjWasRemoved(mo))
			{
				lua_pushboolean(L, false);
				return 1;
			}
		}
	lua_pushboolean(L, result);
	return 1;
}
} // namespace

int LUA_BlockmapLib(lua_State *L)
{
	lua_pushcfunction(L, lib_searchBlockmap);
	lua_setglobal(L, "searchBlockmap");
	return 0;
}
