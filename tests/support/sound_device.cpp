/*
 * Takes the place of the sound output by filling s_device with functions that note the engine's
 * calls in a recorder. They reach it through the one pointer current, so the device installed last
 * takes the calls, and the query functions read its record. Until a device is installed, the
 * queries give empty results.
 */
#include "support/sound_device.h"

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"

#include <cstring>

namespace yrvo::test
{

namespace
{
RecordingSoundDevice *current = nullptr;
char decoded; // what a decoded row points at

} // namespace

RecordingSoundDevice *RecordingDevice()
{
	return current;
}

void RecordSounds()
{
	static RecordingSoundDevice world;
	// The one static object is reused, so assigning a fresh value drops what an earlier recording
	// noted.
	world = RecordingSoundDevice{};
	world.Install();
	SetChannelsNum();
}

void ListenAt(int32_t x, int32_t y, int32_t z)
{
	static mobj_t listener;
	player_t &player = players[displayplayers[0]];
	// An object the player already has stays; only a missing one, or the listener of an earlier
	// call, is set anew.
	if (player.mo && player.mo != &listener)
		return;
	listener = mobj_t{};
	listener.x = x, listener.y = y, listener.z = z;
	player.mo = &listener;
}

void StopRecordingSounds()
{
	// Starts, stops, updates and effect volumes are no longer noted; playing channels, channel
	// counts and frames still are.
	if (current)
		current->keep = false;
}

const std::vector<SoundStart> &SoundStartRecord()
{
	static const std::vector<SoundStart> none;
	return current ? current->starts : none;
}

std::vector<int32_t> SoundsStarted()
{
	std::vector<int32_t> sfx;
	for (const SoundStart &start : SoundStartRecord())
		sfx.push_back(start.sfx);
	return sfx;
}

std::vector<std::string> SoundNamesStarted()
{
	std::vector<std::string> names;
	for (const SoundStart &start : SoundStartRecord())
		names.push_back(
			std::string(S_sfx[start.sfx].name ? S_sfx[start.sfx].name : "") + " " + std::to_string(start.volume));
	return names;
}

std::vector<std::string> SoundVolumesStarted()
{
	std::vector<std::string> texts;
	for (const SoundStart &start : SoundStartRecord())
		texts.push_back(std::to_string(start.sfx) + " " + std::to_string(start.volume));
	return texts;
}

std::size_t SoundStarts(int32_t sfx, const void *origin)
{
	std::size_t count = 0;
	for (const SoundStart &start : SoundStartRecord())
		count += start.sfx == sfx && start.origin == origin;
	return count;
}

void RecordingSoundDevice::Install()
{
	current = this;
	s_device.started = [] { return current != nullptr; };
	// The effect's number is its row's distance from S_sfx. Effects not listed as undecodable
	// share one non-null marker instead of samples.
	s_device.getsfx = [](sfxinfo_t *sfx) -> void * {
		return current && !current->undecodable.contains(static_cast<int32_t>(sfx - S_sfx)) ? &decoded : nullptr;
	};
	s_device.freesfx = [](int32_t sfx) {
		if (sfx >= 0 && sfx < NUMSFX)
			S_sfx[sfx].data = nullptr;
	};
	// The channel number doubles as the handle: a start on channel 3 makes playing(3) true until
	// stop(3) or a new recording, as no sound runs out by itself. The origin is read from the
	// channel's row, so that row has to be filled in before the start.
	s_device.start = [](int32_t sfx, uint8_t volume, uint8_t separation, uint8_t, uint8_t, int32_t channel) {
		if (current->keep)
			current->starts.push_back({sfx, volume, separation, channel, channels[channel].origin});
		current->playing.insert(channel);
		return channel;
	};
	s_device.stop = [](int32_t handle) {
		if (current->keep)
			current->stops.push_back(handle);
		current->playing.erase(handle);
	};
	s_device.playing = [](int32_t handle) { return current && current->playing.contains(handle); };
	s_device.update = [](int32_t handle, uint8_t volume, uint8_t separation, uint8_t) {
		if (current->keep)
			current->updates.push_back({handle, volume, separation});
	};
	s_device.setchannels = [](int32_t count) { current->channelcounts.push_back(count); };
	s_device.setsfxvolume = [](int volume) {
		if (current->keep)
			current->sfxvolumes.push_back(volume);
	};
	s_device.setmastervolume = [](int) {};
	s_device.frame = [] { current->frames++; };
}

} // namespace yrvo::test
