/*
 * Turns the game's flat sound and music calls into changes to one mixing graph, which the audio
 * device's own thread reads through MixBuffer. Start-up opens the device, starts it, then builds
 * the graph; shutdown closes the device and keeps the graph, so the next start-up continues with
 * it. Work on the graph's players happens under the device lock, and a null graph object means
 * that no graph has been built yet. A single slot holds the callback of the running fade:
 * I_UpdateSound polls it, and new fades and song changes may run it earlier.
 */
#include "audio/i_sound.h"

#include <cstdlib>

#include <cmath>
#include <exception>
#include <span>
#include <utility>

#include "audio/device_graph.hpp"
#include "console/console.h"
#include "console/cvar_table.h"
#include "sdl/i_audio_device.h"

using yrvo::audio::DeviceGraph;
using yrvo::audio::MusicPlayer;
using yrvo::audio::MusicType;
using yrvo::audio::SoundChunk;
using yrvo::audio::SoundEffectPlayer;

std::shared_ptr<yrvo::audio::FrameRecorder> (*I_AudioRecorderHook)() = nullptr;

namespace
{

// Its players and gain nodes are null until BuildDeviceGraph runs, hence the null tests throughout
// the calls below.
DeviceGraph graph;
// The one pending callback, null when there is none. Read and written under the device lock.
void (*music_fade_callback)() = nullptr;
bool sound_started = false;
// Start-up tried to open the device: music's start does not try again, so a
// missing device is told once.
bool sound_attempted = false;

// The device's lock, which the mixing holds while it runs; it is recursive.
class AudioLock
{
public:
	// Recursion is relied on: a fade callback runs with the lock held, and StopSongCallback takes
	// it again.
	AudioLock() { I_LockAudioDevice(); }
	~AudioLock() { I_UnlockAudioDevice(); }
	AudioLock(const AudioLock &) = delete;
	AudioLock &operator=(const AudioLock &) = delete;
};

void MixBuffer(std::span<std::byte> buffer)
{
	yrvo::audio::MixDeviceBuffer(graph, buffer);
}

// A handle is a plain index into the effect players, and an index out of range gives null. Use the
// result only under the lock, since I_SetSoundChannels may rebuild the players.
SoundEffectPlayer *Player(int32_t handle)
{
	if (handle < 0 || static_cast<std::size_t>(handle) >= graph.sound_effect_channels.size())
		return nullptr;
	return graph.sound_effect_channels[handle].get();
}

float EffectVolume(uint8_t volume)
{
	return static_cast<float>(volume) / 255.f;
}

float EffectSeparation(uint8_t separation)
{
	// Maps 0 to -1 (one side), 128 to about 0.008 (practically the middle) and 255 to about 1.008.
	return static_cast<float>(separation) / 127.f - 1.f;
}

uint32_t Milliseconds(std::optional<float> seconds)
{
	// Written as a negated comparison so that NaN gives 0 too, along with no value, zero and
	// negative times.
	if (!seconds || !(*seconds > 0.f))
		return 0;
	const double ms = std::round(static_cast<double>(*seconds) * 1000.0);
	// Saturates, because converting a double beyond the range of uint32_t is undefined. 1.2345
	// seconds gives 1235 or 1234 after rounding; anything past some 49.7 days gives UINT32_MAX.
	return ms >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(ms);
}

// Under the lock.
void RunFadeCallback()
{
	// The slot is emptied before the call, so a callback that starts a fade of its own can store a
	// new callback without it being wiped afterwards.
	if (void (*callback)() = std::exchange(music_fade_callback, nullptr))
		callback();
}

void RunFadeCallbackWhileFading()
{
	// Must run before the music player is replaced, since it asks the old player whether it is
	// fading. A callback whose fade is already over is left for I_UpdateSound.
	if (music_fade_callback && graph.music_player->fading())
		RunFadeCallback();
}

void StopSongCallback()
{
	const AudioLock lock;
	if (graph.music_player)
		graph.music_player->stop();
}

void PrintLoadError(const std::exception &error, bool nested)
{
	CONS_Alert(ALERT_WARNING, nested ? "  Caused by: %s\n" : "Exception loading music: %s\n", error.what());
	try
	{
		// Throws only when the error carries a nested one, so the recursion prints the chain from
		// the outermost error to the first cause. A cause that is not a std::exception ends the
		// chain quietly.
		std::rethrow_if_nested(error);
	}
	catch (const std::exception &cause)
	{
		PrintLoadError(cause, true);
	}
	catch (...)
	{
	}
}

// The frames of one device buffer, as the setting asks.
uint16_t BufferFrames()
{
	return static_cast<uint16_t>(cv_soundmixingbuffersize.value);
}

// The device's thread calls into the graph until the device closes: a program that leaves
// without shutting sound down must not destroy the graph under it.
void CloseDeviceAtExit()
{
	I_ShutdownSound();
}

} // namespace

void I_StartupSound()
{
	if (sound_started)
		return;
	// Set before opening, so a failure is remembered too: I_InitMusic will not retry, while a
	// direct call to this function will.
	sound_attempted = true;
	if (!I_OpenAudioDevice(BufferFrames(), MixBuffer))
		return;
	// Registered after the graph was made, so it runs before the graph's destructor.
	static const bool close_at_exit = std::atexit(CloseDeviceAtExit) == 0;
	(void)close_at_exit;
	// Until the graph exists the callback gives silence.
	I_StartAudioDevice();
	{
		// The device's thread is already calling MixBuffer here, so the graph has to be built
		// under the lock.
		const AudioLock lock;
		// A negative setting becomes 0 players; cast directly it would turn into a huge count.
		yrvo::audio::BuildDeviceGraph(graph,
			cv_numChannels.value > 0 ? static_cast<std::size_t>(cv_numChannels.value) : 0);
	}
	sound_started = true;
	CONS_Printf("Audio device open: %s, %d frames a buffer, %zu effect channels\n", I_AudioDriverName(),
		static_cast<int>(BufferFrames()), graph.sound_effect_channels.size());
}

void I_ShutdownSound()
{
	// Cleared even when the device never opened, which lets the next I_InitMusic try again.
	sound_attempted = false;
	// Another part of the program may hold the platform's audio system.
	if (!sound_started)
		return;
	I_CloseAudioDevice();
	sound_started = false;
}

bool I_SoundStarted()
{
	return sound_started;
}

void I_UpdateSound()
{
	// Polling here runs the callback on the caller's thread instead of the device's, though still
	// with the lock held.
	const AudioLock lock;
	if (music_fade_callback && graph.music_player && !graph.music_player->fading())
		RunFadeCallback();
}

SoundChunk *I_GetSfx(sfxinfo_t *sfx)
{
	if (!sfx || !sound_started)
		return nullptr;
	return yrvo::audio::DecodeEffect(*sfx).release();
}

void I_FreeSfx(int32_t sfx)
{
	if (sfx < 0 || sfx >= NUMSFX)
		return;
	sfxinfo_t &row = S_sfx[sfx];
	if (row.data)
	{
		const AudioLock lock;
		auto *chunk = static_cast<SoundChunk *>(row.data);
		// Several players may share one chunk, so all of them are checked. They must let go of it
		// before the delete, under the lock, or the mixing would read freed memory.
		for (const std::shared_ptr<SoundEffectPlayer> &player : graph.sound_effect_channels)
			if (player->is_playing_chunk(chunk))
				player->reset();
		delete chunk;
	}
	row.data = nullptr;
	row.lumpnum = -1;
}

int32_t I_StartSound(int32_t sfx, uint8_t volume, uint8_t separation, uint8_t, uint8_t, int32_t channel)
{
	if (sfx < 0 || sfx >= NUMSFX)
		return -1;
	const AudioLock lock;
	int32_t handle = -1;
	// A named channel is taken even while it is playing; only the search for a free one asks
	// finished(). With players 0 and 1 busy and 2 finished, a negative channel gives 2; with all
	// of them busy it gives -1.
	if (channel >= 0)
		handle = Player(channel) ? channel : -1;
	else
		for (std::size_t i = 0; i < graph.sound_effect_channels.size() && handle < 0; i++)
			if (graph.sound_effect_channels[i]->finished())
				handle = static_cast<int32_t>(i);
	const auto *chunk = static_cast<const SoundChunk *>(S_sfx[sfx].data);
	if (handle < 0 || !chunk)
		return -1;
	// Player cannot be null here, as both ways of choosing the handle have checked it.
	Player(handle)->start(chunk, EffectVolume(volume), EffectSeparation(separation));
	return handle;
}

void I_StopSound(int32_t handle)
{
	const AudioLock lock;
	if (SoundEffectPlayer *player = Player(handle))
		player->reset();
}

bool I_SoundIsPlaying(int32_t handle)
{
	const AudioLock lock;
	const SoundEffectPlayer *player = Player(handle);
	return player && !player->finished();
}

void I_UpdateSoundParams(int32_t handle, uint8_t volume, uint8_t separation, uint8_t)
{
	const AudioLock lock;
	if (SoundEffectPlayer *player = Player(handle); player && !player->finished())
		player->update(EffectVolume(volume), EffectSeparation(separation));
}

void I_SetSoundChannels(int32_t count)
{
	const AudioLock lock;
	yrvo::audio::ResizeEffectPlayers(graph, count > 0 ? static_cast<std::size_t>(count) : 0);
}

int32_t I_SoundChannels()
{
	const AudioLock lock;
	return static_cast<int32_t>(graph.sound_effect_channels.size());
}

void I_SetSfxVolume(int volume)
{
	const AudioLock lock;
	if (graph.gain_sound_effects)
		graph.gain_sound_effects->gain(yrvo::audio::VolumeGain(volume));
}

void I_SetMasterVolume(int volume)
{
	const AudioLock lock;
	if (graph.master_gain)
		graph.master_gain->gain(yrvo::audio::VolumeGain(volume));
}

void I_SetMusicVolume(int volume)
{
	const AudioLock lock;
	if (graph.gain_music_channel)
		graph.gain_music_channel->gain(yrvo::audio::VolumeGain(volume));
}

void I_SetCurrentSongVolume(int volume)
{
	const AudioLock lock;
	// A plain ratio without a clamp, unlike the VolumeGain curve of the calls above: 150 gives a
	// gain of 1.5.
	if (graph.gain_music_player)
		graph.gain_music_player->gain(static_cast<float>(volume) / 100.f);
}

void I_SetInternalMusicVolume(uint8_t volume)
{
	const AudioLock lock;
	if (graph.music_player)
		graph.music_player->internal_gain(static_cast<float>(volume) / 100.f);
}

void I_InitMusic()
{
	if (!sound_started && !sound_attempted)
		I_StartupSound();
	I_ShutdownMusic();
}

void I_ShutdownMusic()
{
	const AudioLock lock;
	// The player object stays and only its content is replaced, so the pointer still tells that a
	// graph exists. A pending fade callback is not run here, unlike in I_UnloadSong.
	if (graph.music_player)
		*graph.music_player = MusicPlayer();
}

bool I_LoadSong(const char *data, std::size_t length)
{
	// Null data is accepted with a length of 0 only.
	if (!graph.music_player || (!data && length))
		return false;
	// Decoded into a local before the lock is taken: the mixing is not held up by it, and a
	// failure leaves the current song untouched.
	std::optional<MusicPlayer> song;
	try
	{
		song.emplace(std::as_bytes(std::span(data, length)));
	}
	catch (const std::exception &error)
	{
		PrintLoadError(error, false);
		return false;
	}
	const AudioLock lock;
	RunFadeCallbackWhileFading();
	*graph.music_player = std::move(*song);
	// Undoes the volume that I_SetCurrentSongVolume gave the previous song.
	graph.gain_music_player->gain(1.f);
	return true;
}

void I_UnloadSong()
{
	const AudioLock lock;
	if (!graph.music_player)
		return;
	RunFadeCallbackWhileFading();
	*graph.music_player = MusicPlayer();
}

bool I_PlaySong(bool looping)
{
	const AudioLock lock;
	if (!graph.music_player)
		return false;
	graph.music_player->play(looping);
	// True says that a player exists, not that a song is loaded.
	return true;
}

void I_StopSong()
{
	const AudioLock lock;
	if (graph.music_player)
		graph.music_player->stop();
}

void I_PauseSong()
{
	const AudioLock lock;
	if (graph.music_player)
		graph.music_player->pause();
}

void I_ResumeSong()
{
	const AudioLock lock;
	if (graph.music_player)
		graph.music_player->unpause();
}

const char *I_SongType()
{
	const AudioLock lock;
	if (!graph.music_player)
		return nullptr;
	const std::optional<MusicType> type = graph.music_player->music_type();
	if (!type)
		return nullptr;
	return *type == MusicType::kOgg ? "OGG" : "Mod";
}

bool I_SongPlaying()
{
	const AudioLock lock;
	// Tests for a loaded song; whether it is being played is not asked.
	return graph.music_player && graph.music_player->music_type().has_value();
}

bool I_SongPaused()
{
	const AudioLock lock;
	// Whatever makes playing() false counts as paused.
	return graph.music_player && !graph.music_player->playing();
}

bool I_SetSongSpeed(float speed)
{
	const AudioLock lock;
	if (!graph.resample_music_player)
		return false;
	yrvo::audio::SetSongSpeed(graph, speed);
	return true;
}

uint32_t I_GetSongLength()
{
	const AudioLock lock;
	return graph.music_player ? Milliseconds(graph.music_player->duration_seconds()) : 0;
}

uint32_t I_GetSongPosition()
{
	const AudioLock lock;
	return graph.music_player ? Milliseconds(graph.music_player->position_seconds()) : 0;
}

uint32_t I_GetSongLoopPoint()
{
	const AudioLock lock;
	return graph.music_player ? Milliseconds(graph.music_player->loop_point_seconds()) : 0;
}

bool I_SetSongPosition(uint32_t position_ms)
{
	const AudioLock lock;
	if (!graph.music_player)
		return false;
	// A module that cannot seek there stays where it was.
	try
	{
		graph.music_player->seek(static_cast<float>(position_ms) / 1000.f);
	}
	catch (const std::exception &)
	{
		return false;
	}
	return true;
}

bool I_SetSongLoopPoint(uint32_t loop_point_ms)
{
	const AudioLock lock;
	// An empty type also differs from kOgg, so having no song is refused by the same test.
	if (!graph.music_player || graph.music_player->music_type() != MusicType::kOgg)
		return false;
	graph.music_player->loop_point_seconds(static_cast<float>(loop_point_ms) / 1000.f);
	return true;
}

bool I_SetSongTrack(int)
{
	return false;
}

void I_UpdateSongLagThreshold() {}

void I_UpdateSongLagConditions() {}

void I_StopFadingSong()
{
	const AudioLock lock;
	// The callback slot is not touched; I_UpdateSound runs a pending callback once the player
	// reports no fade.
	if (graph.music_player)
		graph.music_player->stop_fade();
}

bool I_FadeSong(uint8_t target_volume, uint32_t ms, void (*callback)())
{
	const AudioLock lock;
	if (!graph.music_player)
		return false;
	graph.music_player->fade_to(static_cast<float>(target_volume) / 100.f, static_cast<float>(ms) / 1000.f);
	// The old callback has to run before the new one is stored, or the new one would be run at
	// once and the old one lost.
	RunFadeCallback();
	music_fade_callback = callback;
	return true;
}

bool I_FadeSongFromVolume(uint8_t target_volume, uint8_t source_volume, uint32_t ms, void (*callback)())
{
	const AudioLock lock;
	if (!graph.music_player)
		return false;
	graph.music_player->fade_from_to(static_cast<float>(source_volume) / 100.f,
		static_cast<float>(target_volume) / 100.f, static_cast<float>(ms) / 1000.f);
	RunFadeCallback();
	music_fade_callback = callback;
	return true;
}

bool I_FadeOutStopSong(uint32_t ms)
{
	const AudioLock lock;
	if (!graph.music_player)
		return false;
	graph.music_player->fade_to(0.f, static_cast<float>(ms) / 1000.f);
	RunFadeCallback();
	music_fade_callback = StopSongCallback;
	return true;
}

bool I_FadeInPlaySong(uint32_t ms, bool looping)
{
	if (!I_PlaySong(looping))
		return false;
	const AudioLock lock;
	graph.music_player->fade_from_to(0.f, 1.f, static_cast<float>(ms) / 1000.f);
	// Runs the pending callback and stores none, which leaves the slot empty.
	RunFadeCallback();
	return true;
}

void I_UpdateAudioRecorder()
{
	// The hook is called before locking, so its code does not hold up the mixing. No hook, or a
	// null result, takes the recorder away.
	std::shared_ptr<yrvo::audio::FrameRecorder> recorder = I_AudioRecorderHook ? I_AudioRecorderHook() : nullptr;
	const AudioLock lock;
	graph.av_recorder = std::move(recorder);
}

void I_ResetSound()
{
	I_ShutdownSound();
	const AudioLock lock;
	graph = DeviceGraph{};
	// Dropped without being run, unlike when a new fade replaces it.
	music_fade_callback = nullptr;
}
