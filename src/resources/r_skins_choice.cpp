// Choosing skins: which skin a name or statistics mean, and who may use which
// (playsim/r_skins_apply.cpp applies them to players).
#include "resources/r_skins.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "console/cvar_table.h"
#include "math/m_random.h"
#include "resources/r_hooks.h"
#include "resources/w_hooks.h"
#include "sdl/i_system.h"
#include "state/g_demostate.h"
#include "state/g_state.h"

// Unlockables, their unlock states and the players' availability sets are reached only through
// this table. While unlockable_count is 0, FirstSkinUnlockable finds nothing and returns -1 for
// every skin.
skin_hooks_t skin_hooks;

namespace
{
bool IsForcedSkin(int32_t skinnum)
{
	return resource_hooks.can_change_rules(true) && cv_forceskin.value == skinnum;
}

// The first character unlockable naming the skin; -1 when none does.
int32_t FirstSkinUnlockable(int32_t skinnum)
{
	for (int32_t i = 0; i < skin_hooks.unlockable_count; i++)
		if (skin_hooks.unlockable_skin(i) == skinnum)
			return i;
	return -1;
}

bool LocallyUnlocked(int32_t unlockable)
{
	return skin_hooks.unlocked(unlockable);
}

// The set stores eight skins per byte, lowest bit first: skin 10 is bit 2 of byte 1. There is no
// range check, so callers must rule out negative and too large numbers first.
bool HasBit(const uint8_t *set, int32_t n)
{
	return set[n / 8] >> (n % 8) & 1;
}

bool PlayerOwnsSkin(int32_t playernum, int32_t skinnum, bool demoskins)
{
	if (!demoskins)
	{
		// Without demoskins the number is swapped for the mapping of that list entry. The mapping
		// may itself lie outside the list, which is why the range is tested again below.
		if (!R_InReplaySkinList(skinnum))
			return false;
		skinnum = demo.skinlist[skinnum].mapping;
	}
	// A number the replay's list does not hold is no skin the player recorded.
	if (!R_InReplaySkinList(skinnum))
		return false;
	if (!demo.skinlist[skinnum].unlockrequired)
		return true;
	return HasBit(skin_hooks.player_availabilities(playernum), skinnum);
}

// R_SkinUsable with the skin's first unlockable found by firstunlockable, asked only when it matters.
template <typename FirstUnlockable>
bool SkinUsableWith(int32_t playernum, int32_t skinnum, bool demoskins, FirstUnlockable firstunlockable)
{
	// These exemptions come before any lookup, so a forced skin or a tutorial overrides every
	// lock, even during playback.
	if (skinnum == -1 || IsForcedSkin(skinnum) || gametype == GT_TUTORIAL)
		return true;
	const bool ingame = (resource_hooks.playing() || demo.playback) && playernum >= 0 && playernum < MAXPLAYERS;
	if (ingame && demo.playback)
		return PlayerOwnsSkin(playernum, skinnum, demoskins);
	const int32_t unlockable = firstunlockable();
	if (unlockable < 0)
		return true;
	// In a running game the player's own availability set decides, not this machine's unlocks. The
	// range test protects HasBit, as skinnum has not been checked up to here.
	if (ingame)
		return skinnum >= 0 && skinnum < MAXSKINS && HasBit(skin_hooks.player_availabilities(playernum), skinnum);
	if (playernum == -1)
		return skin_hooks.unlocked_in_session(unlockable);
	return LocallyUnlocked(unlockable);
}
} // namespace

bool R_InReplaySkinList(int32_t skinnum)
{
	return demo.skinlist && skinnum >= 0 && skinnum < demo.numskins;
}

bool R_SkinUsable(int32_t playernum, int32_t skinnum, bool demoskins)
{
	return SkinUsableWith(playernum, skinnum, demoskins, [skinnum] { return FirstSkinUnlockable(skinnum); });
}

void R_GetUsableSkins(int32_t playernum, bool demoskins, bool usable[MAXSKINS])
{
	int32_t first[MAXSKINS];
	std::fill(std::begin(first), std::end(first), -1);
	// Walking backwards lets the lowest index be written last, which matches FirstSkinUnlockable:
	// if unlockables 3 and 7 both name skin 5, first[5] becomes 7 and then 3.
	for (int32_t i = skin_hooks.unlockable_count - 1; i >= 0; i--)
		if (const int32_t skin = skin_hooks.unlockable_skin(i); skin >= 0 && skin < MAXSKINS)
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
	// 32 bytes hold 256 bits, enough for MAXSKINS. The buffer is shared by all callers, so a
	// result that must outlast the next call has to be copied.
	static uint8_t available[32];
	std::fill(std::begin(available), std::end(available), 0);
	// Only skins named by an unlockable can get a bit. A clear bit therefore does not mean locked:
	// SkinUsableWith checks for an unlockable before it reads the set.
	for (int32_t i = 0; i < skin_hooks.unlockable_count; i++)
	{
		const int32_t skin = skin_hooks.unlockable_skin(i);
		if (skin < 0 || skin >= MAXSKINS)
			continue;
		bool set;
		if (demolock)
			set = true;
		else if (botforcecharacter == -1)
			set = LocallyUnlocked(i);
		else
			set = skin_hooks.unlocked_in_session(i) || skin == botforcecharacter;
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

// The first pass takes only skins having all the wanted flags; the second admits every skin but
// keeps the best distance so far, so it replaces the choice only with a strictly nearer one.
// Unless unlocked is true, skins still locked in the session are passed over. The result is 0 when
// nothing qualifies.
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
				if (!IsForcedSkin(n) && gametype != GT_TUTORIAL && unlockable >= 0 &&
					!skin_hooks.unlocked_in_session(unlockable))
					continue;
			}
			const skin_t &skin = skins[n];
			// The distance adds both differences: 5/5 against 7/4 gives 2 + 1 = 3. With ratings of
			// 1-9 it is at most 16, so the narrowing loses nothing.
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
	// Ratings 1-3, 4-6 and 7-9 form groups 0, 1 and 2, and the clamp catches anything outside.
	// Speed 5 and weight 8 give 1 + 3 * 2 = 7.
	const auto group = [](int32_t statistic) {
		const int32_t s = static_cast<int8_t>(statistic);
		return std::clamp((s - 1) / 3, 0, 2);
	};
	return static_cast<uint8_t>(group(kartspeed) + 3 * group(kartweight));
}

uint8_t P_GetSkinSprite2(const skin_t *skin, uint8_t spr2, const player_t *)
{
	const auto known = [](int32_t number) { return number >= 0 && (number & ~FF_SPR2SUPER) < free_spr2; };
	// Set 1 counts as drawn even without frames, so a fallback chain that reaches it ends there.
	const auto drawn = [skin](int32_t number) { return skin->sprites[number].numframes > 0 || number == 1; };
	if (!skin || !known(spr2))
		return 0;
	if (drawn(spr2))
		return spr2;
	int32_t number = spr2;
	int32_t super = 0;
	// Each step either drops the super bit or moves to the set's default with a remembered super
	// bit put back. If 0x85 has no frames, 5 is tried, then with a default of 3 for set 5, 0x83
	// and then 3. The step limit ends chains of defaults that run in a circle.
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
