#include "sdl/i_sound.h"

#include "core/calltrace.h"

// Stand-in: the real one swaps in an empty music player under the audio lock.
void I_ShutdownMusic() {}

// Stand-in: the real one closes the audio device and SDL's audio subsystem.
void I_ShutdownSound() {}

// Stand-in: the real one sets the music player's volume under the audio lock.
void I_SetMusicVolume(int) {}

// Stand-in: the real one frees a sound's loaded data so that its next use reloads it; this one only notes
// the call.
void I_FreeSfx(int32_t)
{
	CallTrace_Note("I_FreeSfx");
}
