// The script timing profiler.
#include "lua/lua_profile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "blua/lua.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "net/d_clisrv.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"

// Times script functions and shows their average cost per tic. A begin and end pair around a call
// adds its time to an entry of this map; the per-tic step counts tics and, once the window is
// full, turns the sums into the averages that the overlay draws. The begin call hands out a
// pointer into the map, so an entry must not be erased before its end call.
std::unordered_map<std::string, lua_timer_t> g_tic_timers;

namespace
{
uint64_t g_time_reference = 0;
int32_t g_tics_counted = 0;
double g_running_tic_time = 0;
double g_avg_tic_time = 0;
bool g_invalid = true;

double Seconds(uint64_t counts)
{
	return static_cast<double>(counts) / static_cast<double>(I_GetPrecisePrecision());
}

// A source that names a file ("@path/to/file.lua") keeps the file's name.
std::string ShortSource(const char *source)
{
	if (source[0] == '=')
		return source + 1;
	if (source[0] == '@')
		if (const char *slash = std::strrchr(source, '/'))
			return slash + 1;
	return source;
}

uint32_t TimeColour(double micros)
{
	if (micros < 10)
		return V_GRAYMAP;
	return micros >= 100 ? static_cast<uint32_t>(V_YELLOWMAP) : 0u;
}

void Line(float y, uint32_t colour, const std::string &text)
{
	yrvo::Draw::Chain(0, y)
		.scale(0.5f)
		.font(yrvo::Draw::Font::kConsole)
		.flags(static_cast<uint32_t>(V_MONOSPACE) | colour)
		.text(text);
}

// Every timer gets new averages, even one not called in this window: its averages become 0, so it
// drops off the overlay. The caller must have counted at least one tic, as the count is the
// divisor.
void CloseWindow()
{
	for (auto &[key, timer] : g_tic_timers)
	{
		timer.avg_calls = timer.calls / g_tics_counted;
		timer.avg_time = timer.time / g_tics_counted;
		timer.calls = timer.time = 0;
	}
	g_avg_tic_time = g_running_tic_time / g_tics_counted;
	g_invalid = false;
}
} // namespace

std::string LUA_TimerKey(const char *source, int line, const char *name)
{
	return fmt::format("{}:{} ({})", ShortSource(source ? source : "?"), line, name);
}

lua_timer_t *LUA_BeginFunctionTimer(lua_State *L, int index, const char *name)
{
	lua_Debug ar;
	// The ">S" query pops the function it describes, so a copy is pushed and the caller's stack
	// stays as it was.
	lua_pushvalue(L, index);
	lua_getinfo(L, ">S", &ar);
	lua_timer_t *timer = &g_tic_timers[LUA_TimerKey(ar.source, ar.linedefined, name)];
	// Read last, so that building the key and finding the timer are not charged to the function.
	g_time_reference = I_GetPreciseTime();
	return timer;
}

void LUA_EndFunctionTimer(lua_timer_t *timer)
{
	timer->calls += 1;
	timer->time += Seconds(I_GetPreciseTime() - g_time_reference);
}

void LUA_ResetTicTimers()
{
	const int32_t window = cv_lua_profile.value;
	if (window <= 0)
		return;
	// The check comes before the count: with a window of 3, the fourth call closes the three
	// counted tics and then counts as the first of the next window.
	if (g_tics_counted >= window)
	{
		CloseWindow();
		g_tics_counted = 0;
		g_running_tic_time = 0;
	}
	g_tics_counted++;
	g_running_tic_time += Seconds(ps_prevtictime);
}

void LUA_RenderTimers()
{
	Line(0, 0, fmt::format("-- AVERAGES PER TIC (over {} tics) --", cv_lua_profile.value));
	if (g_invalid)
	{
		Line(4, V_GRAYMAP, "  <Data pending>");
		return;
	}
	std::vector<std::pair<const std::string *, const lua_timer_t *>> shown;
	double total = 0;
	for (const auto &[key, timer] : g_tic_timers)
	{
		total += timer.avg_time;
		if (timer.avg_time > 0)
			shown.emplace_back(&key, &timer);
	}
	const uint32_t colour = TimeColour(total * 1e6);
	Line(4, colour, fmt::format("{:8.2f} us - TOTAL", total * 1e6));
	Line(8, colour, fmt::format("{:8.2f} ms", total * 1e3));
	const double share = g_avg_tic_time > 0 ? total / g_avg_tic_time * 100 : 0;
	Line(12, colour,
		fmt::format("{:8.2f}% overhead ({:.2f} / {:.2f}) <-- not counting rendering time", share, total * 35,
			g_avg_tic_time * 35));
	std::stable_sort(shown.begin(), shown.end(),
		[](const auto &a, const auto &b) { return a.second->avg_time > b.second->avg_time; });
	float y = 20;
	for (const auto &[key, timer] : shown)
	{
		const double micros = timer->avg_time * 1e6;
		Line(y, TimeColour(micros), fmt::format("{:>8.2f} us {:>8.2f} calls - {}", micros, timer->avg_calls, *key));
		y += 4;
	}
}

void lua_profile_OnChange()
{
	// The old averages stay stored but hidden until the next window closes.
	g_invalid = true;
	if (cv_lua_profile.value == 0)
		g_tic_timers.clear();
}

void LUA_ResetProfiler()
{
	g_tic_timers.clear();
	g_time_reference = 0;
	g_tics_counted = 0;
	g_running_tic_time = g_avg_tic_time = 0;
	g_invalid = true;
}
