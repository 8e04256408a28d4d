#include "audio/s_sound.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "audio/music.h"
#include "resources/sounds.h"
#include "console/cvar_table.h"
#include "core/host_hooks.h"
#include "sdl/i_video.h"

void S_PauseAudio()
{
	Music_PauseAll();
}

void S_ResumeAudio()
{
	// An unfocused window stays quiet unless the music may play in the background.
	if (window_notinfocus && !(cv_bgaudio.value & 1))
		return;
	Music_UnPauseAll();
}

void S_RegisterSoundStuff()
{
	if (host_hooks.dedicated())
	{
		sound_disabled = true;
		return;
	}
	S_RegisterMusicCommands();
	S_RegisterSoundCommands();
}

bool sound_disabled = false;
bool digital_disabled = false;

void S_ResetAudioSwitches()
{
	sound_disabled = digital_disabled = false;
}

namespace
{
// The zuda model names its sounds as the definition files do, "sfx_" and the
// row's name, and a row of a run as the run's first and a step: "pass02+3".
int32_t ZudaSoundNumber(const char *sound)
{
	if (!sound)
		return sfx_None;
	if (!strncasecmp(sound, "sfx_", 4))
		sound += 4;
	const char *plus = std::strchr(sound, '+');
	if (!plus)
		return S_FindSfx(sound);
	char first[8] = {};
	if (plus - sound >= static_cast<std::ptrdiff_t>(sizeof first))
		return sfx_None;
	std::memcpy(first, sound, static_cast<std::size_t>(plus - sound));
	const int32_t base = S_FindSfx(first), step = std::atoi(plus + 1);
	if (base == sfx_None || step < 0 || step >= NUMSFX - base)
		return sfx_None;
	return base + step;
}
} // namespace

void S_StartZudaSound(const mobj_t *origin, const char *sound, int32_t volume)
{
	if (const int32_t sfx = ZudaSoundNumber(sound); sfx != sfx_None)
		S_StartSoundAtVolume(origin, sfx, volume);
}

void S_StopZudaSound(const mobj_t *origin, const char *sound)
{
	if (const int32_t sfx = ZudaSoundNumber(sound); sfx != sfx_None)
		S_StopSoundByID(origin, sfx);
}
