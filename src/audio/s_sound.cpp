#include "audio/s_sound.h"

#include "audio/sounds.h"
#include "core/calltrace.h"

// Stand-in: the real one stops every channel and clears the closed captions.
void S_StopSounds() {}

std::vector<std::pair<const mobj_t *, int>> s_startsound_calls;

startsoundcall_t laststartsound = {nullptr, sfx_None};
int32_t startsoundcalls;

// Stand-in: the real one starts the effect on a free channel when sound is
// on; this one records the call.
void S_StartSound(const mobj_t *origin, int sfx)
{
	s_startsound_calls.emplace_back(origin, sfx);
	laststartsound = {origin, sfx};
	startsoundcalls++;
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

// Stand-in: the real one frees the cached data of every sound; this one only notes the call.
void S_ClearSfx()
{
	CallTrace_Note("S_ClearSfx");
}

// Stand-in: the real one hides the song credit; this one only notes the call.
void S_StopMusicCredit()
{
	CallTrace_Note("S_StopMusicCredit");
}

// Stand-in: the real one reads the file's MUSICDEF lumps; this one only notes the call.
void S_LoadMusicDefs(uint16_t)
{
	CallTrace_Note("S_LoadMusicDefs");
}

// Stand-in: the real one rebuilds the sound test's list; this one only notes the call.
void S_PopulateSoundTestSequence()
{
	CallTrace_Note("S_PopulateSoundTestSequence");
}
