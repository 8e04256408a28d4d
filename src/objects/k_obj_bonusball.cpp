// Bonus balls: a tangerine ball that bobs and blinks where it floats; a kart
// that touches one gets a ring boost, and the ball hides for two seconds. The
// patrolling kind drives back and forth, turning round where it is blocked.
#include <algorithm>

#include "info/info.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"

namespace
{

using behave::Cos;
using behave::Sin;

constexpr uint16_t kTangerine = 33;
constexpr int32_t kHiddenTics = 70, kRingBoost = 30, kBlinkTics = 17;
constexpr binangle_t kBobStep = 0x6AD0090;

// Balls side by side start at different points of their bob.
int32_t BobPhase(const mobj_t *ball)
{
	const int64_t scale = std::max<fixed16_t>(mapobjectscale, 1);
	const int64_t sum = ball->x / scale + ball->y / scale;
	return FixedDiv2(static_cast<fixed16_t>(static_cast<uint32_t>(sum)), 0x2AAAAA);
}

void Bob(mobj_t *ball)
{
	if (ball->extravalue1 > 0 && --ball->extravalue1 == 0)
		ball->renderflags &= ~RF_DONTDRAW;
	const uint32_t t = static_cast<uint32_t>(ball->extravalue2) + leveltime;
	ball->spriteyoffset = FixedMul(8 * FRACUNIT, Sin(t * kBobStep));
	ball->colorized = 1 - static_cast<int32_t>((t / kBlinkTics) & 1);
}

} // namespace

void Obj_ObruBallInit(mobj_t *mo)
{
	mo->extravalue2 = BobPhase(mo);
	mo->color = kTangerine;
	mo->sprzoff = 24 * mapobjectscale;
}

void Obj_PatrolObruBallInit(mobj_t *mo)
{
	Obj_ObruBallInit(mo);
	const fixed16_t speed = mo->info->speed;
	mo->momx = -FixedMul(FixedMul(Cos(mo->angle), speed), mapobjectscale);
	mo->momy = FixedMul(FixedMul(Sin(mo->angle), speed), mapobjectscale);
}

void Obj_ObruBallThink(mobj_t *mo)
{
	Bob(mo);
}

void Obj_PatrolObruBallThink(mobj_t *mo)
{
	if (!P_TryMove(mo, mo->x + mo->momx, mo->y + mo->momy, true, nullptr))
	{
		if (behave::Gone(mo))
			return;
		mo->angle += ANGLE_180;
		mo->momx = -mo->momx;
		mo->momy = -mo->momy;
	}
	Bob(mo);
}

void Obj_ObruBallTouch(mobj_t *ball, mobj_t *toucher)
{
	if (ball->extravalue1 > 0 || !toucher->player)
		return;
	ball->renderflags |= RF_DONTDRAW;
	ball->extravalue1 = kHiddenTics;
	player_t *player = toucher->player;
	player->ringboost = static_cast<uint16_t>(std::min(player->ringboost + kRingBoost, 0xFFFF));
}

void Obj_PatrolObruBallTouch(mobj_t *ball, mobj_t *player)
{
	Obj_ObruBallTouch(ball, player);
}
