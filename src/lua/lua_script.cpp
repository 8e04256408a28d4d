#include "lua/lua_script.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "blua/lalloc_limit.h"
#include "blua/lauxlib.h"
#include "blua/lbudget.h"
#include "blua/llex.h"
#include "blua/lobject.h"
#include "lua/lua_libs.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "resources/deh_lua.h"
#include "sdl/i_system.h"

void *LUA_Alloc(void *, void *block, std::size_t osize, std::size_t nsize)
{
	if (nsize != 0)
		return Z_Realloc(block, nsize, ZT_LUA, nullptr);
	if (block && osize != 0)
		Z_Free(block);
	return nullptr;
}

int LUA_Panic(lua_State *L)
{
	CONS_Alert(ALERT_ERROR, "LUA PANIC! %s\n", lua_tostring(L, -1));
	I_Error("An unfortunate Lua processing error occurred in the exe itself. This is not a scripting error on your "
			"part.");
}

namespace
{
constexpr std::size_t kChunkLimit = 1022;
// An expression is a definition value: these bound what an add-on can make it
// do, in instructions and in bytes.
constexpr int64_t kStepBudget = 100000;
constexpr std::size_t kMemoryBudget = 4u << 20;

// "return " and the text with each caret doubled, so that it is the exclusive
// or; copying stops once the chunk has 1,022 bytes (a doubled caret may make 1,023).
// The chunk is built in one buffer per thread, which keeps its room.
const std::string &MathChunk(const char *text)
{
	thread_local std::string chunk;
	chunk = "return ";
	while (*text && chunk.size() < kChunkLimit)
	{
		const std::size_t run = std::min(std::strcspn(text, "^"), kChunkLimit - chunk.size());
		chunk.append(text, run);
		text += run;
		if (*text == '^' && chunk.size() < kChunkLimit)
		{
			chunk += "^^";
			text++;
		}
	}
	return chunk;
}

// The length of "<chunk id>:<line>: " at the start of the message, or 0.
std::size_t PositionLength(std::string_view message, const std::string &chunk, std::size_t idsize)
{
	char id[LUA_IDSIZE_LEX];
	luaO_chunkid(id, chunk.c_str(), idsize);
	const std::string_view prefix(id);
	if (!message.starts_with(prefix) || message.substr(prefix.size(), 1) != ":")
		return 0;
	std::size_t end = prefix.size() + 1;
	while (end < message.size() && message[end] >= '0' && message[end] <= '9')
		end++;
	return message.substr(end, 2) == ": " ? end + 2 : 0;
}

// The message without the chunk's name and line ("[string "..."]:1: ") in
// front; the compiler and the run time shorten the name to different lengths.
std::string WithoutPosition(const char *message, const std::string &chunk)
{
	const std::string_view text = message ? message : "";
	const std::size_t length = std::max(PositionLength(text, chunk, LUA_IDSIZE),
		PositionLength(text, chunk, LUA_IDSIZE_LEX));
	return std::string(text.substr(length));
}

// The two commonest values need no script state: a short decimal number, and
// one name that the strict resolver turns into a number (the state would find
// no global of that name and ask the same resolver; the arithmetic library's
// names are no constants). Blanks may stand around either. Anything else,
// failures included, goes through the state.
bool EvalPlain(const char *text, int32_t *value)
{
	std::string_view word(text);
	if (word.size() > kChunkLimit - std::strlen("return "))
		return false; // the state would see it cut
	const std::size_t first = word.find_first_not_of(" \t");
	if (first == std::string_view::npos)
		return false;
	word = word.substr(first, word.find_last_not_of(" \t") + 1 - first);
	const auto isdigit = [](char c) { return c >= '0' && c <= '9'; };
	const auto isnamechar = [&](char c) {
		return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || isdigit(c);
	};
	if (word.size() <= 9 && std::all_of(word.begin(), word.end(), isdigit))
	{
		*value = std::atoi(std::string(word).c_str());
		return true;
	}
	if (!(word[0] >= 'A' && word[0] <= 'Z') || !std::all_of(word.begin(), word.end(), isnamechar))
		return false; // keywords are in lower case
	const constant_t answer = DEH_ResolveConstant(word, true);
	*value = answer.number;
	return answer.kind == constant_t::value;
}

void OpenLibrary(lua_State *L, lua_CFunction open)
{
	lua_pushcfunction(L, open);
	lua_pushboolean(L, true);
	lua_call(L, 1, 0);
}

// The "__newindex" of a library table's view: its name is the upvalue.
int RefuseLibraryChange(lua_State *L)
{
	return luaL_error(L, "attempt to change the library table '%s'", lua_tostring(L, lua_upvalueindex(1)));
}

// Every table among the globals (the "ease" curves) becomes an empty view that
// reads through to it and refuses stores: the expressions of a batch share the
// globals, and a value one of them stored in a library table would reach the next.
void ShieldLibraryTables(lua_State *L)
{
	lua_pushnil(L);
	while (lua_next(L, LUA_GLOBALSINDEX) != 0)
	{
		if (lua_type(L, -1) == LUA_TTABLE && lua_type(L, -2) == LUA_TSTRING)
		{
			lua_newtable(L); // view
			lua_newtable(L); // its metatable
			lua_pushvalue(L, -3);
			lua_setfield(L, -2, "__index");
			lua_pushvalue(L, -4);
			lua_pushcclosure(L, RefuseLibraryChange, 1);
			lua_setfield(L, -2, "__newindex");
			lua_setmetatable(L, -2);
			lua_pushvalue(L, -3);
			lua_insert(L, -2);
			lua_rawset(L, LUA_GLOBALSINDEX); // an existing key: the walk goes on
		}
		lua_pop(L, 1);
	}
}
} // namespace

namespace
{
// The libraries an expression sees, opened once: the strict constant resolver
// and the arithmetic functions. The registry holds the compiled texts and the
// globals of the next expression.
class MathState
{
public:
	MathState()
	{
		L_ = lua_newstate(LimitedAllocator::alloc, &limiter_);
		lua_atpanic(L_, LUA_Panic);
		OpenLibrary(L_, LUA_EnumLib);
		OpenLibrary(L_, LUA_MathLib);
		ShieldLibraryTables(L_);
		// The metatable of each expression's own globals: names fall through to
		// the settled names and on to the libraries.
		lua_newtable(L_);
		lua_setfield(L_, LUA_REGISTRYINDEX, kGlobalsMeta);
		lua_settop(L_, 0);
		lua_pushlightuserdata(L_, this);
		NewSettledNames(L_);
		lua_settop(L_, 0);
		settledgeneration_ = DEH_FreeNamesGeneration();
		lua_newtable(L_);
		compiledref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
		PushNewGlobals(L_);
		globalsref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
		budget_.attach(L_);
	}
	~MathState() { lua_close(L_); }
	MathState(const MathState &) = delete;
	MathState &operator=(const MathState &) = delete;

	// The text's last result as a number. What runs each time is in protected
	// mode: the text (compiled once) in the globals; the rare steps that make
	// something, compiling and fresh globals, are protected calls of their own.
	// A text that read only settled names gives the same answer until they
	// change: its answer is kept and given again without a run.
	int32_t Eval(const std::string &chunk, std::string *error)
	{
		if (compiled_.size() >= kCacheLimit)
			ClearCache();
		// Each expression may grow the state by the budget from what it holds now.
		limiter_.budget = limiter_.inUse + kMemoryBudget;
		budget_.steps = kStepBudget;
		if (settledgeneration_ != DEH_FreeNamesGeneration())
		{
			if (!Protected(NewSettledNames, this, chunk, error))
				return 0;
			settledgeneration_ = DEH_FreeNamesGeneration();
			answers_.clear();
		}
		if (const auto known = answers_.find(chunk); known != answers_.end())
			return known->second;
		if (!PushGlobals(chunk, error) || !PushCompiled(chunk, error))
		{
			lua_settop(L_, 0);
			return 0;
		}
		lua_pushvalue(L_, 1);
		lua_setfenv(L_, 2);
		int32_t value = 0;
		settledonly_ = true;
		if (lua_pcall(L_, 0, LUA_MULTRET, 0) != 0)
			*error = WithoutPosition(lua_tostring(L_, -1), chunk);
		else
		{
			if (lua_gettop(L_) > 1)
				value = lua_tonumber(L_, -1);
			if (settledonly_)
				answers_.emplace(chunk, value);
		}
		lua_settop(L_, 0);
		return value;
	}

private:
	static constexpr const char *kGlobalsMeta = "yrvo.math.globals";
	static constexpr std::size_t kCacheLimit = 4096;

	struct compile_t
	{
		const std::string *chunk;
		int table; // the compiled texts' reference
		int slot;
	};

	// The "__index" of the settled names: a library's own global as before,
	// then a name whose answer is settled, kept for the next expressions;
	// the resolver's answer (or error) for any other. Anything but a settled
	// name makes the running text's answer one to be worked out each time.
	static int SettleName(lua_State *L)
	{
		auto *self = static_cast<MathState *>(lua_touserdata(L, lua_upvalueindex(1)));
		lua_settop(L, 2);
		lua_pushvalue(L, 2);
		lua_rawget(L, LUA_GLOBALSINDEX);
		if (!lua_isnil(L, -1))
		{
			self->settledonly_ = false;
			return 1;
		}
		lua_pop(L, 1);
		std::size_t length = 0;
		const char *key = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, &length) : nullptr;
		int32_t value = 0;
		if (key && DEH_SettledConstant(std::string_view(key, length), &value))
		{
			lua_pushnumber(L, value);
			lua_pushvalue(L, 2);
			lua_pushvalue(L, -2);
			lua_rawset(L, 1);
			return 1;
		}
		self->settledonly_ = false;
		lua_gettable(L, LUA_GLOBALSINDEX);
		return 1;
	}

	// New, empty settled names behind the expressions' globals (also in
	// protected mode: a change of the free names may shadow kept answers).
	// The state is the light user data at 1.
	static int NewSettledNames(lua_State *L)
	{
		lua_getfield(L, LUA_REGISTRYINDEX, kGlobalsMeta);
		lua_newtable(L); // the settled names
		lua_newtable(L); // their metatable
		lua_pushvalue(L, 1);
		lua_pushcclosure(L, SettleName, 1);
		lua_setfield(L, -2, "__index");
		lua_setmetatable(L, -2);
		lua_setfield(L, -2, "__index");
		lua_pop(L, 1);
		return 0;
	}

	static void PushNewGlobals(lua_State *L)
	{
		lua_newtable(L);
		lua_getfield(L, LUA_REGISTRYINDEX, kGlobalsMeta);
		lua_setmetatable(L, -2);
	}

	// In protected mode: new globals under the reference.
	static int ReplaceGlobals(lua_State *L)
	{
		const int ref = *static_cast<int *>(lua_touserdata(L, 1));
		PushNewGlobals(L);
		lua_rawseti(L, LUA_REGISTRYINDEX, ref);
		return 0;
	}

	// In protected mode: the text compiled into its slot.
	static int Compile(lua_State *L)
	{
		const auto *request = static_cast<const compile_t *>(lua_touserdata(L, 1));
		if (luaL_loadstring(L, request->chunk->c_str()) != 0)
			return lua_error(L);
		lua_rawgeti(L, LUA_REGISTRYINDEX, request->table);
		lua_pushvalue(L, -2);
		lua_rawseti(L, -2, request->slot);
		return 0;
	}

	bool Protected(lua_CFunction step, void *request, const std::string &chunk, std::string *error)
	{
		if (lua_cpcall(L_, step, request) == 0)
			return true;
		*error = WithoutPosition(lua_tostring(L_, -1), chunk);
		lua_pop(L_, 1);
		return false;
	}

	// The globals on the stack; new ones when an earlier expression left
	// something in them (also one that failed).
	bool PushGlobals(const std::string &chunk, std::string *error)
	{
		lua_rawgeti(L_, LUA_REGISTRYINDEX, globalsref_);
		lua_pushnil(L_);
		if (lua_next(L_, 1) == 0)
			return true;
		lua_settop(L_, 0);
		if (!Protected(ReplaceGlobals, &globalsref_, chunk, error))
			return false;
		lua_rawgeti(L_, LUA_REGISTRYINDEX, globalsref_);
		return true;
	}

	// The compiled text on the stack, compiled now when it is new.
	bool PushCompiled(const std::string &chunk, std::string *error)
	{
		const auto known = compiled_.find(chunk);
		int slot = known != compiled_.end() ? known->second : 0;
		if (!slot)
		{
			compile_t request{&chunk, compiledref_, static_cast<int>(compiled_.size()) + 1};
			if (!Protected(Compile, &request, chunk, error))
				return false;
			slot = request.slot;
			compiled_.emplace(chunk, slot);
		}
		lua_rawgeti(L_, LUA_REGISTRYINDEX, compiledref_);
		lua_rawgeti(L_, -1, slot);
		lua_remove(L_, -2);
		return true;
	}

	// No compiled text kept, and new globals.
	void ClearCache()
	{
		lua_newtable(L_);
		lua_rawseti(L_, LUA_REGISTRYINDEX, compiledref_);
		PushNewGlobals(L_);
		lua_rawseti(L_, LUA_REGISTRYINDEX, globalsref_);
		compiled_.clear();
		answers_.clear();
	}

	LimitedAllocator limiter_{LUA_Alloc, nullptr, kMemoryBudget};
	// No coroutine library: the budget may be looked at every 64 instructions.
	StepBudget budget_{kStepBudget, "expression too complex", 64};
	lua_State *L_ = nullptr;
	int compiledref_ = 0;
	int globalsref_ = 0;
	uint32_t settledgeneration_ = 0; // the free names' generation the settled names hold
	bool settledonly_ = false;       // the running text has read settled names only
	// The answers of texts that read settled names only, since they last changed.
	std::unordered_map<std::string, int32_t> answers_;
	// Each text compiled so far, and its slot in the compiled texts.
	std::unordered_map<std::string, int> compiled_;
};

std::unique_ptr<MathState> mathbatch;
int32_t mathbatchdepth = 0;
} // namespace

void LUA_BeginMathBatch()
{
	if (mathbatchdepth++ == 0)
		mathbatch = std::make_unique<MathState>();
}

void LUA_EndMathBatch()
{
	if (mathbatchdepth > 0 && --mathbatchdepth == 0)
		mathbatch.reset();
}

void LUA_ResetMathBatch()
{
	mathbatchdepth = 0;
	mathbatch.reset();
}

int32_t LUA_EvalMathEx(const char *text, std::string *error)
{
	error->clear();
	int32_t plain = 0;
	if (EvalPlain(text, &plain))
		return plain;
	const std::string &chunk = MathChunk(text);
	if (mathbatch)
		return mathbatch->Eval(chunk, error);
	return MathState().Eval(chunk, error);
}

int32_t LUA_EvalMath(const char *text)
{
	std::string error;
	const int32_t value = LUA_EvalMathEx(text, &error);
	if (!error.empty())
		CONS_Alert(ALERT_WARNING, "%s%s", error.c_str(), error.back() == '\n' ? "" : "\n");
	return value;
}

const char *const hud_disable_options[NUMHUDITEMS] = {"stagetitle", "textspectator", "crosshair", "score", "time",
	"gametypeinfo", "minimap", "item", "position", "check", "minirankings", "battlerankingsbumpers", "wanted",
	"speedometer", "freeplay", "rankings", "intermissiontally", "intermissionmessages"};
