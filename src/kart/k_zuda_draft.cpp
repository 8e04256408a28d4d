// Drafting behind another object, and the colours of the drift sparks.
#include <algorithm>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_color.h"
#include "kart/k_kart.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "kart/k_bot.h"

namespace
{

constexpr binangle_t kDraftCone = 0x071C71C7; // 10 degrees

binangle_t AngleTo(const mobj_t *from, const mobj_t *to)
{
	return zuda_hooks.point_to_angle ? zuda_hooks.point_to_angle(to->x - from->x, to->y - from->y) : 0;
}

fixed16_t TargetSpeed(const mobj_t *target)
{
	return target->player ? target->player->speed : FixedHypot(target->momx, target->momy);
}

fixed16_t DraftGain(const player_t *player)
{
	const fixed16_t a = 122 * (9 - player->kartspeed) + 327;
	int32_t shares = 1;
	if ((player->bot && player->botrival) || cv_levelskull.value)
		shares++;
	if (gametyperules & GTR_CLOSERPLAYERS)
		shares++;
	return a * shares;
}

} // namespace

bool K_TryDraft(player_t *player, mobj_t *target, fixed16_t dmin, fixed16_t dmax, int32_t leeway)
{
	mobj_t *mo = player->mo;
	if (K_InPodium() || P_MobjWasRemoved(target) || target == mo || (target->player && target->player->startboost))
		return false;
	if (TargetSpeed(target) < K_ScaledUnits(20, target->scale))
		return false;
	const binangle_t heading = K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
	const binangle_t theirs = K_MomentumAngleEx(target, K_ScaledUnits(6, target->scale));
	if (AngleDelta(AngleTo(mo, target), heading) > kDraftCone || AngleDelta(heading, theirs) > ANGLE_90)
		return false;
	const fixed16_t d = K_Saturate(FixedHypot(FixedHypot(target->x - mo->x, target->y - mo->y), target->z - mo->z));
	if (d < dmin || (dmax > 0 && d > dmax))
		return false;
	if (K_PlayerUsesBotMovement(player) && std::abs(player->cmd.turning + player->oldcmd.turning) >= 200)
		return false;

	player->draftleeway = static_cast<uint16_t>(std::clamp(leeway, 0, 0xFFFF));
	player->lastdraft = target->player ? static_cast<int8_t>(target->player - players) : 16;
	if (player->draftpower < FRACUNIT)
	{
		player->draftpower += DraftGain(player);
		if (player->draftpower >= FRACUNIT)
		{
			player->draftpower = FRACUNIT;
			K_ZudaSound(mo, "cdfm62", 255);
		}
	}
	K_DrawDraftCombiring(player, target, d, dmax, false);
	return true;
}

int32_t K_DriftSparkColor(const player_t *player, int32_t charge)
{
	const int32_t v = K_GetZudaDriftSparkValue(player);
	if (charge < 0)
		return 2; // Silver
	if (charge >= 4 * v)
		return charge > 4 * v + 96 ? K_RainbowColor(leveltime) : 2;
	if (charge >= 3 * v)
		return charge <= 3 * v + 48 ? 100 : charge <= 3 * v + 96 ? 75 : 82; // Taffy, Nova, Blue
	if (charge >= 2 * v)
		return charge > 2 * v + 96 ? 27 : 33; // Ketchup, Tangerine
	if (charge >= v)
		return charge > v + 96 ? 36 : 34; // Gold, Tan
	return 0;
}
