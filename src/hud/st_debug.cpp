// The developer's read-outs at the right edge of the screen, one column a
// switched-on debug category ("devmode").
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/music.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/savebuffer.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_plane.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{
std::vector<debugline_t> *g_lines;

void Add(int32_t y, bool small, const char *format, va_list args)
{
	char text[128];
	std::vsnprintf(text, sizeof text, format, args);
	g_lines->push_back({y, small, text});
}

// The colour of the last line added.
void Colour(int32_t flags)
{
	g_lines->back().flags = flags;
}

void Large(int32_t y, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Large(int32_t y, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	Add(y, false, format, args);
	va_end(args);
}

void Small(int32_t y, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Small(int32_t y, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	Add(y, true, format, args);
	va_end(args);
}

int32_t Whole(fixed16_t value)
{
	return value / FRACUNIT;
}

int32_t Degrees(binangle_t angle)
{
	return AngleFixed(angle) / FRACUNIT;
}

// A time of the song: its label, whole minutes and seconds.
void SongTime(int32_t y, const char *label, uint32_t ms)
{
	Small(y, "%s%02u:%05.2f", label, ms / 60000, (ms % 60000) / 1000.0);
}

// The music lines upward from b: the tune, the song's times and format, its
// name and its definition's volumes. Returns the top line's row.
int32_t MusicLines(int32_t b)
{
	hud_musicstate_t music;
	if (hud_hooks.music_state)
		hud_hooks.music_state(&music);
	Small(b, "    Tune: %8s", music.tune);
	if (!music.loaded)
	{
		Small(b - 8, "Song: <NOTHING>");
		return b - 8;
	}
	SongTime(b - 8, " Elapsed: ", music.position);
	SongTime(b - 12, music.loops ? "  Loop B: " : "Duration: ", music.length);
	int32_t y = b - 12;
	if (music.loops)
		SongTime(y = b - 16, "  Loop A: ", music.loop_point);
	if (music.format)
	{
		Small(y -= 4, "  Format: %8s", music.format);
		y -= 8;
	}
	else
		y -= 4;
	Small(y, "    Song: %8s", music.song);
	if (!music.has_musicdef)
		return y;
	if (music.debug_volume)
	{
		Small(y -= 8, "Debug Volume: %4d/100", music.debug_volume);
		Colour(V_YELLOWMAP);
		y -= 4;
	}
	else
		y -= 8;
	Small(y, "  Volume: %4d/100", music.volume);
	return y;
}
} // namespace

std::vector<debugline_t> ST_DebugLines()
{
	std::vector<debugline_t> lines;
	g_lines = &lines;
	const int32_t views = r_splitscreen + 1;
	const int32_t view = std::clamp(std::min(views - 1, cv_devmode_screen.value - 1), 0, 3);
	if (displayplayers[view] < 0 || displayplayers[view] >= MAXPLAYERS)
		return lines;
	stplyr = &players[displayplayers[view]];
	const mobj_t *mo = stplyr->mo;
	if (!mo)
		return lines;
	int32_t b = cv_ticrate.value ? 152 : 172;

	if (cht_debug & DBG_BASIC)
	{
		const camera_t &cam = camera[view];
		const bool fromcamera = stplyr->spectator || cam.freecam;
		Large(b - 24, "X: %6d", Whole(fromcamera ? cam.x : mo->x));
		Large(b - 16, "Y: %6d", Whole(fromcamera ? cam.y : mo->y));
		Large(b - 8, "Z: %6d", Whole(fromcamera ? cam.z : mo->z));
		Large(b, "A: %6d", Degrees(fromcamera ? cam.angle : mo->angle));
		b -= 40;
	}
	if (cht_debug & DBG_DETAILED)
	{
		Large(b - 96, "SCALE: %5d%%", static_cast<int32_t>(int64_t{mo->scale} * 100 / FRACUNIT));
		Large(b - 64, "CEILZ: %6d", Whole(mo->ceilingz));
		Large(b - 56, "FLOORZ: %6d", Whole(mo->floorz));
		Large(b - 48, "CNVX: %6d", Whole(stplyr->cmomx));
		Large(b - 40, "CNVY: %6d", Whole(stplyr->cmomy));
		Large(b - 32, "PLTZ: %6d", Whole(mo->pmomz));
		Large(b - 24, "MOMX: %6d", Whole(stplyr->rmomx));
		Large(b - 16, "MOMY: %6d", Whole(stplyr->rmomy));
		Large(b - 8, "MOMZ: %6d", Whole(mo->momz));
		Large(b, "SPEED: %6d", Whole(stplyr->speed));
		b -= 120;
	}
	if (cht_debug & DBG_RNG)
	{
		Large(b - 16, "Init: %08x", P_GetInitSeed(static_cast<randclass_t>(0)));
		Large(b - 8, "Seed: %08x", P_GetRandSeed(static_cast<randclass_t>(0)));
		Large(b, "==  : %08x", P_RandomPeek(static_cast<randclass_t>(0)));
		b -= 32;
	}
	if (cht_debug & DBG_MUSIC)
		b = MusicLines(b) - 4;
	if (cht_debug & DBG_RENDER)
	{
		Small(b, "     Visplanes: %4s", std::to_string(g_renderstats.visplanes).c_str());
		Small(b - 4, "      Drawsegs: %4s", std::to_string(g_renderstats.drawsegs).c_str());
		Small(b - 12, "Skybox Portals: %4s", std::to_string(g_renderstats.skyboxportals).c_str());
		b -= 16;
	}
	if ((cht_debug & DBG_DEMO) && (demo.recording || demo.playback) && demobuf.buffer)
	{
		const double used = demobuf.p ? static_cast<double>(demobuf.p - demobuf.buffer) : 0.0;
		const double size = static_cast<double>(demobuf.size);
		constexpr double kMegabyte = 1048576.0;
		const double rate = leveltime ? used / leveltime * 35.0 : 0.0;
		Small(b, "%s/%s bytes", std::to_string(static_cast<uint64_t>(used)).c_str(),
			std::to_string(demobuf.size).c_str());
		Small(b - 4, "%.2f/%.2f MB %5.2f%%", used / kMegabyte, size / kMegabyte, size ? used * 100.0 / size : 0.0);
		Small(b - 8, "%.2f KB/s (ETA %.2f minutes)", rate / 1024.0, rate > 0 ? (size - used) / rate / 60.0 : 0.0);
		Small(b - 12, "Demo %04x (%s)", static_cast<unsigned>(demo.format), demo.recording ? "recording" : "playback");
		b -= 16;
	}
	if (cht_debug & DBG_MEMORY)
		Large(b, "Heap used: %7sKB", std::to_string(Z_TagsUsage(0, INT32_MAX) / 1024).c_str());
	g_lines = nullptr;
	return lines;
}

void ST_drawDebugInfo()
{
	for (const debugline_t &line : ST_DebugLines())
	{
		if (line.small)
			V_DrawRightAlignedSmallString(319, line.y, V_MONOSPACE | line.flags, line.text.c_str());
		else
			V_DrawRightAlignedString(320, line.y, V_MONOSPACE, line.text.c_str());
	}
}
