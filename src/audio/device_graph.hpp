// The audio device's one mixing graph, built and pulled without the device:
// sound-effect players and the music chain summed under the master volume,
// and the mixed, clamped output handed to a recorder while one runs.
//
//   master_gain <- master <- gain_sound_effects <- mixer_sound_effects <- players
//                         <- gain_music_channel <- mixer_music
//                              <- gain_music_player <- resample_music_player <- music_player
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include "audio/graph.hpp"
#include "audio/music_player.hpp"
#include "audio/sound_chunk.hpp"
#include "resources/sounds.h"

namespace yrvo::audio
{

// Takes every mixed device buffer, on the audio thread (the media recorder).
class FrameRecorder
{
public:
	virtual void push_audio_samples(std::span<const Sample<2>> frames) = 0;

protected:
	~FrameRecorder() = default;
};

struct DeviceGraph
{
	std::unique_ptr<Gain<2>> master_gain;
	std::shared_ptr<Mixer<2>> master;
	std::shared_ptr<Mixer<2>> mixer_sound_effects;
	std::shared_ptr<Mixer<2>> mixer_music;
	std::shared_ptr<MusicPlayer> music_player;
	std::shared_ptr<Resampler<2>> resample_music_player;
	std::shared_ptr<Gain<2>> gain_sound_effects;
	std::shared_ptr<Gain<2>> gain_music_player;
	std::shared_ptr<Gain<2>> gain_music_channel;
	// A channel's handle is its index.
	std::vector<std::shared_ptr<SoundEffectPlayer>> sound_effect_channels;
	std::shared_ptr<FrameRecorder> av_recorder;
};

// Makes every node anew, with an empty music player and `channels` players.
void BuildDeviceGraph(DeviceGraph &graph, std::size_t channels);
// Keeps the first players (and what they play) and adds or drops the rest.
void ResizeEffectPlayers(DeviceGraph &graph, std::size_t channels);
// The device callback's work on a buffer of interleaved stereo floats: silence,
// the graph's mix clamped to [-1, 1], a copy to the recorder. Nothing it
// throws leaves; the buffer keeps what was written.
void MixDeviceBuffer(DeviceGraph &graph, std::span<std::byte> buffer) noexcept;

// The fastest a song plays: the decoder reads the song that many times faster
// than the device plays, and past this a long song's decoding would take the
// audio thread longer than the device's buffers last.
constexpr float kMostSongSpeed = 16.f;
// Sets the song's speed on the graph's speed resampler, held at kMostSongSpeed;
// the speed set.
float SetSongSpeed(DeviceGraph &graph, float speed);

// A volume setting of 0-100 as the device's gain: cubed, held in [0, 1].
float VolumeGain(int volume);

// Reads and decodes a row's lump (its number found first when unknown) into a
// chunk at the device rate; none when no reader takes it.
std::unique_ptr<SoundChunk> DecodeEffect(sfxinfo_t &row);

} // namespace yrvo::audio
