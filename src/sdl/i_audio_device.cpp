/*
 * Wraps SDL's audio device: opening it registers a callback, which passes each buffer SDL wants
 * filled to the caller's mixing function once the device is started.
 */
#include "sdl/i_audio_device.h"

#include <SDL.h>

#include "console/console.h"

namespace
{

// SDL hands the mixing function over as the device's user data.
void AudioCallback(void *userdata, Uint8 *stream, int length)
{
	const auto mix = reinterpret_cast<AudioMixFunction>(userdata);
	mix(std::as_writable_bytes(std::span(stream, length > 0 ? length : 0)));
}

} // namespace

bool I_OpenAudioDevice(uint16_t frames, AudioMixFunction mix)
{
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
	{
		CONS_Alert(ALERT_ERROR, "Error initializing SDL Audio: %s\n", SDL_GetError());
		return false;
	}
	SDL_AudioSpec desired{};
	desired.freq = 44100;
	desired.format = AUDIO_F32LSB;
	desired.channels = 2;
	// Counted in stereo frames of 8 bytes, so 512 frames make a 4096-byte buffer.
	desired.samples = frames;
	desired.callback = AudioCallback;
	desired.userdata = reinterpret_cast<void *>(mix);
	// With no obtained spec asked for, SDL converts to the hardware's format itself, and mix can
	// rely on the one requested.
	if (SDL_OpenAudio(&desired, nullptr) != 0)
	{
		// The error is read before the subsystem is shut down.
		CONS_Alert(ALERT_ERROR, "Failed to open SDL Audio device: %s\n", SDL_GetError());
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		return false;
	}
	return true;
}

void I_StartAudioDevice()
{
	SDL_PauseAudio(0);
}

void I_CloseAudioDevice()
{
	SDL_CloseAudio();
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void I_LockAudioDevice()
{
	SDL_LockAudio();
}

void I_UnlockAudioDevice()
{
	SDL_UnlockAudio();
}

const char *I_AudioDriverName()
{
	return SDL_GetCurrentAudioDriver();
}
