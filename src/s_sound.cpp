#include "s_sound.h"

// Stand-in: the real sound module sets the music volume from its setting,
// stops the sound channels and drives the audio device.
void S_SetMusicVolume() {}
void S_StopSounds() {}
void I_SetMusicVolume(int32_t) {}
