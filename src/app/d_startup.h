// The command-line options start-up reads once the subsystems have started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Finds the data and home folders, loads and checks the base archives, starts
// every subsystem behind the loading bar, then a game, the intro or the title.
// Every failure on the way is fatal. The program installs its hooks first
// (D_InstallHooks).
void D_YRVOMain();

// The build's branch name, or "detached HEAD" in colour when it has none.
const char *D_GetFancyBranchName();

// What the command line decided for the start of the game.
struct startplan_t
{
	std::vector<std::string> basefiles; // base archives, then music archives
	std::vector<std::string> addons;    // "-file"
	bool autostart = false;
	uint16_t warpmap = 0;        // 1-based; 0 for none
	bool commandsqueued = false; // the "+" groups go into the buffer once
};

// "-file": the add-ons, none when joining a server without hosting.
std::vector<std::string> D_AddonsOption();
// "-warp": the map (fatal when unknown); without hosting a local Grand Prix
// at gear 2 with cheats marked. An automatic start.
void D_WarpOption(startplan_t &plan);
// A local Grand Prix started on map (1-based), the first level of a cup, runs that cup: its rounds are queued, so
// that the last one leads to the podium. Any other map stays a Grand Prix of one round.
void D_TakeCupOfWarpedLevel(uint16_t map);
// "-splitscreen": 1 to 4 local players; ignored on a dedicated server.
void D_SplitScreenOption();
// "-playdemo"/"-timedemo": true when a replay was started (never on a
// dedicated server, which warns and starts its map).
bool D_ReplayOption();
// "-record NAME": records the started game as NAME.lmp (a relative name in
// the home folder), kept at the round's end and at quit; an automatic start.
void D_RecordOption(startplan_t &plan);
// "-skill": the game speed, when its unlocks allow it.
void D_SkillOption();
