// What damage did to a player, read from its effects: the pain fields of the
// player's record and its respawn.
#pragma once

#include <cstddef>

#include "playsim/d_player.h"
#include "playsim/p_inter.h"

namespace yrvo::test
{
class DamageSeen
{
public:
	explicit DamageSeen(const player_t *player) : player_(player), before_(*player) {}
	// The kind the effects show since construction: a dead player DMG_INSTAKILL,
	// a respawn DMG_DEATHPIT, a tumble DMG_TUMBLE, a stumble DMG_STUMBLE, a
	// spin-out DMG_NORMAL; -1 when nothing happened.
	int Kind() const
	{
		if (player_->playerstate == PST_DEAD)
			return DMG_INSTAKILL;
		if (player_->respawn.freshstart && !before_.respawn.freshstart)
			return DMG_DEATHPIT;
		const bool bounced = player_->tumblebounces != before_.tumblebounces ||
			player_->tumbleheight != before_.tumbleheight;
		if (bounced && player_->tumblebounces)
			return player_->tumbleheight == 20 && player_->tumblebounces == 2 ? DMG_STUMBLE : DMG_TUMBLE;
		if (player_->spinouttimer > before_.spinouttimer || player_->spinouttype != before_.spinouttype)
			return DMG_NORMAL;
		return -1;
	}

private:
	const player_t *player_;
	player_t before_;
};
} // namespace yrvo::test
