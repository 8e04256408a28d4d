// The developer's read-outs at the right edge of the screen, one column a
// switched-on debug category ("devmode").
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <utility>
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
// The lines of one column, added from the bottom up.
class DebugColumn
{
public:
	// The attribute counts the hidden this pointer as argument 1, which puts the format at 3 and
	// its values at 4.
	[[gnu::format(printf, 3, 4)]] void Large(int32_t y, const char *format, ...)
	{
		va_list args;
		va_start(args, format);
		Add(y, false, format, args);
		va_end(args);
	}

	[[gnu::format(printf, 3, 4)]] void Small(int32_t y, const char *format, ...)
	{
		va_list args;
		va_start(args, format);
		Add(y, true, format, args);
		va_end(args);
	}

	// The colour of the last line added.
	void Colour(int32_t flags) { lines.back().flags = flags; }

	// Kept in the order added, not sorted by row.
	std::vector<debugline_t> lines;

private:
	void Add(int32_t y, bool small, const char *format, va_list args)
	{
		// vsnprintf cuts a line after 127 characters and still ends it with a zero. The flags are
		// not set here, so a colour has to come from Colour before the next line is added.
		char text[128];
		std::vsnprintf(text, sizeof text, format, args);
		lines.push_back({y, small, text});
	}
};

int32_t Whole(fixed16_t value)
{
	// Division drops the fraction toward zero, so -1.5 shows as -1 where a right shift would show
	// -2.
	return value / FRACUNIT;
}

int32_t Degrees(binangle_t angle)
{
	return AngleFixed(angle) / FRACUNIT;
}

// A time of the song: its label, whole minutes and seconds.
void SongTime(DebugColumn &out, int32_t y, const char *label, uint32_t ms)
{
	// 83456 ms splits into 1 minute and 23.456 seconds and shows as 01:23.46.
	out.Small(y, "%s%02u:%05.2f", label, ms / 60000, (ms % 60000) / 1000.0);
}

// The music lines upward from b: the tune, the song's times and format, its
// name and its definition's volumes. Returns the top line's row.
int32_t MusicLines(DebugColumn &out, int32_t b)
{
	hud_musicstate_t music;
	if (hud_hooks.music_state)
		hud_hooks.music_state(&music);
	out.Small(b, "    Tune: %8s", music.tune);
	if (!music.loaded)
	{
		out.Small(b - 8, "Song: <NOTHING>");
		return b - 8;
	}
	SongTime(out, b - 8, " Elapsed: ", music.position);
	SongTime(out, b - 12, music.loops ? "  Loop B: " : "Duration: ", music.length);
	// From here y is the last row used, and each optional line moves it up. With a loop point and
	// a format, Loop A lands on b - 16, the format on b - 20 and the song on b - 28; with neither,
	// the song is on b - 16.
	int32_t y = b - 12;
	if (music.loops)
		SongTime(out, y = b - 16, "  Loop A: ", music.loop_point);
	if (music.format)
	{
		out.Small(y -= 4, "  Format: %8s", music.format);
		y -= 8;
	}
	else
		y -= 4;
	out.Small(y, "    Song: %8s", music.song);
	if (!music.has_musicdef)
		return y;
	if (music.debug_volume)
	{
		out.Small(y -= 8, "Debug Volume: %4d/100", music.debug_volume);
		// Colours the line just added, so it must stay directly behind that call.
		out.Colour(V_YELLOWMAP);
		y -= 4;
	}
	else
		y -= 8;
	out.Small(y, "  Volume: %4d/100", music.volume);
	return y;
}
} // namespace

std::vector<debugline_t> ST_DebugLines()
{
	DebugColumn out;
	const int32_t views = r_splitscreen + 1;
	// The setting counts screens from 1. With two views a setting of 4 gives min(1, 3) = 1, the
	// second view, and a setting of 0 gives -1, which the clamp lifts to the first.
	const int32_t view = std::clamp(std::min(views - 1, cv_devmode_screen.value - 1), 0, 3);
	if (displayplayers[view] < 0 || displayplayers[view] >= MAXPLAYERS)
		return std::move(out.lines);
	// stplyr is shared with the rest of the HUD and stays on this player after the call.
	stplyr = &players[displayplayers[view]];
	const mobj_t *mo = stplyr->mo;
	if (!mo)
		return std::move(out.lines);
	// b is the bottom row of the next block. Each block that has another after it lowers b by its
	// own height plus a gap, so blocks stack upward and a switched-off one leaves no hole.
	int32_t b = cv_ticrate.value ? 152 : 172;

	if (cht_debug & DBG_BASIC)
	{
		const camera_t &cam = camera[view];
		// A spectator or free camera is read from the camera, since the player's object is not
		// where the view is.
		const bool fromcamera = stplyr->spectator || cam.freecam;
		out.Large(b - 24, "X: %6d", Whole(fromcamera ? cam.x : mo->x));
		out.Large(b - 16, "Y: %6d", Whole(fromcamera ? cam.y : mo->y));
		out.Large(b - 8, "Z: %6d", Whole(fromcamera ? cam.z : mo->z));
		out.Large(b, "A: %6d", Degrees(fromcamera ? cam.angle : mo->angle));
		b -= 40;
	}
	if (cht_debug & DBG_DETAILED)
	{
		// The product is taken in 64 bits because scale times 100 leaves 32 bits from a scale of
		// about 328 up.
		out.Large(b - 96, "SCALE: %5d%%", static_cast<int32_t>(int64_t{mo->scale} * 100 / FRACUNIT));
		out.Large(b - 64, "CEILZ: %6d", Whole(mo->ceilingz));
		out.Large(b - 56, "FLOORZ: %6d", Whole(mo->floorz));
		out.Large(b - 48, "CNVX: %6d", Whole(stplyr->cmomx));
		out.Large(b - 40, "CNVY: %6d", Whole(stplyr->cmomy));
		out.Large(b - 32, "PLTZ: %6d", Whole(mo->pmomz));
		out.Large(b - 24, "MOMX: %6d", Whole(stplyr->rmomx));
		out.Large(b - 16, "MOMY: %6d", Whole(stplyr->rmomy));
		out.Large(b - 8, "MOMZ: %6d", Whole(mo->momz));
		out.Large(b, "SPEED: %6d", Whole(stplyr->speed));
		b -= 120;
	}
	if (cht_debug & DBG_RNG)
	{
		out.Large(b - 16, "Init: %08x", P_GetInitSeed(static_cast<randclass_t>(0)));
		out.Large(b - 8, "Seed: %08x", P_GetRandSeed(static_cast<randclass_t>(0)));
		out.Large(b, "==  : %08x", P_RandomPeek(static_cast<randclass_t>(0)));
		b -= 32;
	}
	// MusicLines returns the row of its top line, so one small row of 4 is taken off to get a free
	// one.
	if (cht_debug & DBG_MUSIC)
		b = MusicLines(out, b) - 4;
	if (cht_debug & DBG_RENDER)
	{
		// The counters go through to_string, which lets one %4s fit whatever integer type they
		// have.
		out.Small(b, "     Visplanes: %4s", std::to_string(g_renderstats.visplanes).c_str());
		out.Small(b - 4, "      Drawsegs: %4s", std::to_string(g_renderstats.drawsegs).c_str());
		out.Small(b - 12, "Skybox Portals: %4s", std::to_string(g_renderstats.skyboxportals).c_str());
		b -= 16;
	}
	if ((cht_debug & DBG_DEMO) && (demo.recording || demo.playback) && demobuf.buffer)
	{
		const double used = demobuf.p ? static_cast<double>(demobuf.p - demobuf.buffer) : 0.0;
		const double size = static_cast<double>(demobuf.size);
		constexpr double kMegabyte = 1048576.0;
		// Bytes per tic times 35 tics a second; at level time 0 the rate is 0, which also keeps
		// the ETA from dividing by it. 61440 bytes after 1050 tics are 2048 a second, or 2.00
		// KB/s.
		const double rate = leveltime ? used / leveltime * 35.0 : 0.0;
		out.Small(b, "%s/%s bytes", std::to_string(static_cast<uint64_t>(used)).c_str(),
			std::to_string(demobuf.size).c_str());
		out.Small(b - 4, "%.2f/%.2f MB %5.2f%%", used / kMegabyte, size / kMegabyte, size ? used * 100.0 / size : 0.0);
		out.Small(b - 8, "%.2f KB/s (ETA %.2f minutes)", rate / 1024.0, rate > 0 ? (size - used) / rate / 60.0 : 0.0);
		out.Small(b - 12, "Demo %04x (%s)", static_cast<unsigned>(demo.format),
			demo.recording ? "recording" : "playback");
		b -= 16;
	}
	// The top block leaves b as it is; a block added after it would need b lowered here first.
	if (cht_debug & DBG_MEMORY)
		out.Large(b, "Heap used: %7sKB", std::to_string(Z_TagsUsage(0, INT32_MAX) / 1024).c_str());
	// A member is not moved out by a plain return, so without std::move the vector would be
	// copied.
	return std::move(out.lines);
}

void ST_drawDebugInfo()
{
	for (const debugline_t &line : ST_DebugLines())
	{
		// Only small lines pass their flags on; a colour given to a large line does not show.
		if (line.small)
			V_DrawRightAlignedSmallString(319, line.y, V_MONOSPACE | line.flags, line.text.c_str());
		else
			V_DrawRightAlignedString(320, line.y, V_MONOSPACE, line.text.c_str());
	}
}
