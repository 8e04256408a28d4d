// The program as the HUD's window tests start it: hosting a network game on
// MAP01 in a 1280 x 800 window, on 127.0.0.1 only.
#pragma once

#include <string>
#include <vector>

#include "game/game_process.h"
#include "net/net_program.h"
#include "temp_dir.hpp"

inline ProgramOptions HostingMap01InTheWindow(const TempDir &home, const std::vector<std::string> &commands)
{
	std::vector<std::string> args = {"-nolog", "-home", home.path().string(), "-nosound", "-win", "-width", "1280",
		"-height", "800", "-server", "-bindaddr", "127.0.0.1", "-warp", "MAP01", "-teststatus",
		TestStatusPath(home.path().string())};
	args.insert(args.end(), commands.begin(), commands.end());
	ProgramOptions options;
	options.args = Offline(args);
	options.home = home.path().string();
	options.display = true;
	return options;
}
