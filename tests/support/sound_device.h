// A sound device that keeps what the channels ask of it. The test world
// installs one for every test, so the effects game code starts are read from
// what reached the channels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace yrvo::test
{

struct SoundStart
{
	int32_t sfx;
	int32_t volume;
	int32_t separation;
	int32_t channel;
	const void *origin = nullptr; // the channel's origin as the effect started

	bool operator==(const SoundStart &) const = default;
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
	bool keep = true; // false: plays and counts frames, keeps no record

	void Install();
	void Finish(int32_t handle) { playing.erase(handle); }
};

// The device in use while Install()ed; none otherwise.
RecordingSoundDevice *RecordingDevice();

// Installs the test world's own recording device with a fresh pool of
// "snd_channels" channels; ResetEngine calls it.
void RecordSounds();

// Gives the first view a listener standing at (x, y, z) when its player has no
// object, so positioned effects are heard; ResetEngine takes it away.
void ListenAt(int32_t x, int32_t y, int32_t z);

// The test world's device plays on without a record (a test measuring the
// heap over many runs).
void StopRecordingSounds();

// The effects started on the device in use, in order: their numbers, and how
// many of one effect started with this origin (nullptr: without one).
std::vector<int32_t> SoundsStarted();
std::size_t SoundStarts(int32_t sfx, const void *origin);
// The same as "name volume" and "number volume" texts: the row's name or
// number and the volume handed to the device.
std::vector<std::string> SoundNamesStarted();
std::vector<std::string> SoundVolumesStarted();
// The starts of the device in use (empty without one).
const std::vector<SoundStart> &SoundStartRecord();

} // namespace yrvo::test
