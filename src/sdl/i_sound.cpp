#include "sdl/i_sound.h"

// Stand-in: the real one swaps in an empty music player under the audio lock.
void I_ShutdownMusic() {}

// Stand-in: the real one closes the audio device and SDL's audio subsystem.
void I_ShutdownSound() {}

// Stand-in: the real one sets the music player's volume under the audio lock.
void I_SetMusicVolume(int) {}
