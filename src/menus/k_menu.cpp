// The menu engine: sees input events before the game, runs the current screen
// once a tic, moves the cursor, runs rows by kind and moves between screens.
#include "menus/k_menu.h"

#include <fmt/format.h>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "info/info_wipes.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_online.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/d_player.h"
#include "screen/screen.h"
#include "state/g_state.h"

// Events and tics meet here through shared state. M_Responder takes events as they arrive, keeps
// the latest key in menuKey and decides whether the game may see the event. M_Ticker later
// advances a running transition, then gives the tic to the message box, text entry or the current
// screen, in that order of priority. The flag noFurtherInput is the gate between the two:
// shortcuts, confirmations and transitions shut it, and a later tic opens it again. Moves between
// screens go through M_SetupNextMenu, which either switches at once or fills menutransition and
// leaves TickTransition to finish.
menudef_t *currentMenu = &MAIN_ProfilesDef;
int16_t itemOn = 0;
menudef_t *restoreMenu = nullptr;
bool menuwipe = false;
int32_t menuKey = -1;
int16_t skullAnimCounter = 8;
menutransition_t menutransition;

namespace
{
// M_Ticker works this out anew each tic: false with the menu closed, otherwise whatever
// TickTransition decides. A shortcut or confirm that sets it therefore blocks input until the next
// tic, unless a transition or wipe holds it longer.
bool noFurtherInput = false;

constexpr int32_t kMenuBeep = 413;

bool Silent(const menudef_t *menu)
{
	// A null menu counts as not silent, so Beep still sounds for it.
	return menu && (menu->flags & MENUF_SILENT);
}

void Beep(const menudef_t *menu)
{
	if (!Silent(menu))
		S_StartSound(nullptr, kMenuBeep);
}

const menuitem_t *CurrentItem()
{
	// itemOn can be out of range for the screen, so callers must be ready for null.
	if (!currentMenu || !currentMenu->items || itemOn < 0 || itemOn >= currentMenu->itemcount)
		return nullptr;
	return &currentMenu->items[itemOn];
}

bool IsSpacer(const menuitem_t &item)
{
	return (item.status & MIK_MASK) == MIK_SPACER;
}

// The fade to black between screens of the menu-only state.
void WipeToBlack()
{
	menuwipe = true;
	M_FlipZudaGamemodeMenu(false);
	// The start picture has to be taken before the black fill and the end picture after it;
	// otherwise there would be nothing to fade between.
	F_WipeStartScreen();
	V_DrawFill(0, 0, 320, 200, 31);
	F_WipeEndScreen();
	F_RunWipe(6, wipedefs[6], false, "FADEMAP0", false, false);
}

// F11 and F3 act in every state; true when the event was one of them.
bool GlobalShortcut(const inputevent_t *ev)
{
	if (ev->type != ev_keydown || ev->data2)
		return false;
	if (ev->data1 == KEY_F11)
	{
		CV_AddValue(&cv_fullscreen, 1);
		return true;
	}
	if (ev->data1 == KEY_F1 + 2)
	{
		CV_SetValue(&cv_showhud, cv_showhud.value == 0 ? 1 : 0);
		return true;
	}
	return false;
}

bool MenuIgnoresEvents()
{
	// The range test relies on the order of the game state enumeration: a state placed between
	// GS_CREDITS and GS_CUTSCENE is ignored here too.
	return dedicated || demo.attract == DEMO_ATTRACT_TITLE || (gamestate >= GS_CREDITS && gamestate <= GS_CUTSCENE) ||
		noFurtherInput;
}

// A local player's gamepad went away on the menu-only state: back to the title.
void GamepadRemoved(const inputevent_t *ev)
{
	const int32_t owner = G_GetPlayerForDevice(ev->device);
	if (owner < 0)
		return;
	// Every local player loses the device assignment, not just the owner, which is why the owner
	// is looked up first. Owners count from 0, so owner 0 is reported as Player 1.
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		G_SetDeviceForPlayer(p, -1);
	CONS_Alert(ALERT_NOTICE, "Player %d's assigned gamepad was removed. Returning to the title screen.\n", owner + 1);
	D_StartTitle();
}

// Local players holding L, R, A and start together ask to spectate; true when player 0 did.
bool SpectateChord()
{
	bool first = false;
	// splitscreen counts the players beyond the first, so a value of 1 checks players 0 and 1.
	for (int32_t p = 0; p <= splitscreen && p < MAXSPLITSCREENPLAYERS; p++)
	{
		const int32_t num = g_localplayers[p];
		if (num < 0 || num >= MAXPLAYERS || players[num].spectator)
			continue;
		if (!(G_PlayerInputDown(p, gc_l, 0) && G_PlayerInputDown(p, gc_r, 0) && G_PlayerInputDown(p, gc_a, 0) &&
				G_PlayerInputDown(p, gc_start, 0)))
			continue;
		// The first player's command has no number and the others carry theirs counted from 1: p =
		// 1 queues "changeteam2 spectator".
		if (p == 0)
		{
			COM_BufAddText("changeteam spectator\n");
			first = true;
		}
		else
			COM_BufAddText(fmt::format("changeteam{} spectator\n", p + 1).c_str());
	}
	return first;
}

// The closed menu's own keys: retry in time attack, spectating, start opens the menu.
bool ClosedMenuShortcuts()
{
	// Shut first, then reopened on each path where no shortcut fired. Left shut, it makes
	// MenuIgnoresEvents turn away further events, so one press cannot fire a shortcut twice before
	// the next tic.
	noFurtherInput = true;
	if (CON_Ready())
	{
		noFurtherInput = false;
		return false;
	}
	if (gamestate == GS_LEVEL && !demo.playback)
	{
		if (modeattacking && G_PlayerInputDown(0, gc_y, MAXSPLITSCREENPLAYERS))
		{
			M_TryAgain(0);
			return true;
		}
		// Start is part of the chord, so this comes before the start test below and returns;
		// otherwise asking to spectate would open the menu as well.
		if (G_GametypeHasSpectators() && SpectateChord())
		{
			noFurtherInput = false;
			return false;
		}
	}
	if (G_PlayerInputDown(0, gc_start, MAXSPLITSCREENPLAYERS) && !chat_on)
	{
		M_StartControlPanel();
		return true;
	}
	noFurtherInput = false;
	return false;
}
} // namespace

bool M_NoFurtherInput()
{
	return noFurtherInput;
}

// The values repeat the initialisers at the top and must be kept in step with them. The input gate
// is not touched; M_ResetMenuEngine does that.
void M_ResetMenuNavigation()
{
	currentMenu = &MAIN_ProfilesDef;
	itemOn = 0;
	restoreMenu = nullptr;
	menuwipe = false;
	menuKey = -1;
	skullAnimCounter = 8;
	menutransition = {};
}

void M_ResetMenuEngine()
{
	noFurtherInput = false;
}

// ---------------------------------------------------------------- responder

bool M_Responder(inputevent_t *ev)
{
	// Tested before the gate, so these keys still work in states where the menu ignores everything
	// else.
	if (GlobalShortcut(ev))
		return true;
	if (MenuIgnoresEvents())
		return false;
	if (gamestate == GS_MENU && ev->type == ev_gamepad_device_removed)
		GamepadRemoved(ev);
	// Key 0 and codes from 256 up are not stored. If several keys go down before the next tic, the
	// last one wins.
	if (ev->type == ev_keydown && ev->data1 > 0 && ev->data1 < 256)
		menuKey = ev->data1;
	// While a control is being bound, the event belongs to the binding, even if it would otherwise
	// work the menu.
	if (optionsmenu.bind_timer)
	{
		M_MapProfileControl(ev);
		return true;
	}
	if (menuactive)
		return true;
	return ClosedMenuShortcuts();
}

// ---------------------------------------------------------------- moving between screens

void M_ResetScreen(menudef_t &screen, menudef_t *previous)
{
	screen.lastitem = 0;
	screen.previous = previous;
}

void M_SetupNextMenu(menudef_t *menu, bool notransition)
{
	if (!notransition)
	{
		// Starts only the outgoing phase: currentMenu stays as it is, and neither screen's open or
		// close routine runs until TickTransition calls back with notransition set. That flag also
		// keeps the call from starting another transition.
		if (currentMenu && menu && currentMenu->transitiongroup == menu->transitiongroup && currentMenu->transitiontics)
		{
			menutransition = {0, currentMenu->transitiontics, currentMenu, menu, false};
			return;
		}
		if (gamestate == GS_MENU)
			WipeToBlack();
	}
	if (currentMenu && currentMenu != menu && currentMenu->closeroutine && !currentMenu->closeroutine())
		return;
	// Runs while currentMenu still names the old screen and before the cursor is placed, so an
	// open routine can change lastitem and have it honoured.
	if (menu->openroutine)
		menu->openroutine();
	currentMenu = menu;
	// The remembered row is clamped to the table: lastitem 7 on a screen of 5 rows gives row 4,
	// and an empty screen gives 0 rather than -1.
	itemOn = std::max<int16_t>(0, std::min<int16_t>(menu->lastitem, static_cast<int16_t>(menu->itemcount - 1)));
	if (menu->items && menu->itemcount > 0 && IsSpacer(menu->items[itemOn]))
		for (int16_t i = 0; i < menu->itemcount; i++)
			if (!IsSpacer(menu->items[i]))
			{
				itemOn = i;
				break;
			}
	M_UpdateMenuBGImage(0);
	M_PlayMenuJam();
	if (gamestate == GS_MENU)
		DRPC_UpdatePresence();
}

void M_GoBack(int32_t)
{
	// Kept because M_SetupNextMenu may replace currentMenu, while the sound at the end must follow
	// the flags of the screen being left.
	menudef_t *const left = currentMenu;
	noFurtherInput = true;
	left->lastitem = itemOn;
	if (left->previous)
	{
		if (!G_GamestateUsesLevel() && netgame && multiplayer)
			netgame = multiplayer = false;
		M_SetupNextMenu(left->previous, false);
	}
	else if (gamestate == GS_LEVEL || M_GameTrulyStarted())
		M_ClearMenus(true);
	else
		M_QuitYRVO(-1);
	Beep(left);
}

namespace
{
// Steps the cursor until a selectable row or back where it began; false when
// a screen without wrapping would have wrapped.
bool MoveCursor(int32_t step)
{
	// Spacers are stepped over. With 5 rows and the cursor on 4, a step of 1 gives 5, which wraps
	// to 0; if row 0 is a spacer the loop goes on to 1. Coming back to the start ends the loop, so
	// a screen with a single selectable row cannot hang it.
	menudef_t *const menu = currentMenu;
	if (!menu || !menu->items || menu->itemcount <= 0)
		return false;
	const int16_t start = itemOn;
	if (const menuitem_t *item = CurrentItem(); item && (item->status & MIK_MASK) == MIK_CVAR &&
		(item->status & MCV_MASK) == MCV_RESETONLEAVE && item->action.cvar)
		item->action.cvar->value = 0;
	do
	{
		int32_t next = itemOn + step;
		if (next < 0 || next >= menu->itemcount)
		{
			if (menu->flags & MENUF_NOWRAP)
			{
				// The loop may already have moved itemOn onto spacers near the end, so the
				// starting row has to be restored.
				itemOn = start;
				return false;
			}
			next = next < 0 ? menu->itemcount - 1 : 0;
		}
		itemOn = static_cast<int16_t>(next);
	} while (itemOn != start && IsSpacer(menu->items[itemOn]));
	M_UpdateMenuBGImage(0);
	M_FlipZudaGamemodeMenu(true);
	return true;
}
} // namespace

bool M_NextOpt()
{
	return MoveCursor(1);
}

bool M_PrevOpt()
{
	return MoveCursor(-1);
}

// ---------------------------------------------------------------- the tic

namespace
{
void TickTransition()
{
	menutransition_t &t = menutransition;
	// With no transition running, input stays blocked only while a wipe is pending.
	if (t.tic == 0 && t.target == 0)
	{
		noFurtherInput = menuwipe;
		return;
	}
	noFurtherInput = true;
	// Moves one step towards the target in either direction. With 5 tics out and 3 in, the fifth
	// call reaches 5, switches screens and sets tic to 3; three more calls bring it to 0. Input
	// opens on the call after that.
	t.tic = static_cast<int16_t>(t.tic + (t.tic < t.target ? 1 : -1));
	if (t.tic != t.target)
		return;
	if (t.incoming || !t.to || t.to == currentMenu)
	{
		M_FlipZudaGamemodeMenu(true);
		t = {};
		return;
	}
	if (t.from && t.from->transitiongroup == t.to->transitiongroup && t.to->transitiontics)
	{
		t.tic = t.to->transitiontics;
		t.target = 0;
		t.incoming = true;
		M_SetupNextMenu(t.to, true);
		return;
	}
	// Copied out first, because clearing t also clears t.to. The transition is cleared before the
	// switch so the next tic sees none running.
	menudef_t *const to = t.to;
	t = {};
	if (gamestate == GS_MENU)
		WipeToBlack();
	M_SetupNextMenu(to, true);
}

// Marks a submenu row as having something to confirm.
void EntersSubmenu(int32_t) {}

// The routine the dispatch runs for a row; null when the row has none.
void (*RowRoutine(const menuitem_t &item))(int32_t)
{
	// Text rows give null because TextRowInput deals with them. Submenu rows give the empty
	// EntersSubmenu merely as a non-null mark: Confirm stops at null, then enters the submenu by
	// the row's kind without calling the routine.
	switch (item.status & MIK_MASK)
	{
	case MIK_CVAR: return (item.status & MCV_MASK) == MCV_TEXT ? nullptr : M_ChangeCvar;
	case MIK_CALL:
	case MIK_ARROWS: return item.action.routine;
	case MIK_SUBMENU: return item.action.submenu ? EntersSubmenu : nullptr;
	default: return nullptr;
	}
}

// A text row: A opens text entry, C puts the default back; true when handled.
bool TextRowInput(const menuitem_t &item)
{
	if (M_MenuConfirmPressed(0))
	{
		const uint32_t limit = item.action.cvar == &cv_dummyprofilename ? 6 : 32;
		M_OpenVirtualKeyboard(limit, M_QueryCvarAction, nullptr);
		return true;
	}
	// After a reset the result is still false, so cursor movement is read in the same tic. The
	// row's routine is null, so DispatchInput does not act on C a second time.
	if (M_MenuExtraPressed(0))
	{
		Beep(currentMenu);
		M_ChangeCvar(-1);
		M_SetMenuDelay(0);
	}
	return false;
}

void Confirm(const menuitem_t &item, void (*routine)(int32_t))
{
	noFurtherInput = true;
	// Saved before the routine runs, since that may leave this screen; coming back then lands on
	// the same row.
	currentMenu->lastitem = itemOn;
	if (!routine)
	{
		M_SetMenuDelay(0);
		return;
	}
	Beep(currentMenu);
	const uint16_t kind = item.status & MIK_MASK;
	// The kind must be checked along with the flag: MIF_NOTMODIFIED is 0x200, the same bit as
	// MCV_SLIDER, so a slider row would otherwise look like a restricted one.
	if ((kind == MIK_CALL || kind == MIK_SUBMENU) && (item.status & MIF_NOTMODIFIED) && majormods)
	{
		M_StartMessage("Modified Game", "This cannot be done with complex addons\nor in a cheated game.");
		return;
	}
	if (kind == MIK_CALL)
		routine(itemOn);
	else if (kind == MIK_ARROWS || kind == MIK_CVAR)
		routine(2);
	else if (kind == MIK_SUBMENU)
		M_SetupNextMenu(item.action.submenu, false);
	M_SetMenuDelay(0);
}

void DispatchInput(int32_t key)
{
	// A screen's own input routine comes first and can take the whole tic, including Back.
	if (currentMenu->inputroutine && currentMenu->inputroutine(key))
		return;
	const menuitem_t *item = CurrentItem();
	void (*routine)(int32_t) = nullptr;
	if (item)
	{
		const uint16_t kind = item->status & MIK_MASK;
		// A handler row is called on each tic that reaches here, pressed or not, and nothing below
		// runs for it. It has to do its own cursor movement, Back and repeat delay.
		if (kind == MIK_HANDLER)
		{
			if (item->action.routine)
				item->action.routine(-1);
			return;
		}
		if (kind == MIK_CVAR && (item->status & MCV_MASK) == MCV_TEXT && TextRowInput(*item))
			return;
		routine = RowRoutine(*item);
	}

	const menuplayercmd_t &cmd = menucmd[0];
	int32_t vertical = cmd.vertical, horizontal = cmd.horizontal;
	// With swapped axes left and right move the cursor, and up, which is -1, is negated to +1 and
	// steps the value right.
	if (currentMenu->flags & MENUF_SWAPAXES)
	{
		vertical = cmd.horizontal;
		horizontal = -cmd.vertical;
	}
	// R and L act as right and left and cancel each other. The sum can reach 2, but just its sign
	// is used below.
	if (cmd.buttons & MENUBTN_R)
		horizontal++;
	if (cmd.buttons & MENUBTN_L)
		horizontal--;

	if (vertical)
	{
		if (vertical > 0 ? M_NextOpt() : M_PrevOpt())
			Beep(currentMenu);
		M_SetMenuDelay(0);
		return;
	}
	const bool steps = item && routine &&
		((item->status & MIK_MASK) == MIK_CVAR || (item->status & MIK_MASK) == MIK_ARROWS);
	// Sideways input ends the tic even on a row that cannot step, so confirm and back are not read
	// together with it.
	if (horizontal)
	{
		if (steps)
		{
			Beep(currentMenu);
			routine(horizontal < 0 ? 0 : 1);
			M_SetMenuDelay(0);
		}
		return;
	}
	if (M_MenuConfirmPressed(0))
	{
		if (item)
			Confirm(*item, routine);
		else
			M_SetMenuDelay(0);
	}
	else if (M_MenuBackPressed(0))
	{
		M_GoBack(0);
		M_SetMenuDelay(0);
	}
	else if (M_MenuExtraPressed(0) && steps)
	{
		Beep(currentMenu);
		routine(-1);
		M_SetMenuDelay(0);
	}
}
} // namespace

void M_Ticker()
{
	HU_TickSongCredits();
	if (!menuactive)
	{
		noFurtherInput = false;
		return;
	}
	// Runs before input is read because it decides the gate for this tic.
	TickTransition();
	for (menuplayercmd_t &cmd : menucmd)
		if (cmd.delay > 0)
			cmd.delay--;
	if (!noFurtherInput)
	{
		// Taken and cleared only with the gate open, so a key pressed during a transition waits
		// for the first tic that accepts input.
		const int32_t key = menuKey;
		menuKey = -1;
		if (menuactive)
		{
			if (menumessage.active)
				M_HandleMenuMessage();
			else if (menutyping.active)
				M_MenuTypingInput(-1);
			else if (menucmd[0].delay == 0 && currentMenu)
				DispatchInput(key);
		}
	}
	// Tested again because the input just handled may have closed the menu or changed the screen.
	// The routine also runs during transitions and under a message box.
	if (menuactive && currentMenu && currentMenu->tickroutine)
		currentMenu->tickroutine();
	if (dedicated)
		return;
	if (--skullAnimCounter <= 0)
		skullAnimCounter = 8;
	if (!G_GamestateUsesLevel())
	{
		if (gamedata)
			gamedata->totalmenutime++;
		if (!M_GameTrulyStarted())
			M_GonerBGTick();
	}
}

// ---------------------------------------------------------------- change handlers

void M_InstallCvarHandlers()
{
	// These links let a changed setting act on its screen: a new add-on search text, for instance,
	// refilters the listing through M_UpdateAddonsSearch.
	CV_SetChangeHandler(cv_serversort, M_SortServerList);
	CV_SetChangeHandler(cv_dummyaddonsearch, M_UpdateAddonsSearch);
	CV_SetChangeHandler(cv_dummygpdifficulty, Dummygpdifficulty_OnChange);
	CV_SetChangeHandler(cv_dummymenuplayer, Dummymenuplayer_OnChange);
	CV_SetChangeHandler(cv_dummyspbattack, CV_SPBAttackChanged);
}
