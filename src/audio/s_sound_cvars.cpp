// Change handlers of the sound settings.
#include <algorithm>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "audio/i_sound.h"
#include "sdl/i_video.h"

namespace
{

// Clears the lines; turning captions on beeps, which shows its own caption.
void Captioning_OnChange()
{
	S_ResetCaptions();
	if (cv_closedcaptioning.value)
		S_StartSound(nullptr, sfx_menu1);
}

// "sounds": the effects start afresh with a confirming chime, or stop.
void GameSounds_OnChange()
{
	if (M_CheckParm("-nosound") || M_CheckParm("-noaudio"))
		return;
	const bool on = cv_gamesounds.value != 0;
	if (on == !sound_disabled)
		return;
	if (!on)
	{
		sound_disabled = true;
		S_StopSounds();
		return;
	}
	sound_disabled = false;
	I_StartupSound();
	S_InitSfxChannels();
	if (!sound_disabled && !S_SoundDisabled())
		S_StartSound(nullptr, sfx_s0136);
}

// "music": the device starts and the next tick loads the chosen tune, or the
// song goes.
void GameDigiMusic_OnChange()
{
	if (M_CheckParm("-nomusic") || M_CheckParm("-noaudio") || M_CheckParm("-nodigmusic"))
		return;
	const bool on = cv_gamedigimusic.value != 0;
	if (on == !digital_disabled)
		return;
	digital_disabled = !on;
	if (on)
	{
		I_StartupSound();
		I_InitMusic();
		return;
	}
	I_UnloadSong();
	Music_Flip();
}

// "bgaudio", while the window has no focus: the music comes back or goes
// quiet, and the effects stop unless they may play on.
void BGAudio_OnChange()
{
	if (!window_notinfocus)
		return;
	if (cv_bgaudio.value & 1)
		S_SetMusicVolume();
	else
		I_SetMusicVolume(0);
	if (!sound_disabled && !(cv_bgaudio.value & 2))
		S_StopSounds();
}

// "soundtest": plays the effect of that number after stopping the others; a
// number past either end of the claimed rows wraps to the other end (setting
// it again runs this once more).
void SoundTest_OnChange()
{
	const int32_t value = cv_soundtest.value;
	if (value < 0)
		CV_SetValue(&cv_soundtest, std::max(sfxfree - 1, 0));
	else if (value >= sfxfree)
		CV_SetValue(&cv_soundtest, 0);
	else
	{
		S_StopSounds();
		S_StartSound(nullptr, value);
	}
}
} // namespace

void S_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_closedcaptioning, Captioning_OnChange);
	CV_SetChangeHandler(cv_gamedigimusic, GameDigiMusic_OnChange);
	CV_SetChangeHandler(cv_gamesounds, GameSounds_OnChange);
	CV_SetChangeHandler(cv_numChannels, SetChannelsNum);
	CV_SetChangeHandler(cv_bgaudio, BGAudio_OnChange);
	CV_SetChangeHandler(cv_soundtest, SoundTest_OnChange);
}
