// Sound effects: a lump decoded once into a chunk of mono frames at the device
// rate, and the player that plays a chunk on one device channel with a volume
// and a constant-power stereo pan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/graph.hpp"

namespace yrvo::audio
{

inline constexpr std::size_t kDeviceRate = 44100;
// The longest chunk a lump may decode to, two minutes at the device rate:
// conversion stops there, so a lump with a tiny rate or an endless stream
// cannot exhaust memory.
inline constexpr std::size_t kMaxChunkFrames = 2 * 60 * kDeviceRate;

struct SoundChunk
{
	std::vector<Sample<1>> samples;
};

// Which reader took a lump, and the rate it declared.
enum class ChunkFormat
{
	kDmx,
	kWave,
	kOgg,
};

struct ChunkInfo
{
	ChunkFormat format;
	std::size_t sample_rate;
	// Source frames before conversion (for Ogg, the length the stream declares).
	std::size_t source_frames;
};

// Tries the DMX sound format, then RIFF WAVE, then Ogg Vorbis, and converts
// what takes the bytes to 44100 Hz. None when no reader does, or the rate is
// 0 or so high that conversion would step past its read block; the reason, for
// tools, goes into *refusal when given.
std::optional<SoundChunk> try_load_chunk(std::span<const std::byte> data, ChunkInfo *info = nullptr,
	std::string *refusal = nullptr);

class SoundEffectPlayer : public Source<2>
{
public:
	std::size_t generate(std::span<Sample<2>> buffer) override;

	// separation: -1 full left, 0 centre, +1 full right (not clamped).
	void start(const SoundChunk *chunk, float volume, float separation);
	void update(float volume, float separation);
	void reset();
	// Idle or played to the end: free for a new effect.
	bool finished() const;
	// Also true once that chunk has played to its end.
	bool is_playing_chunk(const SoundChunk *chunk) const { return chunk_ == chunk; }

private:
	float volume_ = 1.f;
	float separation_ = 0.f;
	uint64_t play_position_ = 0;
	const SoundChunk *chunk_ = nullptr;
};

} // namespace yrvo::audio
