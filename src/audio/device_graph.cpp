/*
 * Builds the output mix as linked nodes and pulls finished buffers through it from master_gain.
 * BuildDeviceGraph has to run before SetSongSpeed, which uses the resampler directly; resizing an
 * unbuilt graph does nothing, and mixing one gives silence. The effect players are held twice, by
 * the channel list and by their mixer, so changing their number means changing both. DecodeEffect
 * stands apart from the graph and turns a sound's lump into a playable chunk.
 */
#include "audio/device_graph.hpp"

#include <algorithm>
#include <cstring>

#include "core/z_zone.h"
#include "resources/w_wad.h"

namespace yrvo::audio
{

void BuildDeviceGraph(DeviceGraph &graph, std::size_t channels)
{
	graph.master_gain = std::make_unique<Gain<2>>();
	graph.master = std::make_shared<Mixer<2>>();
	graph.master_gain->bind(graph.master);
	graph.mixer_sound_effects = std::make_shared<Mixer<2>>();
	graph.mixer_music = std::make_shared<Mixer<2>>();
	graph.music_player = std::make_shared<MusicPlayer>();
	// The resampler empties the pointer it is given, so it gets a temporary copy and
	// graph.music_player stays set.
	graph.resample_music_player = std::make_shared<Resampler<2>>(std::shared_ptr<Source<2>>(graph.music_player), 1.f);
	graph.gain_sound_effects = std::make_shared<Gain<2>>();
	graph.gain_music_player = std::make_shared<Gain<2>>();
	graph.gain_music_channel = std::make_shared<Gain<2>>();
	graph.gain_sound_effects->bind(graph.mixer_sound_effects);
	graph.gain_music_player->bind(graph.resample_music_player);
	graph.gain_music_channel->bind(graph.mixer_music);
	graph.master->add_source(graph.gain_sound_effects);
	graph.master->add_source(graph.gain_music_channel);
	graph.mixer_music->add_source(graph.gain_music_player);

	graph.sound_effect_channels.clear();
	for (std::size_t i = 0; i < channels; i++)
	{
		graph.sound_effect_channels.push_back(std::make_shared<SoundEffectPlayer>());
		graph.mixer_sound_effects->add_source(graph.sound_effect_channels.back());
	}
}

float SetSongSpeed(DeviceGraph &graph, float speed)
{
	// The value is read back because the resampler limits it too: 20 is cut to 16 here, while -1
	// or NaN comes back as 0.
	graph.resample_music_player->ratio(std::min(speed, kMostSongSpeed));
	return graph.resample_music_player->ratio();
}

void ResizeEffectPlayers(DeviceGraph &graph, std::size_t channels)
{
	if (!graph.gain_sound_effects)
		return;
	// A mixer keeps its sources: the effects get a new one.
	graph.sound_effect_channels.resize(channels);
	auto mixer = std::make_shared<Mixer<2>>();
	for (std::shared_ptr<SoundEffectPlayer> &player : graph.sound_effect_channels)
	{
		// Growing the list leaves null entries at its end; players that were already there go into
		// the new mixer as they are.
		if (!player)
			player = std::make_shared<SoundEffectPlayer>();
		mixer->add_source(player);
	}
	graph.mixer_sound_effects = mixer;
	// Until this bind the gain still pulls from the old mixer, which also holds the players the
	// resize dropped.
	graph.gain_sound_effects->bind(mixer);
}

void MixDeviceBuffer(DeviceGraph &graph, std::span<std::byte> buffer) noexcept
{
	// A stereo frame is 8 bytes, so 4096 bytes make 512 frames.
	const std::size_t frames = buffer.size() / sizeof(Sample<2>);
	// Cleared before anything can return or throw, so those paths leave silence rather than old
	// memory.
	std::memset(buffer.data(), 0, buffer.size());
	if (!graph.master_gain)
		return;
	// SDL hands a buffer aligned for any sample format.
	const std::span<Sample<2>> out(reinterpret_cast<Sample<2> *>(buffer.data()), frames);
	// The function is noexcept: an exception that got past this block would end the program.
	try
	{
		graph.master_gain->generate(out);
		for (Sample<2> &frame : out)
			for (float &amplitude : frame.amplitudes)
				amplitude = std::clamp(amplitude, -1.f, 1.f);
		if (graph.av_recorder)
			graph.av_recorder->push_audio_samples(out);
	}
	catch (...)
	{
	}
}

float VolumeGain(int volume)
{
	// Volume 50 gives 0.5 cubed, 0.125; a negative volume cubes to a negative number and is held
	// at 0.
	const float v = static_cast<float>(volume) / 100.f;
	return std::clamp(v * v * v, 0.f, 1.f);
}

std::unique_ptr<SoundChunk> DecodeEffect(sfxinfo_t &row)
{
	// -1 marks a number not looked up yet; the result is stored in the row, so a lump once found
	// is not searched for again.
	if (row.lumpnum == -1)
		row.lumpnum = S_GetSfxLumpNum(&row);
	if (row.lumpnum < 0)
		return nullptr;
	const auto lump = static_cast<lumpnum_t>(row.lumpnum);
	row.length = W_LumpLength(lump);
	auto *bytes = static_cast<const std::byte *>(W_CacheLumpNum(lump, ZT_SOUND));
	if (!bytes)
		return nullptr;
	std::optional<SoundChunk> chunk = try_load_chunk(std::span(bytes, row.length));
	// The lump's bytes serve only the decoding and are released whether or not it produced a
	// chunk.
	Z_Free(const_cast<std::byte *>(bytes));
	return chunk ? std::make_unique<SoundChunk>(std::move(*chunk)) : nullptr;
}

} // namespace yrvo::audio
