/*
 * Turns a song's bytes into stereo frames at the device rate, scaled frame by frame by a gain
 * ramp. Loading tries the Ogg decoder, then the module one, and puts a resampler over the one that
 * accepts the bytes. generate pulls from that resampler, applies the ramp and moves it on. The
 * playback controls act on whichever decoder exists and do nothing without one. The fade calls
 * only rewrite the ramp's fields, so a fade advances with the frames generated and stands still
 * during a pause.
 */
#include "audio/music_player.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

#include "audio/ogg.hpp"
#include "audio/sound_chunk.hpp"
#include "audio/xmp.hpp"

namespace yrvo::audio
{

// At most one of the two players is set, and the resampler exists exactly when one is, sharing its
// ownership. A steady gain is a ramp with equal ends, so the gain is applied whether or not a fade
// runs. fade_length is never 0, because gain_at divides by it.
struct MusicPlayer::Impl
{
	std::shared_ptr<OggPlayer<2>> ogg_player;
	std::shared_ptr<XmpPlayer<2>> xmp_player;
	std::optional<Resampler<2>> resampler;
	bool playing = false;
	bool new_song_looping = false;
	float fade_to_gain = 1.f;
	float fade_from_gain = 1.f;
	bool fading = false;
	uint64_t fade_position = 0;
	uint64_t fade_length = 1;

	void load(std::span<const std::byte> data);
	void try_ogg(std::span<const std::byte> data);
	void try_module(std::span<const std::byte> data);
	float gain_at(uint64_t frame) const;
	void end_ramp(uint64_t frames);
};

namespace
{

// Half a second at 44100 Hz gives 22050 frames. The result is at least 1, which keeps the division
// in gain_at defined.
uint64_t RampFrames(float seconds)
{
	const float frames = seconds * static_cast<float>(kDeviceRate);
	// Negative and not-a-number lengths are instant; the cast is bounded.
	const uint64_t length = frames >= 1.f ? (frames < 1.8e19f ? static_cast<uint64_t>(frames) : UINT64_MAX) : 0;
	return length == 0 ? 1 : length;
}

} // namespace

void MusicPlayer::Impl::try_ogg(std::span<const std::byte> data)
{
	try
	{
		ogg_player = std::make_shared<OggPlayer<2>>(Ogg(std::vector<std::byte>(data.begin(), data.end())));
		ogg_player->looping(new_song_looping);
		// Source frames per output frame: a 22050 Hz song gives 0.5.
		const float ratio = static_cast<float>(ogg_player->sample_rate()) / static_cast<float>(kDeviceRate);
		resampler.emplace(std::shared_ptr<Source<2>>(ogg_player), ratio);
	}
	catch (const std::exception &)
	{
		// Both are cleared because load takes an empty resampler as the sign to try the next
		// decoder.
		ogg_player.reset();
		resampler.reset();
	}
}

void MusicPlayer::Impl::try_module(std::span<const std::byte> data)
{
	try
	{
		xmp_player = std::make_shared<XmpPlayer<2>>(Xmp<2>(std::vector<std::byte>(data.begin(), data.end())));
		xmp_player->looping(new_song_looping);
		resampler.emplace(std::shared_ptr<Source<2>>(xmp_player), 1.f);
	}
	catch (const std::exception &)
	{
		xmp_player.reset();
		resampler.reset();
	}
}

void MusicPlayer::Impl::load(std::span<const std::byte> data)
{
	resampler.reset();
	ogg_player.reset();
	xmp_player.reset();
	try_ogg(data);
	if (!resampler)
		try_module(data);
	playing = false;
	fading = false;
	fade_from_gain = fade_to_gain = 1.f;
	fade_length = 1;
	fade_position = 0;
}

// With a ramp from 1 to 0 over 4 frames, frame 1 leaves 3 remaining, so t is 0.25 and the gain
// 0.75. Past the end, remaining is held at 0 instead of wrapping below it, and the target gain
// results.
float MusicPlayer::Impl::gain_at(uint64_t frame) const
{
	const uint64_t elapsed = fade_position + frame;
	const uint64_t remaining = elapsed < fade_length ? fade_length - elapsed : 0;
	float t = static_cast<float>(1.0 - static_cast<double>(remaining) / static_cast<double>(fade_length));
	t = t < 0.f ? 0.f : std::min(t, 1.f);
	return t * (fade_to_gain - fade_from_gain) + fade_from_gain;
}

// Called after the gain has been applied to a piece, since gain_at counts its frames from
// fade_position. Once the ramp is over both ends are made equal, which holds the gain steady.
void MusicPlayer::Impl::end_ramp(uint64_t frames)
{
	if (fade_position + frames >= fade_length)
	{
		fading = false;
		fade_position = fade_length;
		fade_from_gain = fade_to_gain;
	}
	else
		fade_position += frames;
}

MusicPlayer::MusicPlayer() : impl_(std::make_unique<Impl>()) {}

MusicPlayer::MusicPlayer(std::span<const std::byte> data) : MusicPlayer()
{
	impl_->load(data);
}

// Starts from a fresh record and swaps, so impl_ is not null on either side; the methods use it
// unchecked.
MusicPlayer::MusicPlayer(MusicPlayer &&other) noexcept : MusicPlayer()
{
	std::swap(impl_, other.impl_);
}

MusicPlayer &MusicPlayer::operator=(MusicPlayer &&other) noexcept
{
	// The other keeps a song-less record, so a moved-from player stays usable.
	MusicPlayer old(std::move(other));
	std::swap(impl_, old.impl_);
	return *this;
}

// Defined here because destroying the record needs its full type, which the header only declares.
MusicPlayer::~MusicPlayer() = default;

std::size_t MusicPlayer::generate(std::span<Sample<2>> buffer)
{
	Impl &m = *impl_;
	if (!m.resampler || !m.playing)
		return 0;
	std::size_t total = 0;
	while (total < buffer.size())
	{
		const std::span<Sample<2>> out = buffer.subspan(total);
		// The resampler may give less than asked, so the loop goes on until the buffer is full or
		// it gives 0, the song's end.
		const std::size_t got = m.resampler->generate(out);
		if (got == 0)
		{
			m.playing = false;
			return total;
		}
		for (std::size_t k = 0; k < got; k++)
			out[k] *= m.gain_at(k);
		m.end_ramp(got);
		total += got;
	}
	return total;
}

void MusicPlayer::play(bool looping)
{
	Impl &m = *impl_;
	if (m.ogg_player)
	{
		m.ogg_player->looping(looping);
		// An Ogg player that ran out has cleared its own flag, so it is set again along with the
		// record's; a module relies on the record's alone.
		m.ogg_player->playing(true);
		m.playing = true;
		m.ogg_player->reset();
	}
	else if (m.xmp_player)
	{
		m.xmp_player->looping(looping);
		m.playing = true;
		m.xmp_player->reset();
	}
}

void MusicPlayer::pause()
{
	Impl &m = *impl_;
	if (m.ogg_player)
		m.ogg_player->playing(false);
	if (m.ogg_player || m.xmp_player)
		m.playing = false;
}

// Nothing is rewound, so the song goes on where pause left it; after stop, that is the beginning.
void MusicPlayer::unpause()
{
	Impl &m = *impl_;
	if (m.ogg_player)
		m.ogg_player->playing(true);
	if (m.ogg_player || m.xmp_player)
		m.playing = true;
}

void MusicPlayer::stop()
{
	Impl &m = *impl_;
	if (m.ogg_player)
	{
		m.ogg_player->reset();
		m.ogg_player->playing(false);
	}
	else if (m.xmp_player)
		m.xmp_player->reset();
	else
		return;
	m.playing = false;
}

void MusicPlayer::seek(float seconds)
{
	if (impl_->ogg_player)
		impl_->ogg_player->seek(seconds);
	else if (impl_->xmp_player)
		impl_->xmp_player->seek(seconds);
}

// An Ogg song answers from its decoder's flag, which drops when the stream runs out. A module
// answers from the record's, which drops when generate gets nothing.
bool MusicPlayer::playing() const
{
	if (impl_->ogg_player)
		return impl_->ogg_player->playing();
	return impl_->xmp_player && impl_->playing;
}

std::optional<MusicType> MusicPlayer::music_type() const
{
	if (impl_->ogg_player)
		return MusicType::kOgg;
	if (impl_->xmp_player)
		return MusicType::kMod;
	return std::nullopt;
}

std::optional<float> MusicPlayer::duration_seconds() const
{
	if (impl_->ogg_player)
		return impl_->ogg_player->duration_seconds();
	if (impl_->xmp_player)
		return impl_->xmp_player->duration_seconds();
	return std::nullopt;
}

std::optional<float> MusicPlayer::position_seconds() const
{
	if (impl_->ogg_player)
		return impl_->ogg_player->position_seconds();
	if (impl_->xmp_player)
		return impl_->xmp_player->position_seconds();
	return std::nullopt;
}

std::optional<float> MusicPlayer::loop_point_seconds() const
{
	if (impl_->ogg_player)
		return impl_->ogg_player->loop_point_seconds();
	return std::nullopt;
}

void MusicPlayer::loop_point_seconds(float seconds)
{
	if (impl_->ogg_player)
		impl_->ogg_player->loop_point_seconds(seconds);
}

void MusicPlayer::fade_to(float to, float seconds)
{
	Impl &m = *impl_;
	// Read before the target changes, as it depends on the old ramp: halfway from 1 to 0, the new
	// fade starts at 0.5.
	m.fade_from_gain = m.gain_at(0);
	m.fade_to_gain = to;
	m.fading = true;
	m.fade_length = RampFrames(seconds);
	m.fade_position = 0;
}

void MusicPlayer::fade_from_to(float from, float to, float seconds)
{
	Impl &m = *impl_;
	m.fade_from_gain = from;
	m.fade_to_gain = to;
	m.fading = true;
	m.fade_length = RampFrames(seconds);
	m.fade_position = 0;
}

void MusicPlayer::internal_gain(float gain)
{
	Impl &m = *impl_;
	m.fading = false;
	m.fade_from_gain = m.fade_to_gain = gain;
	m.fade_length = 1;
	m.fade_position = 0;
}

// The target is reached without waiting for frames, so this also works while paused.
void MusicPlayer::stop_fade()
{
	Impl &m = *impl_;
	m.fade_from_gain = m.fade_to_gain;
	m.fading = false;
	m.fade_length = 1;
	m.fade_position = 0;
}

bool MusicPlayer::fading() const
{
	return impl_->fading;
}

} // namespace yrvo::audio
