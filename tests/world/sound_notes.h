// The sounds the S_StartSound stand-in notes in the call trace: the note of
// one sound and its origin, and the sound numbers started since the trace began.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/calltrace.h"

inline std::string SoundNote(const void *origin, int sfx)
{
	char note[64];
	std::snprintf(note, sizeof note, "%d %p", sfx, origin);
	return note;
}

// How often the sound started without an origin (all players' exit cue is sound 342).
inline std::size_t NowhereSounds(int sfx)
{
	std::size_t count = 0;
	for (const std::string &note : CallTrace_Details("S_StartSound"))
		count += note == SoundNote(nullptr, sfx);
	return count;
}

inline std::vector<int> SoundsStarted()
{
	std::vector<int> sounds;
	for (const std::string &note : CallTrace_Details("S_StartSound"))
		sounds.push_back(std::stoi(note));
	return sounds;
}
