/*
 * Merges the encoders' packets into one WebM file in time order and keeps its size and duration up
 * to date. Packets enter through WebmEncoder::write_frame and go to queue_frame, which writes a
 * packet or queues it according to how far the other tracks have got. The queues are guarded by
 * queue_mutex_, while the totals are published through atomics. Encoders have to be created before
 * the first packet is written, because the muxer refuses new tracks after that. Destruction
 * flushes the queues, finalizes the file and then reports the result.
 */
#include "media/m_webm.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/console.h"

namespace yrvo::media
{

namespace
{
// The last byte is below 255 and marks the end, even for multiples of 255: 600 gives 255, 255, 90,
// and 255 gives 255, 0.
void lace(std::vector<uint8_t> &out, std::size_t size)
{
	out.insert(out.end(), size / 255, 255);
	out.push_back(static_cast<uint8_t>(size % 255));
}

std::span<const uint8_t> Bytes(const ogg_packet &packet)
{
	return {packet.packet, static_cast<std::size_t>(packet.bytes)};
}
} // namespace

std::vector<uint8_t> VorbisPrivateData(std::span<const uint8_t> identification, std::span<const uint8_t> comment,
	std::span<const uint8_t> setup)
{
	std::vector<uint8_t> out{2};
	// The setup packet's size is not stored, since it is whatever remains after the first two
	// packets.
	lace(out, identification.size());
	lace(out, comment.size());
	for (std::span<const uint8_t> packet : {identification, comment, setup})
		out.insert(out.end(), packet.begin(), packet.end());
	return out;
}

CFile::CFile(const std::string &path) : path_(path), file_(std::fopen(path.c_str(), "wb"))
{
	if (!file_)
		throw std::invalid_argument(fmt::format("{}: {}", path, std::strerror(errno)));
}

CFile::~CFile()
{
	std::fclose(file_);
}

WebmContainer::WebmContainer(Config config)
	: file_(config.file_name), muxer_(file_.get()), dtor_cb_(std::move(config.destructor_callback))
{
	if (!muxer_.init())
		throw std::runtime_error("mkvmuxer::Segment::Init");
	publish();
}

WebmContainer::~WebmContainer()
{
	bool written = false;
	{
		const std::lock_guard lock(queue_mutex_);
		// A track that never delivered a frame holds nothing back: the others' frames are all written.
		for (auto &[track, entry] : queues_)
			if (entry.data_size == 0 && entry.queue.empty() && entry.last_queued_timestamp == 0)
				entry.last_queued_timestamp = entry.track_timestamp = latest_timestamp_;
		try
		{
			flush_queue();
		}
		catch (const std::exception &error)
		{
			// A refused write is told below; another failure loses only the frames still queued.
			if (!muxer_.write_error())
				CONS_Alert(ALERT_WARNING, "%s\n", error.what());
		}
		// After a flush failure that was not a write error, this still gives the frames already
		// written their index and sizes.
		written = muxer_.finalize();
		if (!written && !muxer_.write_error())
			CONS_Alert(ALERT_WARNING, "mkvmuxer::Segment::Finalize has failed\n");
		finalized_ = true;
		duration_ = static_cast<float>(muxer_.duration() * static_cast<double>(WebmMuxer::kTimecodeScale) / 1e9);
		size_ = muxer_.position();
	}
	if (muxer_.write_error())
	{
		CONS_Alert(ALERT_ERROR, "Video not saved: %s\n", write_error_text().c_str());
		return;
	}
	// The totals are final and the lock is released by now, but the file is still open. A write
	// error returns before this point.
	if (dtor_cb_)
		dtor_cb_(*this);
}

std::string WebmContainer::write_error_text() const
{
	return fmt::format("{}: {}", file_.path(), std::strerror(muxer_.write_error()));
}

uint64_t WebmContainer::bind_track(uint64_t track, const char *call)
{
	if (track == 0)
		throw std::runtime_error(call);
	queues_.try_emplace(track);
	return track;
}

std::unique_ptr<AudioEncoder> WebmContainer::make_audio_encoder(AudioEncoder::Config config)
{
	// Stays held while the encoder is constructed; that constructor locks again in
	// set_codec_private, so the mutex has to be recursive.
	const std::lock_guard lock(queue_mutex_);
	const uint64_t track = bind_track(muxer_.add_audio_track(config.sample_rate, config.channels),
		"mkvmuxer::Segment::AddAudioTrack");
	return std::make_unique<WebmVorbisEncoder>(*this, track, config);
}

std::unique_ptr<VideoEncoder> WebmContainer::make_video_encoder(VideoEncoder::Config config)
{
	const std::lock_guard lock(queue_mutex_);
	const uint64_t track = bind_track(muxer_.add_video_track(config.width, config.height),
		"mkvmuxer::Segment::AddVideoTrack");
	return std::make_unique<WebmVP8Encoder>(*this, track, config);
}

const WebmContainer::TrackState &WebmContainer::state(uint64_t track) const
{
	const auto it = queues_.find(track);
	if (it == queues_.end())
		throw std::out_of_range("unordered_map::at: key not found");
	return it->second;
}

uint64_t WebmContainer::track_size(uint64_t track) const
{
	return state(track).data_size.load();
}

float WebmContainer::track_duration(uint64_t track) const
{
	return static_cast<float>(state(track).track_timestamp.load()) / 1e9f;
}

void WebmContainer::set_codec_private(uint64_t track, std::span<const uint8_t> data)
{
	const std::lock_guard lock(queue_mutex_);
	if (!muxer_.set_codec_private(track, data))
		throw std::runtime_error(fmt::format("mkvmuxer::AudioTrack::SetCodecPrivate, size={}", data.size()));
}

void WebmContainer::publish()
{
	size_ = muxer_.position() + queue_size_;
	duration_ = static_cast<float>(latest_timestamp_) / 1e9f;
}

void WebmContainer::write_frame(std::span<const std::byte> buffer, uint64_t track, uint64_t timestamp,
	bool is_key_frame)
{
	if (!muxer_.add_frame({reinterpret_cast<const uint8_t *>(buffer.data()), buffer.size()}, track, timestamp,
			is_key_frame))
	{
		// A failed system write is reported with the file's name and errno text; otherwise the
		// muxer turned the frame down itself, for instance for a time before the open cluster.
		if (muxer_.write_error())
			throw std::runtime_error(write_error_text());
		throw std::runtime_error(fmt::format("mkvmuxer::Segment::AddFrame, size={}, track={}, ts={}, key={}",
			buffer.size(), track, timestamp, is_key_frame));
	}
	queues_.at(track).data_size += buffer.size();
}

void WebmContainer::queue_frame(std::span<const std::byte> buffer, uint64_t track, uint64_t timestamp,
	bool is_key_frame)
{
	const std::lock_guard lock(queue_mutex_);
	if (finalized_)
		return;
	state(track); // an unknown track throws
	TrackState &entry = queues_.at(track);
	const uint64_t written_to = flush_queue();
	// written_to is no later than any track's last packet. With both tracks at 0, a packet at 20
	// ms waits because the other track could still send one for 10 ms, while a second packet at 0
	// is written at once.
	if (written_to < timestamp)
	{
		entry.queue.push_back({{buffer.begin(), buffer.end()}, timestamp, is_key_frame});
		queue_size_ += buffer.size();
	}
	else
	{
		write_frame(buffer, track, timestamp, is_key_frame);
		entry.track_timestamp = timestamp;
	}
	entry.last_queued_timestamp = timestamp;
	latest_timestamp_ = timestamp;
	publish();
}

uint64_t WebmContainer::flush_queue()
{
	uint64_t w = latest_timestamp_;
	for (const auto &[track, entry] : queues_)
		w = std::min(w, entry.last_queued_timestamp);
	if (queues_.empty())
		return w;
	uint64_t r;
	// One pass can fall short, since each track is limited by track_timestamp values that the pass
	// itself updates. Say both tracks wrote 0, then track 1 queued 20 ms and track 2 queued 33 ms:
	// the first pass writes nothing but moves track 2 to 33, and the second writes the 20 ms
	// packet.
	do
	{
		r = w;
		for (auto &[track, entry] : queues_)
			r = std::min(r, flush_single_queue(track, entry.last_queued_timestamp));
	} while (r < w);
	return w;
}

uint64_t WebmContainer::flush_single_queue(uint64_t track, uint64_t max)
{
	uint64_t limit = max;
	// Another track may still write from its track_timestamp onwards, so nothing later than the
	// smallest of these can go out yet.
	for (const auto &[other, entry] : queues_)
		if (other != track)
			limit = std::min(limit, entry.track_timestamp.load());
	TrackState &entry = queues_.at(track);
	while (!entry.queue.empty() && entry.queue.front().timestamp <= limit)
	{
		Frame &frame = entry.queue.front();
		write_frame(frame.buffer, track, frame.timestamp, frame.is_key_frame);
		queue_size_ -= frame.buffer.size();
		entry.queue.pop_front();
	}
	// With nothing waiting, the track counts as done up to max; otherwise it stands at its oldest
	// waiting packet, which then limits the other tracks.
	if (entry.queue.empty())
		entry.track_timestamp = max;
	else
		entry.track_timestamp = entry.queue.front().timestamp;
	return limit;
}

void WebmEncoder::write_frame(std::span<const std::byte> frame, float timestamp, bool is_key_frame)
{
	container_.queue_frame(frame, track_, static_cast<uint64_t>(timestamp * 1e9f), is_key_frame);
}

WebmVorbisEncoder::WebmVorbisEncoder(WebmContainer &container, uint64_t track, AudioEncoder::Config config)
	: WebmEncoder(container, track), VorbisEncoder(config)
{
	// The headers come from the VorbisEncoder base, so this has to wait for the constructor's
	// body.
	container_.set_codec_private(track_, make_vorbis_private_data());
}

std::vector<uint8_t> WebmVorbisEncoder::make_vorbis_private_data()
{
	const HeaderPackets headers = generate_headers();
	return VorbisPrivateData(Bytes(headers[0]), Bytes(headers[1]), Bytes(headers[2]));
}

BitRate WebmVorbisEncoder::estimated_bit_rate() const
{
	const float duration = container_.track_duration(track_);
	if (duration <= 0)
		return {0, 0};
	// Bits for a period of one second: 40000 bytes over 2 s give 160000.
	return {static_cast<uint64_t>(static_cast<float>(container_.track_size(track_)) * 8.0f / duration), 1.0f};
}

WebmVP8Encoder::WebmVP8Encoder(WebmContainer &container, uint64_t track, VideoEncoder::Config config)
	: WebmEncoder(container, track), VP8Encoder(config)
{
}

BitRate WebmVP8Encoder::estimated_bit_rate() const
{
	const int frames = frame_count().frames;
	if (frames <= 0)
		return {0, 0};
	// Bits for the period of one frame: 300000 bytes in 100 frames at 35 frames per second give
	// 24000 bits per 1/35 s.
	return {container_.track_size(track_) * 8 / static_cast<uint64_t>(frames), 1.0f / static_cast<float>(frame_rate())};
}

} // namespace yrvo::media
