// The view commands of this machine: whom each local view follows, how many views there are, the view table, the
// first view's camera and the intro. They send nothing.
#include "net/d_netcmd_view.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_party.h"
#include "net/d_netcmd_rules.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_user.h"
#include "state/g_state.h"

namespace
{
bool WatchingAMultiplayerReplay()
{
	return demo.playback && (demo.netgame || multiplayer);
}

std::string PlayerCell(int32_t slot)
{
	const bool valid = slot >= 0 && slot < MAXPLAYERS;
	return "\x84(" + std::to_string(slot) + ") \x83" + (valid ? player_names[slot] : "") + "\x80";
}

// A player by number or name: -1 (told) when it names nobody or an empty slot.
int32_t LookupPlayer(const char *text)
{
	const bool number = text[0] &&
		std::all_of(text, text + std::strlen(text), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
	if (number)
	{
		const long slot = std::strtol(text, nullptr, 10);
		if (slot >= 0 && slot < MAXPLAYERS && playeringame[slot])
			return static_cast<int32_t>(slot);
		CONS_Alert(ALERT_WARNING,
			slot >= 0 && slot < MAXPLAYERS ? "There is no player using that slot!\n"
										   : "There is no player by that name!\n");
		return -1;
	}
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && !strcasecmp(player_names[slot], text))
			return slot;
	CONS_Alert(ALERT_WARNING, "There is no player by that name!\n");
	return -1;
}

// A race position "#n": the first player in that place; -1 (told) when there is none or it cannot be viewed.
int32_t LookupPlace(const char *text)
{
	const long place = std::strtol(text + 1, nullptr, 10);
	uint8_t first, last;
	GetViewablePlayerPlaceRange(&first, &last);
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot] || players[slot].position != place)
			continue;
		if (G_CouldView(slot))
			return slot;
		CONS_Alert(ALERT_WARNING,
			"That player cannot be viewed currently! The first player that you can view is \x82#%d\x80; Last place "
			"is \x82#%d\x80.\n",
			first, last);
		return -1;
	}
	CONS_Alert(ALERT_WARNING, "There is no player in that place! Last place is \x82#%d\x80.\n", last);
	return -1;
}

void Command_View_f()
{
	const char *name = COM_Argv(0);
	const char last = name[0] ? name[std::strlen(name) - 1] : '\0';
	const int32_t v = last >= '2' && last <= '4' ? last - '1' : 0;
	if (v > 0 && !WatchingAMultiplayerReplay())
	{
		CONS_Printf("You must be viewing a multiplayer replay to use this.\n");
		return;
	}
	if (camera[v].freecam)
		return;
	if (COM_Argc() < 2)
	{
		if (v <= r_splitscreen)
			CONS_Printf("Currently viewing %s.\n", PlayerCell(displayplayers[v]).c_str());
		return;
	}
	const char *text = COM_Argv(1);
	const int32_t wanted = text[0] == '#' ? LookupPlace(text) : LookupPlayer(text);
	if (wanted < 0)
		return;
	const int32_t before = displayplayers[v];
	G_ResetView(static_cast<uint8_t>(v + 1), wanted, false);
	const int32_t now = displayplayers[v];
	if (now == before)
		return;
	if (now == wanted)
	{
		CONS_Printf("Now viewing %s.\n", PlayerCell(now).c_str());
		return;
	}
	CONS_Alert(ALERT_NOTICE, "That player cannot be viewed currently.\n");
	CONS_Printf("Now viewing %s instead.\n", PlayerCell(now).c_str());
}

void Command_SetViews_f()
{
	if (COM_Argc() != 2)
	{
		CONS_Printf("setviews <views>: set the number of split screens\n");
		return;
	}
	const int32_t old = r_splitscreen + 1;
	const int32_t views = std::clamp<int32_t>(static_cast<uint8_t>(std::atoi(COM_Argv(1))), 1, 4);
	if (views > old && WatchingAMultiplayerReplay())
	{
		G_AdjustView(static_cast<uint8_t>(views), 0, true);
		return;
	}
	if (demo.playback)
		G_SyncDemoParty(consoleplayer, views - 1);
	else
	{
		r_splitscreen = static_cast<uint8_t>(views - 1);
		if (rulehooks.set_view_size)
			rulehooks.set_view_size();
	}
	for (int32_t view = old; view < views; view++)
		G_FixCamera(static_cast<uint8_t>(view + 1));
}

// Visible width: colour bytes and other unprintable characters take no column.
int32_t VisibleWidth(const std::string &text)
{
	return static_cast<int32_t>(
		std::count_if(text.begin(), text.end(), [](char c) { return std::isprint(static_cast<unsigned char>(c)); }));
}

void Command_Displayplayer_f()
{
	struct row_t
	{
		const char *label;
		std::vector<std::string> cells;
	};
	std::vector<row_t> rows(4);
	rows[0].label = "g_local";
	for (int32_t v = 0; v <= splitscreen && v < 4; v++)
		rows[0].cells.push_back(PlayerCell(g_localplayers[v]));
	rows[1].label = "display";
	for (int32_t v = 0; v <= r_splitscreen && v < 4; v++)
		rows[1].cells.push_back(PlayerCell(displayplayers[v]));
	rows[2].label = "local party";
	for (int32_t i = 0; i < G_LocalSplitscreenPartySize(consoleplayer); i++)
		rows[2].cells.push_back(PlayerCell(G_LocalSplitscreenPartyMember(consoleplayer, i)));
	rows[3].label = "final party";
	for (int32_t i = 0; i < G_PartySize(consoleplayer); i++)
		rows[3].cells.push_back(PlayerCell(G_PartyMember(consoleplayer, i)));
	int32_t labelwidth = 0;
	int32_t widths[4] = {1, 1, 1, 1};
	for (const row_t &row : rows)
	{
		labelwidth = std::max<int32_t>(labelwidth, static_cast<int32_t>(std::strlen(row.label)));
		for (std::size_t i = 0; i < row.cells.size() && i < 4; i++)
			widths[i] = std::max(widths[i], VisibleWidth(row.cells[i]));
	}
	std::string header(static_cast<std::size_t>(labelwidth), ' ');
	for (int32_t v = 0; v < 4; v++)
		header += " " + std::to_string(v) + std::string(static_cast<std::size_t>(widths[v] - 1), ' ');
	CONS_Printf("%s\n", header.c_str());
	for (const row_t &row : rows)
	{
		std::string line = row.label + std::string(static_cast<std::size_t>(labelwidth - std::strlen(row.label)), ' ');
		for (std::size_t i = 0; i < row.cells.size() && i < 4; i++)
			line += " " + row.cells[i] +
				std::string(static_cast<std::size_t>(widths[i] - VisibleWidth(row.cells[i])), ' ');
		CONS_Printf("%s\n", line.c_str());
	}
}

void Command_ResetCamera_f()
{
	const int32_t player = g_localplayers[0];
	if (player >= 0 && player < MAXPLAYERS && playeringame[player])
		P_ResetCamera(&players[player], &camera[0]);
}

void Command_Playintro_f()
{
	if (!netgame)
		F_StartIntro();
}
} // namespace

void D_RegisterViewCommands()
{
	COM_AddDebugCommand("view", Command_View_f);
	COM_AddCommand("view2", Command_View_f);
	COM_AddCommand("view3", Command_View_f);
	COM_AddCommand("view4", Command_View_f);
	COM_AddCommand("setviews", Command_SetViews_f);
	COM_AddDebugCommand("displayplayer", Command_Displayplayer_f);
	COM_AddDebugCommand("resetcamera", Command_ResetCamera_f);
	COM_AddCommand("playintro", Command_Playintro_f);
}
