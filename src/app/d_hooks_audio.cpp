// What the sound and music ask of the sound test in the menus and of the
// player code above them.
#include "app/d_hooks.h"

#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "playsim/p_user.h"

void D_InstallAudioHooks()
{
	audio_hooks.sound_test_playing = S_SoundTestPlaying;
	audio_hooks.stop_sound_test = S_SoundTestStop;
	audio_hooks.populate_sound_test = S_PopulateSoundTestSequence;
	audio_hooks.auto_paused = P_AutoPause;
}
