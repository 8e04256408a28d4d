#include "game/g_build_ticcmd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "kart/k_zuda.h"
#include "lua/lua_script.h"
#include "menus/m_menu.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "sdl/i_video.h"
#include "state/d_netstate.h"

binangle_t localangle[4];
int32_t localsteering[4];
int32_t localaiming[4];

namespace
{
constexpr int32_t MAXPLMOVE = 50;
constexpr int32_t KART_FULLTURN = 800;

bool ConsoleReady()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	return consoleready;
}

bool Typing()
{
	return menuactive || chat_on || ConsoleReady();
}

void MarkTyping(ticcmd_t *cmd)
{
	cmd->flags |= TCF_TYPING;
	if (hu_keystrokes)
		cmd->flags |= TCF_KEYSTROKE;
}

// Whose controls local player localnum (1 to 4) reads, from "1pswap".
int32_t ControlsIndex(int32_t localnum)
{
	const int32_t swap = std::clamp(cv_1pswap.value, 1, MAXSPLITSCREENPLAYERS);
	if (localnum == 1)
		return swap - 1;
	if (localnum == swap)
		return 0;
	return localnum - 1;
}

bool FreeCamera(uint8_t view)
{
	return view < NUMLOCALVIEWS && camera[view].freecam;
}

player_t *LocalPlayer(int32_t localnum)
{
	const int32_t slot = g_localplayers[localnum - 1];
	return slot >= 0 && slot < MAXPLAYERS ? &players[slot] : nullptr;
}

// Radial dead zone with a square law; strengths stay within -1023..1023.
int32_t DeadZoned(int32_t x, int32_t deadzone)
{
	const int32_t d = static_cast<int32_t>(int64_t{deadzone} * JOYAXISRANGE / FRACUNIT);
	const int32_t m = std::abs(x);
	const int32_t q = x * m / JOYAXISRANGE;
	int32_t s;
	if (deadzone >= FRACUNIT && m >= JOYAXISRANGE)
		s = JOYAXISRANGE;
	else if (m <= d)
		s = 0;
	else
		s = (std::min(m, JOYAXISRANGE) - d) * JOYAXISRANGE / (JOYAXISRANGE - d);
	return std::clamp(q * s / JOYAXISRANGE, -JOYAXISRANGE, JOYAXISRANGE);
}
} // namespace

bool TiccmdBuilder::director_input()
{
	if (FreeCamera(viewindex) || !K_DirectorIsAvailable(viewindex))
		return false;
	const int32_t player = controlsindex;
	if (M_MenuButtonPressed(player, MENUBTN_A))
	{
		G_AdjustView(static_cast<uint8_t>(localnum), 1, true);
		K_ToggleDirector(viewindex, false);
	}
	else if (M_MenuButtonPressed(player, MENUBTN_X))
	{
		G_AdjustView(static_cast<uint8_t>(localnum), -1, true);
		K_ToggleDirector(viewindex, false);
	}
	const player_t *lp = LocalPlayer(localnum);
	if (lp && lp->spectator)
	{
		if (G_PlayerInputDown(player, gc_l, 0))
			cmd->buttons |= BT_ATTACK;
		if (M_MenuButtonPressed(player, MENUBTN_R))
			K_ToggleDirector(viewindex, true);
	}
	if (M_MenuButtonPressed(player, MENUBTN_C))
		P_ToggleDemoCamera(viewindex);
	return true;
}

void TiccmdBuilder::read_controls()
{
	const controlreader_t reader = G_ControlReader(controlsindex, 0);
	const auto strength = [&reader](int32_t control) { return G_ReadControlAnalog(reader, control); };
	const auto held = [&reader](int32_t control) { return G_ReadControlDown(reader, control); };
	const player_t *lp = LocalPlayer(localnum);
	const bool freecam = FreeCamera(viewindex);

	stick.x = strength(gc_right) - strength(gc_left);
	if (cv_joyscale[controlsindex].value != 0)
		stick.x = DeadZoned(stick.x, cv_deadzone[controlsindex].value);
	stick.y = strength(gc_down) - strength(gc_up);
	if (encoremode)
		stick.x = -stick.x;
	if (stick.x != 0)
		cmd->turning = static_cast<int16_t>(cmd->turning - stick.x * KART_FULLTURN / JOYAXISRANGE);

	if ((lp && lp->spectator) || objectplacing || freecam)
	{
		if (held(gc_a))
			cmd->buttons |= BT_ACCELERATE;
		if (held(gc_x))
			cmd->buttons |= BT_BRAKE;
		if (held(gc_b))
			cmd->aiming = static_cast<int16_t>(cmd->aiming - stick.y * KART_FULLTURN / JOYAXISRANGE);
		else if (stick.y != 0)
			cmd->forwardmove = static_cast<int8_t>(stick.y < 0 ? MAXPLMOVE : -MAXPLMOVE);
	}
	else
	{
		if (const int32_t v = strength(gc_a))
		{
			cmd->buttons |= BT_ACCELERATE;
			cmd->forwardmove = static_cast<int8_t>(cmd->forwardmove + v * MAXPLMOVE / JOYAXISRANGE);
		}
		if (const int32_t v = strength(gc_x))
		{
			cmd->buttons |= BT_BRAKE;
			cmd->forwardmove = static_cast<int8_t>(cmd->forwardmove - v * MAXPLMOVE / JOYAXISRANGE);
		}
		if (stick.y != 0)
		{
			cmd->throwdir = static_cast<int16_t>(cmd->throwdir - stick.y * KART_FULLTURN / JOYAXISRANGE);
			if (cv_litesteer[localnum - 1].value && stick.y >= JOYAXISRANGE && std::abs(cmd->turning) == KART_FULLTURN)
				cmd->turning = static_cast<int16_t>(cmd->turning / 2);
		}
	}

	struct ButtonControl
	{
		int32_t control;
		uint16_t buttons;
	};
	static const ButtonControl buttons[] = {
		{gc_r, BT_DRIFT},
		{gc_c, BT_ACCELERATE | BT_DRIFT | BT_BRAKE},
		{gc_l, BT_ATTACK},
		{gc_b, BT_REARVIEW},
		{gc_z, BT_DIALOGUE},
		{gc_luaa, BT_LUAA},
		{gc_luab, BT_LUAB},
		{gc_luac, BT_LUAC},
	};
	for (const ButtonControl &b : buttons)
		if (held(b.control))
			cmd->buttons |= b.buttons;
	if (held(gc_y))
		cmd->buttons |= freecam ? BT_RESPAWNPRESS : BT_RESPAWNPRESS | BT_ACCELERATE | BT_BRAKE;
}

namespace
{
// Script changes are held to the command's ranges.
void ClampCommand(ticcmd_t *cmd)
{
	cmd->forwardmove = static_cast<int8_t>(std::clamp<int32_t>(cmd->forwardmove, -MAXPLMOVE, MAXPLMOVE));
	cmd->turning = static_cast<int16_t>(std::clamp<int32_t>(cmd->turning, -KART_FULLTURN, KART_FULLTURN));
	cmd->throwdir = static_cast<int16_t>(std::clamp<int32_t>(cmd->throwdir, -KART_FULLTURN, KART_FULLTURN));
}

// Steering follows the command for each elapsed tic; the views showing the player turn once.
void TurnViews(const TiccmdBuilder &builder, player_t *player, int32_t playernum)
{
	if (builder.tics < 1)
		return;
	int32_t &steering = localsteering[builder.localnum - 1];
	int32_t turn = 0;
	for (int32_t i = 0; i < builder.tics; i++)
	{
		steering = K_UpdateSteeringValue(steering, builder.cmd->turning);
		turn = K_GetZudaTurnValue(player, steering);
	}
	for (int32_t view = 0; view <= r_splitscreen; view++)
		if (displayplayers[view] == playernum)
			localangle[view] += static_cast<binangle_t>(turn) << 16;
}
} // namespace

void G_BuildTiccmd(ticcmd_t *cmd, int32_t tics, int32_t localnum)
{
	if (localnum < 1 || localnum > MAXSPLITSCREENPLAYERS)
		return;
	const int32_t playernum = g_localplayers[localnum - 1];
	if (playernum < 0 || playernum >= MAXPLAYERS)
		return;
	player_t *player = &players[playernum];
	TiccmdBuilder builder{cmd, tics, localnum, 0, ControlsIndex(localnum), {0, 0}};
	builder.viewindex = std::min<uint8_t>(G_PartyPosition(playernum), MAXSPLITSCREENPLAYERS - 1);

	if (demo.playback || FreeCamera(builder.viewindex) || player->spectator)
	{
		std::memset(cmd, 0, sizeof *cmd);
		if (Typing())
		{
			MarkTyping(cmd);
			return;
		}
		if (builder.director_input())
			return;
		builder.read_controls();
		if (FreeCamera(builder.viewindex) && M_MenuButtonPressed(builder.controlsindex, MENUBTN_C))
			P_ToggleDemoCamera(builder.viewindex);
		return;
	}

	if (paused || P_AutoPause())
		return;
	std::memset(cmd, 0, sizeof *cmd);
	if (gamestate == GS_LEVEL && player->playerstate == PST_REBORN)
		return;

	bool typing;
	if (Typing())
	{
		MarkTyping(cmd);
		typing = true;
	}
	else
		typing = builder.director_input();
	if (user_hooks.uses_bot_movement(player))
		return;
	if (!typing)
		builder.read_controls();
	cmd->angle = static_cast<uint16_t>(localangle[builder.viewindex] >> 16);

	if (playeringame[consoleplayer] && gamestate == GS_LEVEL)
	{
		LUA_HookTiccmd(player, cmd);
		ClampCommand(cmd);
		cmd->latency = static_cast<uint8_t>(leveltime & 0xFF);
	}

	if (player->playerstate == PST_DEAD)
		return;
	if (player->mo && !P_MobjWasRemoved(player->mo) && (player->mo->hitlag > 0 || P_MobjIsFrozen(player->mo)))
		return;
	TurnViews(builder, player, playernum);
}

void G_CopyTiccmd(ticcmd_t *dest, const ticcmd_t *src, size_t n)
{
	std::memcpy(dest, src, n * sizeof *dest);
}

void G_MoveTiccmd(ticcmd_t *dest, const ticcmd_t *src, size_t n)
{
	for (size_t i = 0; i < n; i++)
	{
		dest[i].forwardmove = src[i].forwardmove;
		dest[i].turning = src[i].turning;
		dest[i].angle = src[i].angle;
		dest[i].throwdir = src[i].throwdir;
		dest[i].aiming = src[i].aiming;
		dest[i].buttons = src[i].buttons;
		dest[i].latency = src[i].latency;
		dest[i].flags = src[i].flags;
		if (!(src[i].flags & TCF_BOT))
			continue;
		dest[i].botturnstep = src[i].botturnstep;
		dest[i].botspindashstep = src[i].botspindashstep;
		dest[i].botitemstep = src[i].botitemstep;
	}
}

namespace
{
constexpr int32_t QUARTER_LIMIT = (1 << 30) - 1;
constexpr int32_t EIGHTY_DEGREES = 0x38E38E39;
} // namespace

int32_t G_ClipAimingPitch(int32_t *aiming)
{
	*aiming = std::clamp(*aiming, -QUARTER_LIMIT, QUARTER_LIMIT);
	return *aiming;
}

int32_t G_SoftwareClipAimingPitch(int32_t *aiming)
{
	*aiming = std::clamp(*aiming, -EIGHTY_DEGREES, EIGHTY_DEGREES);
	return *aiming >> 16;
}

void G_FinalClipAimingPitch(uint32_t *aiming, const player_t *player, bool skybox)
{
	const bool sheared = rendermode == render_soft ||
		(rendermode == render_opengl &&
			(cv_glshearing.value == 1 || (cv_glshearing.value == 2 && R_IsViewpointThirdPerson(player, skybox))));
	const int32_t limit = sheared ? EIGHTY_DEGREES : QUARTER_LIMIT;
	*aiming = static_cast<uint32_t>(std::clamp(static_cast<int32_t>(*aiming), -limit, limit));
}

void G_ResetLocalTiccmdState()
{
	std::fill(std::begin(localangle), std::end(localangle), 0);
	std::fill(std::begin(localsteering), std::end(localsteering), 0);
	std::fill(std::begin(localaiming), std::end(localaiming), 0);
}
