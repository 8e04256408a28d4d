#include "app/d_startup.h"
#include "rendershot_setup.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <strings.h>

#include "console/m_argv.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hardware/hw_main.h"
#include "hwr2/i_video_common.h"
#include "hwr2/screen_capture.h"
#include "hud/k_hud_track.h"
#include "media/m_screenshot.h"
#include "net/d_clisrv.h"
#include "race/k_grandprix.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

namespace yrvo::rendershot
{

namespace
{

// A start-up or a level load takes a few hundred tics at most; a map that has
// not started by then never will.
constexpr int32_t kStartTicLimit = 35 * 60;
constexpr uint64_t kClockFrequency = 35'000;
constexpr uint64_t kClockTic = kClockFrequency / TICRATE;

uint64_t g_clock = 0;

uint64_t ReadClock()
{
	return g_clock;
}

// Waits of the game (the title card before a level) pass at once.
void SleepClock(uint32_t ms)
{
	g_clock += std::max<uint64_t>(1, ms * kClockFrequency / 1000);
}

bool ParseNumber(const std::string &text, int32_t low, int32_t high, int32_t &value)
{
	char *end = nullptr;
	const long number = std::strtol(text.c_str(), &end, 10);
	if (text.empty() || *end != '\0' || number < low || number > high)
		return false;
	value = static_cast<int32_t>(number);
	return true;
}

bool IsOption(const std::string &arg)
{
	return !arg.empty() && (arg[0] == '-' || arg[0] == '+');
}

bool EqualNoCase(const std::string &a, const char *b)
{
	return strcasecmp(a.c_str(), b) == 0;
}

bool LevelInPlay()
{
	return gamestate == GS_LEVEL && !levelloading && players[displayplayers[0]].mo;
}

} // namespace

bool ParseOptions(const std::vector<std::string> &args, Options &options, std::string &error)
{
	if (args.size() < 2)
	{
		error = "usage: rendershot [-file F...] [-width W -height H] [-splitscreen N] [-tics T] [-window [-tags]] "
				"[-renderer NAME] [-singlethreaded] [+command ...] MAP OUT.png";
		return false;
	}
	const std::size_t last = args.size() - 2;
	options.map = args[last];
	// The game moves into its data folder as it starts: a relative picture
	// path is the caller's, so it is made whole here.
	std::error_code failed;
	options.out = args[last + 1].empty() ? "" : std::filesystem::absolute(args[last + 1], failed).string();
	if (options.out.empty())
	{
		error = "no picture path";
		return false;
	}
	for (std::size_t i = 0; i < last; i++)
	{
		const std::string &arg = args[i];
		const bool hasvalue = i + 1 < last;
		int32_t *number = nullptr;
		int32_t low = 1, high = 0;
		if (arg == "-width")
			number = &options.width, high = 3840;
		else if (arg == "-height")
			number = &options.height, high = 2160;
		else if (arg == "-splitscreen")
			number = &options.splitscreen, high = 4;
		else if (arg == "-tics")
			number = &options.tics, low = 0, high = 35 * 3600;
		else if (arg == "-window" || arg == "-singlethreaded" || arg == "-tags")
		{
			(arg == "-window" ? options.window : arg == "-tags" ? options.tags : options.singlethreaded) = true;
			continue;
		}
		else if (arg == "-renderer")
		{
			if (!hasvalue || IsOption(args[i + 1]))
			{
				error = "-renderer needs a name";
				return false;
			}
			options.renderer = args[++i];
			continue;
		}
		else if (arg == "-file")
		{
			while (i + 1 < last && !IsOption(args[i + 1]))
				options.files.push_back(args[++i]);
			continue;
		}
		else if (!arg.empty() && arg[0] == '+')
		{
			options.commands.push_back(arg);
			while (i + 1 < last && !IsOption(args[i + 1]))
				options.commands.push_back(args[++i]);
			continue;
		}
		else
		{
			error = "unknown option " + arg;
			return false;
		}
		if (!hasvalue || !ParseNumber(args[i + 1], low, high, *number))
		{
			error = arg + " needs a number from " + std::to_string(low) + " to " + std::to_string(high);
			return false;
		}
		i++;
	}
	// The legacy renderer draws only into a window's OpenGL context.
	if (!options.window && !options.renderer.empty() && !EqualNoCase(options.renderer, "software"))
	{
		error = "-renderer " + options.renderer + " needs -window";
		return false;
	}
	return true;
}

std::vector<std::string> GameArguments(const Options &options)
{
	std::vector<std::string> args = {"rendershot", "-nolog", "-nosound", "-skipintro", "-noconsole", "-nomouse",
		"-width", std::to_string(options.width), "-height", std::to_string(options.height)};
	if (!options.files.empty())
	{
		args.push_back("-file");
		args.insert(args.end(), options.files.begin(), options.files.end());
	}
	if (options.splitscreen > 1)
		args.insert(args.end(), {"-splitscreen", std::to_string(options.splitscreen)});
	if (options.singlethreaded)
		args.push_back("-singlethreaded");
	// A window of the shot's size, never the whole desktop: the legacy renderer draws into the window itself.
	if (options.window)
		args.push_back("-win");
	if (!options.renderer.empty())
		args.insert(args.end(), {"-renderer", options.renderer});
	args.insert(args.end(), {"-warp", options.map});
	args.insert(args.end(), {"+showhud", "No"});
	args.insert(args.end(), options.commands.begin(), options.commands.end());
	return args;
}

void StepTic()
{
	g_clock += kClockTic;
	I_UpdateTime();
	TryRunTics(1);
}

void UseArguments(std::vector<std::string> &words)
{
	static std::vector<char *> args;
	args.clear();
	for (std::string &word : words)
		args.push_back(word.data());
	args.push_back(nullptr);
	myargc = static_cast<int>(words.size());
	myargv = args.data();
}

void UseSteppedClock()
{
	static const precisetimer_t clock{ReadClock, kClockFrequency, SleepClock};
	g_clock = kClockFrequency;
	I_SetPreciseTimer(&clock);
}

void StartGame(const Options &options, bool window)
{
	I_StartupSystem();
	if (!window)
		I_UseWindowlessVideo();
	D_YRVOMain();
	// Every run gives the same shot: the level's seed is drawn from the menu's
	// random numbers, which start-up seeds from the clock.
	std::srand(1);
	// By default the shot is of player 1's kart alone: the Grand Prix the
	// warp starts gets no field of bots (three racers or more would also
	// bring the level's intro, whose camera swings round the grid for 113 tics).
	// Nor does it run the warped level's cup: the shot is of that one round, its title card a lone round's.
	if (!options.cupfield)
	{
		grandprixinfo.initialize = false;
		grandprixinfo.cup = nullptr;
		roundqueue = roundqueue_t{};
	}
	if (window)
		return;
	SCR_SetScreenSize(options.width, options.height);
	SCR_Recalc();
	R_ExecuteSetViewSize();
	SCR_SetDrawFuncs();
}

bool RunTics(const Options &options)
{
	for (int32_t tic = 0; !LevelInPlay(); tic++)
	{
		if (tic == kStartTicLimit)
			return false;
		StepTic();
	}
	for (int32_t tic = 0; tic < options.tics; tic++)
		StepTic();
	return true;
}

bool RendererStarted(const Options &options)
{
	const bool legacy = !options.renderer.empty() && !EqualNoCase(options.renderer, "software");
	return !legacy || rendermode == render_opengl;
}

void DrawViews()
{
	if (setsizeneeded)
		R_ExecuteSetViewSize();
	D_RenderLevelViews();
}

std::vector<uint8_t> PresentAndCapture()
{
	// The level's first frame is its entry wipe, which ends the frame itself
	// (a wipe with no frames leaves it unpresented): the shot is the steady
	// frame after it, every layer of it drawn.
	D_Display(true);
	D_Display(true);
	// The shot is the tool's own file: the capture hands the frame here, not to the screenshot folder.
	static std::vector<uint8_t> shot;
	shot.clear();
	if (rendermode == render_opengl)
	{
		// Once presented, the legacy renderer's frame is drawn again into its back buffer, which it reads.
		if (const std::unique_ptr<uint8_t[]> frame{HWR_GetScreenshot()})
			shot.assign(frame.get(), frame.get() + static_cast<std::size_t>(vid.width) * vid.height * 3);
		return shot;
	}
	const yrvo::hwr2::capture_hooks_t game = yrvo::hwr2::capture_hooks;
	yrvo::hwr2::capture_hooks = {
		[] { return shot.empty(); },
		[] { return false; },
		[](uint32_t w, uint32_t h, const uint8_t *rgb) { shot.assign(rgb, rgb + static_cast<std::size_t>(w) * h * 3); },
		[](uint32_t, uint32_t, const uint8_t *) {},
		nullptr,
		nullptr,
	};
	I_CaptureVideoFrame();
	yrvo::hwr2::capture_hooks = game;
	return shot;
}

void PrintTagPoints()
{
	for (int32_t view = 0; view <= r_splitscreen; view++)
	{
		const player_t &viewer = players[displayplayers[view]];
		R_SetViewContext(static_cast<uint8_t>(view));
		R_InterpolateView(rendertimefrac);
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			const mobj_t *mo = players[i].mo;
			if (!playeringame[i] || i == displayplayers[view] || !mo || P_MobjWasRemoved(mo))
				continue;
			screentrack_t track;
			const vector3_t point = K_PlayerTagPoint(mo, &viewer);
			K_ObjectTracking(&track, &point, false);
			std::printf("tag %d %d %d %d %d\n", view, i, track.x, track.y, track.on_screen ? 1 : 0);
		}
	}
	std::fflush(stdout);
}

namespace
{
// A PNG of vid's size from its rows, one call per row.
template <class Row>
bool WritePng(const std::string &path, int colortype, const png_color *palette, Row row, std::string &error)
{
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "wb"), std::fclose);
	if (!file)
	{
		error = "cannot write " + path;
		return false;
	}
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png ? png_create_info_struct(png) : nullptr;
	if (!info || setjmp(png_jmpbuf(png)))
	{
		png_destroy_write_struct(&png, &info);
		error = "cannot encode " + path;
		return false;
	}
	png_init_io(png, file.get());
	png_set_IHDR(png, info, static_cast<png_uint_32>(vid.width), static_cast<png_uint_32>(vid.height), 8, colortype,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	if (palette)
		png_set_PLTE(png, info, palette, 256);
	png_write_info(png, info);
	for (int32_t y = 0; y < vid.height; y++)
		png_write_row(png, row(y));
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	return true;
}
} // namespace

bool WriteRgbPng(const std::string &path, const std::vector<uint8_t> &rgb, std::string &error)
{
	const std::size_t row = static_cast<std::size_t>(vid.width) * 3;
	if (rgb.size() != row * vid.height)
	{
		error = "no frame was captured";
		return false;
	}
	return WritePng(
		path, PNG_COLOR_TYPE_RGB, nullptr, [&](int32_t y) { return rgb.data() + row * y; }, error);
}

bool WriteScreenPng(const std::string &path, std::string &error)
{
	if (!pLocalPalette || !screens[0])
	{
		error = "no palette or screen to write";
		return false;
	}
	png_color palette[256];
	for (int i = 0; i < 256; i++)
		palette[i] = {pLocalPalette[i].red, pLocalPalette[i].green, pLocalPalette[i].blue};
	return WritePng(
		path, PNG_COLOR_TYPE_PALETTE, palette,
		[](int32_t y) { return screens[0] + static_cast<std::ptrdiff_t>(y) * vid.width; }, error);
}

} // namespace yrvo::rendershot
