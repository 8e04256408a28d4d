// The rankings screen the "rankings" key shows in network and multiplayer
// games: the round's facts in two columns, the standings list of the
// intermission's drawer and the spectators' names scrolling along the bottom.
#include <algorithm>
#include <cstdio>
#include <string>

#include <fmt/format.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_records.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/y_inter.h"
#include "info/info_gametypes.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{
// Works out the rankings as plain data first and draws them in one place, HU_DrawRankings.
// HU_ScoresSheet picks the title and the left column, then hands that column to the choice of the
// right one so that a limit isn't shown twice. HU_FillScoresStandings sorts the listed players
// into rows, and HU_SpectatorStrip places the spectators' names for a given time. The game's state
// is only read here.
constexpr int32_t kOvertimeGrace = 17; // tics past the limit before the column reads "OVERTIME"

bool TimeLimited()
{
	return (gametyperules & GTR_TIMELIMIT) && timelimitintics > 0;
}

bool PointLimited()
{
	return (gametyperules & GTR_POINTLIMIT) && g_pointlimit > 0;
}

hu_scorecolumn_t TimeLeft()
{
	// The limit counts from starttime, not from the level's first tic; the 64-bit sum can't wrap.
	const int64_t left = static_cast<int64_t>(starttime) + timelimitintics - leveltime;
	// Up to 16 tics past the limit the column still reads 0. From 17 on it reads "OVERTIME", if
	// overtime is on and the console player hasn't finished.
	if (-left >= kOvertimeGrace && cv_overtime.value && !players[consoleplayer].exiting)
		return {"TIME LEFT", "OVERTIME"};
	const uint32_t seconds = left > 0 ? static_cast<uint32_t>(left / TICRATE) : 0;
	// Before starttime more than the whole limit is left, so the cap holds a 120-second limit at
	// 120 until the round begins.
	return {"TIME LEFT", fmt::format("{}", std::min<uint32_t>(seconds, timelimitintics / TICRATE))};
}

hu_scorecolumn_t PointLimit()
{
	return {"POINT LIMIT", fmt::format("{}", g_pointlimit)};
}

bool Queued()
{
	// Positions count from 1, so this check must come before any use of entries[position - 1].
	return roundqueue.position >= 1 && roundqueue.position <= roundqueue.size;
}

hu_scorecolumn_t LeftColumn()
{
	// The first match wins, so the order matters: a rank-gated entry hides its number before the
	// event names or the round number can show.
	if (Queued() && roundqueue.entries[roundqueue.position - 1].rankgated)
		return {"ROUND", "???"};
	if (grandprixinfo.gp && grandprixinfo.eventmode != GPEVENT_NONE)
		return {"ROUND", grandprixinfo.eventmode == GPEVENT_SPECIAL ? "SPECIAL" : "BONUS"};
	if (Queued())
		return {"ROUND", fmt::format("{}", roundqueue.roundnum)};
	if (TimeLimited())
		return TimeLeft();
	if (PointLimited())
		return PointLimit();
	if (gametyperules & GTR_CIRCUIT)
		return {"LAPS", fmt::format("{}", numlaps)};
	return {};
}

const char *SpeedName()
{
	// The table ends at an entry with a null name; a speed it lacks gives an empty string.
	for (const CV_PossibleValue_t *v = kartspeed_cons_t; v->name; v++)
		if (v->value == gamespeed)
			return v->name;
	return "";
}

hu_scorecolumn_t RightColumn(const hu_scorecolumn_t &left)
{
	if (battleprisons)
	{
		// Counts what remains: 10 targets with 7 gone shows 3. At none left the column is empty
		// and doesn't fall back to a limit.
		if (maptargets > numtargets)
			return {"PRISONS", fmt::format("{}", maptargets - numtargets)};
		return {};
	}
	// With a round number on the left and both limits set, only the time is shown, since it is
	// tested first.
	if (TimeLimited() && left.label != "TIME LEFT")
		return TimeLeft();
	if (PointLimited() && left.label != "POINT LIMIT")
		return PointLimit();
	const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
	if (type && type->speed == -1)
		return {"GAME SPEED", cv_4thgear.value ? "4th Gear" : SpeedName()};
	return {};
}

const char *Title()
{
	if (grandprixinfo.gp)
		return "Grand Prix";
	if (battleprisons)
		return "Prisons";
	const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
	return type && type->name ? type->name : "";
}

std::string FinishTime(uint32_t tics)
{
	return fmt::format("{}'{:02}\"{:02}", G_TicsToMinutes(tics, true), G_TicsToSeconds(tics),
		G_TicsToCentiseconds(tics));
}

bool Listed(int32_t slot)
{
	// The body is required because HU_FillScoresStandings reads its colour without another check.
	return playeringame[slot] && !players[slot].spectator && players[slot].mo;
}

// The value and text of a listed player's row.
void WriteRow(standingsdata_t *data, int32_t pos, const player_t &p)
{
	char *text = data->valuetext[pos];
	const std::size_t size = sizeof data->valuetext[pos];
	// Tested before the finish, so a retired player's row never shows a time or lap.
	if (p.pflags & PF_NOCONTEST)
	{
		data->value[pos] = standingsdata_t::kNoContest;
		std::snprintf(text, size, "RETIRED.");
	}
	else if (gametyperules & GTR_CIRCUIT)
	{
		data->value[pos] = p.laps;
		// On a one-lap course an unfinished player's text stays empty, as the caller zeroed it.
		if (p.exiting)
			std::snprintf(text, size, "%s", FinishTime(p.realtime).c_str());
		else if (numlaps > 1)
			std::snprintf(text, size, "Lap %d", p.laps);
	}
	else if (gametyperules & GTR_POINTLIMIT)
	{
		data->value[pos] = p.roundscore;
		std::snprintf(text, size, "%u", p.roundscore);
	}
}
} // namespace

hu_scoresheet_t HU_ScoresSheet()
{
	hu_scoresheet_t sheet{Title(), LeftColumn(), {}};
	// The left column must be filled first, because the right one is chosen by its label.
	sheet.right = RightColumn(sheet.left);
	return sheet;
}

void HU_FillScoresStandings(standingsdata_t *data)
{
	*data = {};
	// A zeroed grade reads as the lowest grade: a level's rankings show none.
	std::fill(std::begin(data->grade), std::end(data->grade), uint8_t{255});
	// No slot has this number, so no row is marked as the local player's.
	data->localplayer = MAXPLAYERS;
	int32_t order[MAXPLAYERS], listed = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (Listed(slot))
			order[listed++] = slot;
	// Players with equal positions stay in slot order: slots 2 and 5, both at position 3, list 2
	// first.
	std::stable_sort(order, order + listed,
		[](int32_t a, int32_t b) { return players[a].position < players[b].position; });
	for (int32_t pos = 0; pos < listed; pos++)
	{
		const player_t &p = players[order[pos]];
		data->player[pos] = static_cast<int8_t>(order[pos]);
		data->color[pos] = p.mo->color;
		data->skin[pos] = static_cast<uint8_t>(p.skin);
		// The place is the player's own position, not the row number, so tied players show the
		// same one.
		data->place[pos] = p.position;
		WriteRow(data, pos, p);
	}
	data->count = static_cast<uint8_t>(listed);
}

std::vector<hu_spectatorname_t> HU_SpectatorStrip(uint32_t time)
{
	std::vector<hu_spectatorname_t> names;
	int32_t total = 0;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && players[slot].spectator)
		{
			names.push_back({total, player_names[slot]});
			// Each character takes 8 pixels and 16 follow the name, so after "Al" the next name
			// starts 32 further right.
			total += 8 * static_cast<int32_t>(names.back().name.size()) + 16;
		}
	if (names.empty())
		return names;
	constexpr int32_t width = 320;
	// The strip enters at the right edge and moves one pixel left per unit of time until it has
	// passed the left edge, then repeats. With a total of 32 the cycle is 360 long and the offset
	// runs from 320 down to -39.
	const int32_t offset = width - static_cast<int32_t>(time % static_cast<uint32_t>(width + total + 8));
	for (hu_spectatorname_t &entry : names)
	{
		// A name at -20 drops three characters and is drawn at 4; one wholly past the edge stays
		// in the list with empty text.
		entry.x += offset;
		// A name partly past the left edge loses whole characters.
		while (entry.x < 0 && !entry.name.empty())
			entry.name.erase(0, 1), entry.x += 8;
	}
	return names;
}

void HU_DrawRankings()
{
	if (!automapactive)
		V_DrawFadeScreen(0xFF00, 16);
	const hu_scoresheet_t sheet = HU_ScoresSheet();
	V_DrawStringScaled(4 * FRACUNIT, 188 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT,
		V_SNAPTOBOTTOM | V_SNAPTOLEFT | V_AQUAMAP, nullptr, 0, sheet.title.c_str());
	// An empty label leaves out the whole column, its value included.
	for (const auto &[column, x] : {std::pair{&sheet.left, 64}, std::pair{&sheet.right, 256}})
		if (!column->label.empty())
		{
			V_DrawCenteredString(x, 8, 0, column->label.c_str());
			V_DrawCenteredString(x, 16, V_AQUAMAP, column->value.c_str());
		}
	standingsdata_t standings;
	HU_FillScoresStandings(&standings);
	Y_PlayerStandingsDrawer(&standings, 0);
	// With leveltime as its clock, the strip moves a pixel per level tic and stands still when
	// that does.
	if (netgame && G_GametypeHasSpectators())
		for (const hu_spectatorname_t &entry : HU_SpectatorStrip(leveltime))
			V_DrawStringScaled(entry.x * FRACUNIT, 174 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, V_50TRANS, nullptr, 0,
				entry.name.c_str());
}
