// The visuals that follow a player's zuda and show what it does: the
// insta-whip with its recharge indicator and refusal sign, the guard's ring
// and body, the guard-break flicker, the charged boost's aura, fall, release
// and extra, and a battle power-up's aura, spinning icon and Mega Barrier.
// Each one's target is its zuda, except the power-up aura and the barrier,
// which keep the player number in extravalue1. None of them collides.
#include <algorithm>
#include <cstdlib>

#include "game/g_game.h"
#include "info/info.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "math/m_easing.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_powerup.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "world/r_defs.h"

namespace
{

using behave::Cos;
using behave::Gone;
using behave::Sin;

// Set in renderflags, whereas kAdditiveFrame below goes into an object's frame; the two bits are
// not interchangeable.
constexpr uint32_t kAdditive = RF_ADD;
constexpr uint32_t kAdditiveFrame = FF_ADD;
constexpr int32_t kParts = 6;
constexpr randclass_t kSparkStream = 3;
// The tangent of 30 degrees: six parts this far out form a hexagon.
constexpr int32_t kTan30 = 2730;
constexpr int32_t kPowerUpSoundTic = 20;

bool OddTic()
{
	return leveltime & 1;
}

void Show(mobj_t *mo, bool shown)
{
	if (shown)
		mo->renderflags &= ~RF_DONTDRAW;
	else
		mo->renderflags |= RF_DONTDRAW;
}

// Sets the target scale along with the present one, so the object does not grow or shrink back
// towards an older target on later tics.
void Scale(mobj_t *mo, fixed16_t scale)
{
	P_SetScale(mo, scale);
	mo->destscale = scale;
}

// On the zuda at its middle height.
void ToMiddle(mobj_t *mo, const mobj_t *zuda)
{
	P_MoveOrigin(mo, zuda->x, zuda->y, zuda->z + zuda->height / 2 - mo->height / 2);
}

// The followed zuda, or none (the follower then leaves).
mobj_t *ZudaOf(mobj_t *mo)
{
	return Gone(mo->target) ? nullptr : mo->target;
}

player_t *PlayerAt(int32_t n)
{
	return n >= 0 && n < MAXPLAYERS && playeringame[n] ? &players[n] : nullptr;
}

// Returns false so that a thinker can remove its object and report it gone in one statement. The
// object must not be written to afterwards, which is why callers of FollowGuard test Gone first.
bool Leave(mobj_t *mo)
{
	P_RemoveMobj(mo);
	return false;
}

// The last n tics of an object's state fade it from first to last tenths of translucency.
void FadeOut(mobj_t *mo, int32_t n, int32_t first, int32_t last)
{
	// Negative tics mean a state without end, which does not fade. With n 10, first 0 and last 9,
	// 10 tics left give 0, 5 give 9 * 5 / 10 = 4, and 1 gives 8.
	if (mo->tics < 0 || mo->tics > n)
		return;
	behave::SetTranslucency(mo, first + (last - first) * (n - mo->tics) / std::max(n, 1));
}

bool OnlyBarrierLeft(uint32_t running)
{
	// Bit 0 stands for FIRSTPOWERUP. An empty mask also passes, but the aura's thinker has already
	// left by then.
	return (running & ~(1u << (POWERUP_BARRIER - FIRSTPOWERUP))) == 0;
}

void AuraSparks(mobj_t *aura, const player_t *player)
{
	if (player->driftcharge <= 0)
		return;
	// Each draw has its own statement because C++ leaves the order of evaluating call arguments
	// open, and the offsets would then depend on the compiler. All four come before the spawn, so
	// a failed spawn uses up as many random numbers as a good one.
	const fixed16_t dx = P_RandomRange(kSparkStream, -40, 40) * aura->scale;
	const fixed16_t dy = P_RandomRange(kSparkStream, -40, 40) * aura->scale;
	const fixed16_t dz = P_RandomRange(kSparkStream, -40, 40) * aura->scale;
	const int32_t frame = P_RandomRange(kSparkStream, 1, 5);
	mobj_t *spark = P_SpawnMobjFromMobjUnscaled(aura, dx, dy, dz, MT_CHARGESPARK);
	if (Gone(spark))
		return;
	spark->frame = (spark->frame & ~FF_FRAMEMASK) | static_cast<uint32_t>(frame);
	spark->renderflags |= kAdditive | RF_FULLBRIGHT;
	Scale(spark, 3 * aura->scale / 2);
}

} // namespace

void Obj_InstaWhipThink(mobj_t *whip)
{
	mobj_t *zuda = ZudaOf(whip);
	if (!zuda)
	{
		P_RemoveMobj(whip);
		return;
	}
	const bool held = whip->flags & MF_NOCLIPTHING;
	// The flag is lifted for the move alone, so the whip moves with thing clipping on, and is put
	// back only if it was set before. The move can remove the whip, hence the test before anything
	// more is written.
	whip->flags &= ~MF_NOCLIPTHING;
	ToMiddle(whip, zuda);
	if (Gone(whip))
		return;
	if (held)
		whip->flags |= MF_NOCLIPTHING;
	P_SetScale(whip, zuda->scale);
	// The angle comes from the fuse, not from a stored turn: each tic off the fuse swings the whip
	// 60 degrees, six of them a full circle. The player's drawn angle and follower take the same
	// angle, so all three spin together.
	whip->angle = zuda->angle + static_cast<binangle_t>(whip->fuse) * ANG60;
	if (player_t *player = zuda->player)
	{
		player->drawangle = whip->angle;
		if (!Gone(player->follower))
			player->follower->angle = whip->angle;
		player->pflags |= PF_GAINAX;
		player->glancedir = -2;
	}
	whip->renderflags |= RF_FULLBRIGHT | RF_NOSPLATBILLBOARD;
	Show(whip, OddTic() && !whip->extravalue2);
}

void Obj_SpawnInstaWhipRecharge(player_t *player, binangle_t angle)
{
	if (!player || Gone(player->mo))
		return;
	mobj_t *zuda = player->mo;
	mobj_t *mark = P_SpawnMobj(zuda->x, zuda->y, zuda->z + zuda->height / 2, MT_INSTAWHIP_RECHARGE);
	if (Gone(mark))
		return;
	P_SetTarget2(&mark->target, zuda);
	mark->eflags &= ~MFE_VERTICALFLIP;
	mark->tics = 1;
	mark->renderflags |= RF_SLOPESPLAT | RF_NOSPLATBILLBOARD;
	mark->movedir = static_cast<int32_t>(angle);
}

void Obj_InstaWhipRechargeThink(mobj_t *mark)
{
	mobj_t *zuda = ZudaOf(mark);
	// The mark lasts as long as the charge does: when instawhipcharge reaches zero, or the zuda or
	// its player is gone, it removes itself.
	if (!zuda || !zuda->player || !zuda->player->instawhipcharge)
	{
		P_RemoveMobj(mark);
		return;
	}
	ToMiddle(mark, zuda);
	if (Gone(mark))
		return;
	if (mark->scale != 2 * zuda->scale)
		Scale(mark, 2 * zuda->scale);
	// movedir holds the offset given at spawn, so the mark keeps its place relative to the zuda's
	// facing as the zuda turns.
	mark->angle = static_cast<binangle_t>(mark->movedir) + zuda->angle;
	mark->renderflags ^= RF_DONTDRAW;
}

void Obj_SpawnInstaWhipReject(player_t *player)
{
	if (!player || Gone(player->mo))
		return;
	mobj_t *zuda = player->mo;
	mobj_t *sign = P_SpawnMobj(zuda->x, zuda->y, zuda->z, MT_INSTAWHIP_REJECT);
	if (Gone(sign))
		return;
	P_SetTarget2(&sign->target, zuda);
	sign->eflags &= ~MFE_VERTICALFLIP;
}

void Obj_InstaWhipRejectThink(mobj_t *sign)
{
	mobj_t *zuda = ZudaOf(sign);
	if (!zuda || !zuda->player || !zuda->player->instawhipcharge)
	{
		P_RemoveMobj(sign);
		return;
	}
	P_MoveOrigin(sign, zuda->x, zuda->y, zuda->z);
	if (Gone(sign))
		return;
	sign->angle = zuda->angle;
	P_SetScale(sign, zuda->scale);
}

namespace
{

// The guard's ring and body: on the zuda, bigger with its spheres, hidden under the Mega Barrier or when not guarding.
bool FollowGuard(mobj_t *part)
{
	// The result says whether the part should show. It is also false when the part was removed
	// here, so a caller must check Gone before touching the part or its target.
	mobj_t *zuda = ZudaOf(part);
	if (!zuda || !zuda->player)
		return Leave(part);
	const player_t *player = zuda->player;
	ToMiddle(part, zuda);
	if (Gone(part))
		return false;
	part->color = zuda->color;
	// Half the zuda's scale with no spheres, and a thirtieth more for each: 15 spheres bring it to
	// about the zuda's own size, 30 to one and a half times.
	Scale(part, zuda->scale / 2 + (zuda->scale / 30) * player->spheres);
	return !K_PowerUpRemaining(player, POWERUP_BARRIER) && K_PlayerGuard(player);
}

} // namespace

void Obj_BlockRingThink(mobj_t *ring)
{
	const bool guarding = FollowGuard(ring);
	if (Gone(ring))
		return;
	ring->angle = ring->target->angle + leveltime * ANG15;
	ring->renderflags |= kAdditive | RF_PAPERSPRITE;
	Show(ring, guarding && OddTic());
}

void Obj_BlockBodyThink(mobj_t *body)
{
	const bool guarding = FollowGuard(body);
	if (Gone(body))
		return;
	body->renderflags |= kAdditive;
	// The body takes the even tics and the ring the odd ones, so the two flicker in turn and are
	// not drawn together.
	Show(body, guarding && !OddTic());
}

void Obj_GuardBreakThink(mobj_t *flicker)
{
	Show(flicker, OddTic());
}

void Obj_ChargeAuraThink(mobj_t *aura)
{
	mobj_t *zuda = ZudaOf(aura);
	// extravalue1 counts the tics since the trick charge ended. It stays 0 while charging, then
	// runs to 9, and the next tic removes the aura.
	if (!zuda || zuda->health <= 0 || aura->destscale <= 1 || !zuda->player || aura->extravalue1 >= 9)
	{
		P_RemoveMobj(aura);
		return;
	}
	const player_t *player = zuda->player;
	ToMiddle(aura, zuda);
	if (Gone(aura))
		return;
	aura->color = zuda->color;
	const fixed16_t base = FixedMul(6 * FRACUNIT / 5, zuda->scale);
	bool shown = true;
	if (aura->extravalue1 == 0 && player->trickcharge)
		Scale(aura, base);
	else
	{
		// Once the count has left 0 this branch runs every tic, even if trickcharge comes back.
		// The aura fades one step a tic and grows by a third of the zuda's scale, from 1.2 times
		// that scale to 4.2 at count 9, showing every second tic.
		const int32_t old = aura->extravalue1++;
		behave::SetTranslucency(aura, aura->extravalue1);
		Scale(aura, base + aura->extravalue1 * (zuda->scale / 3));
		shown = old % 2 != 0;
	}
	// Worked out in 64 bits so that a large charge cannot overflow before the cast wraps it to an
	// angle. A trickcharge of 35 gives 1 + 4 = 5 degrees a tic.
	const int64_t spin = static_cast<int64_t>(player->trickcharge) * ANG1 / 35 + 4 * static_cast<int64_t>(ANG1);
	aura->angle -= static_cast<binangle_t>(spin);
	aura->renderflags |= kAdditive | RF_PAPERSPRITE;
	const bool spawner = aura->extravalue2 != 0;
	// Past the stage 3 value, every fourth tic counted from cvmem hides the aura. Only a part with
	// extravalue2 set puts a flicker in its place, and only such a part throws sparks, so the
	// other parts do not multiply them.
	if (aura->extravalue1 == 0 && player->driftcharge > K_GetZudaDriftSparkValueForStage(player, 3) &&
		(static_cast<int64_t>(leveltime) - aura->cvmem) % 4 == 0)
	{
		shown = false;
		if (spawner)
			if (mobj_t *flicker = P_SpawnMobjFromMobjUnscaled(aura, 0, 0, 0, MT_CHARGEFLICKER); !Gone(flicker))
				Scale(flicker, aura->scale);
	}
	Show(aura, shown);
	if (spawner)
		AuraSparks(aura, player);
}

void Obj_ChargeFallThink(mobj_t *fall)
{
	mobj_t *zuda = ZudaOf(fall);
	if (!zuda)
	{
		P_RemoveMobj(fall);
		return;
	}
	P_MoveOrigin(fall, zuda->x, zuda->y, zuda->z);
	if (Gone(fall))
		return;
	fall->color = zuda->color;
	// extravalue1 picks the quarter: 0 faces 45 degrees off the zuda's angle, 1 faces 135, and so
	// on.
	fall->angle = zuda->angle + static_cast<binangle_t>(fall->extravalue1) * ANGLE_90 + ANGLE_45;
	Scale(fall, FixedMul(6 * FRACUNIT / 5, zuda->scale));
	fall->renderflags |= kAdditive | RF_PAPERSPRITE;
	Show(fall, P_IsObjectOnGround(zuda));
	FadeOut(fall, 10, 0, 9);
}

void Obj_ChargeReleaseThink(mobj_t *release)
{
	// Fading and rolling come before the zuda is looked up, so a release whose zuda is gone still
	// plays out where it was left.
	FadeOut(release, 35, 1, 9);
	release->rollangle += ANG1 * 15 / 2;
	mobj_t *zuda = ZudaOf(release);
	if (!zuda)
		return;
	release->extravalue1++;
	const binangle_t back = K_MomentumAngleReal(zuda) + ANGLE_180;
	// The count grows by one a tic, so the release trails 8 scaled units further behind the zuda's
	// movement each time: 80 units on the tenth tic.
	const fixed16_t reach = release->extravalue1 * 8 * zuda->scale;
	P_MoveOrigin(release, zuda->x + FixedMul(reach, Cos(back)), zuda->y + FixedMul(reach, Sin(back)),
		zuda->z + zuda->height / 2 - release->height / 2);
}

void Obj_ChargeExtraThink(mobj_t *extra)
{
	// 17 tics left give (18 - 17) / 2 = 0, 16 give 1 and none gives 9, so it loses a tenth every
	// two tics.
	if (extra->tics >= 0 && extra->tics <= 17)
		behave::SetTranslucency(extra, std::min(9, (18 - extra->tics) / 2));
	extra->rollangle += ANG30;
}

void Obj_SpawnPowerUpAura(player_t *player)
{
	if (!player || Gone(player->mo))
		return;
	for (int32_t i = 0; i < kParts; i++)
	{
		mobj_t *part = P_SpawnMobjFromMobjUnscaled(player->mo, 0, 0, 0, MT_POWERUP_AURA);
		if (Gone(part))
			continue;
		part->extravalue1 = static_cast<int32_t>(player - players);
		part->movedir = static_cast<int32_t>(static_cast<binangle_t>(i) * ANG60);
	}
}

void Obj_PowerUpAuraThink(mobj_t *part)
{
	const player_t *player = PlayerAt(part->extravalue1);
	const uint32_t running = player ? K_AnyPowerUpRemaining(player) : 0;
	if (!running)
	{
		P_RemoveMobj(part);
		return;
	}
	const mobj_t *zuda = player->mo;
	// The power-up belongs to the player, so a part without a zuda to follow waits here and is not
	// removed.
	if (Gone(zuda))
		return;
	P_MoveOrigin(part, zuda->x, zuda->y, zuda->z);
	if (Gone(part))
		return;
	P_SetScale(part, FixedMul(11 * FRACUNIT / 10, zuda->scale));
	const binangle_t facing = static_cast<binangle_t>(part->movedir) + zuda->angle;
	part->angle = facing - ANGLE_90;
	// The distance from a hexagon's centre to a side 32 scaled units wide, about 27.7 of them. It
	// is applied as a sprite offset below, so the part's real position stays on the zuda.
	const fixed16_t out = FixedDiv(32 * part->scale, 2 * finetangent[kTan30]);
	part->sprxoff = FixedMul(out, Cos(facing));
	part->spryoff = FixedMul(out, Sin(facing));
	Show(part, !OnlyBarrierLeft(running));
}

void Obj_SpawnPowerUpSpinner(mobj_t *source, int32_t kind, int32_t duration)
{
	if (Gone(source))
		return;
	mobj_t *icon = P_SpawnMobjFromMobj(source, 0, 0, 0, MT_GOTPOWERUP);
	if (Gone(icon))
		return;
	if (behave_hooks.item_overlay)
		behave_hooks.item_overlay(icon, kind, 1);
	icon->frame |= FF_PAPERSPRITE | kAdditiveFrame;
	icon->extravalue1 = kind;
	// extravalue2 keeps the full duration while the fuse counts down, and the ticker measures
	// progress from the two.
	icon->fuse = icon->extravalue2 = duration;
}

void Obj_TickPowerUpSpinner(mobj_t *icon)
{
	const int32_t duration = icon->extravalue2;
	const fixed16_t left = std::clamp(icon->fuse, 0, std::max(duration, 0));
	// Progress from 0 to nearly one whole: with duration 70 and fuse 35 it is a half. A duration
	// below 2 divides by 1, which keeps zero out of the division.
	const fixed16_t h = FRACUNIT - FixedDiv(left, duration < 2 ? 1 : duration);
	// Tested for equality, so the sound starts once, 20 tics in. A spinner of 20 tics or fewer is
	// removed before that and stays silent.
	if (duration - icon->fuse == kPowerUpSoundTic)
	{
		// The sound table names the first and the last power-up's sounds; the ones between share the first.
		const int32_t kind = icon->extravalue1;
		const int32_t sound = kind == POWERUP_POINTS        ? sfx_bpwruf
			: kind >= FIRSTPOWERUP && kind < POWERUP_POINTS ? sfx_bpwrua
															: sfx_thok;
		behave::Sound(nullptr, sound);
	}
	icon->angle += FixedAngle(Easing_InQuad(h, 45 * FRACUNIT / 4, 45 * FRACUNIT));
	behave::SetTranslucency(icon, Easing_Linear(h, 0, 9 * FRACUNIT) >> FRACBITS);
	icon->spritexscale = Easing_Linear(h, 4 * FRACUNIT, FRACUNIT / 4);
	icon->spriteyscale = Easing_Linear(h, FRACUNIT, 6 * FRACUNIT);
	// Removal comes at 1, before the decrement, so this ticker does not bring the fuse to 0
	// itself.
	if (icon->fuse <= 1)
	{
		P_RemoveMobj(icon);
		return;
	}
	icon->fuse--;
}

namespace
{

mobj_t *BarrierOf(int32_t playernum)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		// An object waiting for delayed removal is still linked in the list, so it is passed over
		// before its fields are read.
		if (th->function == P_RemoveThinkerDelayed)
			continue;
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (mo->type == MT_MEGABARRIER && mo->extravalue1 == playernum && !Gone(mo))
			return mo;
	}
	return nullptr;
}

} // namespace

// The barrier's parts are found by their player's number, so a restored level needs no reference kept on the player.
void Obj_SpawnMegaBarrier(player_t *player)
{
	if (!player || Gone(player->mo))
		return;
	const int32_t n = static_cast<int32_t>(player - players);
	// One surviving part is enough to block a new set, so calling this again while the barrier is
	// up adds nothing.
	if (BarrierOf(n))
		return;
	for (int32_t i = 0; i < kParts; i++)
	{
		mobj_t *part = P_SpawnMobjFromMobjUnscaled(player->mo, 0, 0, 0, MT_MEGABARRIER);
		if (Gone(part))
			continue;
		P_SetMobjState(part, i == 0 ? S_MEGABARRIER1 : i == kParts - 1 ? S_MEGABARRIER3 : S_MEGABARRIER2);
		if (Gone(part))
			continue;
		part->renderflags |= RF_DONTDRAW;
		part->extravalue1 = n;
		part->angle = player->mo->angle + static_cast<binangle_t>(i) * ANG20;
	}
}

bool Obj_MegaBarrierThink(mobj_t *part)
{
	const player_t *player = PlayerAt(part->extravalue1);
	if (!player || Gone(player->mo) || !K_PowerUpRemaining(player, POWERUP_BARRIER))
		return Leave(part);
	mobj_t *zuda = player->mo;
	part->color = zuda->color;
	Scale(part, FixedMul(8 * FRACUNIT / 9, zuda->scale));
	K_FlipFromObject(part, zuda);
	ToMiddle(part, zuda);
	if (Gone(part))
		return false;
	// The turn goes on while the part is hidden, so the parts keep their 20 degree spacing for
	// when the guard comes up again. Sixteen tics make a full circle.
	part->angle += ANGLE_22h;
	if (!K_PlayerGuard(player))
	{
		part->renderflags |= RF_DONTDRAW;
		return true;
	}
	part->renderflags = (part->renderflags & ~RF_DONTDRAW) | kAdditive;
	// The translucency left from the last tic decides this one: any set becomes 0, none becomes 9,
	// so the part pulses every tic while guarding.
	const bool faded = (part->renderflags & RF_TRANSMASK) != 0;
	behave::SetTranslucency(part, faded ? 0 : 9);
	return true;
}
