#include "support/sound_device.h"

#include "audio/s_sound.h"
#include "audio/sounds.h"
#include "core/calltrace.h"

#include <cstring>

namespace yrvo::test
{

namespace
{
RecordingSoundDevice *current = nullptr;
char decoded; // what a decoded row points at

void NoteRequest(const sound_request_t &request)
{
	if (!std::strcmp(request.call, "S_StartSound"))
		CallTrace_Note(request.call, "%d %p", request.sfx, request.origin);
	else if (!std::strcmp(request.call, "S_StopSound"))
		CallTrace_Note(request.call, "%p", request.origin);
	else if (!std::strcmp(request.call, "S_SetSfxVolume"))
		CallTrace_Note(request.call, "%d", request.volume);
	else if (!std::strcmp(request.call, "S_ClearSfx"))
		CallTrace_Note(request.call);
	else
		CallTrace_Note(request.call, "%d %d", request.sfx, request.volume);
}
} // namespace

RecordingSoundDevice *RecordingDevice()
{
	return current;
}

void RecordSoundRequests()
{
	current = nullptr;
	S_RequestHook = NoteRequest;
}

void RecordingSoundDevice::Install()
{
	current = this;
	s_device.started = [] { return current != nullptr; };
	s_device.getsfx = [](sfxinfo_t *sfx) -> void * {
		return current && !current->undecodable.contains(static_cast<int32_t>(sfx - S_sfx)) ? &decoded : nullptr;
	};
	s_device.freesfx = [](int32_t sfx) {
		if (sfx >= 0 && sfx < NUMSFX)
			S_sfx[sfx].data = nullptr;
	};
	s_device.start = [](int32_t sfx, uint8_t volume, uint8_t separation, uint8_t, uint8_t, int32_t channel) {
		current->starts.push_back({sfx, volume, separation, channel});
		current->playing.insert(channel);
		return channel;
	};
	s_device.stop = [](int32_t handle) {
		current->stops.push_back(handle);
		current->playing.erase(handle);
	};
	s_device.playing = [](int32_t handle) { return current && current->playing.contains(handle); };
	s_device.update = [](int32_t handle, uint8_t volume, uint8_t separation, uint8_t) {
		current->updates.push_back({handle, volume, separation});
	};
	s_device.setchannels = [](int32_t count) { current->channelcounts.push_back(count); };
	s_device.setsfxvolume = [](int volume) { current->sfxvolumes.push_back(volume); };
	s_device.setmastervolume = [](int) {};
	s_device.frame = [] { current->frames++; };
}

} // namespace yrvo::test
