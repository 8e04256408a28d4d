// Karts in a row of fixture rooms: players spawned through the player code,
// placed by start things, and driven one tic at a time.
#pragma once

#include <vector>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim_fixture.h"
#include "world/r_defs.h"
#include "support/engine_states.h"

class PlayerTest : public PlaysimTest
{
protected:
	// Player n spawned and placed on a start at (x, y) in whole units facing angle degrees.
	player_t *AddPlayer(int32_t n, int x, int y, int16_t angle = 0, int32_t arg0 = 0, uint16_t options = 0)
	{
		yrvo::test::JoinPlayer(n);
		mapthing_t start{};
		start.x = static_cast<int16_t>(x);
		start.y = static_cast<int16_t>(y);
		start.angle = angle;
		start.options = options;
		start.args[0] = arg0;
		P_SpawnPlayer(n);
		P_MovePlayerToSpawn(n, &start);
		return &players[n];
	}

	// One level tic: the karts are the players in the game.
	static void RunTic(const std::vector<player_t *> &) { P_Ticker(true); }

	// A command that arrived, holding buttons, with the angle the machine
	// predicted; accelerate and brake move forward and back as the command
	// builder's buttons do.
	static ticcmd_t Command(uint16_t buttons, int16_t turning, uint16_t angle = 0, uint8_t latency = 0)
	{
		ticcmd_t cmd{};
		cmd.buttons = buttons;
		cmd.forwardmove = static_cast<int8_t>(((buttons & BT_ACCELERATE) ? 50 : 0) - ((buttons & BT_BRAKE) ? 50 : 0));
		cmd.turning = turning;
		cmd.angle = angle;
		cmd.latency = latency;
		cmd.flags = TCF_ARRIVED;
		return cmd;
	}
};
