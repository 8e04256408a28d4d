// The stereo source that plays the current song: Ogg Vorbis or a tracker
// module, converted to 44100 Hz, under a gain ramp for fades and the tune
// manager's own volume.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "audio/graph.hpp"

namespace yrvo::audio
{

enum class MusicType
{
	kOgg = 0,
	kMod = 1,
};

class MusicPlayer : public Source<2>
{
public:
	// No song.
	MusicPlayer();
	// Tries Ogg Vorbis, then a tracker module; bytes neither takes give a
	// player without a song. Neither decoder runs ahead of generate.
	explicit MusicPlayer(std::span<const std::byte> data);
	MusicPlayer(const MusicPlayer &) = delete;
	MusicPlayer &operator=(const MusicPlayer &) = delete;
	MusicPlayer(MusicPlayer &&other) noexcept;
	MusicPlayer &operator=(MusicPlayer &&other) noexcept;
	~MusicPlayer() override;

	// Gives 0 while stopped or paused; a song that ends stops the player.
	std::size_t generate(std::span<Sample<2>> buffer) override;

	// Starts from the beginning.
	void play(bool looping);
	void pause();
	void unpause();
	void stop();
	void seek(float seconds);
	bool playing() const;
	std::optional<MusicType> music_type() const;
	std::optional<float> duration_seconds() const;
	std::optional<float> position_seconds() const;
	// Only Ogg Vorbis songs have one.
	std::optional<float> loop_point_seconds() const;
	void loop_point_seconds(float seconds);

	// A linear ramp over output frames from the gain reached now.
	void fade_to(float to, float seconds);
	// The same, jumping to `from` first.
	void fade_from_to(float from, float to, float seconds);
	// A steady gain; ends a fade.
	void internal_gain(float gain);
	// Jumps to the fade's target.
	void stop_fade();
	bool fading() const;

private:
	struct Impl;
	std::unique_ptr<Impl> impl_;
};

} // namespace yrvo::audio
