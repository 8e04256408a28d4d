// Boost stacking: every boost a zuda has this tic summed into its speed,
// acceleration and handling boosts, each further boost weighing less, and
// less again for heavier karts.
#include <algorithm>

#include "game/g_game.h"
#include "playsim/p_user.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "math/m_easing.h"
#include "playsim/p_mobj.h"
#include "kart/k_zuda_position.h"

namespace
{

// Recomputes a zuda's boosts from its timers on every call. K_UpdateZudaBoosts feeds the active
// boosts one by one into a BoostSum, which divides speed and acceleration by a denominator that
// grows with the number already added, then writes the totals to the player. The order of the Add
// calls is therefore part of the balance: moving a boost changes its share. Handling is not
// summed; the largest value wins.
constexpr fixed16_t kNoHandling = INT32_MIN;

class BoostSum
{
public:
	explicit BoostSum(fixed16_t step) : step(step) {}

	// One boost of speed s, acceleration a and handling h (kNoHandling: none).
	void Add(fixed16_t s, fixed16_t a, fixed16_t h = kNoHandling)
	{
		// The first boost counts in full, the second is divided by 1 + step, the third by 1 + 2 *
		// step.
		const fixed16_t den = FixedWrapAdd(FRACUNIT, FixedMul(step, count * FRACUNIT));
		count++;
		speed = FixedWrapAdd(speed, FixedDiv(s, den));
		accel = FixedWrapAdd(accel, FixedDiv(a, den));
		handling = std::max(handling, h);
	}
	// The draft: speed on top of the sum, without a denominator.
	void AddDraft(fixed16_t s)
	{
		// Counted for numboosts; as the draft is added last, it dilutes no other boost.
		count++;
		speed = FixedWrapAdd(speed, s);
	}

	fixed16_t step;
	int32_t count = 0;
	fixed16_t speed = 0, accel = 0, handling = 0;
};

fixed16_t BoostPower(const player_t *player)
{
	fixed16_t power = FRACUNIT;
	if (!player->invincibilitytimer && !player->vedevartimer && !player->sneakertimer &&
		!K_IsRidingFloatingTop(player) && player->offroad >= 0)
		power = FixedDiv(FRACUNIT,
			FixedWrapAdd(FRACUNIT, FixedMul(player->offroad, K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed()))));
	// Applies on top of offroad: 0.5 becomes 0.4.
	if (player->bananadrag >= 36)
		power = K_Saturate(4 * static_cast<int64_t>(power) / 5);
	return power;
}

// The flame and counter dashes: 0.75 and a thirty-fifth more per tic left.
void AddDash(BoostSum &sum, uint16_t tics)
{
	const fixed16_t speed = 3 * FRACUNIT / 4 + (tics * FRACUNIT) / 35;
	// Handling follows speed: 35 tics give speed 1.75 and handling 3.5 * 0.4375, about 1.53.
	sum.Add(speed, 3 * FRACUNIT, FixedMul(FixedDiv(speed, FRACUNIT / 2), 28672));
}

void AddRingBoost(BoostSum &sum, const player_t *player)
{
	fixed16_t slowing = FRACUNIT;
	if (user_hooks.uses_bot_movement(player))
	{
		fixed16_t strength = K_BotStrength(player, racehooks.bot_map_modifier());
		if (K_BotPushesHarder(player))
			strength = K_Saturate(2 * static_cast<int64_t>(strength));
		// Never below 1.0, so a weak bot gets no more from its rings than a player does.
		slowing = std::max(FRACUNIT, strength);
	}
	const fixed16_t r = FixedDiv(K_Saturate(static_cast<int64_t>(player->ringboost) * FRACUNIT), slowing);
	// At 420 tics of ring boost the speed is 0.25 + 0.237 and handling reaches its peak of 0.35;
	// beyond that only speed grows.
	sum.Add(FixedWrapAdd(FRACUNIT / 4, FixedMul(37, r)), 4 * FRACUNIT,
		Easing_InCubic(std::min(FRACUNIT, r / 420), 0, 22937));
}

void AddDriftBoost(BoostSum &sum, const player_t *player)
{
	const fixed16_t base = player->strongdriftboost ? FRACUNIT / 3 : FRACUNIT / 4;
	// Speed 8 with weight 1 gives exactly 1.0; speed 1 with weight 9 gives about 1.89.
	const fixed16_t stats = FRACUNIT + ((8 - player->kartspeed) * FRACUNIT) / 32 +
		((player->kartweight - 1) * FRACUNIT) / 12;
	sum.Add(FixedMul(base, stats), 4 * FRACUNIT);
}

fixed16_t DraftSpeed(const player_t *player)
{
	// From 0.30 at speed 1 to 0.44 at speed 9, before the doublings, which can combine to four
	// times.
	fixed16_t value = 1146 * player->kartspeed + 18514;
	if (gametyperules & GTR_CLOSERPLAYERS)
		value *= 2;
	if (player->curshield == KSHIELD_LIGHTNING || player->bolzanexplode || player->trickcharge || player->infinitether)
		value *= 2;
	return FixedMul(value, player->draftpower);
}

} // namespace

void K_UpdateZudaBoosts(player_t *player)
{
	if (player->spinouttimer && player->wipeoutslow == 1)
	{
		player->accelboost = player->boostpower = player->speedboost = 0;
		return;
	}
	// Frozen during a spinout or wipeout, so the angle from before it is kept.
	if (!player->spinouttimer && !player->wipeoutslow && player->mo)
		player->boostangle = player->mo->angle;

	// Weight 1 gives a step of 0.5, weight 9 a step of 1.0.
	const fixed16_t step = FRACUNIT - (9 * FRACUNIT / 2 - player->kartweight * (FRACUNIT / 2)) / 8;
	const fixed16_t power = BoostPower(player);
	BoostSum sum(step);
	// Sneakers stack singly: three give 0.5 + 0.25 + 0.17 speed at weight 9, but 0.5 + 0.33 + 0.25
	// at weight 1.
	if (player->sneakertimer)
		for (int32_t i = 0; i < player->numsneakers; i++)
			sum.Add(FRACUNIT / 2, 8 * FRACUNIT, 57344);
	// The monitor's share of the timer is taken off, so those tics add no speed beyond the base
	// 0.375.
	if (player->invincibilitytimer)
		sum.Add(24576 + 46 * (player->invincibilitytimer - K_ZudaPowerUpRemaining(player, POWERUP_SMONITOR)),
			3 * FRACUNIT, 28672);
	// Adds no speed but still takes a place, so the boosts after it weigh less.
	if (player->growshrinktimer > 0)
		sum.Add(0, 0, 28672);
	if (player->flamedash)
		AddDash(sum, player->flamedash);
	if (player->counterdash)
		AddDash(sum, player->counterdash);
	if (player->wavedashboost)
		sum.Add(Easing_InCubic(player->wavedashpower, 0, 52428), Easing_InSine(player->wavedashpower, 0, 4 * FRACUNIT),
			22937);
	if (player->spindashboost)
	{
		const fixed16_t squared = FixedMul(player->spindashspeed, player->spindashspeed);
		sum.Add(FixedMul(K_GetSpindashChargeSpeed(player), squared), K_Saturate(40 * static_cast<int64_t>(squared)));
	}
	if (player->startboost)
		sum.Add(FRACUNIT, 4 * FRACUNIT, 57344);
	if (player->dropdashboost)
		sum.Add(21845, 4 * FRACUNIT, 57344);
	if (player->driftboost)
		AddDriftBoost(sum, player);
	if (player->trickboost)
		sum.Add(player->trickboostpower, 5 * FRACUNIT);
	if (player->gateboost)
		sum.Add(3 * FRACUNIT / 4, 4 * FRACUNIT, 28672);
	if (player->ringboost)
		AddRingBoost(sum, player);
	if (player->bolzanexplode)
		sum.Add(19660, FRACUNIT, 0);
	if (player->trickcharge)
		sum.Add(0, FRACUNIT, 11468);
	// Only the excess counts: a rubberband of 1.25 adds 0.25.
	if (user_hooks.uses_bot_movement(player) && player->botstate.rubberband > FRACUNIT)
		sum.Add(player->botstate.rubberband - FRACUNIT, 0);
	if (player->draftpower > 0)
		sum.AddDraft(DraftSpeed(player));

	player->boostpower = power;
	const fixed16_t old = player->speedboost;
	// A rise applies at once; a fall closes a seventeenth of the gap per call, from 1.0 to about
	// 0.94 when the sum is 0. The division truncates, so a gap under 17 raw units stays.
	player->speedboost = sum.speed > old ? sum.speed : K_Saturate(old + (static_cast<int64_t>(sum.speed) - old) / 17);
	player->accelboost = sum.accel;
	player->handleboost = std::max(sum.handling, 0);
	// Capped at 255 because the field is a byte and would otherwise wrap.
	player->numboosts = static_cast<uint8_t>(std::min(sum.count, 255));
}
