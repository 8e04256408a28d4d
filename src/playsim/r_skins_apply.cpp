// Applying skins: a player's own skin by name or number, and the disguises of
// the skin-changing character.
#include "playsim/r_skins_apply.h"

#include <vector>

#include "console/console.h"
#include "core/host_hooks.h"
#include "info/sfx_numbers.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "resources/r_skins.h"
#include "resources/w_hooks.h"
#include "sdl/i_system.h"
#include "state/d_netstate.h"
#include "state/g_demostate.h"

namespace
{
constexpr uint8_t NOSKIN = 255;
constexpr randclass_t PR_DECORATION = 3;
constexpr randclass_t PR_RANDOMSKIN = 9;
constexpr int32_t sfx_disguise1 = sfx_dsgs1, sfx_disguise2 = sfx_dsgs2, sfx_undisguise = sfx_trnsfm;

// During playback the skins are numbered by the replay's list.
int32_t ChoosableSkinCount()
{
	return demo.playback ? demo.numskins : numskins;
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
		if (!R_InReplaySkinList(skinnum))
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
} // namespace

void SetSkin(player_t *player, int32_t skinnum)
{
	if (demo.playback)
		skinnum = R_InReplaySkinList(skinnum) ? demo.skinlist[skinnum].mapping : -1;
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
	if (skin_object_hooks.skin_changed && playernum >= 0 && playernum < MAXPLAYERS)
		skin_object_hooks.skin_changed(playernum);
}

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
