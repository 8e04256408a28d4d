// The Derurize's rebound: a broken Derurize bursts into four pieces. Three
// vanish once their burst is over; the fourth flies back to the thrower,
// circles it and gives the Derurize back once the thrower's item slot is free.
#include <algorithm>
#include <cstdlib>

#include "info/info.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{

using behave::Gone;

// The piece's threshold: the one that returns, the ones that only burst, the returned one circling its thrower.
constexpr int32_t kReturning = 0, kBurst = 1, kCaught = 2;
constexpr int32_t kGiveDelay = 17, kFadeTics = 10;
constexpr binangle_t kCircleStep = 0x147AE147; // 28.8 degrees

fixed16_t CentreZ(const mobj_t *mo)
{
	return mo->z + mo->height / 2;
}

void Fade(mobj_t *piece)
{
	piece->fuse = kFadeTics;
	piece->destscale = 0;
	piece->scalespeed = std::max<fixed16_t>(1, piece->scale / 8);
}

bool SlotFree(const player_t *player)
{
	return (player->itemtype == KITEM_NONE || player->itemtype == KITEM_DERURIZE) && !player->roulette.active &&
		player->instawhipcharge == 0;
}

// Once the thrower's slot is free for the piece's delay, the thrower has its Derurize back.
void GiveBack(mobj_t *piece, mobj_t *thrower)
{
	player_t *player = thrower->player;
	if (!player)
	{
		Fade(piece);
		return;
	}
	if (!SlotFree(player))
		return;
	const int32_t waited = piece->reactiontime;
	behave::CountDown(piece->reactiontime);
	if (waited > 1)
		return;
	player->itemtype = KITEM_DERURIZE;
	player->itemamount++;
	if (player->roundconditions.derurizestate == 1)
		player->roundconditions.derurizestate = 0;
	K_ZudaSound(thrower, "sfx_mbs54", 255);
	Fade(piece);
}

void Circle(mobj_t *piece, const mobj_t *thrower)
{
	const fixed16_t reach = 2 * (thrower->radius + piece->radius);
	P_MoveOrigin(piece, thrower->x - FixedMul(reach, behave::Cos(piece->angle)),
		thrower->y - FixedMul(reach, behave::Sin(piece->angle)), CentreZ(thrower) - piece->height / 2);
	piece->angle -= kCircleStep;
}

void FlyBack(mobj_t *piece, const mobj_t *thrower)
{
	const fixed16_t step = 128 * mapobjectscale;
	const fixed16_t rise = CentreZ(thrower) - CentreZ(piece);
	const fixed16_t distance = FixedHypot(R_PointToDist2(piece->x, piece->y, thrower->x, thrower->y), rise);
	if (distance > step)
	{
		piece->angle = R_PointToAngle2(piece->x, piece->y, thrower->x, thrower->y);
		P_InstaThrust(piece, piece->angle, step);
		piece->momz = rise / 4;
		const fixed16_t left = std::abs(piece->scale - piece->destscale) / std::max<fixed16_t>(1, distance / step);
		piece->scalespeed = std::max(piece->scalespeed, left);
		if (!piece->movefactor)
		{
			K_ZudaSound(piece, "sfx_grbnd1", 127);
			piece->movefactor = 1;
		}
	}
	else
	{
		piece->threshold = kCaught;
		K_ZudaSound(piece, "sfx_grbnd2", 127);
		piece->momx = piece->momy = piece->momz = 0;
	}
	behave::Ghost(piece, 0, 8);
}

// The returning and returned piece shimmers: every other tic one of its sprite scales is stretched.
void Shimmer(mobj_t *piece)
{
	piece->spritexscale = piece->spriteyscale = FRACUNIT;
	if (leveltime & 1)
		return;
	if (leveltime & 2)
		piece->spriteyscale = 3 * FRACUNIT;
	else
		piece->spritexscale = 3 * FRACUNIT;
}

} // namespace

void Obj_SpawnDerurIzeRebound(mobj_t *derurize, mobj_t *thrower)
{
	if (Gone(derurize) || Gone(thrower))
		return;
	const uint16_t color = thrower->player && !Gone(thrower->player->mo) ? thrower->player->mo->color : thrower->color;
	const bool grown = !(gametyperules & GTR_BUMPERS) || battleprisons;
	for (int32_t i = 0; i < 4; i++)
	{
		mobj_t *piece = P_SpawnMobj(derurize->x, derurize->y, derurize->z + thrower->height / 2, MT_DERURIZE_REBOUND);
		if (Gone(piece))
			continue;
		piece->color = color;
		piece->angle = static_cast<binangle_t>(i) * ANGLE_45;
		if (grown)
		{
			piece->destscale = 2 * piece->scale;
			P_SetScale(piece, piece->destscale);
		}
		piece->reactiontime = kGiveDelay;
		piece->threshold = i == 0 ? kReturning : kBurst;
		piece->movefactor = 0;
		P_SetTarget2(&piece->target, thrower);
		if (i == 0)
			P_SetMobjState(piece, S_DERURIZE_RETURNING); // shrinks toward half size on its way
	}
}

void Obj_DerurIzeReboundThink(mobj_t *piece)
{
	mobj_t *thrower = piece->target;
	if (Gone(thrower))
	{
		P_RemoveMobj(piece);
		return;
	}
	if (piece->threshold == kBurst)
	{
		if (piece->sprite == states[S_DERURIZE_WAITING].sprite)
			P_RemoveMobj(piece);
		return;
	}
	if (piece->threshold == kCaught)
	{
		if (!piece->fuse)
			GiveBack(piece, thrower);
		Circle(piece, thrower);
	}
	else if (piece->state == &states[S_DERURIZE_RETURNING])
		FlyBack(piece, thrower);
	if (!Gone(piece))
		Shimmer(piece);
}
