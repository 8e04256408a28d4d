// The challenge grid: the cursor over small and big tiles, reveals of new
// unlocks one at a time, earned keys counted in and keys spent on locked tiles.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "math/m_random.h"
#include "menus/k_menu_charsel.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "resources/r_skins.h"
#include "resources/p_mapheader.h"

// Runs the challenge grid menu through a tick and an input handler that share one state record and
// the saved progress in gamedata. Opening builds the grid, sizes the per-cell arrays and picks a
// tile to focus. The tick then takes its jobs in a fixed order: count rounds into keys, look for
// the next achieved unlock, reveal it, fade back out. Input is ignored while the screen is faded
// or keys are being counted. A key spent on a tile sets pending and so joins the same reveal path.
// The per-cell arrays must match the grid's size before a cell's flags are read, which HaveGrid
// tests.
challengesmenu_t challengesmenu;

namespace
{
constexpr int32_t kSoundBeep = 413, kSoundSoftBounce = 445, kSoundScore = 162, kSoundTally = 168,
				  kSoundKeyGenerated = 1010, kSoundBigExplosion = 400, kSoundLevitation = 539;
constexpr uint8_t kBumpTics = 6, kFadeMax = 5, kFaceUp = 8, kFullTurn = 16;
// The hold counter starts at 1, so a small tile opens after 49 further held tics and a big one
// after 69.
constexpr uint8_t kSmallHold = 50, kBigHold = 70;
constexpr uint16_t kBigKeys = 10, kRoundsPerKey = 5;
// Reveal runs when the animation counter reaches 5, so neither reveal length may drop below 5, or
// the next request would replace the tile before it opened.
constexpr int32_t kRevealTics = 35, kShortRevealTics = 10, kKeyCountStart = 5;
constexpr int16_t kFocusMin = -3, kFocusMax = 2, kOverflowPixels = 16;

constexpr challengesmenu_t &cm = challengesmenu;

// Gives 0 without save data or a grid, which callers take as having no columns.
uint16_t Width()
{
	return gamedata && gamedata->challengegrid ? gamedata->gridwidth : 0;
}

// The flag array is sized when the menu opens and emptied when it is left, so a size mismatch
// means there are no flags to read yet.
bool HaveGrid()
{
	return Width() && cm.extradata.size() == static_cast<std::size_t>(Width()) * CHALLENGEGRIDHEIGHT;
}

// Cells are stored column by column: column 2, row 1 is at 2 * CHALLENGEGRIDHEIGHT + 1.
std::size_t Cell(int32_t x, int32_t y)
{
	return static_cast<std::size_t>(x) * CHALLENGEGRIDHEIGHT + y;
}

uint16_t CellUnlock(int32_t x, int32_t y)
{
	return gamedata->challengegrid[Cell(x, y)];
}

uint8_t CellFlags(int32_t x, int32_t y)
{
	return cm.extradata[Cell(x, y)].flags;
}

// An unlockable the table holds with a condition set; grid cells naming anything else are empty.
bool ValidUnlock(uint16_t id)
{
	// Condition sets count from 1 and 0 means none, which is why code reading the achieved table
	// subtracts 1.
	return id < MAXUNLOCKABLES && unlockables[id].conditionset && unlockables[id].conditionset <= MAXCONDITIONSETS;
}

bool Unlocked(uint16_t id)
{
	// The validity test comes first because the id may be the MAXUNLOCKABLES marker, which lies
	// past the end of the tables.
	return ValidUnlock(id) && gamedata->unlocked[id];
}

// Adding the width before the second remainder handles negative columns: with 20 columns, -1
// becomes 19 and 20 becomes 0. A missing grid gives 0 and avoids dividing by zero.
int32_t Wrap(int32_t x)
{
	const int32_t w = Width();
	return w ? ((x % w) + w) % w : 0;
}

// The built string belongs to the caller, so it is copied into the menu's own string and then
// freed. Clearing first leaves empty text when there is nothing to build.
void RebuildConditionText()
{
	cm.unlockcondition.clear();
	if (char *text = M_BuildConditionSetString(cm.currentunlock))
	{
		cm.unlockcondition = text;
		Z_Free(text);
	}
}

void RefreshExtraData()
{
	if (!HaveGrid())
		return;
	M_UpdateChallengeGridExtraData(cm.extradata.data());
}

// The top-left cell of the tile that covers cell (x, y).
void TileOrigin(int32_t x, int32_t y, int16_t *ox, int16_t *oy)
{
	// Columns wrap and rows do not, so a big tile may straddle the last and first columns but not
	// the top and bottom edges.
	const uint8_t flags = CellFlags(x, y);
	*ox = static_cast<int16_t>(flags & CHE_CONNECTEDLEFT ? Wrap(x - 1) : x);
	*oy = static_cast<int16_t>(flags & CHE_CONNECTEDUP ? y - 1 : y);
}

// Tested before the highlighted cell is used as an index, since the position can outlive the grid
// it was set on.
bool HiliValid()
{
	return HaveGrid() && cm.hilix >= 0 && cm.hilix < Width() && cm.hiliy >= 0 && cm.hiliy < CHALLENGEGRIDHEIGHT;
}

// Whether keys may open the highlighted tile by the grid's rules (tournament mode aside).
bool KeysMayOpen()
{
	if (!HiliValid() || !ValidUnlock(cm.currentunlock) || Unlocked(cm.currentunlock) || !gamedata->nubikeys)
		return false;
	const unlockdef_t &unlock = unlockables[cm.currentunlock];
	// A shrouded unlock refuses keys however many are held.
	if (unlock.conditionset == CONDITIONSET_SHROUDED)
		return false;
	const uint8_t flags = CellFlags(cm.hilix, cm.hiliy);
	if (!(flags & CHE_HINT))
		return false;
	// A small tile needs one key and the hint flag. A big one also needs the all-clear flag and 10
	// keys, so holding 9 is refused.
	return !unlock.majorunlock || ((flags & CHE_ALLCLEAR) && gamedata->nubikeys >= kBigKeys);
}

// At the key limit, pending rounds no longer count as work to do; CountKeysIn discards them.
bool RoundsForKeys()
{
	return gamedata->pendingkeyrounds && gamedata->nubikeys < GDMAX_NUBIKEYS;
}

// A random unlockable with a place on the grid: a pending one, else an unlocked one, else any.
uint16_t PickFocus()
{
	if (!HaveGrid())
		return MAXUNLOCKABLES;
	// Three lists are filled in one pass so that the choice is random within the best group that
	// has entries.
	std::vector<uint16_t> pending, unlocked, any;
	for (uint16_t x = 0; x < Width(); x++)
		for (uint16_t y = 0; y < CHALLENGEGRIDHEIGHT; y++)
		{
			const uint16_t id = CellUnlock(x, y);
			if (!ValidUnlock(id) || (CellFlags(x, y) & CHE_DONTDRAW))
				continue;
			any.push_back(id);
			if (gamedata->unlocked[id])
				(gamedata->unlockpending[id] ? pending : unlocked).push_back(id);
		}
	for (const std::vector<uint16_t> *list : {&pending, &unlocked, &any})
		if (!list->empty())
			return (*list)[M_RandomKey(static_cast<int32_t>(list->size()))];
	return MAXUNLOCKABLES;
}

// Moves the view's focus after the cursor column changed by delta, keeping it within its limits.
void FollowCursor(int32_t delta)
{
	const int32_t w = Width();
	if (w)
	{
		// Takes the shorter way round the grid: with 20 columns, a move of 19 to the right becomes
		// 1 to the left.
		delta %= w;
		if (delta > w / 2)
			delta -= w;
		else if (delta < -w / 2)
			delta += w;
	}
	int32_t focus = cm.focusx - delta;
	const int32_t clamped = std::clamp<int32_t>(focus, kFocusMin, kFocusMax);
	// Whatever exceeds the limits becomes a pixel offset, which the tick halves until it is gone.
	// A focus of 3 is held at 2 and leaves an offset of 16.
	cm.offset = static_cast<int16_t>(kOverflowPixels * (focus - clamped));
	cm.focusx = static_cast<int16_t>(clamped);
}

void TickFlips()
{
	if (!HaveGrid())
		return;
	// Without a valid highlight, the index is one past the end, which matches no tile in the loop.
	const std::size_t hili = HiliValid() ? Cell(cm.hilix, cm.hiliy) : cm.flip.size();
	for (std::size_t i = 0; i < cm.flip.size(); i++)
	{
		uint8_t &flip = cm.flip[i];
		// A tile turns in one direction: opening runs from 0 to 8, closing from 8 through 15 and
		// back to 0. A tile told to open while at 12 therefore finishes the turn first.
		const bool up = cm.showall || cm.pending || i == hili;
		if (up ? flip != kFaceUp : flip != 0)
			flip = static_cast<uint8_t>((flip + 1) % kFullTurn);
	}
}

void Refuse()
{
	cm.keyhold = 0;
	cm.refusebump = kBumpTics;
	S_StartSound(nullptr, kSoundSoftBounce);
}

void TickKeySpending()
{
	if (!cm.keyhold)
		return;
	// The conditions are tested again on each tic of the hold, so letting go early or losing
	// eligibility cancels it with no key spent.
	if (!M_MenuExtraHeld(0) || !KeysMayOpen())
	{
		Refuse();
		return;
	}
	const bool big = unlockables[cm.currentunlock].majorunlock;
	// The tic of the press itself does not count towards the hold.
	if (!M_MenuExtraPressed(0))
		cm.keyhold++;
	if (cm.keyhold < (big ? kBigHold : kSmallHold))
		return;
	// KeysMayOpen has just confirmed the price is covered, so the subtraction cannot go below
	// zero.
	gamedata->nubikeys = static_cast<uint16_t>(gamedata->nubikeys - (big ? kBigKeys : 1));
	cm.keyhold = 0;
	cm.keybump = kBumpTics;
	// Cancels the request for the key tutorial, which the fade-out would otherwise open after this
	// reveal.
	cm.requestflip = 0;
	S_StartSound(nullptr, kSoundScore);
	cm.pending = true;
	// TickReveal raises this to 5 on its next step, and 5 is the value at which Reveal opens the
	// tile.
	cm.unlockanim = 4;
}

// One step of counting the rounds of finished races into keys.
void CountKeysIn()
{
	progressdata_t &d = *gamedata;
	if (RoundsForKeys())
	{
		// Counts 3 rounds a step while two or more keys are due, and 1 otherwise. Both are odd, so
		// the parity of the remaining rounds flips and the tally sound plays on alternate steps.
		uint32_t step = d.pendingkeyrounds < d.keyspending ? 1 : (d.keyspending < 2 ? (d.keyspending | 1u) : 3u);
		step = std::min(step, d.pendingkeyrounds);
		d.pendingkeyrounds -= step;
		d.pendingkeyroundoffset = static_cast<uint8_t>(d.pendingkeyroundoffset + step);
		if (d.pendingkeyrounds & 1)
			S_StartSound(nullptr, kSoundTally);
		if (d.pendingkeyroundoffset >= kRoundsPerKey)
		{
			// The remainder carries over: an offset of 4 plus a step of 3 gives 7, which makes one
			// key and leaves 2. With at most 3 rounds a step, one key per call is enough.
			d.pendingkeyroundoffset %= kRoundsPerKey;
			if (d.keyspending)
			{
				d.keyspending--;
				d.nubikeys++;
				S_StartSound(nullptr, kSoundKeyGenerated);
				cm.keybump = kBumpTics;
				if (!d.menumusicstate)
					d.menumusicstate = 1;
				// Remembered until the fade-out, where it triggers the tutorial if that has not
				// been shown yet.
				cm.requestflip = 1;
			}
		}
	}
	if (d.nubikeys >= GDMAX_NUBIKEYS)
	{
		// Rounds left over at the key limit are dropped, which also lets the count finish below.
		d.pendingkeyrounds = 0;
		d.pendingkeyroundoffset = 0;
	}
	if (d.pendingkeyrounds)
		return;
	d.keyspending = 0;
	d.pendingkeyroundoffset %= kRoundsPerKey;
	// Asks for the next unlock again once counting is done; that path ends by saving the game
	// data.
	cm.requestnew = true;
	cm.keyadd = false;
}

// Unlocks come before key counting, and the save happens when neither remains. Clearing pending
// there is what lets the tick begin fading out.
void NextRequest()
{
	cm.requestnew = false;
	const uint16_t next = M_GetNextAchievedUnlock(true);
	if (next < MAXUNLOCKABLES)
	{
		M_ChallengesAutoFocus(next, true);
		return;
	}
	if (RoundsForKeys())
	{
		cm.keyadd = true;
		return;
	}
	cm.keyadd = cm.pending = false;
	G_SaveGameData();
}

// Tries the unlock's own colour, then the follower's or skin's default, and ends at the player's
// colour. A follower or skin number outside its table falls through to that last choice.
uint16_t RevealColour(unlockdef_t &unlock)
{
	if (unlock.color)
		return unlock.color;
	const uint16_t playercolour = M_GetCvPlayerColor(0);
	const int32_t skin = std::max(0, R_SkinAvailable(cv_skin[0].string ? cv_skin[0].string : ""));
	if (unlock.type == SECRET_FOLLOWER)
	{
		const int32_t follower = M_UnlockableFollowerNum(&unlock);
		if (follower >= 0 && follower < numfollowers && skin < numskins)
			return K_GetEffectiveFollowerColor(followers[follower].defaultcolor, &followers[follower], playercolour,
				&skins[skin]);
	}
	if (unlock.type == SECRET_SKIN)
	{
		const int32_t unlockskin = M_UnlockableSkinNum(&unlock);
		if (unlockskin >= 0 && unlockskin < numskins)
			return skins[unlockskin].prefcolor;
	}
	return playercolour;
}

void Reveal()
{
	const uint16_t id = cm.currentunlock;
	if (!ValidUnlock(id))
		return;
	unlockdef_t &unlock = unlockables[id];
	// The flag must be set before the steps below, since the condition text, the totals and the
	// cell flags are all rebuilt from the saved progress.
	gamedata->unlocked[id] = true;
	M_UpdateUnlockablesAndExtraEmblems(true, true);
	RebuildConditionText();
	M_UpdateChallengeGridVisuals();
	cm.unlockbump = kBumpTics;
	RefreshExtraData();
	if (HiliValid())
	{
		const uint16_t colour = RevealColour(unlock);
		// A big tile gets two explosions on opposite corners: 0 picks top left with bottom right,
		// 1 picks bottom left with top right.
		const int32_t lower = unlock.majorunlock ? M_RandomKey(2) : 0;
		M_SetupReadyExplosions(false, cm.hilix, static_cast<uint16_t>(cm.hiliy + lower), colour);
		if (unlock.majorunlock)
			M_SetupReadyExplosions(false, static_cast<uint16_t>(Wrap(cm.hilix + 1)),
				static_cast<uint16_t>(cm.hiliy + 1 - lower), colour);
	}
	S_StartSound(nullptr, kSoundBigExplosion);
}

void TickReveal()
{
	// Holding the button cuts the wait from 35 tics to 10, still long enough for the tile to open
	// at 5.
	cm.unlockanim++;
	if (cm.unlockanim >= (M_MenuExtraHeld(0) ? kShortRevealTics : kRevealTics))
		cm.requestnew = true;
	if (cm.unlockanim == 5)
		Reveal();
}

void TickFadeOut()
{
	// The rest runs once, on the tic the fade reaches zero. The sealed swap alert goes first and,
	// when it reports true, ends the step before the tutorial and the music.
	if (--cm.fade)
		return;
	if (M_ConsiderSealedSwapAlert())
		return;
	if (cm.requestflip && !gamedata->nubikeytutorial)
		M_ChallengesTutorial(0);
	M_PlayMenuJam();
}

void Leave()
{
	Music_Stop("challenge_altmusic");
	currentMenu->previous = M_SpecificMenuRestore(currentMenu->previous);
	M_GoBack(0);
	M_SetMenuDelay(0);
	// With the flags gone HaveGrid turns false, so tile code stays idle until the next opening
	// sizes the arrays again.
	cm.extradata.clear();
	cm.flip.clear();
	cm.unlockcondition.clear();
}

// The cell one step away, over the other half of a big tile.
void StepCursor(int32_t dx, int32_t dy)
{
	const int32_t w = Width();
	int32_t col = cm.col, row = cm.row;
	// The right half of a big tile is marked as connected left. Moving right from column 3 onto
	// such a half at 4 therefore takes a second step to 5. The remainders here need a non-zero
	// width, which the caller's HaveGrid test ensures.
	const uint8_t skip = dx ? CHE_CONNECTEDLEFT : CHE_CONNECTEDUP;
	for (int32_t steps = 0; steps < 2; steps++)
	{
		col = ((col + dx) % w + w) % w;
		row = ((row + dy) % CHALLENGEGRIDHEIGHT + CHALLENGEGRIDHEIGHT) % CHALLENGEGRIDHEIGHT;
		if (!(CellFlags(col, row) & skip))
			break;
	}
	if (dx)
	{
		// Undoes the wrap so the distance has the sign of the move: going right from 19 to 0 on 20
		// columns gives -19, then 1.
		int32_t moved = col - cm.col;
		if (dx > 0 && moved < 0)
			moved += w;
		if (dx < 0 && moved > 0)
			moved -= w;
		for (int32_t i = 0; i < std::abs(moved); i++)
		{
			// Inside its limits the focus shifts opposite to the cursor and the view stays put; at
			// a limit the view starts to scroll instead.
			const int32_t limit = dx > 0 ? kFocusMin : kFocusMax;
			if (cm.focusx == limit)
			{
				cm.movedir = static_cast<int8_t>(dx > 0 ? 1 : -1);
				cm.movestart = I_GetTime();
			}
			else
				cm.focusx = static_cast<int16_t>(cm.focusx - dx);
		}
	}
	cm.col = static_cast<int16_t>(col);
	cm.row = static_cast<int16_t>(row);
	cm.currentunlock = CellUnlock(col, row);
	RebuildConditionText();
	// The cursor may rest on either half of a big tile, while the highlight holds its top-left
	// cell, the one that flips and explodes.
	TileOrigin(col, row, &cm.hilix, &cm.hiliy);
	S_StartSound(nullptr, kSoundBeep);
	M_SetMenuDelay(0);
}

// The map's alternative track of this unlock: the first, second or a later music unlock of the map.
void PlayAltMusic(unlockdef_t &unlock, bool encore)
{
	const uint16_t map = M_UnlockableMapNum(&unlock);
	if (map >= nummapheaders || !mapheaderinfo[map])
		return;
	// Tracks here start at 1, so the map's entry 0 is not offered by this menu.
	const int32_t track = M_ChallengeAltMusicTrack(&unlock);
	const mapheader_t &header = *mapheaderinfo[map];
	const uint8_t count = encore ? header.encoremusname_size : header.musname_size;
	if (track >= count || track >= MAXMUSNAMES)
		return;
	const char *song = encore ? header.encoremusname[track] : header.musname[track];
	// Confirming the song that is already playing stops it, so the same button works as a toggle.
	if (Music_Playing("challenge_altmusic") && !std::strcmp(Music_Song("challenge_altmusic"), song))
	{
		Music_Stop("challenge_altmusic");
		return;
	}
	Music_Remap("challenge_altmusic", song);
	Music_Play("challenge_altmusic");
}

void ConfirmTile()
{
	if (!Unlocked(cm.currentunlock))
		return;
	unlockdef_t &unlock = unlockables[cm.currentunlock];
	if (unlock.type == SECRET_ALTMUSIC)
	{
		PlayAltMusic(unlock, M_MenuButtonHeld(0, MENUBTN_L));
		M_SetMenuDelay(0);
	}
	else if (unlock.type == SECRET_ALTTITLE)
	{
		CV_AddValue(&cv_alttitle, 1);
		S_StartSound(nullptr, kSoundLevitation);
		M_SetMenuDelay(0);
	}
}

void TryKeys()
{
	// The warning about big tiles waits until the first key tutorial has been shown, and takes the
	// place of this one press.
	const bool lockedbig = ValidUnlock(cm.currentunlock) && !Unlocked(cm.currentunlock) &&
		unlockables[cm.currentunlock].majorunlock;
	if (gamedata->nubikeytutorial && !gamedata->majorkeyskipattempted && lockedbig)
	{
		M_ChallengesTutorial(1);
		return;
	}
	// Sets the counter going; TickKeySpending does the rest, and M_ChallengesInputs ignores input
	// meanwhile.
	if (KeysMayOpen() && !usedTourney)
		cm.keyhold = 1;
	else
	{
		cm.refusebump = kBumpTics;
		S_StartSound(nullptr, kSoundSoftBounce);
	}
}
} // namespace

const menuitem_t MISC_ChallengesMenu[] = {
	{MIK_CALL | MID_TEXT, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
// MainDef is just the starting value for the way back; opening the menu overwrites it.
menudef_t MISC_ChallengesDef = {1, &MainDef, 0, MISC_ChallengesMenu, 160, 11, 0, 0, 0, "UNLOCK", 98, 0,
	M_DrawChallenges, nullptr, M_ChallengesTick, nullptr, nullptr, M_ChallengesInputs};

void M_UpdateChallengeGridVisuals()
{
	cm.cuprow2locked = M_CupSecondRowLocked();
	cm.totalunlocks = cm.unlocked = cm.keyedunlocks = cm.keyedbig = 0;
	for (uint16_t i = 0; gamedata && i < MAXUNLOCKABLES; i++)
	{
		if (!ValidUnlock(i))
			continue;
		cm.totalunlocks++;
		if (!gamedata->unlocked[i])
			continue;
		cm.unlocked++;
		// An unlock whose condition set was never achieved must have been opened with a key, so it
		// counts as keyed.
		if (gamedata->achieved[unlockables[i].conditionset - 1])
			continue;
		cm.keyedunlocks++;
		if (unlockables[i].majorunlock)
			cm.keyedbig++;
	}
	cm.percent = 0;
	cm.barfill = 0;
	cm.nokeyedbig = false;
	if (cm.totalunlocks)
	{
		cm.percent = static_cast<uint8_t>(cm.unlocked * 100 / cm.totalunlocks);
		// Big tiles opened with keys are left out of the bar. With 9 unlockables, 7 open and 1 of
		// those a keyed big one, percent is 77 and the bar is 6 * 19 / 9 = 12, leaving 7 grey.
		cm.barfill = static_cast<uint8_t>((cm.unlocked - cm.keyedbig) * 19 / cm.totalunlocks);
		if (cm.unlocked && !cm.barfill)
			cm.barfill = 1;
	}
	cm.bargrey = static_cast<uint8_t>(19 - cm.barfill);
	if (cm.percent == 100)
	{
		// 101 marks completion without a single key; at 100 the flag tells whether big tiles at
		// least were earned.
		if (!cm.keyedunlocks)
			cm.percent = 101;
		else if (!cm.keyedbig)
			cm.nokeyedbig = true;
	}
}

// Returns the menu to show next. Passing null forces the set-up even with nothing pending, which
// M_Challenges relies on.
menudef_t *M_InterruptMenuWithChallenges(menudef_t *menu)
{
	if (Playing() || !gamedata || !M_GameTrulyStarted())
		return menu;
	M_UpdateUnlockablesAndExtraEmblems(false, true);
	const uint16_t next = M_GetNextAchievedUnlock(true);
	cm.pending = next != MAXUNLOCKABLES;
	if (cm.pending)
	{
		Music_StopAll();
		MISC_ChallengesDef.previous = menu;
	}
	else if (menu)
		return menu;

	cm.ticker = 0;
	cm.showall = false;
	cm.unlockcondition.clear();
	cm.requestnew = cm.keyadd = false;
	cm.requestflip = cm.keyhold = cm.fade = 0;
	if (!cm.prepared)
	{
		cm.currentunlock = MAXUNLOCKABLES;
		cm.prepared = true;
	}
	// The grid must exist before Width can size the arrays, and the arrays must be sized before
	// the flags are filled or a tile is focused.
	M_PopulateChallengeGrid();
	cm.extradata.assign(static_cast<std::size_t>(Width()) * CHALLENGEGRIDHEIGHT, {});
	cm.flip.assign(cm.extradata.size(), 0);
	RefreshExtraData();
	for (setup_explosion_t &explosion : setup_explosions)
		explosion = {};
	cm.unlockbump = cm.keybump = cm.refusebump = 0;
	M_UpdateChallengeGridVisuals();

	if (next < MAXUNLOCKABLES)
		M_ChallengesAutoFocus(next, true);
	else if (RoundsForKeys())
		cm.keyadd = true;
	return &MISC_ChallengesDef;
}

void M_Challenges(int32_t)
{
	M_InterruptMenuWithChallenges(nullptr);
	// Set after the call above, which stores its null argument as the previous menu when an unlock
	// is pending.
	MISC_ChallengesDef.previous = currentMenu;
	if (!cm.pending)
		M_ChallengesAutoFocus(MAXUNLOCKABLES, true);
	M_SetupNextMenu(&MISC_ChallengesDef, false);
}

void M_ChallengesAutoFocus(uint16_t unlock, bool fresh)
{
	if (!gamedata)
		return;
	if (!ValidUnlock(unlock))
	{
		if (RoundsForKeys())
			cm.keyadd = true;
		if (!fresh)
			return;
		// A fresh opening without a given unlock returns to the last one viewed, or picks one if
		// that is not valid.
		unlock = ValidUnlock(cm.currentunlock) ? cm.currentunlock : PickFocus();
		if (!ValidUnlock(unlock))
			return;
	}
	// 0 starts a new reveal; the full length stands for an animation that is already over.
	cm.unlockanim = cm.pending && !cm.keyadd ? 0 : kRevealTics;
	cm.currentunlock = unlock;
	RebuildConditionText();
	if (!HaveGrid())
		return;
	for (int32_t x = 0; x < Width(); x++)
		for (int32_t y = 0; y < CHALLENGEGRIDHEIGHT; y++)
		{
			// Skipping connected-left cells finds the left half even when the tile straddles the
			// grid's edge, where its right half is scanned first. Rows run downwards, so the top
			// cell is met before the one below.
			if (CellUnlock(x, y) != unlock || (CellFlags(x, y) & CHE_CONNECTEDLEFT))
				continue;
			const int32_t oldcol = cm.col;
			cm.col = cm.hilix = static_cast<int16_t>(x);
			cm.row = cm.hiliy = static_cast<int16_t>(y);
			if (cm.pending)
				cm.flip[Cell(x, y)] = kFaceUp;
			const bool big = unlockables[unlock].majorunlock;
			if (fresh)
				cm.focusx = static_cast<int16_t>(!big && M_RandomKey(2) ? -1 : 0);
			else
				FollowCursor(x - oldcol);
			// The cursor sits on the right half of a big tile while the highlight keeps the left.
			if (big)
				cm.col = static_cast<int16_t>(Wrap(x + 1));
			return;
		}
}

// Counts earlier music unlocks of the same map: the first gets 1, the second 2, the third and
// later ones 3. The pointer must lie inside the unlockables table, since the loop stops by
// comparing addresses.
int32_t M_ChallengeAltMusicTrack(unlockdef_t *unlock)
{
	const uint16_t map = M_UnlockableMapNum(unlock);
	int32_t track = 1;
	for (uint16_t i = 0; i < MAXUNLOCKABLES && &unlockables[i] != unlock; i++)
		if (unlockables[i].type == SECRET_ALTMUSIC && M_UnlockableMapNum(&unlockables[i]) == map)
			track = std::min(track + 1, 3);
	return track;
}

bool M_CanKeyHiliTile()
{
	return !cm.pending && !usedTourney && KeysMayOpen();
}

void M_ChallengesTick()
{
	cm.ticker++;
	cm.offset = static_cast<int16_t>(cm.offset / 2);
	for (setup_explosion_t &explosion : setup_explosions)
		if (explosion.tics)
			explosion.tics--;
	for (uint8_t *bump : {&cm.unlockbump, &cm.keybump, &cm.refusebump})
		if (*bump)
			(*bump)--;
	M_CupSelectTick();
	if (!gamedata)
		return;
	TickFlips();
	TickKeySpending();
	// Nothing below runs until the fade is complete, so neither a reveal nor key counting begins
	// on a half-faded screen.
	if ((cm.pending || cm.keyhold) && cm.fade < kFadeMax)
	{
		cm.fade++;
		return;
	}
	if (cm.keyadd)
	{
		if (cm.ticker > kKeyCountStart)
			CountKeysIn();
	}
	else if (cm.requestnew)
		NextRequest();
	else if (cm.pending)
		TickReveal();
	else if (!cm.keyhold && cm.fade)
		TickFadeOut();
	// The new-unlock mark is dropped once the highlighted tile has fully turned face up, not when
	// it is merely selected.
	if (ValidUnlock(cm.currentunlock) && HiliValid() && cm.flip[Cell(cm.hilix, cm.hiliy)] == kFaceUp &&
		gamedata->unlocked[cm.currentunlock])
		gamedata->unlockpending[cm.currentunlock] = false;
}

bool M_ChallengesInputs(int32_t)
{
	if (!gamedata || cm.fade || cm.keyadd || cm.keyhold)
		return true;
	const menuplayercmd_t &cmd = menucmd[0];
	if (M_MenuExtraPressed(0))
		TryKeys();
	else if (M_MenuBackPressed(0) || M_MenuButtonPressed(0, MENUBTN_START))
		Leave();
	else if (M_MenuButtonPressed(0, MENUBTN_R))
	{
		cm.showall = !cm.showall;
		M_SetMenuDelay(0);
	}
	else if (HaveGrid() && (cmd.vertical || cmd.horizontal))
	{
		// Moving the cursor ends the show-all view. Vertical input wins when both directions are
		// given.
		cm.showall = false;
		if (cmd.vertical)
			StepCursor(0, cmd.vertical > 0 ? 1 : -1);
		else
			StepCursor(cmd.horizontal > 0 ? 1 : -1, 0);
	}
	else if (M_MenuConfirmPressed(0))
		ConfirmTile();
	return true;
}

void M_ChallengesTutorial(uint8_t which)
{
	char text[256];
	switch (which)
	{
	case 0:
		std::snprintf(text, sizeof text,
			"You just generated a Vessa Key!\nThese can clear tough Challenges.\n\nUse them wisely - it'll "
			"take\n%u rounds to pick up another!\n",
			static_cast<unsigned>(kRoundsPerKey));
		M_StartMessage("Challenges & Vessa Keys", text);
		gamedata->nubikeytutorial = true;
		break;
	case 1:
		// The 10 is written out in this text while kBigKeys sets the real price, so the two must
		// be changed together.
		M_StartMessage("Big Challenges & Vessa Keys",
			"Watch out! You need 10 Vessa Keys.\nto break open Big Challenge tiles.\n\nYou'll also need to "
			"unlock\nany surrounding small tiles first.\n");
		gamedata->majorkeyskipattempted = true;
		break;
	default: M_StartMessage("M_ChallengesTutorial ERROR", "Invalid argument!?\n"); break;
	}
}

void M_ResetChallengesMenu()
{
	challengesmenu = {};
	M_ResetChallengePreviews();
	MISC_ChallengesDef.previous = &MainDef;
}
