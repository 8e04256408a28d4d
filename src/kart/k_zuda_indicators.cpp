// The three objects that follow a zuda: the stumble indicator shows how near
// a landing is to a stumble, the wavedash indicator how far a sliptide has
// charged, and the trick indicator which tricks a launch allows.
#include <algorithm>
#include <cstdlib>

#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_round.h"
#include "kart/k_zuda_rules.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"

namespace
{

constexpr binangle_t kGroundTilt = 0x2E38E38E, kAirTilt = 0x1FFFFFFF;
constexpr int32_t kFrameMask = 0xFF;
// Render flags the indicators set: mirrored, drawn flat, blended.
constexpr uint32_t kMirrored = 0x1, kPaperSprite = 0x1000, kBlendMask = 0x7000000;

bool Live(const mobj_t *mo)
{
	return mo && !P_MobjWasRemoved(mo);
}

bool HasZuda(const player_t *player)
{
	return player && Live(player->mo);
}

// An indicator of the given kind at the zuda, targeting it, kept in slot.
mobj_t *SpawnIndicator(player_t *player, zudaitemobj_t kind, mobj_t **slot)
{
	mobj_t *mo = P_SpawnMobjFromMobj(player->mo, 0, 0, 0, K_ItemType(kind));
	if (!Live(mo))
		return nullptr;
	P_SetTarget2(&mo->target, player->mo);
	P_SetTarget2(slot, mo);
	return mo;
}

// Drawn only in the local views that show this player.
uint32_t OtherViews(const player_t *player)
{
	return ZUDA_DONTDRAW & ~K_GetPlayerDontDrawFlag(player);
}

void SetInvisible(mobj_t *mo)
{
	if (const int32_t state = zuda_item_hooks.states[ZSTATE_INVISIBLE])
		P_SetMobjState(mo, state);
}

fixed16_t HalfHeight(const mobj_t *zuda)
{
	return K_Saturate(static_cast<int64_t>(zuda->z) + zuda->height / 2);
}

// The point dist units from the zuda along angle, at half its height.
void PlaceAlong(mobj_t *mo, const mobj_t *zuda, binangle_t angle, fixed16_t dist)
{
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	P_RelinkAt(mo, K_Saturate(static_cast<int64_t>(zuda->x) + FixedMul(dist, finecosine[fine])),
		K_Saturate(static_cast<int64_t>(zuda->y) + FixedMul(dist, finesine[fine])), HalfHeight(zuda));
}

int32_t SignedAngle(binangle_t a)
{
	return static_cast<int32_t>(a);
}

// The angle shown by the stumble indicator: the tilt past the limit, signed by
// the side of the slope's line (or its opposite, whichever is nearer) the
// facing lies on; 0 below the limit.
int64_t ShownTilt(const player_t *player, const mobj_t *zuda, binangle_t limit, bool onground)
{
	const binangle_t tilt = std::max(AngleDelta(zuda->pitch, 0), AngleDelta(zuda->roll, 0));
	if (tilt < limit || (!onground && player->airtime < 35))
		return 0;
	if (!zuda_hooks.point_to_angle)
		return 0;
	const binangle_t slope = zuda_hooks.point_to_angle(static_cast<fixed16_t>(zuda->roll),
		-static_cast<fixed16_t>(zuda->pitch));
	int32_t side = SignedAngle(zuda->angle - slope);
	if (side > SignedAngle(ANGLE_90) || side < -SignedAngle(ANGLE_90))
		side = SignedAngle(zuda->angle - slope - ANGLE_180);
	return side < 0 ? -static_cast<int64_t>(tilt) : static_cast<int64_t>(tilt);
}

// 0 to 8: how far the tilt has gone from the limit toward a right angle.
int32_t StumbleLevel(int64_t shown, binangle_t limit)
{
	const binangle_t magnitude = static_cast<binangle_t>(shown < 0 ? -shown : shown);
	if (magnitude <= limit)
		return 0;
	const fixed16_t excess = AngleFixed(magnitude - limit), rest = AngleFixed(ANGLE_90 - limit);
	const fixed16_t e = FixedDiv(excess, rest);
	return std::clamp((8 * static_cast<int64_t>(e) + FRACUNIT / 2) >> FRACBITS, int64_t{0}, int64_t{8});
}

int32_t WavedashFrameGoal(const player_t *player)
{
	const int32_t charge = player->wavedash >= 800 ? 0 : 7 - player->wavedash / 100;
	const int32_t delay = player->wavedashdelay < 16 ? player->wavedashdelay / 2 : 7;
	return std::max(charge, delay);
}

void SetFrame(mobj_t *mo, int32_t frame)
{
	mo->frame = (mo->frame & ~static_cast<uint32_t>(kFrameMask)) | static_cast<uint32_t>(frame);
}

// The trick indicator's state is one of its own (up to the overlay arrow).
int32_t StateOf(const mobj_t *mo)
{
	return zuda_damage_hooks.state_number ? zuda_damage_hooks.state_number(mo) : 0;
}

bool TrickStateOwned(const mobj_t *mo)
{
	return StateOf(mo) <= zuda_item_hooks.states[ZSTATE_TRICKINDICATOR_OVERLAY_ARROW];
}

// Shows no trick: hidden, or not yet given a state of its own.
bool ShowsNoTrick(const mobj_t *mo)
{
	const int32_t state = StateOf(mo);
	return state == 0 || state == zuda_item_hooks.states[ZSTATE_INVISIBLE];
}

// The fading copy a trick indicator leaves when the launch is over.
void LeaveTrickGhost(mobj_t *indicator)
{
	mobj_t *ghost = P_SpawnGhostMobj(indicator);
	if (!Live(ghost))
		return;
	ghost->height = 1;
	ghost->destscale = 1;
	ghost->fuse = 12;
	ghost->rollangle = 0x10000000;
	ghost->dispoffset = -1;
}

} // namespace

namespace
{

// The player's indicator in slot, made when missing and kept on the present zuda.
mobj_t *Indicator(player_t *player, mobj_t *&slot, void (*init)(player_t *))
{
	if (!Live(slot))
		init(player);
	if (!Live(slot))
		return nullptr;
	if (slot->target != player->mo)
		P_SetTarget2(&slot->target, player->mo);
	return slot;
}

} // namespace

void K_InitStumbleIndicator(player_t *player)
{
	if (!HasZuda(player))
		return;
	if (mobj_t *mo = SpawnIndicator(player, ZITEM_SMOOTHLANDING, &player->stumbleIndicator))
		mo->renderflags |= ZUDA_DONTDRAW;
}

void K_InitWavedashIndicator(player_t *player)
{
	if (!HasZuda(player))
		return;
	if (mobj_t *mo = SpawnIndicator(player, ZITEM_WAVEDASH, &player->wavedashIndicator))
		mo->renderflags |= ZUDA_DONTDRAW;
}

void K_InitTrickIndicator(player_t *player)
{
	if (!HasZuda(player))
		return;
	mobj_t *mo = SpawnIndicator(player, ZITEM_TRICKINDICATOR, &player->trickIndicator);
	if (!mo)
		return;
	mo->renderflags |= OtherViews(player);
	mobj_t *overlay = P_SpawnMobjFromMobj(mo, 0, 0, 0, K_ItemType(ZITEM_OVERLAY));
	if (!Live(overlay))
		return;
	P_SetTarget2(&overlay->target, mo);
	P_SetTarget2(&mo->tracer, overlay);
	overlay->renderflags |= OtherViews(player);
}

void K_UpdateStumbleIndicator(player_t *player)
{
	mobj_t *mo = HasZuda(player) ? Indicator(player, player->stumbleIndicator, K_InitStumbleIndicator) : nullptr;
	if (!Live(mo))
		return;
	const mobj_t *zuda = player->mo;
	P_RelinkAt(mo, zuda->x, zuda->y, HalfHeight(zuda));
	const bool onground = P_IsObjectOnGround(zuda);
	const binangle_t limit = onground ? kGroundTilt : kAirTilt;
	const int64_t shown = ShownTilt(player, zuda, limit, onground);
	mo->renderflags = shown < 0 ? mo->renderflags | kMirrored : mo->renderflags & ~kMirrored;
	const int32_t level = StumbleLevel(shown, limit);
	mo->renderflags &= ~(ZUDA_DONTDRAW | RF_TRANSMASK);
	if (level == 0)
		mo->renderflags |= ZUDA_DONTDRAW;
	else
		mo->renderflags |= OtherViews(player) | static_cast<uint32_t>(8 - level) << RF_TRANSSHIFT;
}

void K_UpdateWavedashIndicator(player_t *player)
{
	mobj_t *mo = HasZuda(player) ? Indicator(player, player->wavedashIndicator, K_InitWavedashIndicator) : nullptr;
	if (!Live(mo))
		return;
	const mobj_t *zuda = player->mo;
	const binangle_t travel = K_MomentumAngleEx(zuda, K_ScaledUnits(6, zuda->scale));
	PlaceAlong(mo, zuda, travel + ANGLE_180, K_Saturate(40 * static_cast<int64_t>(mapobjectscale)));
	mo->angle = travel + ANGLE_90;
	P_SetScale(mo, K_Saturate(static_cast<int64_t>(zuda->scale) * 3 / 2));
	mo->destscale = mo->scale;
	if (player->wavedash <= 60)
	{
		mo->renderflags |= ZUDA_DONTDRAW;
		SetFrame(mo, 7);
		return;
	}
	const int32_t frame = static_cast<int32_t>(mo->frame & kFrameMask), goal = WavedashFrameGoal(player);
	SetFrame(mo, frame + (goal > frame) - (goal < frame));
	uint32_t flags = (mo->renderflags & ~(ZUDA_DONTDRAW | kBlendMask | RF_TRANSMASK)) | kPaperSprite;
	if (player->wavedash < 216 || !(leveltime & 1))
		flags |= 5u << RF_TRANSSHIFT;
	mo->renderflags = flags;
	const bool charging = player->drift != 0 || player->aizdriftstraft != 0;
	mo->rollangle += charging ? 0x8000000 : 0x0FFFFFFF;
}

void K_UpdateTrickIndicator(player_t *player)
{
	mobj_t *mo = HasZuda(player) ? Indicator(player, player->trickIndicator, K_InitTrickIndicator) : nullptr;
	if (!Live(mo) || !TrickStateOwned(mo))
		return;
	const mobj_t *zuda = player->mo;
	PlaceAlong(mo, zuda, zuda->angle, K_Saturate(150 * static_cast<int64_t>(mapobjectscale)));
	mo->angle = zuda->angle + ANGLE_90;
	if (player->trickpanel || ShowsNoTrick(mo))
		return;
	LeaveTrickGhost(mo);
	SetInvisible(mo);
	if (Live(mo->tracer))
		SetInvisible(mo->tracer);
}
