#include "audio/s_sound.h"

#include "audio/music.h"
#include "core/calltrace.h"
#include "game/d_main.h"

// Stand-in (audio): nothing plays yet; the sound test comes with the music system.
bool S_SoundTestPlaying()
{
	return false;
}

// Stand-in (audio): does nothing; the real one stops the sound test's tune and resets its cursor.
void S_SoundTestStop() {}

// Stand-in (audio): notes the call; the real one rebuilds the sound test's list.
void S_PopulateSoundTestSequence()
{
	CallTrace_Note("S_PopulateSoundTestSequence");
}

// Stand-in (audio): notes the call; the real one pauses the mixer.
void S_PauseAudio()
{
	CallTrace_Note("S_PauseAudio");
}

// Stand-in (audio): notes the call; the real one resumes the mixer.
void S_ResumeAudio()
{
	CallTrace_Note("S_ResumeAudio");
}

// Stand-in (audio): notes the call; the real one runs the sound test's sequence.
void S_TickSoundTest()
{
	CallTrace_Note("S_TickSoundTest");
}

// Stand-in (audio): registers the music's commands, none on a dedicated server; the real one also registers
// "playsound", "restartaudio" and the net command that plays a sound everywhere.
void S_RegisterSoundStuff()
{
	if (dedicated)
	{
		sound_disabled = true;
		return;
	}
	S_RegisterMusicCommands();
}

bool sound_disabled = false;
bool digital_disabled = false;

// Stand-in (audio): notes the sound and volume; the zuda's sounds come numbered with the sound table.
void S_StartZudaSound(const mobj_t *, const char *sound, int32_t volume)
{
	CallTrace_Note("S_StartZudaSound", "%s %d", sound, volume);
}

// Stand-in (audio): notes the sound; the real one stops the zuda's sound.
void S_StopZudaSound(const mobj_t *, const char *sound)
{
	CallTrace_Note("S_StopZudaSound", "%s", sound);
}
