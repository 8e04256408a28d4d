// The ring shooter: a racer standing still on the ground holds its button to build a small device round the kart (a
// base that springs up, two posts and four side panels, a screen with a countdown and four tire grabbers closing in).
// When the countdown ends the builder is sent back onto the track; the device then stays a while showing the
// builder's face and sends back any other racer that touches it. Letting go too early abandons it.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "info/info.h"
#include "kart/k_respawn.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "objects/p_enemy_local.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_things.h"
#include "state/g_state.h"

namespace
{

using behave::Gone;

// The base's build phase (threshold).
enum : int32_t
{
	kSpringUp = 0,
	kSquash = 1,
	kSettle = 2,
	kClosing = 3,
	kFinished = -1,
};

constexpr int32_t kLife = 140, kAbandonedLife = 17, kBlinkTics = 16, kStepTics = 35, kNoPlayer = -1;
constexpr fixed16_t kGrabberReach = 18 * FRACUNIT, kGrabberStart = 16 * FRACUNIT;
constexpr fixed16_t kSideways = 48 * FRACUNIT, kForward = 80 * FRACUNIT;
constexpr uint32_t kTrans50 = 5u << RF_TRANSSHIFT;

bool InGame(int32_t n)
{
	return n >= 0 && n < MAXPLAYERS && playeringame[n];
}

int32_t PlayerNumber(const player_t *player)
{
	return static_cast<int32_t>(player - players);
}

// The parts of a chain from first through next, bounded as every chain walk is.
std::vector<mobj_t *> Links(mobj_t *first, mobj_t *mobj_t::*next)
{
	return behave::ChainLinks(first, next);
}

std::vector<mobj_t *> Grabbers(const mobj_t *base)
{
	return Links(base->target, &mobj_t::target);
}
std::vector<mobj_t *> Posts(const mobj_t *base)
{
	return Links(base->hprev, &mobj_t::hprev);
}
std::vector<mobj_t *> Panels(const mobj_t *base)
{
	return Links(base->hnext, &mobj_t::hnext);
}
// The screen and, after it, its two digit overlays (back, then front).
std::vector<mobj_t *> ScreenAndDigits(const mobj_t *base)
{
	return Links(base->tracer, &mobj_t::tracer);
}
std::vector<mobj_t *> AllParts(const mobj_t *base)
{
	std::vector<mobj_t *> parts = Grabbers(base);
	for (const auto &chain : {Posts(base), Panels(base), ScreenAndDigits(base)})
		parts.insert(parts.end(), chain.begin(), chain.end());
	return parts;
}

mobj_t *FrontDigit(const mobj_t *base)
{
	const std::vector<mobj_t *> screen = ScreenAndDigits(base);
	return screen.size() >= 3 ? screen[2] : nullptr;
}
mobj_t *BackDigit(const mobj_t *base)
{
	const std::vector<mobj_t *> screen = ScreenAndDigits(base);
	return screen.size() >= 2 ? screen[1] : nullptr;
}

void SetHidden(mobj_t *mo, bool hidden)
{
	if (hidden)
		mo->renderflags |= RF_DONTDRAW;
	else
		mo->renderflags &= ~RF_DONTDRAW;
}

// Shows the device again (it may have started to blink), its digits as they were.
void ShowDevice(mobj_t *base)
{
	SetHidden(base, false);
	mobj_t *back = BackDigit(base), *front = FrontDigit(base);
	for (mobj_t *part : AllParts(base))
		if (part != back && part != front)
			SetHidden(part, false);
}

void RaiseFuse(mobj_t *base)
{
	if (base->fuse <= kBlinkTics)
		ShowDevice(base);
	base->fuse = std::max(base->fuse, kLife);
}

// A world offset from the base's frame (sideways to the left, forward), in units of the base's scale.
void FrameOffset(const mobj_t *base, fixed16_t side, fixed16_t forward, fixed16_t *dx, fixed16_t *dy)
{
	const fixed16_t s = FixedMul(side, base->scale), f = FixedMul(forward, base->scale);
	*dx = FixedMul(f, behave::Cos(base->angle)) - FixedMul(s, behave::Sin(base->angle));
	*dy = FixedMul(f, behave::Sin(base->angle)) + FixedMul(s, behave::Cos(base->angle));
}

mobj_t *SpawnPart(mobj_t *base, fixed16_t dx, fixed16_t dy, mobjtype_t type, binangle_t facing)
{
	mobj_t *part = P_SpawnMobj(base->x + dx, base->y + dy, base->z, type);
	if (Gone(part))
		return nullptr;
	part->angle = facing;
	// Moved by the base only; set after the spawn, so that the part stays in the thinker list (and in saves).
	if (type != MT_OVERLAY)
		part->flags |= MF_NOTHINK;
	P_SetScale(part, base->scale);
	part->destscale = base->scale;
	if (base->eflags & MFE_VERTICALFLIP)
	{
		part->eflags |= MFE_VERTICALFLIP;
		part->flags2 |= MF2_OBJECTFLIP;
	}
	return part;
}

// Each grabber sits behind the base's centre along its own angle, further out while the device is closing.
void PlaceGrabber(const mobj_t *base, mobj_t *grabber)
{
	const fixed16_t reach = FixedMul(kGrabberReach + base->movefactor, base->scale);
	P_MoveOrigin(grabber, base->x - FixedMul(reach, behave::Cos(grabber->angle)),
		base->y - FixedMul(reach, behave::Sin(grabber->angle)), base->z);
}

void BuildParts(mobj_t *base)
{
	fixed16_t vx = 0, vy = 0;
	FrameOffset(base, -kSideways, kForward, &vx, &vy);
	// The posts: the first (the pivot of the panels and the screen) at v, the second mirrored across the base.
	fixed16_t wx = 0, wy = 0;
	FrameOffset(base, kSideways, kForward, &wx, &wy);
	mobj_t *first = SpawnPart(base, vx, vy, MT_RINGSHOOTER_PART, base->angle + ANGLE_45);
	mobj_t *second = SpawnPart(base, wx, wy, MT_RINGSHOOTER_PART, base->angle - ANGLE_45);
	if (!first || !second)
		return;
	P_SetMobjState(first, S_RINGSHOOTER_NIPPLES);
	P_SetMobjState(second, S_RINGSHOOTER_NIPPLES);
	second->frame++;
	first->spriteyscale = second->spriteyscale = 0;
	P_SetTarget2(&base->hprev, first);
	P_SetTarget2(&first->hprev, second);
	// The side panels round the pivot, each keeping its offset from it.
	const binangle_t facings[] = {0, InvAngle(ANGLE_90), ANGLE_180, ANGLE_90};
	mobj_t *previous = base;
	for (std::size_t i = 0; i < std::size(facings); i++)
	{
		const binangle_t facing = base->angle + facings[i];
		const fixed16_t dx = FixedMul(first->radius, behave::Cos(facing)),
						dy = FixedMul(first->radius, behave::Sin(facing));
		mobj_t *panel = SpawnPart(base, vx + dx, vy + dy, MT_RINGSHOOTER_PART, facing);
		if (!panel)
			continue;
		panel->extravalue1 = dx;
		panel->extravalue2 = dy;
		if (i & 1)
			panel->renderflags |= RF_HORIZONTALFLIP;
		P_SetTarget2(&previous->hnext, panel);
		previous = panel;
	}
	// The screen at the pivot, with its two hidden digits; the front one knows its base.
	mobj_t *screen = SpawnPart(base, vx, vy, MT_RINGSHOOTER_SCREEN, base->angle - ANGLE_45);
	if (!screen)
		return;
	P_SetTarget2(&base->tracer, screen);
	mobj_t *holder = screen;
	for (int32_t state : {S_RINGSHOOTER_NUMBERBACK, S_RINGSHOOTER_NUMBERFRONT})
	{
		mobj_t *digit = SpawnPart(base, vx, vy, MT_OVERLAY, screen->angle);
		if (!digit)
			return;
		P_SetMobjState(digit, state);
		digit->renderflags |= RF_DONTDRAW;
		P_SetTarget2(&digit->target, screen);
		P_SetTarget2(&holder->tracer, digit);
		holder = digit;
	}
	P_SetTarget2(&holder->hprev, base);
	// The tire grabbers behind the base's centre, closing in on the wheels.
	previous = base;
	for (binangle_t turn : {ANGLE_45, InvAngle(ANGLE_45), ANGLE_135, InvAngle(ANGLE_135)})
	{
		mobj_t *grabber = SpawnPart(base, 0, 0, MT_TIREGRABBER, base->angle + turn);
		if (!grabber)
			continue;
		grabber->spritexscale = grabber->spriteyscale = 0;
		PlaceGrabber(base, grabber);
		P_SetTarget2(&previous->target, grabber);
		previous = grabber;
	}
}

void FollowBase(mobj_t *base)
{
	for (mobj_t *grabber : Grabbers(base))
	{
		grabber->spritexscale = base->extravalue1 / 2;
		grabber->spriteyscale = base->extravalue2 / 2;
		PlaceGrabber(base, grabber);
	}
	const std::vector<mobj_t *> posts = Posts(base);
	for (mobj_t *post : posts)
	{
		post->spritexscale = base->extravalue1;
		post->spriteyscale = base->extravalue2;
	}
	if (posts.empty())
		return;
	const mobj_t *pivot = posts.front();
	for (mobj_t *panel : Panels(base))
		P_MoveOrigin(panel, pivot->x + FixedMul(panel->extravalue1, base->extravalue1),
			pivot->y + FixedMul(panel->extravalue2, base->extravalue1), base->z);
	if (mobj_t *screen = base->tracer; !Gone(screen))
		P_MoveOrigin(screen, pivot->x + FixedMul(screen->extravalue1, base->extravalue1),
			pivot->y + FixedMul(screen->extravalue2, base->extravalue1),
			base->z + FixedMul(pivot->height, base->extravalue2));
}

mobj_t *Build(player_t *player)
{
	mobj_t *zuda = player->mo;
	mobj_t *base = P_SpawnMobj(zuda->x, zuda->y, zuda->z, MT_RINGSHOOTER);
	if (Gone(base))
		return nullptr;
	base->watertop = kNoPlayer;
	base->lastlook = kNoPlayer;
	base->movecount = -105;
	base->movefactor = kGrabberStart;
	if (zuda->eflags & MFE_VERTICALFLIP)
	{
		base->eflags |= MFE_VERTICALFLIP;
		base->flags2 |= MF2_OBJECTFLIP;
	}
	P_SetScale(base, 2 * base->scale);
	base->destscale = base->scale;
	base->angle = zuda->angle;
	base->scalespeed = FRACUNIT / 2;
	base->extravalue1 = FRACUNIT;
	base->extravalue2 = 0;
	base->fuse = kLife;
	BuildParts(base);
	if (Gone(base))
		return nullptr;
	P_SetTarget2(&player->ringshooter, base);
	base->lastlook = base->cusval = PlayerNumber(player);
	return base;
}

void Use(mobj_t *base, player_t *player)
{
	const int32_t n = PlayerNumber(player);
	if (base->watertop == n)
		return;
	if (InGame(base->lastlook) && players[base->lastlook].ringshooter == base)
		P_SetTarget2(&players[base->lastlook].ringshooter, static_cast<mobj_t *>(nullptr));
	base->lastlook = kNoPlayer;
	// The device's wait charges the drop dash of the respawn it starts (the one respawn counter a started respawn
	// keeps); it is never made good along the route, which would fling a late toucher far down the track.
	if (base->movecount > 0)
		player->respawn.dropdash = static_cast<int32_t>(std::min<int64_t>(
			static_cast<int64_t>(player->respawn.dropdash) + base->movecount, std::numeric_limits<int32_t>::max()));
	player->respawn.fromshooter = true;
	K_DoIngameRespawn(player);
	base->flags |= MF_SPECIAL;
	RaiseFuse(base);
	base->watertop = n;
}

void Countdown(mobj_t *base)
{
	if (base->reactiontime < 0)
		return;
	if (base->reactiontime > 0 && --base->reactiontime > 0)
		return;
	mobj_t *back = BackDigit(base), *front = FrontDigit(base);
	if (!back || !front)
	{
		base->reactiontime = -1;
		return;
	}
	const int32_t first = static_cast<int32_t>(front->state->frame & FF_FRAMEMASK);
	const int32_t next = static_cast<int32_t>(front->frame & FF_FRAMEMASK) - 1;
	if (next < first)
	{
		base->reactiontime = -1;
		if (InGame(base->cusval) && !Gone(players[base->cusval].mo))
			front->skin = players[base->cusval].mo->skin;
		P_SetMobjState(front, S_RINGSHOOTER_FACE);
		if (!Gone(front) && front->state->action != A_RingShooterFace)
			Obj_UpdateRingShooterFace(front);
		return;
	}
	for (mobj_t *digit : {back, front})
		if ((digit->frame & FF_FRAMEMASK) > 0)
			digit->frame--;
	if (next == first)
	{
		K_ZudaSound(base, "sfx_s3kad", 255);
		base->reactiontime = kStepTics;
		if (InGame(base->lastlook) && base->lastlook != base->watertop)
			Use(base, &players[base->lastlook]);
		return;
	}
	K_ZudaSound(base, "sfx_s3ka7", 255);
	base->reactiontime = kStepTics;
}

void Finish(mobj_t *base)
{
	base->threshold = kFinished;
	for (mobj_t *digit : {BackDigit(base), FrontDigit(base)})
	{
		if (!digit)
			continue;
		SetHidden(digit, false);
		digit->frame += 4;
	}
	FollowBase(base);
	Countdown(base);
}

void StepBuild(mobj_t *base)
{
	switch (base->threshold)
	{
	case kSpringUp:
		base->extravalue2 += base->scalespeed;
		if (base->extravalue2 > FRACUNIT)
			base->threshold = kSquash;
		break;
	case kSquash:
	case kSettle:
		if (base->threshold == kSquash)
			base->scalespeed -= FRACUNIT / 5;
		base->extravalue2 += base->scalespeed;
		base->extravalue1 -= base->scalespeed;
		if (base->threshold == kSquash && base->extravalue2 <= 3 * FRACUNIT / 4)
		{
			base->threshold = kSettle;
			base->scalespeed = FRACUNIT / 4;
		}
		else if (base->threshold == kSettle && base->extravalue2 > FRACUNIT)
		{
			base->threshold = kClosing;
			base->extravalue1 = base->extravalue2 = FRACUNIT;
		}
		break;
	case kClosing:
		if (!base->cvmem)
			base->movefactor -= FRACUNIT;
		if (base->cvmem || base->movefactor <= 0)
		{
			base->movefactor = std::max(base->movefactor, 0);
			Finish(base);
			return;
		}
		break;
	default: base->threshold = kSpringUp; break;
	}
	FollowBase(base);
}

// The finished device's digits: the front one flashes, the back one half seen while it is hidden.
void FlashDigits(const mobj_t *base)
{
	mobj_t *back = BackDigit(base), *front = FrontDigit(base);
	if (!back || !front)
		return;
	front->renderflags ^= RF_DONTDRAW;
	back->renderflags &= ~RF_TRANSMASK;
	if (front->renderflags & RF_DONTDRAW)
		back->renderflags |= kTrans50;
}

void Blink(mobj_t *base)
{
	const bool hidden = base->fuse & 1;
	SetHidden(base, hidden);
	for (mobj_t *part : AllParts(base))
		SetHidden(part, hidden);
}

// Whether the player holds the button in a state that may build: after the start, standing still on the ground.
bool Holding(const player_t *player)
{
	const mobj_t *zuda = player->mo;
	if (Gone(zuda) || leveltime < starttime || player->respawn.state != RESPAWNST_NONE)
		return false;
	if (player->drift || player->justbumped || player->spindashboost || player->nocontrol || player->fastfall)
		return false;
	if (player->speed >= 6 * zuda->scale || P_PlayerInPain(player) || !P_IsObjectOnGround(zuda))
		return false;
	return player->cmd.buttons & BT_RESPAWNPRESS;
}

mobj_t *DeviceOf(const player_t *player)
{
	return !Gone(player->ringshooter) && player->ringshooter->type == MT_RINGSHOOTER ? player->ringshooter : nullptr;
}

void HoldZuda(player_t *player, mobj_t *base)
{
	mobj_t *zuda = player->mo;
	zuda->momx = zuda->momy = 0;
	P_SetPlayerAngle(player, base->angle);
	const fixed16_t z = base->eflags & MFE_VERTICALFLIP ? base->z + base->height - zuda->height : base->z;
	P_MoveOrigin(zuda, base->x, base->y, z);
	player->fastfall = 0;
	RaiseFuse(base);
}

} // namespace

void Obj_RingShooterInput(player_t *player)
{
	mobj_t *base = DeviceOf(player);
	if (!Holding(player))
	{
		if (!base)
			return;
		if (base->threshold != kFinished)
		{
			base->cvmem = 1;
			base->fuse = std::min(base->fuse, kAbandonedLife);
		}
		else if (!base->cvmem && base->watertop != PlayerNumber(player))
			Use(base, player);
		return;
	}
	if (player->finalfailsafe > 0)
		player->finalfailsafe--;
	if (!base)
		Build(player);
	else if (!base->cvmem)
		HoldZuda(player, base);
}

bool Obj_PlayerRingShooterFreeze(const player_t *player)
{
	const mobj_t *base = DeviceOf(player);
	return base && !base->cvmem && Holding(player);
}

bool Obj_RingShooterThinker(mobj_t *base)
{
	const bool finished = base->threshold == kFinished;
	if (!finished)
		StepBuild(base);
	if (--base->fuse <= 1)
	{
		P_RemoveMobj(base);
		return false;
	}
	if (finished)
	{
		if (!base->cvmem)
		{
			base->movecount += 3;
			Countdown(base);
		}
		FlashDigits(base);
	}
	if (base->fuse <= kBlinkTics)
		Blink(base);
	return !Gone(base);
}

void Obj_PlayerUsedRingShooter(mobj_t *base, player_t *player)
{
	if (base->threshold == kFinished && !base->cvmem)
		Use(base, player);
}

void Obj_RingShooterDelete(mobj_t *base)
{
	if (InGame(base->lastlook) && players[base->lastlook].ringshooter == base)
		P_SetTarget2(&players[base->lastlook].ringshooter, static_cast<mobj_t *>(nullptr));
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (players[i].ringshooter == base)
			P_SetTarget2(&players[i].ringshooter, static_cast<mobj_t *>(nullptr));
	for (mobj_t *part : AllParts(base))
		if (!Gone(part))
			P_RemoveMobj(part);
	for (mobj_t *mobj_t::*link : {&mobj_t::target, &mobj_t::hprev, &mobj_t::hnext, &mobj_t::tracer})
		P_SetTarget2(&(base->*link), static_cast<mobj_t *>(nullptr));
}

void Obj_UpdateRingShooterFace(mobj_t *overlay)
{
	const mobj_t *base = overlay->hprev;
	if (Gone(base) || !InGame(base->cusval) || Gone(players[base->cusval].mo))
		return;
	const mobj_t *zuda = players[base->cusval].mo;
	if (overlay->skin != zuda->skin)
	{
		// Re-entered with the skin taken; a state that runs this action comes back here and takes the look.
		overlay->skin = zuda->skin;
		P_SetMobjState(overlay, static_cast<int32_t>(overlay->state - states));
		if (Gone(overlay) || overlay->state->action == A_RingShooterFace)
			return;
	}
	constexpr fixed16_t xscale = 26 * FRACUNIT / 32, yscale = 22 * FRACUNIT / 32;
	overlay->color = zuda->color;
	overlay->frame = (overlay->frame & ~FF_FRAMEMASK) | 1;
	overlay->threshold = 5;
	overlay->spritexscale = overlay->old_spritexscale = xscale;
	overlay->spriteyscale = overlay->old_spriteyscale = yscale;
	overlay->spritexoffset = overlay->old_spritexoffset = 16 * FRACUNIT;
	overlay->spriteyoffset = overlay->old_spriteyoffset = FixedDiv(11 * FRACUNIT, yscale) + 28 * FRACUNIT;
}

void A_RingShooterFace(mobj_t *actor)
{
	YRVO_ACTION_ENTRY(RingShooterFace)
	Obj_UpdateRingShooterFace(actor);
}
