// Read-outs for developers over the race HUD, each switched on by its debug
// setting: the item reel the view's player would roll now, the net nodes, the
// player's face in every colour, the view's player's place on the waypoint
// graph, a bot's controller values and the Grand Prix rank.
#include "hud/k_hud_debug.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "game/g_grandprix.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_bot.h"
#include "race/k_rank.h"
#include "race/k_waypoint.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{
constexpr fixed16_t kHalf = FRACUNIT / 2;

// The waypoint debugger's rows: the label, then the value at the next 48-unit column past it.
struct waypointrows_t
{
	// Rows are appended to the caller's list, which must outlive this object; y is the top of the
	// next row.
	std::vector<debugtext_t> &out;
	int32_t y;
	void Row(const char *label, const std::string &value)
	{
		const int32_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, 0, label) / FRACUNIT;
		// A label 100 wide gives column 144, and so does one exactly 96 wide, so the value never
		// touches its label. The underline is 4 longer than the column and thus reaches just under
		// the start of the value.
		const int32_t column = (width / 48 + 1) * 48;
		out.push_back({8, y, FRACUNIT, V_AQUAMAP, 0, label, column + 4});
		out.push_back({8 + column, y, FRACUNIT, 0, 8, value, 0});
		y += 8;
	}
};

// The view's player when it is a bot, else the racing bot nearest the finish (the first of equals).
const player_t *ShownBot(const player_t &view)
{
	if (view.bot)
		return &view;
	const player_t *shown = nullptr;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		const player_t &p = players[slot];
		// The strict comparison keeps the lower slot when distances are equal. With no bot racing
		// the result stays null, which K_BotDebuggerLines turns into an empty list.
		if (playeringame[slot] && p.bot && !p.spectator && (!shown || p.distancetofinish < shown->distancetofinish))
			shown = &p;
	}
	return shown;
}
} // namespace

std::vector<debugtext_t> K_WaypointDebuggerLines(const player_t &p)
{
	std::vector<debugtext_t> out;
	// The extra row of a net game starts 8 higher, so the rows common to both cases begin at 110
	// either way.
	waypointrows_t rows{out, netgame ? 102 : 110};
	if (netgame)
		rows.Row("Online griefing:", fmt::format("[{}, {}]", p.griefvalue / 35, p.griefstrikes));
	rows.Row("Current Waypoint ID:", std::to_string(K_GetWaypointID(p.currentwaypoint)));
	rows.Row("Next Waypoint ID:",
		std::to_string(K_GetWaypointID(p.nextwaypoint)) + ((p.pflags & PF_WRONGWAY) ? " (WRONG WAY)" : ""));
	rows.Row("Respawn Waypoint ID:", std::to_string(K_GetWaypointID(p.respawn.waypoint)));
	rows.Row("Finishline Distance:", std::to_string(p.distancetofinish));
	rows.Row("Last Safe Lap:", std::to_string(p.lastsafelap));
	// A course without cheat checks gets neither row, rather than a "0 / 0" that would read as
	// able to finish.
	if (numcheatchecks > 0)
	{
		const bool canfinish = p.cheatchecknum == numcheatchecks;
		rows.Row("Cheat Check:",
			fmt::format("{} / {}{}", p.cheatchecknum, numcheatchecks, canfinish ? " (Can finish)" : ""));
		rows.Row("Last Safe Cheat Check:", std::to_string(p.lastsafecheatcheck));
	}
	// The timer that runs while the player is far off the waypoint path, and respawns it when it runs out.
	if (p.bigwaypointgap)
		rows.Row("Auto Respawn Timer:", std::to_string(p.bigwaypointgap));
	return out;
}

std::vector<debugtext_t> K_BotDebuggerLines(const player_t &view)
{
	const player_t *bot = ShownBot(view);
	if (!bot)
		return {};
	const botstate_t &b = bot->botstate;
	// The name is found by the bot's offset in players, so the view handed in must be an element
	// of that array and not a copy.
	std::vector<debugtext_t> out = {
		{16, 8, kHalf, V_YELLOWMAP, 0, fmt::format("Bot: {}", player_names[bot - players]), 0}};
	// Each pair is a height and its text. Lines of a group are 4 apart, matching the half scale,
	// and groups are set off by 6. The rubberband is shown as a percentage (FRACUNIT gives
	// 100.00), the bot modifier as a plain factor (FRACUNIT gives 1.00).
	const std::pair<int32_t, std::string> lines[] = {
		{14, fmt::format("Difficulty: {} / {}", b.difficulty, 13)},
		{18, fmt::format("Difficulty increase: {}", b.diffincrease)},
		{22, fmt::format("Rival: {}", b.rival)},
		{26, fmt::format("Rubberbanding: {:.2f}", static_cast<double>(b.rubberband) / FRACUNIT * 100.0)},
		{32, fmt::format("Item delay: {}", b.itemdelay)},
		{36, fmt::format("Item confirm: {}", b.itemconfirm)},
		{42, fmt::format("Turn: {} / {} / {}", -4, b.turnconfirm, 4)},
		{46, fmt::format("Spindash: {} / {}", b.spindashconfirm, 140)},
		{50, fmt::format("Respawn: {} / {}", b.respawnconfirm, 175)},
		{56, fmt::format("Item priority: {}", b.itempriority)},
		{60, fmt::format("Item timeout: {}", b.itemtimeout)},
		{66, fmt::format("Complexity: {}", K_GetTrackComplexity())},
		{70, fmt::format("Bot modifier: {:.2f}", static_cast<double>(K_BotMapModifier()) / FRACUNIT)},
	};
	for (const auto &[y, line] : lines)
		out.push_back({8, y, kHalf, 0, 0, line, 0});
	return out;
}

std::vector<debugtext_t> K_RankDebuggerLines()
{
	// A reference, so the grade is worked out on the live Grand Prix record, the same one the
	// lines below print.
	gpRank_t &rank = grandprixinfo.rank;
	const uint8_t grade = K_CalculateGPGrade(&rank);
	constexpr uint32_t flags = V_SNAPTOTOP | V_SNAPTOLEFT;
	const std::pair<int32_t, std::string> lines[] = {
		{0, fmt::format("POS: {} / {}", rank.position, 3)},
		{10, fmt::format("PTS: {} / {}", rank.points, rank.totalpoints)},
		{20, fmt::format("LAPS: {} / {}", rank.laps, rank.totallaps)},
		{30, fmt::format("CONTINUES: {}", rank.continues)},
		{40, fmt::format("PRISONS: {} / {}", rank.prisons, rank.totalprisons)},
		{50, fmt::format("RINGS: {} / {}", rank.rings, rank.totalrings)},
		{60, fmt::format("EMERALD: {}", rank.emerald ? "YES" : "NO")},
	};
	std::vector<debugtext_t> out;
	for (const auto &[y, line] : lines)
		out.push_back({0, y, FRACUNIT, flags, 2, line, 0});
	// Indexed by grade, 0 being E and 5 being S. The bound of 6 below keeps a larger grade from
	// picking the string's terminator or reading past it.
	constexpr char kLetters[] = "EDCBAS";
	out.push_back({0, 90, FRACUNIT, flags | V_YELLOWMAP, 2,
		fmt::format(" ** FINAL GRADE: {}", grade < 6 ? kLetters[grade] : '?'), 0});
	return out;
}

// Lays the previewed reel out in columns from the top left, with the figures behind the roll to
// the right of the last column. Pieces use fixed-point positions, unlike the whole units of
// debugtext_t, because the icons sit on half units.
std::vector<debugpiece_t> K_DistributionDebugger(const player_t &p)
{
	roulettedata_t roulette;
	K_PreviewItemRouletteData(&p, &roulette);
	constexpr fixed16_t kStart = -4 * FRACUNIT - kHalf, kStep = 12 * FRACUNIT;
	std::vector<debugpiece_t> out;
	fixed16_t x = kStart, y = kStart, lastcolumn = 0;
	// Capped at the array's size, so a longer stated length cannot read past the reel.
	const uint64_t length = std::min<uint64_t>(roulette.reellength, ITEM_LIST_SIZE);
	for (uint64_t i = 0; i < length; i++)
	{
		const int32_t result = roulette.reel[i];
		out.push_back({x, y, kHalf, V_SNAPTOTOP, K_ItemIconSlot(K_ItemResultToType(result), 1), nullptr, ""});
		const uint8_t amount = K_ItemResultToAmount(result);
		if (amount > 1)
			out.push_back({x + 9 * FRACUNIT, y + 11 * FRACUNIT + kHalf, kHalf, V_SNAPTOTOP, nullptr, nullptr,
				fmt::format("x{}", amount)});
		// Noted before the wrap below: a reel that exactly fills a column has already moved x on,
		// but the text must stand beside the column really used.
		lastcolumn = x;
		y += kStep;
		// Icons start at -4.5 and step by 12, so the sixteenth sits at 175.5 and the next, at
		// 187.5, wraps: sixteen to a column.
		if (y > 183 * FRACUNIT + kHalf)
			x += kStep, y = kStart;
	}
	// One column puts the text at -4.5 + 20 = 15.5; an empty reel, having no column to measure
	// from, uses 15.
	const fixed16_t textx = length ? lastcolumn + 20 * FRACUNIT : 15 * FRACUNIT;
	const std::pair<int32_t, std::string> lines[] = {
		{2, fmt::format("useOdds[{}]", roulette.oddscolumn)},
		{10, fmt::format("speed = {}", roulette.speed)},
		{22, fmt::format("baseDist = {}", roulette.owndistance)},
		{30, fmt::format("dist = {}", roulette.oddsdistance)},
		{42, fmt::format("firstDist = {}", roulette.leaderdistance)},
		{50, fmt::format("secondDist = {}", roulette.seconddistance)},
		{58, fmt::format("secondToFirst = {}", roulette.leadgap)},
	};
	for (const auto &[line_y, text] : lines)
		out.push_back({textx, line_y * FRACUNIT, FRACUNIT, V_SNAPTOTOP, nullptr, nullptr, text});
	return out;
}

std::vector<debugtext_t> K_NodeDebuggerLines()
{
	std::vector<debugtext_t> out;
	// The height follows the slot, not the number of lines so far: slot 3 is at 88 even if slot 2
	// is empty, so a player's line doesn't move when others leave.
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot])
			out.push_back({8, 64 + 8 * slot, FRACUNIT, V_YELLOWMAP, 0,
				fmt::format("{} - {} ({}l)", slot, playernode[slot], players[slot].cmd.latency), 0});
	return out;
}

std::vector<debugpiece_t> K_ColorDebugger(const player_t &p)
{
	if (!p.mo || !p.mo->skin)
		return {};
	// The index comes from the skin's offset in the table and is checked before it is used on
	// faceprefix.
	const auto skin = static_cast<int32_t>(p.mo->skin - skins);
	if (skin < 0 || skin >= numskins)
		return {};
	std::vector<debugpiece_t> out;
	int32_t x = 0, y = 0;
	for (int32_t colour = 0; colour < numskincolors; colour++)
	{
		// Skipped before x advances, so colours that are not accessible leave no holes in the
		// grid.
		if (!skincolors[colour].accessible)
			continue;
		// The piece keeps only this pointer, so the map has to stay valid until the list is drawn.
		const uint8_t *map = R_GetTranslationColormap(TC_RAINBOW, static_cast<uint16_t>(colour), GTC_CACHE);
		out.push_back({x * FRACUNIT, y * FRACUNIT, kHalf, 0, faceprefix[skin][1], map, ""});
		x += 16;
		// Faces stand at x 0 to 288 in steps of 16, nineteen to a row.
		if (x > 288)
			x = 0, y += 16;
	}
	return out;
}

namespace
{
// A piece is either text or a picture: text wins if both are set, and a piece with neither, such
// as an icon whose slot is null, draws nothing.
void Draw(const std::vector<debugpiece_t> &pieces)
{
	for (const debugpiece_t &piece : pieces)
		if (!piece.text.empty())
			V_DrawStringScaled(piece.x, piece.y, piece.scale, FRACUNIT, FRACUNIT, piece.flags, nullptr, 0,
				piece.text.c_str());
		else if (piece.patch)
			V_DrawStretchyFixedPatch(piece.x, piece.y, piece.scale, piece.scale, piece.flags, piece.patch,
				piece.colormap);
}

void Draw(const std::vector<debugtext_t> &lines)
{
	for (const debugtext_t &line : lines)
	{
		// Whole units become fixed point for the string, while V_DrawFill below takes them as they
		// are.
		V_DrawStringScaled(line.x * FRACUNIT, line.y * FRACUNIT, line.scale, FRACUNIT, FRACUNIT, line.flags, nullptr,
			line.font, line.text.c_str());
		if (line.underline > 0)
			V_DrawFill(line.x, line.y + 7, line.underline, 2, 31);
	}
}
} // namespace

void K_drawFrameDebuggers(int32_t view)
{
	if (!stplyr)
		return;
	// The reel is limited to the first view; the nodes and colours are drawn for whichever view is
	// passed in.
	if (view == 0 && cv_kartdebugdistribution.value)
		Draw(K_DistributionDebugger(*stplyr));
	if (cv_kartdebugnodes.value)
		Draw(K_NodeDebuggerLines());
	if (cv_kartdebugcolorize.value)
		Draw(K_ColorDebugger(*stplyr));
}

void K_drawDebuggers(int32_t view)
{
	if (view != 0 || !stplyr)
		return;
	if (cv_kartdebugwaypoints.value)
		Draw(K_WaypointDebuggerLines(*stplyr));
	if (cv_kartdebugbots.value)
		Draw(K_BotDebuggerLines(*stplyr));
	// No setting is tested here, so it is an empty list that keeps the director's lines off the
	// screen.
	Draw(K_DirectorDebuggerLines());
	// The rank is read from grandprixinfo, so the setting alone is not enough: a Grand Prix must
	// be running.
	if (cv_debugrank.value && grandprixinfo.gp)
		Draw(K_RankDebuggerLines());
}
