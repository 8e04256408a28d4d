// The script timing profiler: the time each hooked script function takes,
// averaged per tic over windows of "lua_profile" tics and drawn as an overlay.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct lua_State;

struct lua_timer_t
{
	double calls = 0;     // calls in the current window
	double time = 0;      // seconds spent in them
	double avg_calls = 0; // the last window's calls per tic
	double avg_time = 0;  // the last window's seconds per tic
};

// The timers by their key: "file:line (name)".
extern std::unordered_map<std::string, lua_timer_t> g_tic_timers;

// The timer of the function at index on the stack, called as name; its clock starts.
lua_timer_t *LUA_BeginFunctionTimer(lua_State *L, int index, const char *name);
// Charges the time since the last begin, and one call, to the timer.
void LUA_EndFunctionTimer(lua_timer_t *timer);
// Once per level tic: counts the tic into the window, or closes the window.
void LUA_ResetTicTimers();
// The overlay of the last closed window, drawn after each frame while "lua_profile" is above 0.
void LUA_RenderTimers();
// The change handler of "lua_profile": the figures pending; at 0 every timer goes.
void lua_profile_OnChange();
// The key a function's source and line give: the source shortened, then ":line (name)".
std::string LUA_TimerKey(const char *source, int line, const char *name);
// No timers and no window, as at start-up.
void LUA_ResetProfiler();
