// Paper items: the floating pickups a hit knocks out of a zuda's hands or a
// spawner places, and the totally random roulette result they may hold.
#include <algorithm>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"

namespace
{

// Both random draws here, the scatter of a throw and the roulette result, use this class.
constexpr randclass_t kPaperRandom = 13;
// The roulette's odds table has this many columns.
constexpr int32_t kOddsColumns = 8;
// Kinds from here on are battle power-ups, not items.
constexpr int32_t kFirstPowerUp = 32;

// A random direction within half a turn of angle.
binangle_t Scatter(binangle_t angle)
{
	return angle + FixedAngle(FixedMul(P_RandomFixed(kPaperRandom), 180 * FRACUNIT));
}

// The outward throw of a paper item leaving along angle.
void Throw(mobj_t *paper, binangle_t angle, int32_t flip)
{
	P_Thrust(paper, Scatter(angle), K_ScaledUnits(16, mapobjectscale));
	// A flip of -1 sends the item downward, for a zuda on the ceiling. Under water the rise is cut
	// to 117/200, so 3.0 becomes about 1.75.
	paper->momz = K_Saturate(static_cast<int64_t>(3) * flip * mapobjectscale);
	if (paper->eflags & MFE_UNDERWATER)
		paper->momz = K_Saturate(static_cast<int64_t>(paper->momz) * 117 / 200);
}

// The overlay names the paper item as both its target and its tracer; SpawnPaper leaves power-ups
// without one.
void AddBackdrop(mobj_t *paper)
{
	mobj_t *backdrop = P_SpawnMobjFromMobj(paper, 0, 0, 0, K_ItemType(ZITEM_OVERLAY));
	if (P_MobjWasRemoved(backdrop))
		return;
	P_SetMobjState(backdrop, zuda_item_hooks.states[ZSTATE_ITEMBACKDROP]);
	P_SetTarget2(&backdrop->target, paper);
	P_SetTarget2(&backdrop->tracer, paper);
	backdrop->dispoffset = 1;
	backdrop->flags2 |= MF2_LINKDRAW;
	paper->flags |= MF_NOCLIPTHING;
}

mobj_t *SpawnPaper(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t item, int32_t amount)
{
	mobj_t *paper = P_SpawnMobj(x, y, z, K_ItemType(ZITEM_FLOATINGITEM));
	if (P_MobjWasRemoved(paper))
		return nullptr;
	// The paper item carries its kind in threshold and its amount in movecount.
	paper->threshold = item;
	paper->movecount = amount;
	paper->angle = angle;
	// The item starts at a sixteenth of its scale with a target of one and a half times the usual
	// one, so it grows into view.
	paper->destscale = K_Saturate(static_cast<int64_t>(paper->destscale) * 3 / 2);
	P_SetScale(paper, paper->scale / 16);
	if (item < kFirstPowerUp)
		AddBackdrop(paper);
	if (gametyperules & GTR_CLOSERPLAYERS)
		paper->fuse = 525;
	return paper;
}

} // namespace

int32_t K_GetTotallyRandomResult(int32_t column)
{
	if (column < 0 || column >= kOddsColumns)
		return -1;
	int32_t weights[NUMKARTRESULTS] = {};
	int64_t total = 0;
	for (int32_t result = 1; result < NUMKARTRESULTS; result++)
	{
		// Negative weights count as 0, which keeps the running sum below from ever falling.
		weights[result] = zuda_item_hooks.item_odds ? std::max(0, zuda_item_hooks.item_odds(column, result)) : 0;
		total += weights[result];
	}
	// P_RandomKey takes a 32-bit range, so a sum beyond that draws nothing, just like a column
	// where all weights are 0.
	if (total <= 0 || total > INT32_MAX)
		return -1;
	const int32_t key = P_RandomKey(kPaperRandom, static_cast<int32_t>(total));
	int64_t running = 0;
	for (int32_t result = 1; result < NUMKARTRESULTS; result++)
	{
		running += weights[result];
		// With weights 2, 0 and 3 the total is 5: keys 0 and 1 pick result 1, keys 2 to 4 pick
		// result 3. The strict comparison is what keeps a weight of 0 from being picked.
		if (running > key)
			return result;
	}
	return -1;
}

mobj_t *K_CreatePaperItem(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, int32_t item,
	int32_t amount)
{
	if (item != 0)
		return SpawnPaper(x, y, z, angle, item, amount);
	const int32_t result = K_GetTotallyRandomResult(amount);
	const int32_t kind = K_ItemResultToType(result);
	// Several of one item leave as as many paper items of one each.
	const int32_t count = kind == KITEM_SAD ? 1 : K_ItemResultToAmount(result);
	// Each call passes a kind other than 0, so the recursion goes one level deep. A triple banana
	// makes two here and returns the third.
	for (int32_t extra = 1; extra < count; extra++)
		K_CreatePaperItem(x, y, z, angle, flip, kind, 1);
	return SpawnPaper(x, y, z, angle, kind, 1);
}

mobj_t *K_FlingPaperItem(fixed16_t x, fixed16_t y, fixed16_t z, binangle_t angle, int32_t flip, int32_t item,
	int32_t amount)
{
	mobj_t *paper = K_CreatePaperItem(x, y, z, angle, flip, item, amount);
	if (paper)
		Throw(paper, angle, flip);
	return paper;
}

void K_DropPaperItem(player_t *player, int32_t item, int32_t amount)
{
	mobj_t *zuda = player->mo;
	if (P_MobjWasRemoved(zuda) || zuda->health <= 0)
		return;
	// Throw scatters over the half turn that starts at this angle. Beginning a quarter turn off
	// the facing, that covers 90 to 270 degrees, so the item leaves through the zuda's rear half.
	const binangle_t angle = zuda->angle + ANGLE_90;
	const int32_t flip = P_MobjFlip(zuda);
	mobj_t *paper = K_CreatePaperItem(zuda->x, zuda->y, K_Saturate(static_cast<int64_t>(zuda->z) + zuda->height / 2),
		angle, flip, item, amount);
	if (!paper)
		return;
	Throw(paper, angle, flip);
	if (flip < 0)
	{
		paper->eflags |= MFE_VERTICALFLIP;
		paper->flags2 |= zuda->flags2 & MF2_OBJECTFLIP;
		paper->z = K_Saturate(static_cast<int64_t>(paper->z) + zuda->height - FixedMul(paper->height, paper->scale));
	}
}
