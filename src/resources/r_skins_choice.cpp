// Choosing skins: which skin a name or statistics mean, who may use which,
// and applying a skin or a disguise to a player.
#include "resources/r_skins.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "game/g_demo.h"
#include "state/g_state.h"
#include "game/m_cond.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "resources/w_hooks.h"
#include "sdl/i_system.h"
#include "state/d_netstate.h"

namespace
{
constexpr uint8_t NOSKIN = 255;
constexpr randclass_t PR_DECORATION = 3;
constexpr randclass_t PR_RANDOMSKIN = 9;
constexpr int32_t sfx_disguise1 = sfx_dsgs1, sfx_disguise2 = sfx_dsgs2, sfx_undisguise = sfx_trnsfm;

bool IsForcedSkin(int32_t skinnum)
{
	return resource_hooks.can_change_rules(true) && cv_forceskin.value == skinnum;
}

// The first character unlockable naming the skin; -1 when none does.
int32_t FirstSkinUnlockable(int32_t skinnum)
{
	for (int32_t i = 0; i < MAXUNLOCKABLES; i++)
		if (unlockables[i].type == SECRET_SKIN && M_UnlockableSkinNum(&unlockables[i]) == skinnum)
			return i;
	return -1;
}

bool LocallyUnlocked(int32_t unlockable)
{
	return gamedata && gamedata->unlocked[unlockable];
}

bool HasBit(const uint8_t *set, int32_t n)
{
	return set[n / 8] >> (n % 8) & 1;
}

bool InReplayList(int32_t index)
{
	return demo.skinlist && index >= 0 && index < demo.numskins;
}

// During playback the skins are numbered by the replay's list.
int32_t ChoosableSkinCount()
{
	return demo.playback ? demo.numskins : numskins;
}

bool PlayerOwnsSkin(int32_t playernum, int32_t skinnum, bool demoskins)
{
	if (!demoskins)
	{
		if (!InReplayList(skinnum))
			return false;
		skinnum = demo.skinlist[skinnum].mapping;
	}
	// A number the replay's list does not hold is no skin the player recorded.
	if (!InReplayList(skinnum))
		return false;
	if (!demo.skinlist[skinnum].unlockrequired)
		return true;
	return HasBit(players[playernum].availabilities, skinnum);
}

int32_t PlayerNumber(const player_t *player)
{
	return static_cast<int32_t>(player - players);
}

// The statistics and drawn skin of a skin number (a replay list index during playback).
struct SkinLook
{
	uint8_t kartspeed, kartweight;
	uint32_t flags;
	int32_t drawn; // loaded skin number; -1 when none
};

SkinLook LookOf(int32_t skinnum)
{
	if (demo.playback)
	{
		if (!InReplayList(skinnum))
			return {5, 5, 0, -1};
		const demoskin_t &entry = demo.skinlist[skinnum];
		return {entry.kartspeed, entry.kartweight, entry.flags, entry.mapping < numskins ? entry.mapping : -1};
	}
	if (skinnum < 0 || skinnum >= numskins)
		return {5, 5, 0, -1};
	const skin_t &skin = skins[skinnum];
	return {skin.kartspeed, skin.kartweight, skin.flags, skinnum};
}

// The disguise is shown: its sounds, the magician box around the object and a burst of particles.
void ShowDisguise(player_t *player, bool fast)
{
	resource_hooks.start_sound(player->mo, sfx_disguise1);
	resource_hooks.start_sound(player->mo, sfx_disguise2);
	const int32_t base = P_RandomRange(PR_DECORATION, 0, 359);
	if (skin_object_hooks.magician_box)
		skin_object_hooks.magician_box(player->mo, base, fast);
	if (skin_object_hooks.magician_particles)
		skin_object_hooks.magician_particles(player->mo, 10);
}

// Looks for the first usable skin from 0 and applies it.
void SetFirstUsableSkin(int32_t playernum)
{
	for (int32_t n = 0; n < ChoosableSkinCount(); n++)
		if (R_SkinUsable(playernum, n, false))
		{
			SetSkin(&players[playernum], n);
			return;
		}
	// A replay's availabilities come from its file, a network player's from its
	// join: those that leave the player no character give it the first one on
	// every machine instead of ending the program.
	if ((demo.playback || resource_hooks.playing()) && numskins > 0)
	{
		SetSkin(&players[playernum], 0);
		return;
	}
	I_Error("All characters are locked!");
}

bool MayHearAboutOthers()
{
	return server || host_hooks.is_admin(consoleplayer);
}

// R_SkinUsable with the skin's first unlockable found by firstunlockable, asked only when it matters.
template <typename FirstUnlockable>
bool SkinUsableWith(int32_t playernum, int32_t skinnum, bool demoskins, FirstUnlockable firstunlockable)
{
	if (skinnum == -1 || IsForcedSkin(skinnum) || gametype == GT_TUTORIAL)
		return true;
	const bool ingame = (resource_hooks.playing() || demo.playback) && playernum >= 0 && playernum < MAXPLAYERS;
	if (ingame && demo.playback)
		return PlayerOwnsSkin(playernum, skinnum, demoskins);
	const int32_t unlockable = firstunlockable();
	if (unlockable < 0)
		return true;
	if (ingame)
		return skinnum >= 0 && skinnum < MAXSKINS && HasBit(players[playernum].availabilities, skinnum);
	if (playernum == -1)
		return M_CheckNetUnlockByID(unlockable);
	return LocallyUnlocked(unlockable);
}
} // namespace

bool R_SkinUsable(int32_t playernum, int32_t skinnum, bool demoskins)
{
	return SkinUsableWith(playernum, skinnum, demoskins, [skinnum] { return FirstSkinUnlockable(skinnum); });
}

void R_GetUsableSkins(int32_t playernum, bool demoskins, bool usable[MAXSKINS])
{
	int32_t first[MAXSKINS];
	std::fill(std::begin(first), std::end(first), -1);
	for (int32_t i = MAXUNLOCKABLES - 1; i >= 0; i--)
		if (unlockables[i].type == SECRET_SKIN)
			if (const int32_t skin = M_UnlockableSkinNum(&unlockables[i]); skin >= 0 && skin < MAXSKINS)
				first[skin] = i;
	for (int32_t skin = 0; skin < MAXSKINS; skin++)
		usable[skin] = skin < numskins && SkinUsableWith(playernum, skin, demoskins, [&] { return first[skin]; });
}

bool R_CanShowSkinInDemo(int32_t skinnum)
{
	if (!modeattacking && !(demo.playback && demo.attract))
		return true;
	if (skinnum == -1 || IsForcedSkin(skinnum) || gametype == GT_TUTORIAL)
		return true;
	const int32_t unlockable = FirstSkinUnlockable(skinnum);
	return unlockable < 0 || LocallyUnlocked(unlockable);
}

uint8_t *R_GetSkinAvailabilities(bool demolock, int32_t botforcecharacter)
{
	static uint8_t available[32];
	std::fill(std::begin(available), std::end(available), 0);
	for (int32_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		if (unlockables[i].type != SECRET_SKIN)
			continue;
		const int32_t skin = M_UnlockableSkinNum(&unlockables[i]);
		if (skin < 0 || skin >= MAXSKINS)
			continue;
		bool set;
		if (demolock)
			set = true;
		else if (botforcecharacter == -1)
			set = LocallyUnlocked(i);
		else
			set = M_CheckNetUnlockByID(i) || skin == botforcecharacter;
		if (set)
			available[skin / 8] |= static_cast<uint8_t>(1u << (skin % 8));
	}
	return available;
}

int32_t R_GetLocalRandomSkin()
{
	std::vector<int32_t> candidates;
	for (int32_t n = 0; n < numskins; n++)
	{
		const int32_t unlockable = FirstSkinUnlockable(n);
		if (IsForcedSkin(n) || gametype == GT_TUTORIAL || unlockable < 0 || LocallyUnlocked(unlockable))
			candidates.push_back(n);
	}
	if (candidates.empty())
		I_Error("R_GetLocalRandomSkin: No valid skins to pick from!?");
	return candidates[static_cast<std::size_t>(M_RandomKey(static_cast<int32_t>(candidates.size())))];
}

int32_t GetSkinNumClosestToStats(uint8_t kartspeed, uint8_t kartweight, uint32_t flags, bool unlocked)
{
	int32_t result = 0;
	int32_t best = 256; // above every 8-bit distance
	bool taken = false;
	for (int32_t pass = 1; pass <= 2; pass++)
	{
		int32_t last = -1;
		for (int32_t n = 0; n < numskins; n++)
		{
			if (!unlocked)
			{
				const int32_t unlockable = FirstSkinUnlockable(n);
				if (!IsForcedSkin(n) && gametype != GT_TUTORIAL && unlockable >= 0 && !M_CheckNetUnlockByID(unlockable))
					continue;
			}
			const skin_t &skin = skins[n];
			last = static_cast<uint8_t>(std::abs(skin.kartspeed - kartspeed) + std::abs(skin.kartweight - kartweight));
			if (last < best && (pass == 2 || (skin.flags & flags) == flags))
			{
				result = n;
				best = last;
				taken = true;
			}
		}
		// Nothing to visit: no pass can take a skin.
		if (last < 0 || last == 0 || (pass == 2 && taken))
			break;
	}
	return result;
}

uint8_t R_GetEngineClass(int32_t kartspeed, int32_t kartweight, uint32_t flags)
{
	if (flags & SF_IRONMAN)
		return 9;
	const auto group = [](int32_t statistic) {
		const int32_t s = static_cast<int8_t>(statistic);
		return std::clamp((s - 1) / 3, 0, 2);
	};
	return static_cast<uint8_t>(group(kartspeed) + 3 * group(kartweight));
}

void SetSkin(player_t *player, int32_t skinnum)
{
	if (demo.playback)
		skinnum = InReplayList(skinnum) ? demo.skinlist[skinnum].mapping : -1;
	if (skinnum < 0 || skinnum >= numskins)
		return;
	const skin_t &skin = skins[skinnum];
	player->skin = skinnum;
	player->followitem = skin.followitem;
	player->kartspeed = skin.kartspeed;
	player->kartweight = skin.kartweight;
	player->charflags = skin.flags;
	if (player->followmobj && skin_object_hooks.remove_follow_item)
		skin_object_hooks.remove_follow_item(player);
	else
		player->followmobj = nullptr;
	if (player->mo)
	{
		player->mo->skin = &skins[skinnum];
		// The new skin's animation sets are drawn at once.
		if (skin_object_hooks.redraw_object)
			skin_object_hooks.redraw_object(player->mo);
	}
	const int32_t playernum = PlayerNumber(player);
	if (playernum >= 0 && playernum < MAXPLAYERS)
		demo_extradata[playernum] |= DXD_SKIN;
	if (R_SkinChangedHook && playernum >= 0 && playernum < MAXPLAYERS)
		R_SkinChangedHook(playernum);
}

void (*R_SkinChangedHook)(int32_t playernum) = nullptr;
skin_object_hooks_t skin_object_hooks;

void SetPlayerSkin(int32_t playernum, const char *skinname)
{
	const int32_t skinnum = R_SkinAvailable(skinname);
	if (skinnum != -1 && R_SkinUsable(playernum, skinnum, false))
	{
		SetSkin(&players[playernum], skinnum);
		return;
	}
	if (P_IsPartyPlayer(&players[playernum]))
		CONS_Alert(ALERT_WARNING, "Skin '%s' not found.\n", skinname);
	else if (MayHearAboutOthers())
		CONS_Alert(ALERT_WARNING, "Player %d (%s) skin '%s' not found\n", playernum, player_names[playernum], skinname);
	SetFirstUsableSkin(playernum);
}

void SetPlayerSkinByNum(int32_t playernum, int32_t skinnum)
{
	if (skinnum >= 0 && skinnum < numskins && R_SkinUsable(playernum, skinnum, false))
	{
		SetSkin(&players[playernum], skinnum);
		return;
	}
	if (P_IsPartyPlayer(&players[playernum]))
		CONS_Alert(ALERT_WARNING, "Requested skin %d not found\n", skinnum);
	else if (MayHearAboutOthers())
		CONS_Alert(ALERT_WARNING, "Player %d (%s) skin %d not found\n", playernum, player_names[playernum], skinnum);
	SetFirstUsableSkin(playernum);
}

void SetFakePlayerSkin(player_t *player, int32_t skinnum)
{
	if (player->fakeskin != skinnum)
	{
		if (player->fakeskin != NOSKIN)
			player->lastfakeskin = player->fakeskin;
		player->fakeskin = static_cast<uint8_t>(skinnum);
	}
	const SkinLook look = LookOf(skinnum);
	player->kartspeed = look.kartspeed;
	player->kartweight = look.kartweight;
	player->charflags = look.flags;
	if (player->mo && look.drawn >= 0)
		player->mo->skin = &skins[look.drawn];
}

void SetRandomFakePlayerSkin(player_t *player, bool fast, bool instant)
{
	const int32_t playernum = PlayerNumber(player);
	std::vector<int32_t> candidates;
	for (int32_t n = 0; n < ChoosableSkinCount(); n++)
		if (n != player->lastfakeskin && !(LookOf(n).flags & SF_IRONMAN) && R_SkinUsable(playernum, n, true))
			candidates.push_back(n);
	// With nobody else to look like (the others locked, or an add-on's lone characters) the player stays itself.
	if (candidates.empty())
		return;
	const int32_t pick = P_RandomKey(PR_RANDOMSKIN, static_cast<int32_t>(candidates.size()));
	SetFakePlayerSkin(player, candidates[static_cast<std::size_t>(pick)]);
	if (!instant && !player->spectator && !(player->pflags & PF_VOID) && player->mo)
		ShowDisguise(player, fast);
}

namespace
{
int32_t OwnSkin(const player_t *player)
{
	return demo.playback ? demo.currentskinid[PlayerNumber(player)] : player->skin;
}
} // namespace

bool R_PlayerChangesSkins(const player_t *player)
{
	return (LookOf(OwnSkin(player)).flags & SF_IRONMAN) != 0;
}

void ClearFakePlayerSkin(player_t *player)
{
	const int32_t own = OwnSkin(player);
	if ((LookOf(own).flags & SF_IRONMAN) && player->mo)
	{
		SetFakePlayerSkin(player, own);
		if (!player->spectator && !player->mo->hitlag)
		{
			resource_hooks.start_sound(player->mo, sfx_undisguise);
			if (skin_object_hooks.magician_particles)
				skin_object_hooks.magician_particles(player->mo, 5);
		}
	}
	player->fakeskin = NOSKIN;
}

uint8_t P_GetSkinSprite2(const skin_t *skin, uint8_t spr2, const player_t *)
{
	const auto known = [](int32_t number) { return number >= 0 && (number & ~FF_SPR2SUPER) < free_spr2; };
	const auto drawn = [skin](int32_t number) { return skin->sprites[number].numframes > 0 || number == 1; };
	if (!skin || !known(spr2))
		return 0;
	if (drawn(spr2))
		return spr2;
	int32_t number = spr2;
	int32_t super = 0;
	for (int32_t step = 0; step < 31; step++)
	{
		if (number & FF_SPR2SUPER)
		{
			super = FF_SPR2SUPER;
			number &= ~FF_SPR2SUPER;
		}
		else
		{
			const int32_t fallback = spr2defaults[number];
			if (fallback < 0 || fallback >= free_spr2)
				return 0;
			number = fallback | super;
		}
		if (!known(number))
			return 0;
		if (drawn(number))
			return static_cast<uint8_t>(number);
	}
	return 0;
}
