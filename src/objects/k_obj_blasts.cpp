// What follows hits on duel maps and explosions: the duel bomb rolling back
// and forth until a zuda touches it, and the energy ball bursting out at an
// explosion and shrinking away.
#include <algorithm>

#include "info/info.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "math/m_easing.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_user.h"

namespace
{

// Drives two separate objects. The duel bomb keeps its rolling direction in movedir, which
// Obj_DuelBombInit sets, Obj_DuelBombReverse turns round and Roll makes into momentum, until
// Obj_DuelBombTouch blows it up. The energy ball gets its duration and its largest and smallest
// scales when spawned, and Obj_ZavikKiThink works out its size from them and the tics it has left.
constexpr uint16_t kKetchup = 27;

void Roll(mobj_t *bomb)
{
	P_InstaThrust(bomb, static_cast<binangle_t>(bomb->movedir), FixedMul(bomb->info->speed, bomb->scale));
}

} // namespace

void Obj_DuelBombInit(mobj_t *bomb)
{
	// It rolls at right angles to its facing: a bomb at angle 0 rolls towards 90 degrees and, once
	// reversed, towards 270.
	bomb->movedir = static_cast<int32_t>(bomb->angle + ANGLE_90);
	Roll(bomb);
}

void Obj_DuelBombReverse(mobj_t *bomb)
{
	bomb->movedir = static_cast<int32_t>(static_cast<binangle_t>(bomb->movedir) + ANGLE_180);
	Roll(bomb);
}

void Obj_DuelBombThink(mobj_t *bomb)
{
	// On the ground the full speed is set again, making up for any lost; in the air the bomb keeps
	// the momentum it has.
	if (P_IsObjectOnGround(bomb))
		Roll(bomb);
}

void Obj_DuelBombTouch(mobj_t *bomb, mobj_t *toucher)
{
	player_t *player = toucher->player;
	if (bomb->health <= 0 || toucher->health <= 0 || !player)
		return;
	// These players pass through without setting the bomb off. The invincible, bigger or
	// flame-dashing ones below do set it off, but take no damage.
	if (player->flashing || player->vedevartimer || P_PlayerInPain(player))
		return;
	if (mobj_t *blast = P_SpawnMobjFromMobj(bomb, 0, 0, 0, MT_BOOMEXPLODE))
	{
		blast->momz = 5 * blast->scale;
		blast->color = kKetchup;
	}
	behave::Sound(bomb, bomb->info->attacksound);
	if (!player->invincibilitytimer && !K_IsBigger(toucher, bomb) && !player->flamedash)
		P_DamageMobj(toucher, bomb, bomb, 1, DMG_TUMBLE);
	if (!P_MobjWasRemoved(bomb))
		P_KillMobj(bomb, nullptr, nullptr, 0);
}

mobj_t *Obj_SpawnCustomZavikKi(mobj_t *source, int32_t duration, fixed16_t largest, fixed16_t smallest)
{
	if (duration <= 0 || P_MobjWasRemoved(source))
		return nullptr;
	mobj_t *ball = P_SpawnMobjFromMobj(source, 0, 0, source->height / 2, MT_ZAVIK);
	if (!ball)
		return nullptr;
	P_SetTarget2(&ball->target, source);
	ball->extravalue1 = duration;
	ball->threshold = largest;
	ball->extravalue2 = smallest;
	ball->destscale = largest;
	P_SetScale(ball, largest);
	// Scaling changed the ball's height, so its bottom is set again to keep it centred on the
	// source.
	P_MoveOrigin(ball, ball->x, ball->y, source->z + source->height / 2 - ball->height / 2);
	ball->tics = duration + 2;
	ball->color = source->color;
	ball->colorized = true;
	K_ReduceVFXForEveryone(ball);
	K_ZudaSound(ball, "sfx_cdfm74", 255);
	return ball;
}

mobj_t *Obj_SpawnZavikKi(mobj_t *source, int32_t duration)
{
	return Obj_SpawnCustomZavikKi(source, duration, 64 * mapobjectscale, 0);
}

bool Obj_ZavikKiThink(mobj_t *ball)
{
	if (ball->extravalue1 <= 0)
	{
		P_RemoveMobj(ball);
		return false;
	}
	// t falls from 1 to 0 and the size follows a sine, shrinking slowly at first. For a duration
	// of 20, tics 22 gives t = 1, the largest size; tics 12 gives 0.5, about 71% of the way up
	// from the smallest.
	const fixed16_t t = ball->tics < 3 ? 0 : FixedDiv((ball->tics - 2) * FRACUNIT, ball->extravalue1 * FRACUNIT);
	const fixed16_t middle = ball->z + ball->height / 2;
	ball->destscale = Easing_OutSine(t, ball->extravalue2, ball->threshold);
	P_SetScale(ball, ball->destscale);
	ball->z = middle - ball->height / 2;
	return true;
}
