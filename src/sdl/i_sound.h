// The audio device and the music player.
#pragma once

#include <cstdint>

// Replaces the music player with an empty one.
void I_ShutdownMusic();
// Closes the audio device; safe when sound never started.
void I_ShutdownSound();
// Sets the music volume of the audio device directly (0 to 100).
void I_SetMusicVolume(int volume);

// Frees a sound's loaded data so that its next use reloads it.
void I_FreeSfx(int32_t sfx);

// Opens the audio device and its music player.
void I_StartupSound();
void I_InitMusic();
