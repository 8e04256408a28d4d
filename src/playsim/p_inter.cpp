// Damage and death: every hit goes through P_DamageMobj.
#include "playsim/p_inter.h"

#include <algorithm>

#include "core/calltrace.h"
#include "core/i_time.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "info/sfx_numbers.h"
#include "math/m_easing.h"
#include "net/d_netxcmd.h"
#include "world/p_setup.h"
#include "playsim/p_user_round.h"
#include "playsim/p_user_round_local.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "info/info.h"
#include "objects/k_objects_inter.h"
#include "playsim/d_player.h"
#include "playsim/p_inter_local.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_local.h"
#include "world/p_specials.h"

inter_hooks_t inter_hooks;

// With no hook installed, a value-initialised record answers, so callers need no check of their
// own before reading its fields.
intergame_t P_InterGame()
{
	return inter_hooks.game ? inter_hooks.game() : intergame_t{};
}

namespace
{
// Random classes of the bursts and deaths.
constexpr randclass_t PR_ITEM_RINGS = 14;

constexpr int32_t POWERUP_SMONITOR = 32; // the invincibility power-up
constexpr int32_t sfx_shieldblock = sfx_shield, sfx_invincextend = sfx_invext, sfx_lastchance = sfx_lastch;

bool IsStumbleKind(uint8_t kind)
{
	return kind == DMG_STUMBLE || kind == DMG_WHUMBLE;
}

// These kinds make the player drop items in PlayerResponse, and in PlayerGuards they also reverse
// the meaning of DMG_WOMBO.
bool IsHardHit(uint8_t kind)
{
	return kind == DMG_EXPLODE || kind == DMG_TUMBLE || kind == DMG_KARMA;
}

template <typename T>
void SaturatingIncrement(T &counter)
{
	// Stops at 255, so a byte-sized counter such as timeshit cannot wrap round to 0 and read as no
	// hits.
	if (counter < 255)
		counter++;
}

bool IsDropTarget(const mobj_t *mo)
{
	return mo->type == MT_DROPTARGET || mo->type == MT_DROPTARGET_SHIELD;
}

void SetHitLag(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t tics, bool fromdamage)
{
	if (inter_hooks.set_hitlag)
		inter_hooks.set_hitlag(target, inflictor, source, tics, fromdamage);
}

void Instashield(player_t *player)
{
	if (inter_hooks.instashield)
		inter_hooks.instashield(player);
}

void DropEmeralds(player_t *player)
{
	if (inter_hooks.drop_emeralds)
		inter_hooks.drop_emeralds(player);
}

// Step 8's round-condition records of the source player.
void TrackHitConditions(player_t *player, mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype)
{
	// P_DamageMobj calls this before the Lua damage hook and PlayerGuards, so a hit that is
	// blocked afterwards has still been recorded.
	const bool playerinvolved = (source && source->player) || (inflictor && inflictor->player);
	if (!playerinvolved)
	{
		if (!player->exiting && damagetype != DMG_DEATHPIT)
		{
			// The lap becomes a bit number, so it is held to 0 to 31, the valid shifts of a 32-bit
			// mask. Laps past the last count as the last: laps 4 with numlaps 3 sets bit 3, value
			// 8.
			const int32_t lap = std::clamp<int32_t>(std::min<int32_t>(player->laps, numlaps), 0, 31);
			player->roundconditions.hazardlaps |= 1u << lap;
			player->roundconditions.recheck = true;
		}
		return;
	}
	if (!source || source == target || !source->player)
		return;
	player_t *hitter = source->player;
	auto &conditions = hitter->roundconditions;
	// Taken before the marks change, so that recheck is raised only when the hitter goes from none
	// of these three marks to at least one.
	const bool before = conditions.hitmidair || conditions.hitdrafterlookback || conditions.giantracershrunkenorbi;
	if (inflictor && inflictor != source && K_IsMissileOrZudaItem(inflictor) && hitter->airtime >= 18 &&
		player->airtime >= 18)
		conditions.hitmidair = true;
	// lastdraft holds a player number: the target last drafted behind this hitter, whose current
	// command has the rear-view button down.
	if (player->lastdraft == P_PlayerNum(hitter) && (hitter->cmd.buttons & BT_REARVIEW))
		conditions.hitdrafterlookback = true;
	if (player->growshrinktimer > 0 && inflictor && inflictor->type == MT_ZEDEROVO &&
		inflictor->scale < 3 * mapobjectscale)
		conditions.giantracershrunkenorbi = true;
	if (!before && (conditions.hitmidair || conditions.hitdrafterlookback || conditions.giantracershrunkenorbi))
		hitter->roundconditions.recheck = true;
}

// Step 10: whether the hit is blocked, and the block's sound.
bool HitIsBlocked(player_t *player, mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t kind, int32_t *sound)
{
	// The first protection that applies decides the answer and the sound, so their order matters.
	// An invincible or bigger player never reaches the sphere cost further down, except for the
	// blast let through below.
	const bool self = inflictor == target;
	if (player->invincibilitytimer)
	{
		*sound = sfx_invind;
		return !self;
	}
	if (inflictor && contact_hooks.is_bigger && contact_hooks.is_bigger(target, inflictor))
	{
		// Size does not stop an explosion from an MT_SPBEXPLOSION whose movefactor is set; such a
		// hit falls through to the remaining protections.
		const bool spbblast = inflictor->type == MT_SPBEXPLOSION && inflictor->movefactor != 0;
		if (kind != DMG_EXPLODE || !spbblast)
		{
			*sound = sfx_grownd;
			return !self;
		}
	}
	if (contact_hooks.player_guard && contact_hooks.player_guard(player))
	{
		*sound = sfx_shieldblock;
		if (self)
			return false;
		// A guarded hit costs five spheres, floored at 0: 6 leaves 1, while 5 or 3 leaves 0. A
		// self-inflicted hit has returned above and costs nothing.
		player->spheres = player->spheres < 6 ? 0 : static_cast<int16_t>(player->spheres - 5);
		if (inter_hooks.power_clash)
			inter_hooks.power_clash(target, inflictor ? inflictor : source);
		if (inflictor && inflictor->type == MT_SUPER_PIPPIT)
			Obj_BlockSuperPippit(inflictor, target);
		return true;
	}
	// This block sets no sound, so the caller's starting value stays; PlayerGuards starts it at 0.
	return player->vedevartimer && !self;
}

// A blocked hit: hit-lag for both, the block's sound and effect; false.
bool BlockHit(player_t *player, mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t lag, int32_t sound)
{
	// The flag and both lag values must be read before SetHitLag, because nullhitlag gains only
	// what this block adds: a lag going from 2 to 5 adds 3. The max with 0 keeps a shortened lag
	// from subtracting.
	const bool first = !(target->flags2 & MF2_ALREADYHIT);
	const int32_t targetlag = target->hitlag;
	const int32_t inflictorlag = inflictor ? inflictor->hitlag : 0;
	SetHitLag(target, inflictor, source, lag, false);
	if (first || player->vedevartimer)
		player->nullhitlag += std::max(0, target->hitlag - targetlag);
	if (inflictor && inflictor->player && !P_MobjWasRemoved(inflictor) &&
		(!(inflictor->flags2 & MF2_ALREADYHIT) || inflictor->player->vedevartimer))
		inflictor->player->nullhitlag += std::max(0, inflictor->hitlag - inflictorlag);
	// Only the first hit plays the sound, while the instashield effect below is asked for on
	// repeated hits too.
	if (first)
		P_StartMobjSound(target, sound);
	Instashield(player);
	return false;
}

// Step 12: a hit by an invincible player's own object lengthens its
// invincibility; true when it did (the tumble is then softer).
bool ExtendInvincibility(player_t *source, const mobj_t *sourcemo, const mobj_t *inflictor)
{
	// Only the source's own body qualifies; an item it threw has a different inflictor and leaves
	// the timer alone.
	if (inflictor != sourcemo || !source->invincibilitytimer)
		return false;
	if (inter_hooks.powerup_remaining && inter_hooks.powerup_remaining(source, POWERUP_SMONITOR) != 0)
		return false;
	const int32_t base = P_InterGame().closerplayers ? 70 : 105;
	// Each extension shrinks the next one, down to 35 tics: a base of 105 gives 105, 52, then 35
	// from the third on, and a base of 70 gives 70, then 35.
	const int32_t extension = std::max(35, base / (source->invincibilityextensions + 1));
	// The sum is capped before it is narrowed to 16 bits; otherwise a long timer would wrap to a
	// short one.
	source->invincibilitytimer = static_cast<uint16_t>(std::min(0xFFFF, source->invincibilitytimer + extension));
	SaturatingIncrement(source->invincibilityextensions);
	if (P_IsDisplayPlayer(source))
		P_StartMobjSound(sourcemo, sfx_invincextend);
	return true;
}

// Step 12: bumpers, emeralds and points; the bumpers to take.
int32_t BattleAndPoints(player_t *player, mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage,
	uint8_t damagetype, bool *softer)
{
	const intergame_t game = P_InterGame();
	const bool steal = damagetype & DMG_STEAL;
	// A steal takes two bumpers whatever the damage is, and a game without bumpers takes none. The
	// count is only returned here; PlayerResponse subtracts it from the target's health.
	const int32_t bumpers = !game.bumpers ? 0 : steal ? 2 : damage;
	if (source && source != target && source->player)
	{
		player_t *hitter = source->player;
		*softer = ExtendInvincibility(hitter, source, inflictor);
		if (inter_hooks.hurt_sound_exchange)
			inter_hooks.hurt_sound_exchange(target, source);
		if (!game.cooperative && inter_hooks.battle_award_hit)
			inter_hooks.battle_award_hit(hitter, player, inflictor, bumpers);
		const int32_t starting = inter_hooks.starting_bumpers ? inter_hooks.starting_bumpers() : 0;
		// Health stands for bumpers here. A hitter already at the starting number or above takes
		// none from an ordinary hit, and the target only scatters its emeralds.
		if (!steal && source->health >= starting)
			DropEmeralds(player);
		else
		{
			if (inter_hooks.take_bumpers)
				inter_hooks.take_bumpers(hitter, player, bumpers);
			if (steal)
			{
				// Emeralds are a bit set, so OR merges both holdings without counting a shared one
				// twice. The merge must come before the target's set is cleared, and
				// check_emeralds must see the merged set.
				hitter->emeralds |= player->emeralds;
				player->emeralds = 0;
				if (inter_hooks.check_emeralds)
					inter_hooks.check_emeralds(hitter);
			}
			else
				DropEmeralds(player);
		}
	}
	else if (!steal)
		DropEmeralds(player);
	return bumpers;
}

// Step 13's common part: the boosts a hit ends.
void EndBoosts(player_t *player, uint8_t kind)
{
	// PlayerResponse calls this before the stumble, spin and tumble hooks, so whatever those hooks
	// set afterwards is not wiped.
	player->numsneakers = 0;
	player->sneakertimer = player->driftboost = player->strongdriftboost = player->gateboost = 0;
	player->ringboost = 0;
	player->fastfall = 0;
	player->glancedir = 0;
	player->preventfailsafe = 105;
	player->pflags &= ~PF_GAINAX;
	if (user_hooks.end_bungee)
		user_hooks.end_bungee(player);
	if (move_hooks.bumper_inflate)
		move_hooks.bumper_inflate(player);
	// This tests a bit of the kind's number, not a flag of its own, so renumbering the DMG_ kinds
	// would change which hits clear bumperinflate.
	if (kind & 2)
		player->bumperinflate = 0;
}

// Step 13: the zuda model's response; the rings it bursts.
int32_t Respond(player_t *player, mobj_t *inflictor, mobj_t *source, uint8_t kind, bool softer)
{
	// The returned count is only a request: PlayerResponse adds it to ringburst when the player
	// has no shield. Explosions take their count from the hook, and a sting bursts none.
	switch (kind)
	{
	case DMG_WIPEOUT:
		if (inter_hooks.spin)
			inter_hooks.spin(player, inflictor, source, KSPIN_WIPEOUT);
		if (inter_hooks.pain_energy_fling)
			inter_hooks.pain_energy_fling(player);
		return 5;
	case DMG_EXPLODE:
	case DMG_KARMA: return inter_hooks.explode ? inter_hooks.explode(player, inflictor, source) : 0;
	case DMG_TUMBLE:
		if (inter_hooks.tumble)
			inter_hooks.tumble(player, inflictor, source, softer);
		return 10;
	case DMG_STING:
		if (inter_hooks.debt_sting)
			inter_hooks.debt_sting(player, inflictor, source);
		if (inter_hooks.pain_energy_fling)
			inter_hooks.pain_energy_fling(player);
		return 0;
	default:
		if (inter_hooks.spin)
			inter_hooks.spin(player, inflictor, source, KSPIN_SPINOUT);
		return 5;
	}
}

void PopShield(player_t *player)
{
	if (inter_hooks.pop_shield)
		inter_hooks.pop_shield(player);
}

void Stumble(player_t *player, const mobj_t *inflictor)
{
	if (move_hooks.stumble)
		move_hooks.stumble(player);
	// An instawhip takes the shield along with the stumble; other stumbles leave the shield in
	// place.
	if (inflictor && inflictor->type == MT_INSTAWHIP)
		PopShield(player);
}

// Step 13 in full; the kind may turn into a tumble at the ring-debt limit.
void PlayerResponse(player_t *player, mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t kind, int32_t bumpers,
	bool softer)
{
	const intergame_t game = P_InterGame();
	EndBoosts(player, kind);
	// The change to a tumble has to come before the stumble test below, so that even a stumble
	// becomes a tumble at 20 rings of debt. EndBoosts above has still seen the original kind.
	if (player->rings <= -20)
	{
		player->markedfordeath = true;
		P_StartQuakeFromMobj(5, target->scale * 44, target->scale * 2560, target);
		kind = DMG_TUMBLE;
	}
	// A hit that takes bumpers at health 2 gives a stumble and a fixed 35 tics of flashing in
	// place of the full response. Health still drops at the end: damage 1 leaves 1, but a steal's
	// 2 leaves 0, which P_DamageMobj treats as death.
	if (bumpers > 0 && target->health == 2 && game.bumpers)
	{
		if (inter_hooks.message)
			inter_hooks.message(player,
				"\x8D"
				"Last Chance!");
		P_StartMobjSound(target, sfx_lastchance);
		player->flashing = 35;
		Stumble(player, inflictor);
	}
	else if (IsStumbleKind(kind))
		Stumble(player, inflictor);
	else
	{
		const int32_t burst = Respond(player, inflictor, source, kind, softer);
		// A sting leaves the flashing timer as it was, so it grants no protection against the next
		// hit.
		if (kind != DMG_STING && user_hooks.flashing_tics)
			player->flashing = static_cast<uint16_t>(user_hooks.flashing_tics(player));
		// The shield is tested before PopShield below removes it, so a shielded player loses the
		// shield and no rings. Popping first would cost both. The cap is the largest signed 16-bit
		// value.
		if (player->curshield == KSHIELD_NONE)
			player->ringburst = std::min(player->ringburst + burst, 0x7FFF);
		PopShield(player);
		player->instashield = 15;
		if (move_hooks.pain_sound)
			move_hooks.pain_sound(target, source);
	}
	// Each hit that gets this far gives ten spheres up to 40, so 35 becomes 40; stumbles are
	// included.
	if (game.bumpers)
		player->spheres = static_cast<int16_t>(std::min(40, player->spheres + 10));
	// The kind may have become a tumble at the debt limit by now, which makes it hard. A tumble
	// softened by ExtendInvincibility drops only the hnext list.
	if ((IsHardHit(kind) && !softer) || game.debughuddrop)
	{
		if (inter_hooks.drop_items)
			inter_hooks.drop_items(player);
	}
	else if (inter_hooks.drop_hnext_list)
		inter_hooks.drop_hnext_list(player);
	if (inflictor && inflictor->type == MT_BANANA)
		player->flipdi = true;
	// Health falls last because the last-chance test above needs the value from before the hit.
	target->health -= bumpers;
}

// The kind of attack an inflictor makes, as the target-attack record counts it.
uint8_t AttackMethod(const mobj_t *inflictor)
{
	// Each answer is a single bit, so records can be merged with OR: a player's body and then a
	// banana leave 2 | 8 = 10. An absent or unlisted inflictor counts as 1.
	if (!inflictor)
		return 1;
	switch (inflictor->type)
	{
	case MT_PLAYER: return 2;
	case MT_INSTAWHIP: return 4;
	case MT_BANANA: return 8;
	case MT_ZEDEROVO: return 16;
	case MT_RIDU: return 32;
	case MT_SPB: return 64;
	case MT_DERURIZE: return 128;
	default: return 1;
	}
}

// Step 14: a target without a player; -1 goes on, else the call's answer.
int32_t DamageObject(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype)
{
	// After its own handling this type goes on to the common health subtraction, whereas
	// MT_SPECIAL_UFO below replaces it with its own answer.
	if (target->type == MT_BLENDEYE_MAIN)
		VS_BlendEye_Damage(target, inflictor, source, damage);
	if (target->type == MT_SPECIAL_UFO)
		return Obj_SpecialUFODamage(target, inflictor, source, damagetype);
	if (damagetype & DMG_STEAL)
		return 0;
	if (target->flags & MF_BOSS)
	{
		P_TrackRoundConditionTargetDamage(AttackMethod(inflictor));
		if (inflictor && inflictor->type == MT_INSTAWHIP)
			inflictor->extravalue2 = 1;
	}
	// Health 0 sends the tail of P_DamageMobj to P_KillMobj, however much health was left.
	if (damagetype & DMG_DEATHMASK)
		target->health = 0;
	else
		target->health -= damage;
	return -1;
}

// Steps 1 to 7 before the target's own rules: -1 goes on, else the answer.
int32_t Screen(mobj_t *target, mobj_t *inflictor, mobj_t *&source, int32_t &damage, uint8_t damagetype, bool &force)
{
	if (P_InterGame().objectplacing || target->health <= 0)
		return 0;
	if (target->player && target->player->spectator && damagetype != DMG_SPECTATOR)
		return 0;
	// source is a reference, so clearing it here also protects the later steps in P_DamageMobj,
	// which test only for null.
	if (P_MobjWasRemoved(source))
		source = nullptr;
	if (source && source->player && source->player->spectator)
		return 0;
	const uint8_t kind = damagetype & DMG_TYPEMASK;
	switch (target->type)
	{
	case MT_CDUFO:
		if (inflictor && (inflictor->type == MT_ZEDEROVO_SHIELD || inflictor->type == MT_RIDU_SHIELD))
			return 0;
		break;
	case MT_SPB:
		// A non-lethal voltage hit by a player is forced, so it passes the MF_SHOOTABLE test below
		// even when the target lacks that flag.
		if (kind == DMG_VOLTAGE && !(damagetype & DMG_DEATHMASK) && source && source->player)
		{
			force = true;
			source->player->roundconditions.spbneuter = true;
			source->player->roundconditions.recheck = true;
		}
		break;
	case MT_MONITOR:
		// The monitor works out its own damage, which replaces the caller's value through the
		// reference and is what the Lua hook then sees.
		damage = Obj_MonitorGetDamage(target, inflictor, damagetype);
		Obj_MonitorOnDamage(target, inflictor, source, damage);
		break;
	default: break;
	}
	// Verdict 1 forces the hit, 2 refuses it, and other values leave the normal rules in charge.
	// The hook may remove the target, so that is checked before the target is read again.
	const uint8_t verdict = LUA_HookShouldDamage(target, inflictor, source, damage, damagetype);
	if (P_MobjWasRemoved(target))
		return verdict == 1;
	if (verdict == 1)
		force = true;
	else if (verdict == 2)
		return 0;
	switch (target->type)
	{
	case MT_VORN_CRATE:
	case MT_ICECAPBLOCK: return Obj_TryCrateDamage(target, inflictor);
	case MT_ZUDA_LEFTOVER:
		// If the object is not destroyed by this call, it is thrown upward and goes through the
		// remaining rules as an ordinary target.
		if (Obj_DestroyZuda(target))
			return 0;
		P_SetObjectMomZ(target, 12 * FRACUNIT, false);
		break;
	case MT_BALLSWITCH_BALL: Obj_BallSwitchDamaged(target, inflictor, source); return 0;
	default: break;
	}
	// A forced hit skips this test, and for players also the friendly-fire check and all of
	// PlayerGuards.
	if (!force && !(target->flags & MF_SHOOTABLE))
		return 0;
	if (target->flags2 & MF2_SKULLFLY)
		target->momx = target->momy = target->momz = 0;
	if (target->flags & (MF_BOSS | MF_ENEMY))
	{
		if (!force && (target->flags2 & MF2_FRET))
			return 0;
		// Bosses and enemies get this hook here, players get it in P_DamageMobj, and other objects
		// do not get it. A true result ends the call as a hit without the usual health loss.
		if (LUA_HookMobjDamage(target, inflictor, source, damage, damagetype))
			return 1;
		// The flag makes later unforced hits fail while it stays set. It is tested against health
		// before the damage is taken, so a target on its last point does not get it.
		if (target->health > 1)
			target->flags2 |= MF2_FRET;
	}
	return -1;
}

// Steps 10 and 11 for a player target: -1 goes on, else the answer.
int32_t PlayerGuards(player_t *player, mobj_t *target, mobj_t *inflictor, mobj_t *source, uint8_t damagetype,
	int32_t basehitlag, bool sting)
{
	const uint8_t kind = damagetype & DMG_TYPEMASK;
	const bool stumble = IsStumbleKind(kind);
	if ((damagetype & DMG_STEAL) && !P_InterGame().bumpers)
		return 0;
	// Stumble kinds skip both the punt and the blocking step, so invincibility, size and guarding
	// do not stop them.
	if (!stumble)
	{
		if (inflictor && contact_hooks.punt_collide && contact_hooks.punt_collide(inflictor, target))
			return 0;
		int32_t sound = 0;
		if (HitIsBlocked(player, target, inflictor, source, kind, &sound))
		{
			// During the pause the hit is dropped entirely, so the counts P_DamageMobj has just
			// added to timeshit are taken back from both players.
			if (target->eflags & MFE_HITLAGPAUSE)
			{
				if (inflictor && inflictor->player && inflictor->player->timeshit)
					inflictor->player->timeshit--;
				if (player->timeshit)
					player->timeshit--;
				return 0;
			}
			// A blocked hit gives half the usual lag, 6 / 2 = 3 tics, or 1 for a sting. BlockHit
			// returns false, which becomes answer 0 and ends the call.
			return BlockHit(player, target, inflictor, source, sting ? 1 : basehitlag / 2, sound);
		}
	}
	// Hard hits and stumbles combo by default and DMG_WOMBO turns that off; for the other kinds
	// the same flag turns it on.
	bool combo = ((damagetype & DMG_WOMBO) != 0) != (stumble || IsHardHit(kind));
	// The flip sign makes upward mean away from the floor the object falls to: momz -8 with flip
	// -1 gives 8, so the player is rising. Rising at the given bounce count stops a tumble or
	// stumble from being chained.
	const bool leaving = P_MobjFlip(target) * target->momz > 0;
	if (kind == DMG_TUMBLE && player->tumblebounces == 1 && leaving)
		combo = false;
	if (stumble && player->tumblebounces == 2 && leaving)
	{
		if (kind == DMG_STUMBLE)
			return 0;
		combo = false;
	}
	if (!combo && (target->eflags & MFE_HITLAGPAUSE))
		return 0;
	// Flashing stops a hit unless it is an explosion, a stumble, a combo landing while hit-lag
	// still runs, or a case P_FlashingException allows.
	if (!(combo && target->hitlag > 0) && kind != DMG_EXPLODE && !stumble && player->flashing &&
		!P_FlashingException(player, inflictor))
	{
		Instashield(player);
		return 0;
	}
	// A target already marked by an earlier hit gets the hit-lag again but no second response or
	// damage, even from a combo.
	if (target->flags2 & MF2_ALREADYHIT)
	{
		SetHitLag(target, inflictor, source, basehitlag, true);
		return 0;
	}
	return -1;
}
} // namespace

bool P_PlayerHitsPlayer(mobj_t *target, mobj_t *source, uint8_t damagetype)
{
	// Without DMG_CANTHURTSELF, hits on oneself and on team mates both count. With it, both
	// pointers must be valid, because the team test reads through them.
	if (!(damagetype & DMG_CANTHURTSELF))
		return true;
	if (target == source)
		return false;
	return !(
		P_InterGame().teams && target->player && source->player && target->player->ctfteam == source->player->ctfteam);
}

bool P_FlashingException(const player_t *player, const mobj_t *inflictor)
{
	// The exception covers only items and player bodies striking a player already in pain; these
	// two types and a missing inflictor never break through flashing.
	if (!inflictor || inflictor->type == MT_SSMINE_SHIELD || inflictor->type == MT_SPB)
		return false;
	if (!P_IsZudaItem(inflictor->type) && inflictor->type != MT_PLAYER)
		return false;
	return P_PlayerInPain(player);
}

bool P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int32_t damage, uint8_t damagetype)
{
	if (!target || P_MobjWasRemoved(target))
		return false;
	if (P_MobjWasRemoved(inflictor))
		inflictor = nullptr;
	bool force = false;
	// The helper steps share one convention: a negative answer means go on, while 0 or 1 ends the
	// call with that result. Screen may also change source, damage and force through its
	// references.
	if (const int32_t answer = Screen(target, inflictor, source, damage, damagetype, force); answer >= 0)
		return answer != 0;

	const uint8_t kind = damagetype & DMG_TYPEMASK;
	// A banana with health below 2 counts as a sting only for hit-lag; kind stays as passed, so
	// the player's response is that of the original damage type.
	const bool sting = kind == DMG_STING || (inflictor && inflictor->type == MT_BANANA && inflictor->health < 2);
	const int32_t basehitlag = sting ? 2 : IsDropTarget(target) ? 0 : 6;
	if (inflictor && inflictor->player)
		SaturatingIncrement(inflictor->player->timeshit);
	if (target->player)
		SaturatingIncrement(target->player->timeshit);

	player_t *player = target->player;
	if (player)
	{
		// God mode comes before the death types and ignores force, so neither can hurt such a
		// player.
		if (player->pflags & PF_GODMODE)
			return false;
		if (!force && source && source->player && !P_PlayerHitsPlayer(target, source, damagetype))
			return false;
		TrackHitConditions(player, target, inflictor, source, damagetype);
		if (damagetype & DMG_DEATHMASK)
		{
			// If the kill is refused the call ends as no hit. Otherwise health 0 leads the tail to
			// P_KillMobj, and the tail adds no hit-lag for this case.
			if (!P_KillPlayer(player, damagetype))
				return false;
			target->health = 0;
		}
		else
		{
			if (LUA_HookMobjDamage(target, inflictor, source, damage, damagetype))
				return true;
			if (!force)
			{
				const int32_t answer = PlayerGuards(player, target, inflictor, source, damagetype, basehitlag, sting);
				if (answer >= 0)
					return answer != 0;
			}
			bool softer = false;
			int32_t bumpers = 0;
			// Stings and plain stumbles take no bumpers and spill no emeralds; DMG_WHUMBLE is a
			// stumble kind too, but it does both.
			if (kind != DMG_STING && kind != DMG_STUMBLE)
				bumpers = BattleAndPoints(player, target, inflictor, source, damage, damagetype, &softer);
			if (source && source != target && source->player)
				player->pitblame = P_PlayerNum(source->player);
			PlayerResponse(player, target, inflictor, source, kind, bumpers, softer);
		}
	}
	else if (const int32_t answer = DamageObject(target, inflictor, source, damage, damagetype); answer >= 0)
		return answer != 0;

	// The tail: the ghost's record, hit-lag, death or pain.
	const intergame_t game = P_InterGame();
	if (source && source->player && inter_hooks.ghost_hit)
		inter_hooks.ghost_hit(P_PlayerNum(source->player), target);
	int32_t hitlag = basehitlag;
	// Bumper games without prisons halve the lag, 6 to 3 and a sting's 2 to 1, while DMG_WHUMBLE
	// keeps the full length.
	if (game.bumpers && !game.prisons && kind != DMG_WHUMBLE)
		hitlag /= 2;
	if (!(player && (damagetype & DMG_DEATHMASK)))
		SetHitLag(target, inflictor, source, hitlag, true);
	// Set after the response, so PlayerGuards and BlockHit can tell the first hit from later ones
	// while the flag lasts.
	target->flags2 |= MF2_ALREADYHIT;
	if (target->health <= 0)
	{
		P_KillMobj(target, inflictor, source, damagetype);
		return true;
	}
	if (player)
		return true;
	if (target->info->painstate != S_NULL)
		P_SetMobjState(target, target->info->painstate);
	// A monitor keeps its item spot as its target, so that its break still frees the spot.
	if (!P_MobjWasRemoved(target) && target->type != MT_MONITOR)
		P_SetTarget2(&target->target, source);
	return true;
}

void P_TrackRoundConditionTargetDamage(uint8_t kinds)
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		player_t *player = &players[i];
		if (!playeringame[i] || player->spectator || !P_IsPartyPlayer(player))
			continue;
		// Comparing with the old mask raises recheck only when a new method bit was added.
		const uint32_t before = player->roundconditions.targetattackmethods;
		player->roundconditions.targetattackmethods |= kinds;
		if (player->roundconditions.targetattackmethods != before)
			player->roundconditions.recheck = true;
	}
}

// ------------------------------------------------------------------ rings flung

void P_FlingBurst(player_t *player, binangle_t angle, int32_t type, int32_t fuse, fixed16_t scale, int32_t index)
{
	mobj_t *owner = player->mo;
	mobj_t *mo = P_SpawnMobj(owner->x, owner->y, owner->z, static_cast<mobjtype_t>(type));
	if (!mo)
		return;
	P_SetTarget2(&mo->target, owner);
	mo->threshold = 10;
	mo->fuse = fuse;
	// The requested scale is multiplied by map scale over owner scale, so an owner at twice the
	// map scale flings objects at half the requested factor.
	const fixed16_t factor = FixedMul(scale, FixedDiv(mapobjectscale, owner->scale));
	if (factor != FRACUNIT)
	{
		mo->destscale = FixedMul(mo->scale, factor);
		P_SetScale(mo, mo->destscale);
	}
	// The index is divided first, so speed rises in groups of six: 13 for 0 to 5, 20 for 6 to 11,
	// 27 for 12 to 17, and 34 for 18 and 19. It uses the scale just set above.
	const fixed16_t speed = FixedMul(mo->scale, (13 + 7 * (index / 6)) * FRACUNIT);
	// Pairs share an elevation of 18, 45 or 72 degrees in turn, and the odd member of each pair
	// flies the opposite way. Indices 2 and 3 both rise at 45 degrees, half a turn apart.
	const binangle_t elevation = 214748364u + static_cast<binangle_t>((index / 2) % 3) * 322122546u;
	if (index & 1)
		angle += ANGLE_180;
	const fixed16_t along = FixedMul(speed, finecosine[elevation >> ANGLETOFINESHIFT]);
	const fixed16_t up = FixedMul(speed, finesine[elevation >> ANGLETOFINESHIFT]);
	mo->momx = owner->momx / 2 + FixedMul(along, finecosine[angle >> ANGLETOFINESHIFT]);
	mo->momy = owner->momy / 2 + FixedMul(along, finesine[angle >> ANGLETOFINESHIFT]);
	mo->momz = owner->momz / 2 + P_MobjFlip(owner) * up;
}

void P_PlayerRingBurst(player_t *player, int32_t count)
{
	if (!player || !player->mo || P_MobjWasRemoved(player->mo) || P_InterGame().spheres ||
		player->curshield != KSHIELD_NONE)
		return;
	count = std::min(count, 20);
	if (count < 1)
		return;
	// Read before the rings are taken, because the call below changes them. A player in debt
	// counts as holding none.
	const int32_t held = std::max<int32_t>(player->rings, 0);
	const int32_t taken = -P_GivePlayerRings(player, -count);
	// The first real pieces are rings and the rest are debt spikes: holding 3 and losing 5 flings
	// 3 rings and 2 spikes.
	const int32_t real = std::min(taken, held);
	// One random draw, up to a quarter turn either side of the facing, serves the whole burst; the
	// index spreads the pieces from there.
	const binangle_t angle = player->mo->angle +
		static_cast<binangle_t>(P_RandomRange(PR_ITEM_RINGS, -ANGLE_90, ANGLE_90));
	for (int32_t i = 0; i < taken; i++)
	{
		if (i < real)
			P_FlingBurst(player, angle, MT_FLINGRING, 2100, FRACUNIT, i);
		else
			P_FlingBurst(player, angle, MT_DEBTSPIKE, 0, 3 * FRACUNIT / 2, i);
	}
}

// ------------------------------------------------------------------ force feedback

// The platform's feedback calls: this system drives no rumble.
static void I_Tactile(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
static void I_Tactile2(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
static void I_Tactile3(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
static void I_Tactile4(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void P_RampConstant(const haptic_t *effect, int32_t attack, int32_t fade)
{
	using tactile_t = void (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
	static constexpr tactile_t tactile[] = {I_Tactile, I_Tactile2, I_Tactile3, I_Tactile4};
	// A missing player, or one outside the four local slots, gets no feedback; the index must be 0
	// to 3 to pick from the table.
	const int32_t local = effect->player ? P_LocalIndex(effect->player) : -1;
	if (local < 0 || local > 3)
		return;
	tactile[local](effect->type, effect->flags, effect->duration, effect->magnitude, effect->period, attack, fade);
}

void P_ForceConstant(const haptic_t *effect)
{
	P_RampConstant(effect, 0, 0);
}

void P_ForceFeed(const player_t *player, int32_t attack, int32_t fade, int32_t duration, int32_t period)
{
	// Duration is doubled and period multiplied by ten, so 10 and 5 are passed on as 20 and 50.
	// The cast only fits the field's type; the player is not modified through it.
	const haptic_t effect = {1, 1, const_cast<player_t *>(player), duration * 2, 25000, period * 10};
	P_RampConstant(&effect, attack, fade);
}

// ------------------------------------------------------------------ round limits

battleovertime_t battleovertime;

void P_ResetRoundLimits()
{
	// A zero limit makes P_CheckTimeLimit and P_CheckPointLimit return at once, and clearing
	// battleovertime lets StartOvertime run again.
	timelimitintics = extratimeintics = secretextratime = g_pointlimit = 0;
	battleovertime = {};
}

namespace
{
constexpr int32_t kOvertimeStartSound = 712, kCountdownBeep = sfx_cntdwn, kPrisonBrokenSound = 292;
constexpr int32_t kExtraTimeStep = 20;
// The largest barrier radius whose circumference still fits a fixed-point number.
constexpr fixed16_t kMaxOvertimeRadius = 341788308;

void StartSoundNowhere(int32_t sfx)
{
	if (mobj_hooks.start_sound)
		mobj_hooks.start_sound(nullptr, sfx);
}

int32_t PlayersInGame()
{
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] && !players[i].spectator;
	return count;
}

const mobj_t *OvertimeCenter()
{
	// The thinker list is circular, ending where it began, at its head. The first live centre
	// found wins.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		const mobj_t *mo = reinterpret_cast<const mobj_t *>(th);
		if (!P_MobjWasRemoved(mo) && mo->type == MT_OVERTIME_CENTER)
			return mo;
	}
	return nullptr;
}

// The farthest map corner from the centre, in fixed point (whole units are enough for a bound).
int64_t FarthestCorner(fixed16_t x, fixed16_t y)
{
	// Dropping the fractions before squaring keeps the sum of squares well inside 64 bits.
	const int64_t cx = x >> FRACBITS, cy = y >> FRACBITS;
	int64_t farthest = 0;
	for (const int64_t cornerx : {minimapinfo.min_x, minimapinfo.max_x})
		for (const int64_t cornery : {minimapinfo.min_y, minimapinfo.max_y})
		{
			const uint64_t dx = static_cast<uint64_t>(std::llabs(cornerx - cx));
			const uint64_t dy = static_cast<uint64_t>(std::llabs(cornery - cy));
			uint64_t root = 0;
			// An integer square root that rounds down, settling one result bit per step. For 25,
			// bit 16 leaves rest 9 and root 16, bit 4 fails and halves root to 8, and bit 1 fits
			// exactly, giving 5.
			for (uint64_t bit = 1ull << 62, rest = dx * dx + dy * dy; bit; bit >>= 2)
				if (rest >= root + bit)
				{
					rest -= root + bit;
					root = (root >> 1) + bit;
				}
				else
					root >>= 1;
			farthest = std::max(farthest, static_cast<int64_t>(root));
		}
	return farthest << FRACBITS;
}

void StartOvertime()
{
	// Once time is up P_CheckTimeLimit can arrive here repeatedly; without this test the barrier
	// would be reset to its full radius again and again.
	if (battleovertime.enabled)
		return;
	const mobj_t *center = OvertimeCenter();
	if (!center)
		CONS_Alert(ALERT_WARNING, "No center point for overtime!\n");
	battleovertime.x = center ? center->x : 0;
	battleovertime.y = center ? center->y : 0;
	battleovertime.z = center ? center->z : 0;
	// The radius covers the farthest corner but is at least 4096 map-scaled units. It stays in 64
	// bits until clamped, so neither bound can overflow a fixed-point number first.
	int64_t radius = std::max<int64_t>(FarthestCorner(battleovertime.x, battleovertime.y), 4096ll * mapobjectscale);
	radius = std::clamp<int64_t>(radius, 0, kMaxOvertimeRadius);
	battleovertime.radius = battleovertime.initial_radius = static_cast<fixed16_t>(radius);
	battleovertime.enabled = 1;
	StartSoundNowhere(kOvertimeStartSound);
}

// One tic of the clock while time is left.
void RunClock(uint32_t left)
{
	// Raising the limit by one per tic cancels the advance of leveltime, so the clock stands still
	// while secretextratime, and then the pending extra time, runs out. Only with neither left do
	// the last three whole seconds beep.
	if (secretextratime)
	{
		secretextratime--;
		timelimitintics++;
	}
	else if (extratimeintics)
	{
		timelimitintics++;
		if (leveltime % 2 != 0)
			return;
		// On even tics up to 20 tics move from the pending time into the limit, so a grant of 350
		// takes 18 moves, the last one of 10.
		const uint32_t step = std::min<uint32_t>(extratimeintics, kExtraTimeStep);
		extratimeintics -= step;
		timelimitintics += step;
		StartSoundNowhere(sfx_ptally);
	}
	else if (left <= 3 * TICRATE && left % TICRATE == 0)
		StartSoundNowhere(kCountdownBeep);
}

// The attack-method bit of what broke a prison.
uint8_t PrisonAttackBit(const mobj_t *inflictor)
{
	// Unlike AttackMethod, this counts the two shield types together with their items, and a
	// removed inflictor counts as 1.
	if (!inflictor || P_MobjWasRemoved(inflictor))
		return 1;
	switch (inflictor->type)
	{
	case MT_PLAYER: return 2;
	case MT_INSTAWHIP: return 4;
	case MT_BANANA: return 8;
	case MT_ZEDEROVO:
	case MT_ZEDEROVO_SHIELD: return 16;
	case MT_RIDU:
	case MT_RIDU_SHIELD: return 32;
	case MT_SPB: return 64;
	case MT_DERURIZE: return 128;
	default: return 1;
	}
}

// The extra time a broken prison gives with t tics left (pending extra time included).
uint32_t PrisonExtraTime(const roundgame_t &game, uint16_t left)
{
	constexpr fixed16_t kGrant = 350;
	if (!game.grandprix)
		return kGrant;
	fixed16_t span, end;
	// Each speed has a span of remaining time over which the grant eases from 350 towards end, so
	// the less time is left, the more is given.
	if (game.masterbots)
		span = 350, end = 35;
	else if (game.gamespeed == 0)
		span = 1575, end = 700;
	else if (game.gamespeed == 1)
		span = 700, end = 175;
	else if (game.gamespeed == 2)
		span = 525, end = 70;
	else
		return kGrant;
	// Both operands are plain tics, so the division yields a fixed-point fraction: 350 left of a
	// 700 span is one half. The min holds it at 1 beyond the span.
	fixed16_t grant = Easing_InOutSine(std::min(FixedDiv(left, span), FRACUNIT), kGrant, end);
	// If the new total would pass the span, the grant is eased again towards 1. At gamespeed 1
	// with 700 left, the 175 grant overshoots by 175, a quarter of the span.
	if (left + grant > span)
		grant = Easing_InSine(std::min(FixedDiv(left + grant - span, span), FRACUNIT), grant, 1);
	return static_cast<uint16_t>(grant);
}
} // namespace

void P_CheckTimeLimit()
{
	if (*P_RoundVars().exitcountdown || !timelimitintics)
		return;
	// Before the start only secretextratime runs down; the limit itself is untouched.
	if (leveltime < starttime)
	{
		if (secretextratime)
			secretextratime--;
		return;
	}
	// Signed 64-bit arithmetic lets the result go negative once time is over, where unsigned tics
	// would wrap to a huge remainder.
	const int64_t left = static_cast<int64_t>(starttime) + timelimitintics - leveltime;
	if (left > 0)
	{
		RunClock(static_cast<uint32_t>(left));
		return;
	}
	const roundgame_t game = P_RoundGame();
	if (game.rounddone)
		return;
	// Overtime needs at least two players who are not spectators; otherwise the round simply ends
	// for all.
	if (!game.grandprix && cv_overtime.value && game.overtime && PlayersInGame() >= 2)
		StartOvertime();
	else
		P_DoAllPlayersExit(0, false);
}

void P_CheckPointLimit()
{
	const roundgame_t game = P_RoundGame();
	if (*P_RoundVars().exitcountdown || !game.canchangerules || g_pointlimit <= 0 || !game.pointlimit ||
		game.prisonbreak || game.bumpers)
		return;
	const uint32_t limit = static_cast<uint32_t>(g_pointlimit);
	if (game.teams)
	{
		// For teams only the server acts, by sending an exit command over the network; the
		// individual limit below ends the round directly.
		if (server && (game.redscore >= limit || game.bluescore >= limit))
			SendNetXCmdForPlayer(0, XD_EXITLEVEL, nullptr, 0);
		return;
	}
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && players[i].roundscore >= limit)
		{
			P_DoAllPlayersExit(0, false);
			return;
		}
}

bool P_CheckRacers()
{
	const roundgame_t game = P_RoundGame();
	const roundvars_t vars = P_RoundVars();
	int32_t counted = 0, humans = 0, finished = 0;
	bool onlybotsracing = true;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &player = players[i];
		// A player without lives still counts when already exiting, so a finisher is not lost from
		// the totals.
		if (!playeringame[i] || player.spectator || !(player.lives > 0 || player.exiting))
			continue;
		counted++;
		humans += !player.bot;
		if (player.exiting || (player.pflags & PF_NOCONTEST))
			finished++;
		else if (!player.bot)
			onlybotsracing = false;
	}
	const bool eliminate = game.grandprix || !game.canchangerules || cv_karteliminatelast.value;
	// Elimination needs at least two counted players with no more than one unfinished: with four
	// counted, three must have finished. Those still racing then get a time over.
	if (counted >= 2 && !game.specialstage && !(*vars.spectateGriefed && humans > 0) && eliminate &&
		finished >= counted - 1)
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			player_t &player = players[i];
			if (playeringame[i] && !player.spectator && player.lives > 0 && !player.exiting &&
				!(player.pflags & PF_NOCONTEST))
				P_DoTimeOver(&player);
		}
		*vars.racecountdown = 0;
		return true;
	}
	// If nobody human is still racing, the race ends without waiting for the bots. At least one
	// human must be counted, so a race of bots alone runs on.
	if (humans > 0 && onlybotsracing)
	{
		*vars.racecountdown = 0;
		return true;
	}
	// Half is rounded up: 4 needs 2 and 5 needs 3. With 0 or 1 counted the result is 1 or 2, more
	// than can have finished, so a lone racer never starts the countdown.
	const int32_t half = counted <= 1 ? 1 + counted % 2 : (counted + 1) / 2;
	// Tested for zero first, so later finishers do not restart a countdown that is already
	// running.
	if (!*vars.racecountdown && !game.cooperative && finished >= half)
		*vars.racecountdown = game.canchangerules ? static_cast<uint32_t>(cv_countdowntime.value) * TICRATE + 1
												  : 30 * TICRATE + 1;
	if (counted <= 1)
		*vars.spectateGriefed = false;
	return false;
}

void P_AddBrokenPrison(mobj_t *prison, mobj_t *inflictor, mobj_t *source)
{
	const roundgame_t game = P_RoundGame();
	if (!game.prisonbreak)
		return;
	if (source && source->player && game.pointlimit)
	{
		P_AddPlayerScore(source->player, 1);
		if (round_hooks.battle_points)
			round_hooks.battle_points(source->player, 1);
	}
	const uint8_t method = PrisonAttackBit(inflictor);
	// The method is credited to the local players taking part, whoever broke the prison.
	for (int32_t local = 0; local <= splitscreen && local < 4; local++)
	{
		const int32_t playernum = g_localplayers[local];
		if (playernum >= 0 && playernum < MAXPLAYERS && playeringame[playernum] && !players[playernum].spectator)
			players[playernum].roundconditions.targetattackmethods |= method;
	}
	if (round_hooks.prison_counted)
		round_hooks.prison_counted();
	const roundvars_t vars = P_RoundVars();
	// The count is raised before the comparison, so the last prison ends the round at once and
	// grants no extra time.
	if (++*vars.numtargets == *vars.maptargets)
	{
		P_DoAllPlayersExit(0, true);
		return;
	}
	StartSoundNowhere(kPrisonBrokenSound);
	if (timelimitintics)
	{
		// Pending time is included, so breaking several prisons quickly does not make the clock
		// look shorter than it will be, which would enlarge the next grant.
		const uint16_t left = static_cast<uint16_t>(timelimitintics + extratimeintics + starttime - leveltime);
		extratimeintics = static_cast<uint16_t>(extratimeintics + PrisonExtraTime(game, left));
		// Assigned, not added: each break restarts a 17-tic freeze, after which RunClock begins
		// paying out the pending time.
		secretextratime = 17;
	}
	if (game.grandprix && !game.replay && !netgame && round_hooks.prison_reward_drop)
		round_hooks.prison_reward_drop(prison, source);
}
