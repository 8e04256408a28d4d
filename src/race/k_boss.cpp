/*
 * Holds the state of a boss's health bar, title texts and weak spots in one shared record.
 * K_InitBossHealthBar activates it in boss gametypes; until then updates, weak spots and the
 * ticker do nothing. Updates only set a target, and the ticker walks the shown bar towards it,
 * plays the pending weak spot sound and ages the spots.
 */
#include "race/k_boss.h"

#include <algorithm>
#include <cstring>

#include "core/z_zone.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"

bossstate_t bossinfo;

namespace
{
constexpr fixed16_t kFullBar = BOSSHEALTHBARLEN * FRACUNIT;

// A zone copy of script text, cut to the record's length.
char *CopyBossText(const char *text)
{
	const size_t length = strnlen(text, BOSSTEXTLEN);
	char *copy = static_cast<char *>(Z_Malloc(length + 1, ZT_STATIC, nullptr));
	std::memcpy(copy, text, length);
	copy[length] = '\0';
	return copy;
}

void ReplaceText(char **slot, const char *text)
{
	// Missing or empty text keeps the previous one. The copy is made before the old text is freed,
	// so text may point into the slot's own string.
	if (!text || !*text)
		return;
	char *copy = CopyBossText(text);
	if (*slot)
		Z_Free(*slot);
	*slot = copy;
}

uint8_t BarUnits(fixed16_t magnitude)
{
	// Clamping keeps the result between 0 and BOSSHEALTHBARLEN; half of FRACUNIT gives half the
	// bar, rounded down.
	return static_cast<uint8_t>(FixedMul(std::clamp(magnitude, 0, FRACUNIT), kFullBar) >> FRACBITS);
}

bool SpotIsLive(const weakspot_t &spot)
{
	return spot.spot && !P_MobjWasRemoved(spot.spot);
}

void ClearSpot(weakspot_t &spot)
{
	// The counted reference is released first; wiping the record first would lose the pointer and
	// leave the count raised.
	P_SetTarget2(&spot.spot, static_cast<mobj_t *>(nullptr));
	spot = {};
}

void StepBar()
{
	if (bossinfo.shownbar > bossinfo.targetbar)
	{
		// Emptying the bar takes the first two units off the full frame, which lets the last
		// branch go on shrinking it.
		if (--bossinfo.shownbar == 0)
			bossinfo.framelength = static_cast<uint8_t>(std::max(0, bossinfo.framelength - 2));
	}
	else if (bossinfo.shownbar < bossinfo.targetbar)
		bossinfo.shownbar++;
	else if (static_cast<uint8_t>(bossinfo.framelength - 2) <= BOSSHEALTHBARLEN - 3)
		bossinfo.framelength = static_cast<uint8_t>(bossinfo.framelength - 2);
	if (bossinfo.shaketics > 0)
		bossinfo.shaketics--;
}

void StepSpot(weakspot_t &spot)
{
	if (!spot.spot)
		return;
	if (P_MobjWasRemoved(spot.spot))
	{
		ClearSpot(spot);
		return;
	}
	if (spot.time == 0)
		return;
	// Hitlag cuts a long animation short: a time of 20 becomes 17 and 21 becomes 16, before the
	// decrement below.
	if (spot.spot->hitlag > 0 && spot.time >= 18)
		spot.time = 17 - (spot.time & 1);
	// A minimap spot stays at time 0 until its object is removed; others give up their slot here.
	if (--spot.time == 0 && !spot.minimap)
		ClearSpot(spot);
}
} // namespace

void K_ResetBossInfo()
{
	if (bossinfo.bossname)
		Z_Free(bossinfo.bossname);
	if (bossinfo.bosssubtitle)
		Z_Free(bossinfo.bosssubtitle);
	// A reset follows the level's objects out: the counted references go with them.
	bossinfo = {};
	bossinfo.framelength = BOSSHEALTHBARLEN;
	bossinfo.titlecardsound = sfx_bossnt;
}

void K_InitBossHealthBar(const char *enemyname, const char *subtitle, int32_t titlesound, fixed16_t pinchmagnitude,
	uint8_t divisions)
{
	if (!(gametyperules & GTR_BOSS))
		return;
	bossinfo.active = true;
	if (leveltime == 0)
		bossinfo.intro = true;
	ReplaceText(&bossinfo.bossname, enemyname);
	ReplaceText(&bossinfo.bosssubtitle, subtitle);
	if (titlesound)
		bossinfo.titlecardsound = titlesound;
	bossinfo.framelength = BOSSHEALTHBARLEN;
	bossinfo.targetbar = BOSSHEALTHBARLEN;
	bossinfo.pinchpoint = BarUnits(pinchmagnitude);
	// The cap on divisions keeps each segment at least two units long; no divisions gives 0.
	bossinfo.segmentlength = divisions
		? FixedDiv2(kFullBar, std::min<int32_t>(divisions, BOSSHEALTHBARLEN / 2) * FRACUNIT)
		: 0;
}

void K_UpdateBossHealthBar(fixed16_t magnitude, int32_t jitterlen)
{
	if (!bossinfo.active)
		return;
	// A shorter jitter does not cut a longer one: with 10 tics left, a new 4 leaves 10.
	bossinfo.shaketics = std::max(bossinfo.shaketics, jitterlen);
	bossinfo.targetbar = BarUnits(magnitude);
}

void K_DeclareWeakspot(mobj_t *spot, int32_t type, uint16_t color, bool minimap)
{
	if (!bossinfo.active || !spot)
		return;
	// An object already declared reuses its slot and restarts its time; otherwise the first slot
	// without a live object is taken. With every slot live, the call is dropped.
	weakspot_t *slot = nullptr;
	for (weakspot_t &s : bossinfo.spots)
		if (s.spot == spot)
			slot = &s;
	for (weakspot_t &s : bossinfo.spots)
		if (!slot && !SpotIsLive(s))
			slot = &s;
	if (!slot)
		return;
	P_SetTarget2(&slot->spot, spot);
	slot->type = type;
	slot->time = WEAKSPOTANIMTIME;
	slot->color = color;
	slot->minimap = minimap;
	// A pending 1 is not replaced by another type, and type 0 asks for no sound.
	if (type && bossinfo.spotsoundpending != 1)
		bossinfo.spotsoundpending = type;
}

void K_BossInfoTicker()
{
	if (!bossinfo.active)
		return;
	// The bar holds still for the first 20 tics, while sounds and spots already run.
	if (leveltime > 20)
		StepBar();
	if (bossinfo.spotsoundpending)
	{
		if (zuda_effect_hooks.start_sound)
			zuda_effect_hooks.start_sound(nullptr, sfx_wkspot);
		bossinfo.spotsoundpending = 0;
	}
	for (weakspot_t &spot : bossinfo.spots)
		StepSpot(spot);
}

bool K_BossActive()
{
	return bossinfo.active;
}

bool K_CheckBossIntro()
{
	return bossinfo.active && bossinfo.intro;
}
