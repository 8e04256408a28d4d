// A sound device that keeps what the channels ask of it, and the record of
// effect requests the engine's tests read from the call trace.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace yrvo::test
{

struct SoundStart
{
	int32_t sfx;
	int32_t volume;
	int32_t separation;
	int32_t channel;
};

struct SoundUpdate
{
	int32_t handle;
	int32_t volume;
	int32_t separation;
};

// Installed by Install(); every effect decodes (a row named in undecodable
// does not) and plays until Finish or a stop.
struct RecordingSoundDevice
{
	std::vector<SoundStart> starts;
	std::vector<SoundUpdate> updates;
	std::vector<int32_t> stops;
	std::vector<int32_t> channelcounts;
	std::set<int32_t> playing; // handles
	std::set<int32_t> undecodable;
	std::vector<int32_t> sfxvolumes;
	int32_t frames = 0;

	void Install();
	void Finish(int32_t handle) { playing.erase(handle); }
};

// The device in use while Install()ed; none otherwise.
RecordingSoundDevice *RecordingDevice();

// Notes each effect request in the call trace (S_StartSound "sfx origin",
// S_StartSoundAtVolume "sfx volume" ...).
void RecordSoundRequests();

} // namespace yrvo::test
