// rendershot [-file F...] [-width W -height H] [-splitscreen N] [-tics T] [-window [-tags]] [-renderer NAME]
//            [+command ...] MAP OUT.png
// The game without its window: starts MAP, runs T tics after it started and
// writes player 1's view, as the software renderer drew it, to OUT.png as an
// indexed picture. With "-window" the frame goes through the game window
// instead and OUT.png is the window's capture, in RGB; "-tags" then also prints
// where each view tracks the other players' tags, and "-renderer Legacy GL"
// draws the frame through the legacy OpenGL renderer.
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "console/m_argv.h"
#include "rendershot_setup.h"
#include "sdl/i_system.h"

int main(int argc, char **argv)
{
	D_InstallHooks();
	namespace shot = yrvo::rendershot;
	shot::Options options;
	std::string error;
	if (!shot::ParseOptions({argv + 1, argv + argc}, options, error))
	{
		std::fprintf(stderr, "%s\n", error.c_str());
		return 2;
	}
	std::vector<std::string> words = shot::GameArguments(options);
	std::vector<char *> args;
	for (std::string &word : words)
		args.push_back(word.data());
	args.push_back(nullptr);
	myargc = static_cast<int>(words.size());
	myargv = args.data();

	shot::UseSteppedClock();
	shot::StartGame(options, options.window);
	int status = 0;
	if (!shot::RunTics(options))
	{
		std::fprintf(stderr, "%s never started\n", options.map.c_str());
		status = 1;
	}
	else if (!shot::RendererStarted(options))
	{
		std::fprintf(stderr, "the renderer %s did not start\n", options.renderer.c_str());
		status = 1;
	}
	else if (options.window)
	{
		if (!shot::WriteRgbPng(options.out, shot::PresentAndCapture(), error))
		{
			std::fprintf(stderr, "%s\n", error.c_str());
			status = 1;
		}
		if (options.tags)
			shot::PrintTagPoints();
	}
	else
	{
		shot::DrawViews();
		if (!shot::WriteScreenPng(options.out, error))
		{
			std::fprintf(stderr, "%s\n", error.c_str());
			status = 1;
		}
	}
	I_ShutdownSystem();
	return status;
}
