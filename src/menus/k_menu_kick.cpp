// The player list of the pause menu: an administrator kicks or bans from it,
// any player picks the target of a kick vote on it.
#include <iterator>

#include "audio/s_sound.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"

namespace
{
// One handler item takes all the input for a list of 16 slots in two columns of 8. The mode chosen
// on opening decides whether confirm kicks or calls a vote; both paths check the target again when
// the button is pressed, and a refusal shakes the list and leaves it open.
constexpr int32_t kSoundBeep = 413, kSoundBounce = 445;
constexpr uint8_t kRefusedShake = 8, kKickShake = 12, kBanShake = 16;
constexpr uint8_t kSlots = 16, kColumn = 8;

void M_PlayerKickHandler(int32_t choice);

const menuitem_t PAUSE_KickHandler[] = {
	{MIK_HANDLER, nullptr, nullptr, nullptr, M_PlayerKickHandler, 0, 0},
};

void Refuse()
{
	playerkickmenu.poke = kRefusedShake;
	S_StartSound(nullptr, kSoundBounce);
}

// An empty slot, one of this machine's players and the host's player are never targets.
bool Targetable(int32_t slot)
{
	// The range test comes first because it guards the array reads after it.
	return slot < MAXPLAYERS && playeringame[slot] && !P_IsMachineLocalPlayer(&players[slot]) && slot != serverplayer;
}

void MoveCursor(const menuplayercmd_t &cmd)
{
	uint8_t &player = playerkickmenu.player;
	// With two columns, left and right are the same step: slot 3 goes to 11 and back.
	if (cmd.horizontal != 0)
		player = static_cast<uint8_t>((player + kColumn) % kSlots);
	else
	{
		// Adding 7 instead of subtracting 1 keeps the remainder from going negative, so up from
		// slot 8 wraps to 15.
		const int32_t row = (player % kColumn + (cmd.vertical > 0 ? 1 : kColumn - 1)) % kColumn;
		player = static_cast<uint8_t>(player / kColumn * kColumn + row);
	}
	S_StartSound(nullptr, kSoundBeep);
	M_SetMenuDelay(0);
}

void Kick(uint8_t reason, uint8_t shake)
{
	const int32_t target = playerkickmenu.player;
	// Rights are tested here too, since adminpowered was only set when the menu opened.
	if (!Targetable(target) || !(consoleplayer == serverplayer || IsPlayerAdmin(consoleplayer)))
		return Refuse();
	playerkickmenu.poke = shake;
	SendKick(target, reason);
}

void CallVoteOn()
{
	const int32_t target = playerkickmenu.player;
	if (!Targetable(target) || !K_MinimalCheckNewMidVote(menucallvote) || IsPlayerAdmin(target))
		return Refuse();
	// The menus close only after every check has passed.
	M_ClearMenus(true);
	K_SendCallMidVote(menucallvote, target);
}

void M_PlayerKickHandler(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.horizontal != 0 || cmd.vertical != 0)
		return MoveCursor(cmd);
	if (M_MenuBackPressed(0))
	{
		M_GoBack(0);
		M_SetMenuDelay(0);
		return;
	}
	const bool kick = M_MenuConfirmPressed(0);
	// Confirm wins over extra, and extra does nothing in vote mode.
	const bool ban = !kick && playerkickmenu.adminpowered && M_MenuExtraPressed(0);
	if (!kick && !ban)
		return;
	M_SetMenuDelay(0);
	if (!playerkickmenu.adminpowered)
		return CallVoteOn();
	if (kick)
		Kick(KICKREASON_KICKED, kKickShake);
	else
		Kick(KICKREASON_BANNED, kBanShake);
}

void M_KickHandlerTick()
{
	playerkickmenu.ticker++;
	if (playerkickmenu.poke > 0)
		playerkickmenu.poke--;
}
} // namespace

playerkickmenu_t playerkickmenu;
int32_t menucallvote = MVT_KICK;

menudef_t PAUSE_KickHandlerDef = {static_cast<int16_t>(std::size(PAUSE_KickHandler)), &PAUSE_MainDef, 0,
	PAUSE_KickHandler, 0, 0, 0, 0, 0, nullptr, 0, 0, M_DrawKickHandler, nullptr, M_KickHandlerTick, nullptr, nullptr,
	nullptr};

void M_KickHandler(int32_t choice)
{
	playerkickmenu.adminpowered = choice != -1;
	// The way back is taken from currentMenu before the switch to this menu.
	PAUSE_KickHandlerDef.previous = currentMenu;
	M_SetupNextMenu(&PAUSE_KickHandlerDef, true);
}

void M_ResetKickHandler()
{
	playerkickmenu = {};
	menucallvote = MVT_KICK;
	PAUSE_KickHandlerDef.previous = &PAUSE_MainDef;
}
