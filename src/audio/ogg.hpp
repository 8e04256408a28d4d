// Ogg Vorbis streams decoded from memory, and a mono or stereo source that
// plays one, optionally looping back to a loop point named by its comments
// ("LOOPPOINT=" in samples or "LOOPMS=" in milliseconds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/graph.hpp"

// The decoder's handle (stb_vorbis) and its memory (audio/stb_heap.h).
struct stb_vorbis;
struct yrvo_stb_heap;

namespace yrvo::audio
{

// A decoder error code with its text.
class StbVorbisException : public std::exception
{
public:
	explicit StbVorbisException(int code) noexcept : code_(code) {}
	~StbVorbisException() override;
	const char *what() const noexcept override;
	int code() const noexcept { return code_; }

private:
	int code_;
};

struct OggComment
{
	std::string vendor;
	std::vector<std::string> comments;
};

class Ogg
{
public:
	Ogg() = default;
	// The most memory one decoder may take beyond the stream's bytes.
	static constexpr std::size_t kDecoderMemoryLimit = 32u << 20;

	// Both open the decoder at once. An empty or oversized stream throws
	// std::logic_error; bytes the decoder refuses throw StbVorbisException
	// (one that needs more than kDecoderMemoryLimit: "Out of memory").
	explicit Ogg(std::vector<std::byte> data);
	explicit Ogg(std::span<const std::byte> data);
	Ogg(const Ogg &) = delete;
	Ogg &operator=(const Ogg &) = delete;
	Ogg(Ogg &&other) noexcept;
	Ogg &operator=(Ogg &&other) noexcept;
	~Ogg();

	// The first channel only.
	std::size_t get_samples(std::span<Sample<1>> buffer);
	// A mono stream's channel in both.
	std::size_t get_samples(std::span<Sample<2>> buffer);

	OggComment comment() const;
	std::size_t sample_rate() const;
	std::size_t channels() const;
	// Failures are not reported.
	void seek(std::size_t sample);
	// Seeks made so far: each one decodes from the page before the target.
	std::size_t seeks() const { return seeks_; }
	// -1 while the decoder knows no position.
	int64_t position() const;
	float position_seconds() const;
	std::size_t duration_samples() const;
	float duration_seconds() const;

private:
	void open();

	void close();

	std::vector<std::byte> data_;
	std::unique_ptr<yrvo_stb_heap> heap_;
	stb_vorbis *decoder_ = nullptr;
	std::size_t seeks_ = 0;
};

template <std::size_t C>
class OggPlayer : public Source<C>
{
public:
	// The loop point comes from the stream's comments.
	explicit OggPlayer(Ogg &&ogg);
	OggPlayer(const OggPlayer &) = delete;
	OggPlayer &operator=(const OggPlayer &) = delete;
	OggPlayer(OggPlayer &&) noexcept = default;
	OggPlayer &operator=(OggPlayer &&) noexcept = default;
	~OggPlayer() override = default;

	// At the end a looping player seeks back to the loop point (the start when
	// there is none, or when it lies outside the stream) and goes on; one that
	// yields nothing right after that seek stops, as a non-looping one does.
	// A loop of at most kShortLoopFrames is decoded once and then repeated from
	// memory: a seek for every few frames would cost the audio thread more
	// than the device's time.
	std::size_t generate(std::span<Sample<C>> buffer) override;

	bool looping() const { return looping_; }
	void looping(bool on) { looping_ = on; }
	bool playing() const { return playing_; }
	void playing(bool on) { playing_ = on; }
	void seek(float seconds);
	void reset();

	std::size_t sample_rate() const { return ogg_.sample_rate(); }
	float duration_seconds() const { return ogg_.duration_seconds(); }
	std::size_t duration_samples() const { return ogg_.duration_samples(); }
	float position_seconds() const;
	int64_t position() const;
	std::optional<float> loop_point_seconds() const;
	void loop_point_seconds(float seconds);
	std::optional<uint64_t> loop_point() const { return loop_point_; }
	// Seeks the decoder has made (a short loop repeated from memory makes one).
	std::size_t decoder_seeks() const { return ogg_.seeks(); }

	static constexpr std::size_t kShortLoopFrames = 1u << 16;

private:
	uint64_t loop_target() const;
	// Decodes the loop into memory when it is short; true when it was.
	bool cache_short_loop();
	std::size_t play_cached_loop(std::span<Sample<C>> buffer);
	void drop_loop_cache();

	bool playing_ = false;
	bool looping_ = false;
	std::optional<uint64_t> loop_point_;
	Ogg ogg_;
	std::vector<Sample<C>> loop_cache_;
	std::size_t cache_at_ = 0;
	bool cache_tried_ = false;
	bool from_cache_ = false;
};

// The loop point named by the first comment that gives one, in samples at the
// given rate; none when no comment does.
std::optional<uint64_t> find_loop_point(const std::vector<std::string> &comments, std::size_t sample_rate);

} // namespace yrvo::audio
