#include "sdl/i_sound.h"

#include "audio/sounds.h"
#include "core/calltrace.h"

// Stand-in (audio): does nothing; the real one swaps in an empty music player under the audio lock.
void I_ShutdownMusic() {}

// Stand-in (audio): does nothing; the real one closes the audio device and SDL's audio subsystem.
void I_ShutdownSound() {}

// Stand-in (audio): does nothing; the real one sets the music player's volume under the audio lock.
void I_SetMusicVolume(int) {}

// Stand-in (audio): resets only the row, as no sound is decoded yet, and notes the call; the real one also silences the
// players of the row's decoded sound and deletes it under the audio lock.
void I_FreeSfx(int32_t sfx)
{
	CallTrace_Note("I_FreeSfx");
	S_sfx[sfx].data = nullptr;
	S_sfx[sfx].lumpnum = -1;
}

// Stand-in (audio): notes the call; the real one opens the audio device.
void I_StartupSound()
{
	CallTrace_Note("I_StartupSound");
}

// Stand-in (audio): notes the call; the real one starts the music player.
void I_InitMusic()
{
	CallTrace_Note("I_InitMusic");
}
