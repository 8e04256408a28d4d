// The audio device: SDL's one device, stereo 32-bit float at 44100 Hz, whose
// thread pulls every buffer it plays from a mixing function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Fills one buffer of the device's frames; called on the device's thread,
// under the device lock.
using AudioMixFunction = void (*)(std::span<std::byte> buffer);

// Opens the device paused, with buffers of frames frames that mix fills;
// false with the reason printed, SDL's audio subsystem left closed.
bool I_OpenAudioDevice(uint16_t frames, AudioMixFunction mix);
// The device's thread starts pulling buffers.
void I_StartAudioDevice();
// Closes the device and SDL's audio subsystem.
void I_CloseAudioDevice();
// The lock the device's thread holds while it mixes; it is recursive.
void I_LockAudioDevice();
void I_UnlockAudioDevice();
// The name of the audio driver in use.
const char *I_AudioDriverName();
