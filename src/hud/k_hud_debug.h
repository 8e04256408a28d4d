#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/m_fixed.h"

struct patch_t;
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

// A line or a picture of a read-out placed at fixed-point coordinates on the 320x200 screen; a picture when the
// text is empty.
struct debugpiece_t
{
	fixed16_t x, y;
	fixed16_t scale;
	uint32_t flags;
	patch_t *patch;
	const uint8_t *colormap;
	std::string text;
};

// The item distribution read-out of a player: a fresh reel's small icons in columns with their amounts, then the
// roulette's values to the right. The game's synchronised streams are left as they were.
std::vector<debugpiece_t> K_DistributionDebugger(const player_t &p);
// The net-node read-out: per player slot its node and its command's latency.
std::vector<debugtext_t> K_NodeDebuggerLines();
// The colour read-out: the player's face in every accessible skin colour; nothing when its object has no skin.
std::vector<debugpiece_t> K_ColorDebugger(const player_t &p);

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
// The read-outs the race HUD draws after the input display: the item distribution ("kartdebugdistribution", view 0
// only), the net nodes ("kartdebugnodes") and the colours ("kartdebugcolorize").
void K_drawFrameDebuggers(int32_t view);
