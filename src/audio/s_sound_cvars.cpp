// Change handlers of the sound settings.
#include "audio/s_sound.h"

#include "console/cvar_table.h"

namespace
{

// Clears the lines; turning captions on beeps, which shows its own caption.
void Captioning_OnChange()
{
	S_ResetCaptions();
	if (cv_closedcaptioning.value)
		S_StartSound(nullptr, sfx_menu1);
}
// Stand-in (audio): does nothing; the real one starts or stops the music when the music switch changes.
void GameDigiMusic_OnChange() {}
// Stand-in (audio): does nothing; the real one starts or stops the sound effects when the sound switch changes.
void GameSounds_OnChange() {}
// Stand-in (audio): does nothing; the real one pauses or resumes music and sounds while the window has no focus.
void BGAudio_OnChange() {}
// Stand-in (audio): does nothing; the real one plays the chosen entry of the sound test.
void SoundTest_OnChange() {}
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
