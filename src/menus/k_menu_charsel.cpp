// Character select: the grid, the players' stages, their input and the tic
// that hands the choices on.
#include "menus/k_menu_charsel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "info/info.h"
#include "info/info_followers.h"
#include "kart/k_color.h"
#include "kart/k_follower.h"
#include "menus/k_menu_screens.h"
#include "net/d_netxcmd.h"
#include "race/k_grandprix.h"
#include "resources/r_skins.h"
#include "state/g_state.h"

// Lets up to MENUCMD_PLAYERS players pick a character, colours and a follower, each moving through
// numbered stages held in their own record. Opening must fill the grid and the follower categories
// first, because settings and profiles are placed by looking them up there. The handler runs one
// stage per player per tic, then derives the skin from the cursor cell and the alternative chosen.
// The tick counts down delays and effects, and when everyone who joined is ready it writes the
// choices to a profile or to the console variables. The explosion records are shared with the
// challenge menu.
setup_chargrid_t setup_chargrid[CSCOLS][CSROWS];
setup_player_t setup_player[MENUCMD_PLAYERS];
setup_explosion_t setup_explosions[CSEXPLOSIONS];
uint8_t setup_page = 0, setup_maxpage = 0;
uint32_t setup_animcounter = 0;
// Entry 0 is the number of usable followers, capped at 255, and entry 1 the category's own number.
uint8_t setup_followercategories[CSFOLLOWERCATEGORIES][2];
uint8_t setup_numfollowercategories = 0;

namespace
{
constexpr int32_t kBeep = 413, kConfirm = 421, kBounce = 445, kFail = 515, kTurn = 539, kReady = 400, kJoin = 423;
constexpr int8_t kTurnStep = 6;
// While a player's delay is non-zero the handler skips their stage, so these are also times
// without input.
constexpr uint8_t kJoinDelay = 7, kTurnDelay = 6, kReadyDelay = 35;

const menuitem_t charselRows[] = {{MIK_CALL, nullptr, nullptr, nullptr, {}, 0, 0}};

void Sound(int32_t sfx)
{
	S_StartSound(nullptr, sfx);
}

bool EditingProfile()
{
	return optionsmenu.profile != nullptr;
}

bool OnTitleMenu()
{
	return gamestate == GS_MENU;
}

bool ValidSkin(int32_t skin)
{
	return skin >= 0 && skin < numskins;
}

bool ValidFollower(int32_t follower)
{
	return follower >= 0 && follower < numfollowers;
}

// The entry of setup_followercategories holding the follower's category; -1 when not listed.
int16_t ListedCategory(int32_t follower)
{
	if (!ValidFollower(follower) || !K_FollowerUsable(follower))
		return -1;
	// Returns a place in the menu's list, not the category number, because empty categories are
	// left out and the two can differ.
	for (uint8_t i = 0; i < setup_numfollowercategories; i++)
		if (setup_followercategories[i][1] == followers[follower].category)
			return i;
	return -1;
}

bool InCategory(int32_t follower, int16_t category)
{
	return ValidFollower(follower) && category >= 0 && category < setup_numfollowercategories &&
		followers[follower].category == setup_followercategories[category][1];
}

// Keeps the follower only when it is valid, usable and of a listed category.
void TakeFollower(setup_player_t &p, int32_t follower)
{
	// The category is looked up first, and -1 there discards the follower too, so the two fields
	// agree.
	p.followercategory = ListedCategory(follower);
	p.followern = p.followercategory >= 0 ? static_cast<int16_t>(follower) : -1;
}

// Speed and weight must fit the grid, since they serve directly as column and row after
// subtracting 1.
bool SkinHasCell(int32_t skin)
{
	return ValidSkin(skin) && skins[skin].kartspeed >= 1 && skins[skin].kartspeed <= CSCOLS &&
		skins[skin].kartweight >= 1 && skins[skin].kartweight <= CSROWS;
}

// Places the cursor on the skin's cell and the alternative on its place there.
void PlaceOnSkin(setup_player_t &p, int32_t skin)
{
	if (!SkinHasCell(skin))
		return;
	// Speed 1 and weight 9 give column 0, row 8. If the skin is not listed in that cell, the first
	// alternative stays selected.
	p.gridx = static_cast<int8_t>(skins[skin].kartspeed - 1);
	p.gridy = static_cast<int8_t>(skins[skin].kartweight - 1);
	const setup_chargrid_t &cell = setup_chargrid[p.gridx][p.gridy];
	p.clonenum = 0;
	for (uint8_t i = 0; i < cell.numskins; i++)
		if (cell.skinlist[i] == skin)
			p.clonenum = static_cast<int8_t>(i);
}

uint16_t UsableColour(uint16_t colour, bool follower)
{
	// The two special follower colours are accepted before the range test, which is meant for
	// entries of the colour table. An unusable colour becomes 0.
	if (follower && (colour == FOLLOWERCOLOR_MATCH || colour == FOLLOWERCOLOR_OPPOSITE))
		return colour;
	return colour < numskincolors && K_ColorUsable(colour, follower, true) ? colour : 0;
}

void StartFollowerAnimation(setup_player_t &p)
{
	// Clearing the state first means a missing follower or a bad state number shows no animation
	// instead of the previous follower's.
	p.follower_timer = 0;
	p.follower_state = nullptr;
	if (!ValidFollower(p.followern))
		return;
	const int32_t state = followers[p.followern].idlestate;
	if (state <= 0 || state >= NUMSTATES)
		return;
	p.follower_state = &states[state];
	p.follower_tics = p.follower_state->tics;
	p.follower_frame = static_cast<uint8_t>(p.follower_state->frame & FF_FRAMEMASK);
}

void AnimateFollower(setup_player_t &p)
{
	// Time advances at the follower colour and ready stages; at other stages the animation stands
	// at its starting frame.
	if (p.mdepth != CSSTEP_FOLLOWERCOLORS && p.mdepth != CSSTEP_READY)
		return;
	p.follower_timer++;
	if (!p.follower_state || --p.follower_tics > 0)
		return;
	const state_t &st = *p.follower_state;
	if (st.frame & FF_ANIMATE)
	{
		p.follower_frame++;
		p.follower_tics = st.var2;
		// The frame runs from the base to base plus var1, changing every var2 tics: base 2 with
		// var1 3 gives 2, 3, 4, 5 and then 2 again.
		if (p.follower_frame > (st.frame & FF_FRAMEMASK) + st.var1)
			p.follower_frame = static_cast<uint8_t>(st.frame & FF_FRAMEMASK);
		return;
	}
	// Without a valid next state, the current frame is kept.
	if (st.nextstate <= 0 || st.nextstate >= NUMSTATES)
		return;
	p.follower_state = &states[st.nextstate];
	p.follower_tics = p.follower_state->tics;
	p.follower_frame = static_cast<uint8_t>(p.follower_state->frame & FF_FRAMEMASK);
}

// ---------------------------------------------------------------- entry

void FillGrid()
{
	bool usable[MAXSKINS];
	R_GetUsableSkins(g_localplayers[0], false, usable);
	for (int32_t i = 0; i < numskins && i < MAXSKINS; i++)
	{
		if (!usable[i])
			continue;
		if (!SkinHasCell(i))
		{
			CONS_Alert(ALERT_WARNING, "Skin %s has a speed or weight outside 1-9; left off the grid\n", skins[i].name);
			continue;
		}
		setup_chargrid_t &cell = setup_chargrid[skins[i].kartspeed - 1][skins[i].kartweight - 1];
		// A full cell drops further skins with an alert instead of writing past its list.
		if (cell.numskins >= MAXCLONES)
		{
			CONS_Alert(ALERT_ERROR, "Max character alts reached for %d,%d\n", skins[i].kartspeed, skins[i].kartweight);
			continue;
		}
		cell.skinlist[cell.numskins++] = static_cast<int16_t>(i);
		// Ends up as the highest page with a skin in some cell: if the fullest cell holds 3 skins,
		// it is 2.
		setup_maxpage = std::max<uint8_t>(setup_maxpage, static_cast<uint8_t>(cell.numskins - 1));
	}
}

void ListFollowerCategories()
{
	const int32_t categories = std::clamp(numfollowercategories, 0, MAXFOLLOWERCATEGORIES);
	for (int32_t c = 0; c < categories && setup_numfollowercategories < CSFOLLOWERCATEGORIES; c++)
	{
		if (!followercategories[c].numincategory)
			continue;
		// Counted again here because a category may have followers of which none is usable; such a
		// category is not offered.
		int32_t usable = 0;
		for (int32_t f = 0; f < numfollowers && f < MAXFOLLOWERS; f++)
			usable += followers[f].category == c && K_FollowerUsable(f);
		if (!usable)
			continue;
		setup_followercategories[setup_numfollowercategories][0] = static_cast<uint8_t>(std::min(usable, 255));
		setup_followercategories[setup_numfollowercategories][1] = static_cast<uint8_t>(c);
		setup_numfollowercategories++;
	}
}

// A player already in the game starts on the grid with the set-up of their settings.
void StartFromSettings(setup_player_t &p, int32_t i)
{
	// An unknown skin name falls back to skin 0.
	const int32_t skin = std::max(0, R_SkinAvailable(cv_skin[i].string));
	TakeFollower(p, K_FollowerAvailable(cv_follower[i].string));
	p.followercolor = UsableColour(static_cast<uint16_t>(cv_followercolor[i].value), true);
	p.color = UsableColour(static_cast<uint16_t>(cv_playercolor[i].value), false);
	// Sets the cursor and alternative but not the skin itself, which RecomputeSkin derives once
	// the handler runs.
	PlaceOnSkin(p, skin);
	p.mdepth = CSSTEP_CHARS;
}

void ClearRecords()
{
	for (auto &column : setup_chargrid)
		for (setup_chargrid_t &cell : column)
		{
			// -1 marks an empty place, and ConfirmCharacter tests for it.
			std::fill(std::begin(cell.skinlist), std::end(cell.skinlist), int16_t{-1});
			cell.numskins = 0;
		}
	for (setup_player_t &p : setup_player)
		p = {};
	std::fill(std::begin(setup_explosions), std::end(setup_explosions), setup_explosion_t{});
	setup_numplayers = 0;
	setup_maxpage = 0;
	setup_page = 0;
	setup_animcounter = 0;
	setup_numfollowercategories = 0;
	std::memset(setup_followercategories, 0, sizeof setup_followercategories);
}
} // namespace

void M_CharacterSelectInit()
{
	// Order matters: clearing comes first, then the grid and categories, since placing a skin or
	// follower below looks them up in those lists.
	ClearRecords();
	FillGrid();
	ListFollowerCategories();
	const uint8_t count = PR_GetNumProfiles();
	for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
	{
		setup_player_t &p = setup_player[i];
		p.followercategory = p.followern = -1;
		p.skin = -1;
		if (i == 0 && EditingProfile())
		{
			p.profilen = PR_GetProfileNum(optionsmenu.profile);
			M_SetupProfileGridPos(&p);
			p.mdepth = CSSTEP_CHARS;
			continue;
		}
		// The guest, who always exists, unless the remembered profile does.
		const int32_t last = cv_lastprofile[i].value;
		// Profile 0 is the guest, used when the remembered number is negative or past the last
		// profile.
		p.profilen = last >= 0 && last < count ? static_cast<uint8_t>(last) : 0;
		// On the title menu each player's device is released so that they join by pressing a
		// button. During a game, this applies just to places beyond the current split-screen
		// players.
		if (OnTitleMenu() || i > splitscreen)
			G_SetDeviceForPlayer(i, -1);
		else
			StartFromSettings(p, i);
	}
}

void M_CharacterSelect(int32_t)
{
	PLAY_CharSelectDef.music = currentMenu ? currentMenu->music : nullptr;
	PLAY_CharSelectDef.previous = currentMenu;
	M_SetupNextMenu(&PLAY_CharSelectDef, false);
}

bool M_CharacterSelectQuit()
{
	return true;
}

// A forced skin counts while a level is in use and the player may change the rules. Other code
// asks here to skip the stage for alternatives.
bool M_CharacterSelectForceInAction()
{
	return G_GamestateUsesLevel() && K_CanChangeRules(true) && cv_forceskin.value != -1;
}

void M_NewPlayerColors(setup_player_t *p)
{
	// The stage decides which list is built, so mdepth must be set before calling this.
	const bool follower = p->mdepth > CSSTEP_FOLLOWERCATEGORY;
	p->colors.clear();
	for (int32_t c = 1; c < numskincolors && c < MAXSKINCOLORS; c++)
		if (K_ColorUsable(static_cast<uint16_t>(c), follower, true))
			p->colors.push_back(static_cast<uint16_t>(c));
	// Colour 0 is added in each case, so the list is never empty, and a list of one holds just 0.
	p->colors.push_back(0);
	if (follower)
	{
		p->colors.push_back(FOLLOWERCOLOR_MATCH);
		p->colors.push_back(FOLLOWERCOLOR_OPPOSITE);
	}
}

uint16_t M_GetColorAfter(const std::vector<uint16_t> &list, uint16_t colour, int32_t amount)
{
	if (amount == 0 || list.empty())
		return colour;
	const auto found = std::find(list.begin(), list.end(), colour);
	// A colour missing from the list starts over at the first entry, whatever the direction.
	if (found == list.end())
		return list.front();
	const int64_t size = static_cast<int64_t>(list.size());
	// Works in both directions: in a list of 4, stepping -1 from index 0 gives -1, then 3.
	int64_t index = (found - list.begin() + amount) % size;
	if (index < 0)
		index += size;
	return list[static_cast<std::size_t>(index)];
}

void M_SetupProfileGridPos(setup_player_t *p)
{
	const profile_t *profile = PR_GetProfile(p->profilen);
	if (!profile)
		return;
	int32_t skin = std::max(0, R_SkinAvailable(profile->skinname));
	TakeFollower(*p, K_FollowerAvailable(profile->followername));
	p->followercolor = UsableColour(profile->followercolor, true);
	// A profile may name a skin this player cannot use; the closest one by stats takes its place
	// on the grid.
	if (ValidSkin(skin) && !R_SkinUsable(g_localplayers[0], skin, false))
		skin = GetSkinNumClosestToStats(skins[skin].kartspeed, skins[skin].kartweight, skins[skin].flags, true);
	PlaceOnSkin(*p, skin);
	p->color = UsableColour(profile->color, false);
}

void M_SetupReadyExplosions(bool charsel, uint16_t basex, uint16_t basey, uint16_t colour)
{
	const int32_t rows = charsel ? CSROWS : 5;
	const int32_t columns = charsel ? CSCOLS : (gamedata ? gamedata->gridwidth : 0);
	// On a wide enough challenge grid, each column counts as inside. Narrower grids and character
	// select cut the blast off at the sides.
	const bool wraps = !charsel && columns >= 20;
	int32_t slot = 0;
	// A record is free when its tics are 0. The search moves forward and leaves running explosions
	// alone.
	const auto nextFree = [&slot]() {
		while (slot < CSEXPLOSIONS && setup_explosions[slot].tics)
			slot++;
		return slot < CSEXPLOSIONS;
	};
	const auto place = [&](int32_t x, int32_t y, uint8_t tics) {
		if (!nextFree())
			return false;
		setup_explosions[slot] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), tics, colour};
		return true;
	};
	if (!nextFree())
		return;
	const int32_t x0 = basex, y0 = basey;
	const auto columnInside = [&](int32_t x) { return wraps || (x >= 0 && x < columns); };
	const auto rowInside = [&](int32_t y) { return y >= 0 && y < rows; };
	// Draws a cross of up to 12 explosions around the base cell, which gets none itself. Arms at
	// distances 1, 2 and 3 last 5, 7 and 9 tics, so the blast seems to travel outwards. Once no
	// record is free, the rest is dropped.
	for (int32_t r = 1; r <= 3; r++)
	{
		const uint8_t tics = static_cast<uint8_t>(3 + 2 * r);
		if (rowInside(y0))
			for (const int32_t x : {x0 + r, x0 - r})
				if (columnInside(x) && !place(x, y0, tics))
					return;
		if (wraps || columnInside(x0))
			for (const int32_t y : {y0 + r, y0 - r})
				if (rowInside(y) && !place(x0, y, tics))
					return;
	}
}

// ---------------------------------------------------------------- input

namespace
{
// What this tic's input did to the players' list.
enum class Membership
{
	same,
	changed,
};

// The player and the command index differ when players share one device, as they all read command
// 0 then.
struct Turn
{
	setup_player_t &p;
	int32_t num; // the player
	int32_t cmd; // whose menu command steers this player
};

void Accept(const Turn &t, int32_t sfx)
{
	Sound(sfx);
	M_SetMenuDelay(t.cmd);
}

// Called when someone joins or leaves, so that the same button press cannot also act for another
// player.
void HoldEveryone()
{
	for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
	{
		setup_player[i].delay = kJoinDelay;
		M_SetMenuDelay(i);
		menucmd[i].buttonsheld |= MENUBTN_X;
	}
}

void BecomeReady(const Turn &t)
{
	t.p.mdepth = CSSTEP_READY;
	// EveryoneReady waits for this delay to end, and the handler ignores the player meanwhile, so
	// the last choice stays on screen for 35 tics.
	t.p.delay = kReadyDelay;
	Sound(kReady);
	M_SetMenuDelay(t.cmd);
	M_SetupReadyExplosions(true, static_cast<uint16_t>(t.p.gridx), static_cast<uint16_t>(t.p.gridy), t.p.color);
}

void NoFollowerReady(const Turn &t)
{
	t.p.followercategory = t.p.followern = -1;
	BecomeReady(t);
}

// Back out of the colours: the cell's alternatives, or the grid.
void LeaveColours(setup_player_t &p)
{
	// With a forced skin the alternative number is ignored, so the stage for alternatives is
	// skipped.
	if (M_CharacterSelectForceInAction())
		p.mdepth = CSSTEP_CHARS;
	else
		p.mdepth = setup_chargrid[p.gridx][p.gridy].numskins > 1 ? CSSTEP_ALTS : CSSTEP_CHARS;
}

// Into the colour stage going back; a list of one colour is passed straight through.
void BackToColours(const Turn &t)
{
	// Set before building the list, because a later stage would produce the follower's colours.
	t.p.mdepth = CSSTEP_COLORS;
	M_NewPlayerColors(&t.p);
	if (t.p.colors.size() == 1)
	{
		t.p.color = t.p.colors.front();
		LeaveColours(t.p);
	}
	Accept(t, kBeep);
}

void ChooseCharacter(const Turn &t)
{
	if (ValidSkin(t.p.skin))
		Sound(skins[t.p.skin].soundsid[SKSKATK1]);
	t.p.mdepth = CSSTEP_COLORS;
	M_NewPlayerColors(&t.p);
	Accept(t, kConfirm);
	// With a single colour there is nothing to choose, so the colour stage is passed over, and the
	// follower stages too if no category is listed.
	if (t.p.colors.size() != 1)
		return;
	t.p.color = t.p.colors.front();
	if (!setup_numfollowercategories)
		NoFollowerReady(t);
	else
		t.p.mdepth = CSSTEP_FOLLOWERCATEGORY;
}

void Swing(setup_player_t &p, int32_t direction)
{
	p.rotate = static_cast<int8_t>(direction * kTurnStep);
}

void Reset(const Turn &t)
{
	// The turn also times the flash: the tick clears reset_flash when rotate gets to 0, 6 tics
	// later.
	t.p.rotate = kTurnStep;
	t.p.reset_flash = 1;
	Accept(t, kBounce);
}

// A slow turn: its own delay and no repeat delay.
void SlowTurn(const Turn &t, int32_t direction)
{
	Swing(t.p, direction);
	// Holding the direction repeats after 6 tics by the player's own delay, without calling
	// M_SetMenuDelay.
	t.p.delay = kTurnDelay;
	Sound(kTurn);
}

void LeaveScreen()
{
	for (setup_player_t &p : setup_player)
		p = {};
	setup_numplayers = 0;
	M_GoBack(0);
}

// ---------------------------------------------------------------- the stages

Membership Join(const Turn &t)
{
	// Just the next open place may join, which keeps the players in a row without gaps.
	if (!OnTitleMenu() || t.num != setup_numplayers)
		return Membership::same;
	const auto free = [](int32_t device) { return G_IsDeviceResponding(device) && G_GetPlayerForDevice(device) < 0; };
	int32_t device = -1;
	// The first player may take device 0; otherwise the first responding gamepad without an owner
	// is used.
	if (t.num == 0 && free(0))
		device = 0;
	for (int32_t n = 0; device < 0 && n < G_GetNumAvailableGamepads(); n++)
		if (const int32_t pad = G_GetAvailableGamepadDevice(n); pad > 0 && free(pad))
			device = pad;
	if (device < 0)
		return Membership::same;
	if (t.num > 0)
		G_ApplyControlScheme(t.num, gamecontroldefault);
	G_SetDeviceForPlayer(t.num, device);
	// Releases the devices of higher places, so that none of them holds one before joining.
	for (int32_t higher = t.num + 1; higher < MENUCMD_PLAYERS; higher++)
		G_SetDeviceForPlayer(higher, -1);
	t.p.mdepth = CSSTEP_PROFILE;
	Sound(kJoin);
	HoldEveryone();
	// Forgets the presses seen so far, otherwise the one that joined this player could be used
	// again for the next place.
	G_ResetAllDeviceResponding();
	return Membership::changed;
}

Membership StageNone(const Turn &t)
{
	if (OnTitleMenu() && t.num == 0 && M_MenuBackPressed(t.cmd))
	{
		LeaveScreen();
		return Membership::changed;
	}
	return Join(t);
}

bool ProfileTaken(const Turn &t)
{
	// Several players may be guests at once. For other profiles, a clash counts when the other
	// player has already moved past choosing.
	if (t.p.profilen == 0)
		return false;
	for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
		if (i != t.num && setup_player[i].mdepth > CSSTEP_PROFILE && setup_player[i].profilen == t.p.profilen)
			return true;
	return false;
}

void SlideProfile(setup_player_t &p, int32_t to)
{
	// The distance must be taken before the number is overwritten. Wrapping from the last of 5
	// profiles to the first gives -4.
	p.profilen_slide_delta = static_cast<int16_t>(to - p.profilen);
	p.profilen_slide_time = static_cast<int32_t>(I_GetTime());
	p.profilen = static_cast<uint8_t>(to);
}

Membership StageProfile(const Turn &t)
{
	// At least 1, so the remainder below never divides by zero.
	const int32_t count = std::max<int32_t>(1, PR_GetNumProfiles());
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.vertical)
	{
		SlideProfile(t.p, ((t.p.profilen + cmd.vertical) % count + count) % count);
		Accept(t, kBeep);
	}
	else if (M_MenuConfirmPressed(t.cmd))
	{
		if (ProfileTaken(t))
		{
			Accept(t, kBounce);
			return Membership::same;
		}
		PR_ApplyProfile(t.p.profilen, static_cast<uint8_t>(t.num));
		M_SetupProfileGridPos(&t.p);
		t.p.change_setup = false;
		if (t.p.profilen == 0)
			t.p.mdepth = CSSTEP_CHARS;
		else
		{
			t.p.mdepth = CSSTEP_ASKCHANGES;
			StartFollowerAnimation(t.p);
		}
		Accept(t, kConfirm);
	}
	else if (M_MenuBackPressed(t.cmd))
	{
		// The last player to join must leave first; a gap would end the count of joined players
		// too early.
		if (t.num != setup_numplayers - 1)
		{
			Accept(t, kFail);
			return Membership::same;
		}
		t.p.mdepth = CSSTEP_NONE;
		Sound(kBeep);
		HoldEveryone();
		G_SetDeviceForPlayer(t.num, -1);
		return Membership::changed;
	}
	else if (M_MenuExtraPressed(t.cmd))
	{
		const int32_t last = cv_lastprofile[t.num].value;
		// Switches between the remembered profile and the guest: already standing on the
		// remembered one leads to 0.
		const int32_t target = last >= 0 && last < count && t.p.profilen != last ? last : 0;
		SlideProfile(t.p, target);
		Accept(t, kBounce);
	}
	return Membership::same;
}

void StageAskChanges(const Turn &t)
{
	if (menucmd[t.cmd].vertical)
	{
		t.p.change_setup = !t.p.change_setup;
		Accept(t, kBeep);
	}
	else if (M_MenuConfirmPressed(t.cmd))
	{
		// Without changes, the player is ready at once with the profile's character, colours and
		// follower.
		if (!t.p.change_setup)
			BecomeReady(t);
		else
		{
			t.p.mdepth = CSSTEP_CHARS;
			Accept(t, kConfirm);
		}
	}
	else if (M_MenuBackPressed(t.cmd))
	{
		t.p.change_setup = false;
		t.p.mdepth = CSSTEP_PROFILE;
		Accept(t, kBeep);
	}
}

int8_t Wrap(int32_t value, int32_t count)
{
	// Handles steps below zero: -1 of 9 becomes 8.
	return static_cast<int8_t>(((value % count) + count) % count);
}

void ConfirmCharacter(const Turn &t)
{
	if (M_CharacterSelectForceInAction())
	{
		// RecomputeSkin leaves the skin at -1 unless the cursor is on the forced skin's cell, so
		// confirming elsewhere is refused.
		if (t.p.skin < 0)
		{
			Accept(t, kBounce);
			return;
		}
		ChooseCharacter(t);
		return;
	}
	const setup_chargrid_t &cell = setup_chargrid[t.p.gridx][t.p.gridy];
	if (setup_page >= cell.numskins || cell.skinlist[setup_page] == -1)
	{
		Accept(t, kBounce);
		return;
	}
	t.p.clonenum = static_cast<int8_t>(setup_page);
	// If the cell has more skins after this page, the player goes on to choose among them. A cell
	// with one skin is taken directly.
	if (setup_page + 1 < cell.numskins)
	{
		t.p.mdepth = CSSTEP_ALTS;
		Accept(t, kConfirm);
		return;
	}
	// Set here because RecomputeSkin runs after the stage, and ChooseCharacter needs the skin now
	// for its sound.
	t.p.skin = cell.skinlist[setup_page];
	ChooseCharacter(t);
}

Membership StageCharacters(const Turn &t)
{
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.vertical)
	{
		t.p.gridy = Wrap(t.p.gridy + cmd.vertical, CSROWS);
		Accept(t, kBeep);
	}
	else if (cmd.horizontal)
	{
		t.p.gridx = Wrap(t.p.gridx + cmd.horizontal, CSCOLS);
		Accept(t, kBeep);
	}
	else if (M_MenuConfirmPressed(t.cmd))
		ConfirmCharacter(t);
	else if (M_MenuBackPressed(t.cmd))
	{
		// There is no profile stage to return to in a game or while editing a profile, so going
		// back closes the screen.
		if (EditingProfile() || !OnTitleMenu())
		{
			LeaveScreen();
			return Membership::changed;
		}
		t.p.mdepth = CSSTEP_PROFILE;
		Accept(t, kBeep);
	}
	else if (M_MenuExtraPressed(t.cmd))
	{
		// Jumps to the centre of the current 3 by 3 block: columns 0 to 2 go to 1, and column 5
		// goes to 4.
		t.p.gridx = static_cast<int8_t>(t.p.gridx / 3 * 3 + 1);
		t.p.gridy = static_cast<int8_t>(t.p.gridy / 3 * 3 + 1);
		Accept(t, kBounce);
	}
	return Membership::same;
}

void StageAlternatives(const Turn &t)
{
	const setup_chargrid_t &cell = setup_chargrid[t.p.gridx][t.p.gridy];
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.horizontal && cell.numskins)
	{
		// The skin follows after the stage has run, so a confirm on a later tic sees the one
		// belonging to this number.
		t.p.clonenum = Wrap(t.p.clonenum + cmd.horizontal, cell.numskins);
		SlowTurn(t, cmd.horizontal);
	}
	else if (M_MenuConfirmPressed(t.cmd))
	{
		if (ValidSkin(t.p.skin))
			ChooseCharacter(t);
		else
			Accept(t, kBounce);
	}
	else if (M_MenuBackPressed(t.cmd))
	{
		t.p.mdepth = CSSTEP_CHARS;
		Accept(t, kBeep);
	}
	else if (M_MenuExtraPressed(t.cmd))
	{
		t.p.clonenum = 0;
		Reset(t);
	}
}

void StepColour(const Turn &t, uint16_t *colour, int32_t direction)
{
	*colour = M_GetColorAfter(t.p.colors, *colour, direction);
	Swing(t.p, direction);
	Accept(t, kBeep);
}

void StageColours(const Turn &t)
{
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.horizontal)
		StepColour(t, &t.p.color, cmd.horizontal);
	else if (M_MenuConfirmPressed(t.cmd))
	{
		if (!setup_numfollowercategories)
			NoFollowerReady(t);
		else
		{
			t.p.mdepth = CSSTEP_FOLLOWERCATEGORY;
			Accept(t, kConfirm);
		}
	}
	else if (M_MenuBackPressed(t.cmd))
	{
		LeaveColours(t.p);
		Accept(t, kBeep);
	}
	else if (M_MenuExtraPressed(t.cmd) && ValidSkin(t.p.skin))
	{
		t.p.color = 0;
		Reset(t);
	}
}

// The first usable follower of the listed category, in number order; -1 for none.
int16_t FirstFollowerOf(int16_t category)
{
	for (int32_t f = 0; f < numfollowers && f < MAXFOLLOWERS; f++)
		if (InCategory(f, category) && K_FollowerUsable(f))
			return static_cast<int16_t>(f);
	return -1;
}

void StageFollowerCategory(const Turn &t)
{
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.horizontal)
	{
		// -1 (none), then each listed category.
		const int32_t span = setup_numfollowercategories + 1;
		// Shifted by 1 so that none takes part in the wrap: with 3 categories, stepping left from
		// -1 gives 3, then category 2.
		t.p.followercategory = static_cast<int16_t>(Wrap(t.p.followercategory + 1 + cmd.horizontal, span) - 1);
		SlowTurn(t, cmd.horizontal);
	}
	else if (M_MenuConfirmPressed(t.cmd))
	{
		if (t.p.followercategory < 0)
		{
			NoFollowerReady(t);
			return;
		}
		// A follower that still fits the category is kept, so going back and forth does not lose
		// the choice.
		if (!InCategory(t.p.followern, t.p.followercategory) || !K_FollowerUsable(t.p.followern))
			t.p.followern = FirstFollowerOf(t.p.followercategory);
		if (t.p.followern < 0)
		{
			Accept(t, kFail);
			return;
		}
		StartFollowerAnimation(t.p);
		t.p.mdepth = CSSTEP_FOLLOWER;
		Accept(t, kConfirm);
	}
	else if (M_MenuBackPressed(t.cmd))
		BackToColours(t);
	else if (M_MenuExtraPressed(t.cmd))
	{
		// Switches between none and the category of the follower chosen before. It stays at none
		// when that follower has no listed category.
		t.p.followercategory = t.p.followercategory == -1 ? ListedCategory(t.p.followern) : int16_t{-1};
		Reset(t);
	}
}

// The next usable follower of the category in that direction, wrapping; the same one when alone.
int16_t StepFollower(int16_t from, int16_t category, int32_t direction)
{
	const int32_t count = std::clamp(numfollowers, 0, MAXFOLLOWERS);
	if (count == 0)
		return from;
	int32_t f = from < 0 ? 0 : from;
	for (int32_t steps = 0; steps < count; steps++)
	{
		// Moves before testing, and after count steps is back at the start, so a lone follower is
		// found again. If nothing fits, the starting value is returned.
		f = ((f + direction) % count + count) % count;
		if (InCategory(f, category) && K_FollowerUsable(f))
			return static_cast<int16_t>(f);
	}
	return from;
}

void StageFollower(const Turn &t)
{
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.horizontal)
	{
		t.p.followern = StepFollower(t.p.followern, t.p.followercategory, cmd.horizontal);
		StartFollowerAnimation(t.p);
		SlowTurn(t, cmd.horizontal);
	}
	else if (M_MenuConfirmPressed(t.cmd))
	{
		if (t.p.followern < 0)
		{
			BecomeReady(t);
			return;
		}
		t.p.mdepth = CSSTEP_FOLLOWERCOLORS;
		// Needs the new stage already set to include the follower's special colours.
		M_NewPlayerColors(&t.p);
		Accept(t, kConfirm);
		if (ValidFollower(t.p.followern))
			Sound(followers[t.p.followern].hornsound);
	}
	else if (M_MenuBackPressed(t.cmd))
	{
		t.p.mdepth = CSSTEP_FOLLOWERCATEGORY;
		Accept(t, kBeep);
	}
	else if (M_MenuExtraPressed(t.cmd))
	{
		t.p.mdepth = CSSTEP_FOLLOWERCATEGORY;
		t.p.followercategory = -1;
		Reset(t);
	}
}

void StageFollowerColours(const Turn &t)
{
	const menuplayercmd_t &cmd = menucmd[t.cmd];
	if (cmd.horizontal)
		StepColour(t, &t.p.followercolor, cmd.horizontal);
	else if (M_MenuConfirmPressed(t.cmd))
		BecomeReady(t);
	else if (M_MenuBackPressed(t.cmd))
	{
		t.p.mdepth = CSSTEP_FOLLOWER;
		StartFollowerAnimation(t.p);
		Accept(t, kBeep);
	}
	else if (M_MenuExtraPressed(t.cmd))
	{
		// Cycles 0, match, opposite and back to 0. An ordinary colour goes to 0 first.
		if (t.p.followercolor == 0)
			t.p.followercolor = FOLLOWERCOLOR_MATCH;
		else if (t.p.followercolor == FOLLOWERCOLOR_MATCH)
			t.p.followercolor = FOLLOWERCOLOR_OPPOSITE;
		else
			t.p.followercolor = 0;
		Reset(t);
	}
}

Membership RunStage(const Turn &t)
{
	switch (t.p.mdepth)
	{
	case CSSTEP_NONE: return StageNone(t);
	case CSSTEP_PROFILE: return StageProfile(t);
	case CSSTEP_ASKCHANGES: StageAskChanges(t); break;
	case CSSTEP_CHARS: return StageCharacters(t);
	case CSSTEP_ALTS: StageAlternatives(t); break;
	case CSSTEP_COLORS: StageColours(t); break;
	case CSSTEP_FOLLOWERCATEGORY: StageFollowerCategory(t); break;
	case CSSTEP_FOLLOWER: StageFollower(t); break;
	case CSSTEP_FOLLOWERCOLORS: StageFollowerColours(t); break;
	case CSSTEP_READY:
		// Backing out of ready leads to the player's colour stage, not to the last follower stage.
		if (M_MenuBackPressed(t.cmd))
			BackToColours(t);
		break;
	default: t.p.mdepth = CSSTEP_NONE; break;
	}
	return Membership::same;
}

void RecomputeSkin(setup_player_t &p)
{
	// Clamped before use as an index into the grid.
	const int32_t x = std::clamp<int32_t>(p.gridx, 0, CSCOLS - 1), y = std::clamp<int32_t>(p.gridy, 0, CSROWS - 1);
	p.gridx = static_cast<int8_t>(x);
	p.gridy = static_cast<int8_t>(y);
	if (M_CharacterSelectForceInAction())
	{
		const int32_t forced = cv_forceskin.value;
		p.skin = SkinHasCell(forced) && skins[forced].kartspeed - 1 == x && skins[forced].kartweight - 1 == y
			? static_cast<int16_t>(forced)
			: int16_t{-1};
		return;
	}
	const setup_chargrid_t &cell = setup_chargrid[x][y];
	// An empty cell or a number past its list gives -1, which the other code reads as no
	// character.
	p.skin = p.clonenum >= 0 && p.clonenum < cell.numskins ? cell.skinlist[p.clonenum] : int16_t{-1};
}
} // namespace

bool M_CharacterSelectHandler(int32_t)
{
	// Runs from the last player down. On a shared device, the next player waits for the one before
	// to be ready; having been passed already, they cannot act on the press that made that player
	// ready.
	for (int32_t i = MENUCMD_PLAYERS - 1; i >= 0; i--)
	{
		setup_player_t &p = setup_player[i];
		AnimateFollower(p);
		const int32_t cmd = cv_splitdevice.value ? 0 : i;
		if (p.delay || menucmd[cmd].delay)
			continue;
		if (cv_splitdevice.value && i > 0 && setup_player[i - 1].mdepth != CSSTEP_READY)
			continue;
		if (!EditingProfile() && M_MenuButtonPressed(cmd, MENUBTN_R))
			p.showextra = !p.showextra;
		// The skin is derived right after the stage, because the stage may have moved the cursor
		// or changed the alternative.
		const Membership membership = RunStage({p, i, cmd});
		RecomputeSkin(p);
		if (membership == Membership::changed)
		{
			// The list of players has changed, so the remaining ones wait for the next tic, when
			// the count below is up to date.
			setup_page = 0;
			break;
		}
	}
	// Counts joined players from the first place up to the first empty one; Join compares against
	// this number.
	uint8_t joined = 0;
	while (joined < MENUCMD_PLAYERS && setup_player[joined].mdepth != CSSTEP_NONE)
		joined++;
	setup_numplayers = joined;
	return true;
}

// ---------------------------------------------------------------- the tic

namespace
{
const char *FollowerName(int16_t follower)
{
	return ValidFollower(follower) ? followers[follower].name : "None";
}

// Empty places are ignored, but at least one player must have joined, and each ready delay must
// have run out.
bool EveryoneReady()
{
	bool anyone = false;
	for (const setup_player_t &p : setup_player)
	{
		if (p.mdepth == CSSTEP_NONE)
			continue;
		if (p.mdepth != CSSTEP_READY || p.delay)
			return false;
		anyone = true;
	}
	return anyone;
}

void StoreIntoProfile(profile_t &profile, const setup_player_t &p)
{
	// Without a valid skin the profile keeps its old one, while the colour and follower are still
	// written. Names too long for the profile's fields are cut off.
	if (ValidSkin(p.skin))
		std::snprintf(profile.skinname, sizeof profile.skinname, "%s", skins[p.skin].name);
	profile.color = p.color;
	std::snprintf(profile.followername, sizeof profile.followername, "%s", FollowerName(p.followern));
	profile.followercolor = p.followercolor;
}

void StoreIntoSettings(int32_t i, bool quietfollowercolour)
{
	const setup_player_t &p = setup_player[i];
	CV_StealthSetValue(&cv_playercolor[i], p.color);
	CV_StealthSet(&cv_follower[i], FollowerName(p.followern));
	if (ValidSkin(p.skin))
		CV_StealthSet(&cv_skin[i], skins[p.skin].name);
	// The follower colour is written last in both cases, so the other three values are already in
	// place when CV_SetValue is called for it.
	if (quietfollowercolour)
		CV_StealthSetValue(&cv_followercolor[i], p.followercolor);
	else
		CV_SetValue(&cv_followercolor[i], p.followercolor);
}

void Finish()
{
	// The choices go one of three ways: into the profile being edited, into the settings and on to
	// the play menu, or into the settings of the running game's players.
	if (EditingProfile() && OnTitleMenu())
	{
		StoreIntoProfile(*optionsmenu.profile, setup_player[0]);
		for (setup_player_t &p : setup_player)
			p = {};
		setup_numplayers = 0;
		M_GoBack(0);
		return;
	}
	if (OnTitleMenu())
	{
		for (int32_t i = 0; i < MENUCMD_PLAYERS; i++)
		{
			// Places nobody joined keep their stored settings.
			if (setup_player[i].mdepth == CSSTEP_NONE)
				continue;
			StoreIntoSettings(i, true);
			G_SetPlayerGamepadIndicatorToPlayerColor(i);
		}
		CV_StealthSetValue(&cv_splitplayers, setup_numplayers);
		M_SetupPlayMenu(0);
		return;
	}
	for (int32_t i = 0; i <= splitscreen && i < MENUCMD_PLAYERS; i++)
		StoreIntoSettings(i, false);
	M_ClearMenus(true);
}
} // namespace

void M_CharacterSelectTick()
{
	setup_animcounter++;
	for (setup_player_t &p : setup_player)
	{
		if (p.delay)
			p.delay--;
		// Moves one step towards 0 from either side, so a turn of 6 or -6 fades in 6 tics.
		if (p.rotate)
			p.rotate = static_cast<int8_t>(p.rotate > 0 ? p.rotate - 1 : p.rotate + 1);
		if (!p.rotate)
			p.reset_flash = 0;
	}
	for (setup_explosion_t &e : setup_explosions)
		if (e.tics)
			e.tics--;
	if (EveryoneReady())
		Finish();
	if (EditingProfile())
		M_OptionsTick();
}

// The music and previous menu are left null here, and M_CharacterSelect fills them in from the
// menu that opens this one.
menudef_t PLAY_CharSelectDef = {1, nullptr, 0, charselRows, 0, 0, 0, 0, 0, nullptr, 2, 5, M_DrawCharacterSelect,
	M_DrawCharacterBack, M_CharacterSelectTick, M_CharacterSelectInit, M_CharacterSelectQuit, M_CharacterSelectHandler};

void M_ResetCharacterSelect()
{
	ClearRecords();
	PLAY_CharSelectDef.music = nullptr;
}
