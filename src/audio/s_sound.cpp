#include "audio/s_sound.h"

// Stand-in: the real one stops every channel and clears the closed captions.
void S_StopSounds() {}

std::vector<std::pair<const mobj_t *, int>> s_startsound_calls;

// Stand-in: the real one starts the effect on a free channel when sound is
// on; this one records the call.
void S_StartSound(const mobj_t *origin, int sfx)
{
	s_startsound_calls.emplace_back(origin, sfx);
}

// Stand-in: the real one sets the music volume from its setting.
void S_SetMusicVolume() {}

// Stand-in: the sound test comes with the music system; nothing plays yet.
bool S_SoundTestPlaying()
{
	return false;
}

// Stand-in: the real one stops the sound test's tune and resets its cursor.
void S_SoundTestStop() {}
