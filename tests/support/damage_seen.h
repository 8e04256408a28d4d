// What damage did to a player, read from its effects: the zuda model's
// responses noted on the call trace (which must be on) and the player's record.
#pragma once

#include <string>

#include "core/calltrace.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"

namespace yrvo::test
{
class DamageSeen
{
public:
	explicit DamageSeen(const player_t *player)
		: player_(player), spins_(CallTrace_Count("K_SpinPlayer")), stumbles_(CallTrace_Count("K_StumblePlayer")),
		  respawns_(CallTrace_Count("K_DoIngameRespawn")), tumbles_(CallTrace_Count("K_TumblePlayer"))
	{
	}
	// The kind the effects show since construction: a dead player DMG_INSTAKILL,
	// a respawn DMG_DEATHPIT, a tumble DMG_TUMBLE, a stumble DMG_STUMBLE, a
	// spin-out DMG_NORMAL; -1 when nothing happened.
	int Kind() const
	{
		if (player_->playerstate == PST_DEAD)
			return DMG_INSTAKILL;
		if (CallTrace_Count("K_DoIngameRespawn") > respawns_)
			return DMG_DEATHPIT;
		if (CallTrace_Count("K_TumblePlayer") > tumbles_)
			return DMG_TUMBLE;
		if (CallTrace_Count("K_StumblePlayer") > stumbles_)
			return DMG_STUMBLE;
		if (CallTrace_Count("K_SpinPlayer") > spins_)
			return DMG_NORMAL;
		return -1;
	}

private:
	const player_t *player_;
	std::size_t spins_, stumbles_, respawns_, tumbles_;
};
} // namespace yrvo::test
