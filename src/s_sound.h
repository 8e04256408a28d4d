// Sound effects and music.
#pragma once

#include <cstdint>

// Applies the music volume of its setting.
void S_SetMusicVolume();
// Stops every playing sound effect.
void S_StopSounds();
// Sets the music volume of the audio device directly (0 to 100).
void I_SetMusicVolume(int32_t volume);
