// The characters' voices: taunts, overtakes, gloats and the combat voices,
// with the delays that keep a character from talking over itself; and the
// top a zuda rides.
#include <algorithm>

#include "console/cvar_table.h"
#include "kart/k_follower.h"
#include "kart/k_zuda.h"
#include "math/m_random.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"

namespace
{

// The voice choice draws from its own synchronised stream.
constexpr randclass_t kVoiceRandom = 8;
constexpr int32_t kVoiceDelay = 140, kTauntDelay = 210;

// The character whose voice the object speaks with, or -1.
int32_t VoiceSkin(const mobj_t *mo)
{
	const int32_t skinnum = mo->player ? mo->player->skin : mo->skin ? static_cast<int32_t>(mo->skin - skins) : -1;
	return skinnum >= 0 && skinnum < numskins ? skinnum : -1;
}

bool AnyVoices()
{
	return cv_kartvoices.value || cv_tastelesstaunts.value;
}

void Say(const mobj_t *origin, int32_t skinnum, int32_t slot)
{
	if (zuda_effect_hooks.start_sound)
		zuda_effect_hooks.start_sound(origin, skins[skinnum].soundsid[slot]);
}

void HoldVoices(player_t *player)
{
	if (!player)
		return;
	player->karthud[khud_voices] = kVoiceDelay;
	player->karthud[khud_tauntvoices] = std::max(player->karthud[khud_tauntvoices], kVoiceDelay);
}

// A gated voice: heard when tasteless taunts are on, or voices are on and
// the gate (a HUD delay of the player) is open; an open gate closes whatever
// the settings: both delays for a taunt, the voice delay for the others.
void GatedVoice(mobj_t *mo, int32_t slot, int32_t gate, bool taunt)
{
	const int32_t skinnum = VoiceSkin(mo);
	if (skinnum < 0)
		return;
	player_t *player = mo->player;
	const bool open = !player || player->karthud[gate] == 0;
	if (R_CanShowSkinInDemo(skinnum) && (cv_tastelesstaunts.value || (cv_kartvoices.value && open)))
		Say(mo, skinnum, slot);
	if (!player || !open)
		return;
	HoldVoices(player);
	if (taunt)
		player->karthud[khud_tauntvoices] = kTauntDelay;
}

// The taunt's choice of two is drawn before any test.
void Taunt(mobj_t *mo, int32_t slot)
{
	const int32_t key = P_RandomKey(kVoiceRandom, 2);
	GatedVoice(mo, slot + key, khud_tauntvoices, true);
}

} // namespace

mobj_t *K_GetGardenTop(const player_t *player)
{
	if (player->curshield != KSHIELD_TOP || P_MobjWasRemoved(player->mo) || P_MobjWasRemoved(player->mo->hnext))
		return nullptr;
	return player->mo->hnext;
}

void K_PlayAttackTaunt(mobj_t *mo)
{
	Taunt(mo, SKSKATK1);
}

void K_PlayBoostTaunt(mobj_t *mo)
{
	Taunt(mo, SKSKBST1);
}

void K_PlayOvertakeSound(mobj_t *mo)
{
	GatedVoice(mo, SKSKSLOW, khud_voices, false);
}

void K_PlayGenericCombatSound(mobj_t *mo, mobj_t *other, int32_t slot)
{
	const int32_t skinnum = VoiceSkin(mo);
	if (skinnum < 0)
		return;
	if (R_CanShowSkinInDemo(skinnum) && AnyVoices())
	{
		// The voice of someone hitting or hurting a shown player is heard in full.
		const bool shown = other && other->player && P_IsDisplayPlayer(other->player);
		Say(shown ? nullptr : mo, skinnum, slot);
	}
	HoldVoices(mo->player);
}

void K_PlayPowerGloatSound(mobj_t *mo)
{
	K_PlayGenericCombatSound(mo, nullptr, SKSKPOWR);
}

void K_PlayPainSound(mobj_t *mo, mobj_t *other)
{
	const int32_t key = P_RandomKey(kVoiceRandom, 2);
	K_PlayGenericCombatSound(mo, other, SKSKPAN1 + key);
}

void K_PlayHitEmSound(mobj_t *mo, mobj_t *other)
{
	K_PlayGenericCombatSound(mo, other, SKSKHITM);
}

void K_TryHurtSoundExchange(mobj_t *victim, mobj_t *attacker)
{
	if (P_MobjWasRemoved(victim) || P_MobjWasRemoved(attacker) || !victim->player || !attacker->player)
		return;
	player_t *player = attacker->player;
	player->confirmvictim = static_cast<uint8_t>(victim->player - players);
	player->confirmvictimdelay = 17;
	if (!P_MobjWasRemoved(player->followmobj))
		K_FollowerHitReaction(player);
}
