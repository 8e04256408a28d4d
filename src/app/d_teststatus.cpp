/*
 * Writes one line of game state to a file per call and flushes it, so a reader outside the program
 * can follow it while it runs. The open file pointer is the on/off switch: while it is null, a
 * write returns before it counts the frame. Opening resets first, so a second open closes the
 * earlier file and restarts the frame count.
 */
#include "app/d_teststatus.h"

#include <cstdint>
#include <cstdio>

#include "console/m_argv.h"
#include "game/g_game.h"
#include "hud/hu_chat.h"
#include "hud/hu_stuff.h"
#include "hud/st_stuff.h"
#include "menus/k_menu.h"
#include "state/m_menustate.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{
std::FILE *statusfile = nullptr;
uint64_t framesdrawn = 0;
} // namespace

void D_OpenTestStatus()
{
	D_ResetTestStatus();
	if (!M_CheckParm("-teststatus") || !M_IsNextParm())
		return;
	// If the open fails the pointer stays null, and status writing is simply off.
	statusfile = std::fopen(M_GetNextParm(), "w");
}

void D_WriteTestStatus()
{
	if (!statusfile)
		return;
	// Counted before printing, so the first line says frame=1.
	framesdrawn++;
	const bool card = G_IsTitleCardAvailable();
	const player_t &player = players[displayplayers[0]];
	std::fprintf(statusfile,
		"frame=%llu gametic=%u state=%d map=%d leveltime=%u starttime=%u card=%d/%d menu=%d/%d paused=%d "
		"item=%d/%d/%d box=%d/%d/%d scores=%d chat=%d/%d\n",
		static_cast<unsigned long long>(framesdrawn), gametic, static_cast<int>(gamestate), gamemap, leveltime,
		starttime, card ? lt_ticker : 0, card ? lt_endtime : 0, menuactive ? 1 : 0, itemOn, paused ? 1 : 0,
		player.itemtype, player.itemamount, player.roulette.active ? 1 : 0, menumessage.active ? 1 : 0,
		menumessage.fade, menumessage.closing, hu_showscores ? 1 : 0, chat_on ? 1 : 0,
		static_cast<int>(chat_nummsg_min));
	// Without the flush the line would wait in the stdio buffer and could reach the reader late or
	// cut in two.
	std::fflush(statusfile);
}

void D_ResetTestStatus()
{
	if (statusfile)
		std::fclose(statusfile);
	statusfile = nullptr;
	framesdrawn = 0;
}
