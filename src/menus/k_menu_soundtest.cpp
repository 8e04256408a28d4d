// The sound test's tape deck ("Stereo Mode") and the manual's picture pages.
#include <algorithm>
#include <iterator>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "menus/k_menu_extras.h"
#include "menus/m_menu.h"

namespace
{
// Works the sound test's deck and turns the manual's pages. Rows of the deck table call the
// control routines, which read a button's meaning from the row's first argument. What a button
// acts on is decided in a fixed order: a selected song with tracks, then a non-zero effect number
// in cv_soundtest, then nothing at all. The soundtest record carries the song, track and play
// flags between the calls.
constexpr int32_t kSoundBeep = 413;
constexpr uint16_t kButton = MIK_CALL | MID_TEXT;
constexpr uint16_t kArrows = MIK_ARROWS | MID_TEXT;
constexpr uint16_t kSpacer = MIK_SPACER;
enum deckcontrol_t : int32_t
{
	DECK_STOP,
	DECK_PLAY,
	DECK_PAUSE
};

const menuitem_t MISC_SoundTest[] = {
	{kButton, "Back", "STER_IC0", nullptr, M_GoBack, 0, 1},
	{kSpacer, nullptr, nullptr, nullptr, {}, 6, 0},
	{kButton, "Stop", "STER_IC1", nullptr, M_SoundTestMainControl, DECK_STOP, 0},
	{kSpacer, nullptr, nullptr, nullptr, {}, 6, 0},
	{kButton, "Pause", "STER_IC2", nullptr, M_SoundTestMainControl, DECK_PAUSE, 2},
	{kButton, "Play", "STER_IC3", nullptr, M_SoundTestMainControl, DECK_PLAY, 3},
	{kSpacer, nullptr, nullptr, nullptr, {}, 6, 0},
	{kButton, "Prev", "STER_IC4", nullptr, M_SoundTestNextPrev, -1, 0},
	{kButton, "Next", "STER_IC5", nullptr, M_SoundTestNextPrev, 1, 0},
	{kSpacer, nullptr, nullptr, nullptr, {}, 6, 0},
	{kArrows, "Seq", "STER_IC6", nullptr, M_SoundTestSeq, 0, 4},
	{kArrows, "Shf", "STER_IC7", nullptr, M_SoundTestShf, 0, 5},
	{kSpacer, nullptr, nullptr, nullptr, {}, 0, 244},
	{kArrows, "Vol", nullptr, nullptr, M_SoundTestVol, 0, 6},
	{kSpacer, nullptr, nullptr, nullptr, {}, 2, 0},
	{kArrows, "Track", nullptr, nullptr, M_SoundTestTrack, 0, 7},
};

constexpr uint16_t kPage = MIK_HANDLER;
const menuitem_t MISC_Manual[] = {
	{kPage, "MANUAL00", nullptr, nullptr, M_HandleImageDef, 0, 0},
	{kPage, "MANUAL01", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL02", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL03", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL04", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL05", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL06", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL07", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL08", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL09", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL10", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL11", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL12", nullptr, nullptr, M_HandleImageDef, 1, 0},
	{kPage, "MANUAL99", nullptr, nullptr, M_HandleImageDef, 0, 0},
};

// A song without tracks counts as not selected. M_SoundTestTrack relies on this, since it divides
// by the number of tracks.
bool SongSelected()
{
	return soundtest.current && soundtest.current->numtracks;
}

// The row's first argument: the control of a deck button, the direction of Prev and Next.
int32_t RowArgument(int32_t itemindex)
{
	// An index outside the table gives 0, which the deck reads as Stop and M_SoundTestNextPrev as
	// forward.
	if (itemindex < 0 || itemindex >= static_cast<int32_t>(std::size(MISC_SoundTest)))
		return 0;
	return MISC_SoundTest[itemindex].argument1;
}

void ControlSong(int32_t control)
{
	const char *heard = S_SoundTestTune(0);
	switch (control)
	{
	case DECK_PLAY:
		// Play doubles as resume: a paused tune continues where it was instead of starting over.
		if (Music_Paused(heard))
			S_SoundTestTogglePause();
		else
			S_SoundTestPlay();
		break;
	case DECK_PAUSE:
		// The call is a toggle, so the paused state is tested first; otherwise a second Pause
		// would resume the song.
		if (soundtest.test_playing && !Music_Paused(heard))
			S_SoundTestTogglePause();
		break;
	default:
		// Stop works in two steps. While a song plays it only halts it and keeps it selected;
		// pressed again with nothing playing, it deselects the song and sets track and effect
		// number to 0.
		if (soundtest.test_playing)
		{
			S_SoundTestStop();
			break;
		}
		soundtest.current = nullptr;
		soundtest.currenttrack = 0;
		CV_SetValue(&cv_soundtest, 0);
		break;
	}
}

void ControlEffect(int32_t control)
{
	// Any button cuts the running effect first. Play then starts it afresh, Stop also returns the
	// number to 0, and Pause leaves the number as it is.
	S_StopSounds();
	if (control == DECK_PLAY)
		S_StartSound(nullptr, cv_soundtest.value);
	else if (control == DECK_STOP)
		CV_SetValue(&cv_soundtest, 0);
}
} // namespace

soundtestmenu_t soundtestmenu;

menudef_t MISC_SoundTestDef = {static_cast<int16_t>(std::size(MISC_SoundTest)), nullptr, 0, MISC_SoundTest, 19, 140, 0,
	0, MENUF_SWAPAXES | MENUF_SILENT, ".", 98, 0, M_DrawSoundTest, M_DrawExtrasBack, M_SoundTestTick, nullptr, nullptr,
	M_SoundTestInputs};

menudef_t MISC_ManualDef = {static_cast<int16_t>(std::size(MISC_Manual)), nullptr, 0, MISC_Manual, 0, 0, 0, 0, 0,
	"EXTRAS", 1, 5, M_DrawImageDef, nullptr, nullptr, nullptr, nullptr, nullptr};

void M_ResetSoundTestMenu()
{
	soundtestmenu = {};
	M_ResetScreen(MISC_SoundTestDef, nullptr);
	M_ResetScreen(MISC_ManualDef, nullptr);
}

void M_SoundTest(int32_t)
{
	soundtestmenu.justopened = 1;
	soundtestmenu.menutick = 0;
	MISC_SoundTestDef.previous = currentMenu;
	M_SetupNextMenu(&MISC_SoundTestDef, false);
}

void M_SoundTestTick()
{
	soundtestmenu.menutick++;
}

bool M_SoundTestInputs(int32_t)
{
	soundtestmenu.justopened = 0;
	return false;
}

void M_SoundTestMainControl(int32_t itemindex)
{
	const int32_t control = RowArgument(itemindex);
	if (SongSelected())
		ControlSong(control);
	else if (cv_soundtest.value)
		ControlEffect(control);
	else if (control == DECK_PLAY)
	{
		// With neither song nor effect chosen, Play begins a sequence from nothing and leaves the
		// choice of song to the update call.
		soundtest.test_playing = 1;
		soundtest.autosequence = 1;
		S_UpdateSoundTestDef(false, false, false);
	}
}

void M_SoundTestNextPrev(int32_t itemindex)
{
	S_UpdateSoundTestDef(RowArgument(itemindex) < 0, true, false);
}

void M_SoundTestSeq(int32_t)
{
	// The setting flips even while nothing plays; the rest only adapts a song already under way.
	soundtest.autosequence = !soundtest.autosequence;
	if (!soundtest.test_playing || !S_SoundTestCanSequenceFade())
		return;
	const uint32_t left = Music_DurationLeft("stereo_fade");
	// Milliseconds become tics: at 35 tics a second, a fade of 2000 ms is 70. A negative length is
	// raised to 0 before the cast, which would otherwise turn it into a huge unsigned number.
	const uint32_t fade = static_cast<uint32_t>(std::max(Music_FadeOutDuration("stereo_fade"), 0)) * TICRATE / 1000;
	// With more time left than the fade takes, the two tunes swap places, one resumed and the
	// other suspended. Once inside that last stretch a suspended fade tune can't be swapped in
	// usefully, so the deck makes the same call as Next.
	if (left > fade)
	{
		soundtest.fade_tune = !soundtest.fade_tune;
		Music_UnSuspend(S_SoundTestTune(0));
		Music_Suspend(S_SoundTestTune(1));
	}
	else if (Music_Suspended("stereo_fade"))
		S_UpdateSoundTestDef(false, true, false);
}

void M_SoundTestShf(int32_t)
{
	if (soundtest.shuffle)
	{
		// Switching shuffle off discards the remaining draw but leaves the current song and the
		// sequence setting alone.
		soundtest.shuffle = 0;
		soundtest.shuffle_left = 0;
		return;
	}
	// The old song stops before the flags are raised, so stopping can't undo them.
	S_SoundTestStop();
	soundtest.test_playing = soundtest.autosequence = soundtest.shuffle = 1;
	S_UpdateSoundTestDef(false, false, false);
}

consvar_t *M_GetSoundTestVolumeCvar()
{
	// Tests the song itself, not its tracks, so any selected song puts the row on music volume.
	// With no song and effect 0 the result is null and the row does nothing.
	if (soundtest.current)
		return &cv_digmusicvolume;
	if (cv_soundtest.value)
		return &cv_soundvolume;
	return nullptr;
}

void M_SoundTestVol(int32_t choice)
{
	if (consvar_t *volume = M_GetSoundTestVolumeCvar())
		M_ChangeCvarDirect(choice, volume);
}

void M_SoundTestTrack(int32_t choice)
{
	// Choice 0 steps back and other values step forward; -1 is neither and is ignored.
	if (choice == -1)
		return;
	if (!SongSelected())
	{
		S_StopSounds();
		CV_AddValue(&cv_soundtest, choice == 0 ? -1 : 1);
		return;
	}
	const int32_t tracks = soundtest.current->numtracks;
	if (tracks == 1)
		return;
	// Stepping back adds tracks - 1 so the remainder never goes negative: with 3 tracks, track 0
	// goes to (0 + 2) % 3 = 2, and track 2 steps forward to 0.
	const int32_t step = choice == 0 ? tracks - 1 : 1;
	soundtest.currenttrack = static_cast<int8_t>((soundtest.currenttrack + step) % tracks);
	if (soundtest.test_playing)
		S_SoundTestPlay();
}

void M_HandleImageDef(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (cmd.horizontal > 0 || cmd.horizontal < 0)
	{
		const int32_t to = itemOn + (cmd.horizontal > 0 ? 1 : -1);
		// Pages don't wrap: a push past the first or last one is dropped without a sound or an
		// input delay.
		if (to < 0 || to >= currentMenu->itemcount)
			return;
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
		itemOn = static_cast<int16_t>(to);
		return;
	}
	if (!M_MenuButtonPressed(0, MENUBTN_A | MENUBTN_X | MENUBTN_Y))
		return;
	M_SetMenuDelay(0);
	// Without a parent screen there is nothing to return to, so the menus close altogether.
	if (currentMenu->previous)
		M_SetupNextMenu(currentMenu->previous, false);
	else
		M_ClearMenus(true);
}
