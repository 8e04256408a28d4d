// The slots of the bots in the game, lowest first.
#pragma once

#include <cstdint>
#include <vector>

#include "playsim/d_player.h"

namespace yrvo::test
{

inline std::vector<int32_t> BotSlots()
{
	std::vector<int32_t> slots;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && players[slot].bot)
			slots.push_back(slot);
	return slots;
}

} // namespace yrvo::test
