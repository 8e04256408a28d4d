// Drafting behind another object, the sparkles of the draft link, and the
// colours of the drift sparks.
#include <algorithm>
#include <iterator>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_round.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"

namespace
{

// K_TryDraft tests one target at a time against speed, heading, distance and steering rules, and
// writes the player's draft fields only once they all pass, so a refused target leaves them
// untouched. A success grows draftpower toward FRACUNIT and hands over to K_DrawDraftCombiring,
// which spreads LinkSparkle calls along the line between the two objects, coloured through
// LinkColorEntry. K_DriftSparkColor stands apart: it turns a drift charge into a colour, using the
// same stage thresholds the drift release pays out on.
constexpr binangle_t kDraftCone = 0x071C71C7; // 10 degrees
constexpr randclass_t kEffectStream = 3;
constexpr int32_t kLinkSteps = 15;
constexpr int32_t kSparkFrames = 11;
constexpr uint32_t kTrans80 = 8u << RF_TRANSSHIFT;
constexpr uint32_t kFullBright = 0x100; // a render flag: drawn at full light
// The link's colours, from a close draft to one at the edge of its reach:
// Ketchup, Tangerine, Tan, Gold, Lime, Aquamarine, Sapphire, Ultramarine, Blue.
constexpr uint16_t kLinkColors[] = {27, 33, 34, 36, 48, 63, 79, 80, 82};
static_assert(std::size(kLinkColors) == 9);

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
	// Kartspeed 9 gains 327 a call and fills FRACUNIT in 201 calls; kartspeed 1 gains 1303 and
	// needs 51. Each condition below adds a whole share, so both together triple the gain.
	const fixed16_t a = 122 * (9 - player->kartspeed) + 327;
	int32_t shares = 1;
	if ((player->bot && player->botstate.rival) || cv_levelskull.value)
		shares++;
	if (gametyperules & GTR_CLOSERPLAYERS)
		shares++;
	return a * shares;
}

// The entry of the link's colour table: by the tic without a reach, else by
// how far past the least draft distance toward the reach the target is.
int32_t LinkColorEntry(fixed16_t d, fixed16_t dmax, fixed16_t scale)
{
	const int32_t last = static_cast<int32_t>(std::size(kLinkColors)) - 1;
	if (dmax <= 0)
		return static_cast<int32_t>(leveltime % std::size(kLinkColors));
	const int64_t least = 640 * static_cast<int64_t>(scale);
	const int64_t span = static_cast<int64_t>(dmax) - least;
	// A reach no longer than the least distance leaves no span to divide by, so the colour is
	// simply the first or the last.
	if (span <= 0)
		return d > dmax ? last : 0;
	// With scale FRACUNIT, a reach of 1440 units and a target at 1040, past is 400 of 800 and the
	// entry is 8 * 400 / 800 = 4, Lime. The clamp keeps the index inside the table.
	const int64_t past = std::clamp<int64_t>(static_cast<int64_t>(d) - least, 0, span);
	return static_cast<int32_t>(last * past / span);
}

// One sparkle of the link at a point, shown only in the given views.
void LinkSparkle(const mobj_t *mo, fixed16_t x, fixed16_t y, fixed16_t z, bool far, bool leewayonly, int32_t color,
	uint32_t hidden)
{
	const fixed16_t dx = P_RandomRange(kEffectStream, -12, 12) * mapobjectscale;
	const fixed16_t dy = P_RandomRange(kEffectStream, -12, 12) * mapobjectscale;
	const fixed16_t dz = P_RandomRange(kEffectStream, 24, 48) * mapobjectscale;
	mobj_t *sparkle = P_SpawnMobj(K_Saturate(static_cast<int64_t>(x) + dx), K_Saturate(static_cast<int64_t>(y) + dy),
		K_Saturate(static_cast<int64_t>(z) + dz), K_TrailType(ZTRAIL_SIGNSPARKLE));
	if (P_MobjWasRemoved(sparkle))
		return;
	if (K_TrailState(ZTRAILS_CHECKPOINT_SPARK1))
		P_SetMobjState(sparkle,
			K_TrailState(ZTRAILS_CHECKPOINT_SPARK1) + static_cast<int32_t>(leveltime % kSparkFrames));
	// Setting a state can remove the object, so it is tested again before its fields are written.
	if (P_MobjWasRemoved(sparkle))
		return;
	sparkle->fuse = 2;
	sparkle->colorized = true;
	sparkle->color = kLinkColors[color];
	if (far)
		P_SetScale(sparkle, K_Saturate(3 * static_cast<int64_t>(mo->scale) / 2));
	if (leewayonly)
		sparkle->renderflags = (sparkle->renderflags & ~RF_TRANSMASK) | kTrans80 | kFullBright;
	// Applied last: the "don't draw" bits are replaced as a whole, leaving the sparkle visible
	// only in the views missing from hidden.
	sparkle->renderflags = (sparkle->renderflags & ~RF_DONTDRAW) | hidden;
}

} // namespace

void K_DrawDraftCombiring(player_t *player, const mobj_t *target, fixed16_t d, fixed16_t dmax, bool leewayonly)
{
	const mobj_t *mo = player->mo;
	if (P_MobjWasRemoved(mo) || P_MobjWasRemoved(target))
		return;
	const int32_t color = LinkColorEntry(d, dmax, mo->scale);
	// Only the views of the drafter and of the drafted player show the link.
	uint32_t shown = K_GetPlayerDontDrawFlag(player);
	if (target->player)
		shown |= K_GetPlayerDontDrawFlag(target->player);
	const uint32_t hidden = RF_DONTDRAW & ~shown;
	const int64_t tz = static_cast<int64_t>(target->z) + target->height / 2;
	const int64_t ddx = static_cast<int64_t>(target->x) - mo->x, ddy = static_cast<int64_t>(target->y) - mo->y;
	const int64_t ddz = tz - mo->z;
	// Each tic draws every third of the 15 steps, starting at leveltime % 3, so the whole line
	// takes three tics to appear. Step 0 sits on the drafter and step 14 stops just short of the
	// target.
	for (int32_t step = static_cast<int32_t>(leveltime % 3); step < kLinkSteps; step += 3)
		LinkSparkle(mo, K_Saturate(mo->x + ddx * step / kLinkSteps), K_Saturate(mo->y + ddy * step / kLinkSteps),
			K_Saturate(mo->z + ddz * step / kLinkSteps), dmax > 0, leewayonly, color, hidden);
}

bool K_TryDraft(player_t *player, mobj_t *target, fixed16_t dmin, fixed16_t dmax, int32_t leeway)
{
	mobj_t *mo = player->mo;
	if (K_InPodium() || P_MobjWasRemoved(target) || target == mo || (target->player && target->player->startboost))
		return false;
	if (TargetSpeed(target) < K_ScaledUnits(20, target->scale))
		return false;
	const binangle_t heading = K_MomentumAngleEx(mo, K_ScaledUnits(6, mo->scale));
	const binangle_t theirs = K_MomentumAngleEx(target, K_ScaledUnits(6, target->scale));
	// The target must lie within 10 degrees of the drafter's travel, and the two may not travel
	// more than 90 degrees apart, which rules out oncoming traffic.
	if (AngleDelta(AngleTo(mo, target), heading) > kDraftCone || AngleDelta(heading, theirs) > ANGLE_90)
		return false;
	const fixed16_t d = K_Saturate(FixedHypot(FixedHypot(target->x - mo->x, target->y - mo->y), target->z - mo->z));
	// A dmax of 0 or less means there is no upper limit.
	if (d < dmin || (dmax > 0 && d > dmax))
		return false;
	// Two tics of steering are summed, so a bot's quick left-right correction cancels out and does
	// not break the draft.
	if (user_hooks.uses_bot_movement(player) && std::abs(player->cmd.turning + player->oldcmd.turning) >= 200)
		return false;

	player->draftleeway = static_cast<uint16_t>(std::clamp(leeway, 0, 0xFFFF));
	// The target's slot in players, or 16 when the target is no player.
	player->lastdraft = target->player ? static_cast<int8_t>(target->player - players) : 16;
	if (player->draftpower < FRACUNIT)
	{
		player->draftpower += DraftGain(player);
		// Once full, the enclosing test skips this block, so the sound plays only on the call that
		// completes the charge.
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
	// Stages are tested from the highest down, as a charge past 4 * v also passes the lower tests.
	// With v = 944, charges 944 to 1040 give Tan and 1041 to 1887 give Gold.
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
