#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/m_fixed.h"

struct player_t;

// One line of a read-out on the 320x200 screen; underline: the width of the black line under a label, 0 for none.
struct debugtext_t
{
	int32_t x, y;
	fixed16_t scale;
	uint32_t flags;
	int32_t font;
	std::string text;
	int32_t underline;
};

// The lines of the waypoint debugger for a player, of the bot debugger for a view's player (the bot it shows, or
// none), and of the Grand Prix rank.
std::vector<debugtext_t> K_WaypointDebuggerLines(const player_t &p);
std::vector<debugtext_t> K_BotDebuggerLines(const player_t &view);
std::vector<debugtext_t> K_RankDebuggerLines();
// The director's table of the view "devmode_screen" names, while "debugdirector" is on.
std::vector<debugtext_t> K_DirectorDebuggerLines();

// The developers' read-outs of the race HUD that view 0 draws: the waypoint debugger ("kartdebugwaypoints"), the bot
// debugger ("kartdebugbots") and the Grand Prix rank ("debugrank", in a Grand Prix).
void K_drawDebuggers(int32_t view);
