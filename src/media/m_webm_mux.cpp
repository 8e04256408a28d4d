/*
 * Writes a WebM file front to back and returns to patch the few values that are known late.
 * Elements are built in byte vectors by the ebml helpers and appended by write, which advances
 * end_, while write_at overwrites bytes already in the file. The order is init, then the tracks
 * and their private data, then add_frame, then finalize. The first frame writes the track table
 * and so closes the set of tracks. The first failed write clears ok_, after which further writes
 * are refused and write_error_ keeps the cause.
 */
#include "media/m_webm_mux.h"

#include <bit>
#include <cerrno>
#include <cstring>

namespace yrvo::media
{

namespace
{
// The IDs include their leading length bits, so PutId can tell from the value alone how many bytes
// to write.
enum : uint32_t
{
	kEbml = 0x1A45DFA3,
	kEbmlVersion = 0x4286,
	kEbmlReadVersion = 0x42F7,
	kEbmlMaxIdLength = 0x42F2,
	kEbmlMaxSizeLength = 0x42F3,
	kDocType = 0x4282,
	kDocTypeVersion = 0x4287,
	kDocTypeReadVersion = 0x4285,
	kVoid = 0xEC,
	kSegment = 0x18538067,
	kSeekHead = 0x114D9B74,
	kSeek = 0x4DBB,
	kSeekId = 0x53AB,
	kSeekPosition = 0x53AC,
	kInfo = 0x1549A966,
	kTimecodeScaleId = 0x2AD7B1,
	kDuration = 0x4489,
	kMuxingApp = 0x4D80,
	kWritingApp = 0x5741,
	kTracks = 0x1654AE6B,
	kTrackEntry = 0xAE,
	kTrackNumber = 0xD7,
	kTrackUid = 0x73C5,
	kTrackType = 0x83,
	kFlagLacing = 0x9C,
	kCodecId = 0x86,
	kCodecPrivate = 0x63A2,
	kVideo = 0xE0,
	kPixelWidth = 0xB0,
	kPixelHeight = 0xBA,
	kAudio = 0xE1,
	kSamplingFrequency = 0xB5,
	kChannels = 0x9F,
	kCluster = 0x1F43B675,
	kTimecode = 0xE7,
	kSimpleBlock = 0xA3,
	kCues = 0x1C53BB6B,
	kCuePoint = 0xBB,
	kCueTime = 0xB3,
	kCueTrackPositions = 0xB7,
	kCueTrack = 0xF7,
	kCueClusterPosition = 0xF1,
};

constexpr const char *kAppName = "quelvarine";
// A seek head of three entries with 8-byte positions.
constexpr uint64_t kSeekHeadReserve = 68;
// A size of 8 bytes whose value is patched later; all ones means "unknown".
constexpr uint8_t kUnknownSize[8] = {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// A block stores its time as a signed 16-bit offset from its cluster, so a later frame needs a new
// cluster.
constexpr int64_t kMaxBlockOffset = 32767;

void PutBigEndian(std::vector<uint8_t> &out, uint64_t value, int bytes)
{
	for (int i = bytes - 1; i >= 0; i--)
		out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

int UintLength(uint64_t value)
{
	int n = 1;
	// Zero still takes one byte. The n < 8 test also keeps the shift below 64 bits, where it would
	// be undefined.
	while (n < 8 && (value >> (8 * n)) != 0)
		n++;
	return n;
}

std::vector<uint8_t> SizeField8(uint64_t size)
{
	std::vector<uint8_t> out;
	ebml::PutSize(out, size, 8);
	return out;
}
} // namespace

namespace ebml
{
void PutId(std::vector<uint8_t> &out, uint32_t id)
{
	PutBigEndian(out, id, id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1);
}

void PutSize(std::vector<uint8_t> &out, uint64_t size, int length)
{
	if (length == 0)
	{
		// n bytes carry 7n bits; the value of all ones is reserved.
		length = 1;
		// 126 fits one byte as 0xFE; 127 would be the reserved all ones there, so it becomes 0x40
		// 0x7F.
		while (length < 8 && size >= (uint64_t{1} << (7 * length)) - 1)
			length++;
	}
	const uint64_t marker = uint64_t{1} << (7 * length);
	PutBigEndian(out, marker | size, length);
}

void PutUint(std::vector<uint8_t> &out, uint32_t id, uint64_t value)
{
	const int n = UintLength(value);
	PutId(out, id);
	PutSize(out, static_cast<uint64_t>(n));
	PutBigEndian(out, value, n);
}

void PutFloat(std::vector<uint8_t> &out, uint32_t id, double value)
{
	PutId(out, id);
	PutSize(out, 8);
	PutBigEndian(out, std::bit_cast<uint64_t>(value), 8);
}

void PutBytes(std::vector<uint8_t> &out, uint32_t id, std::span<const uint8_t> bytes)
{
	PutId(out, id);
	PutSize(out, bytes.size());
	out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutString(std::vector<uint8_t> &out, uint32_t id, const std::string &text)
{
	PutBytes(out, id, {reinterpret_cast<const uint8_t *>(text.data()), text.size()});
}

void PutMaster(std::vector<uint8_t> &out, uint32_t id, std::span<const uint8_t> children)
{
	PutBytes(out, id, children);
}
} // namespace ebml

WebmMuxer::WebmMuxer(std::FILE *file) : file_(file) {}

void WebmMuxer::refused()
{
	// Only the first failure is recorded, so later calls can't replace its cause. EIO stands in
	// when errno is 0, because a zero write_error_ would read as no error.
	if (ok_)
		write_error_ = errno ? errno : EIO;
	ok_ = false;
}

bool WebmMuxer::write(std::span<const uint8_t> bytes)
{
	if (!ok_)
		return false;
	if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
		refused();
	else
		end_ += bytes.size();
	return ok_;
}

bool WebmMuxer::write_at(uint64_t offset, std::span<const uint8_t> bytes)
{
	if (!ok_)
		return false;
	// The last seek returns to end_, so that the next write appends again. The patch has to lie
	// within bytes already written, as end_ does not move.
	if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0 ||
		std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
		std::fseek(file_, static_cast<long>(end_), SEEK_SET) != 0)
		refused();
	return ok_;
}

bool WebmMuxer::init()
{
	using namespace ebml;
	std::vector<uint8_t> header, children;
	PutUint(children, kEbmlVersion, 1);
	PutUint(children, kEbmlReadVersion, 1);
	PutUint(children, kEbmlMaxIdLength, 4);
	PutUint(children, kEbmlMaxSizeLength, 8);
	PutString(children, kDocType, "webm");
	PutUint(children, kDocTypeVersion, 4);
	PutUint(children, kDocTypeReadVersion, 2);
	PutMaster(header, kEbml, children);
	PutId(header, kSegment);
	segment_size_at_ = header.size();
	header.insert(header.end(), std::begin(kUnknownSize), std::end(kUnknownSize));
	segment_data_ = header.size();
	// Room for the seek head, written when the positions are known.
	seek_head_at_ = header.size();
	PutId(header, kVoid);
	// The 2 is the void element's own ID and size byte, so the element fills the reserve exactly.
	PutSize(header, kSeekHeadReserve - 2);
	header.resize(header.size() + kSeekHeadReserve - 2, 0);
	info_at_ = header.size();
	children.clear();
	PutUint(children, kTimecodeScaleId, kTimecodeScale);
	// Has to be taken before PutFloat, while children holds just the timecode scale. The 4 and 1
	// are the ID and size of the info element, the 3 those of the duration. If the children grew
	// to 127 bytes, the info size would need two bytes and this offset would be wrong.
	duration_at_ = header.size() + 4 + 1 + children.size() + 3; // the float's first byte
	PutFloat(children, kDuration, 0.0);
	PutString(children, kMuxingApp, kAppName);
	PutString(children, kWritingApp, kAppName);
	PutMaster(header, kInfo, children);
	return write(header);
}

uint64_t WebmMuxer::add_audio_track(double sample_rate, int channels)
{
	if (tracks_written_)
		return 0;
	// Numbers start at 1 and follow the position in tracks_, which find_track relies on; 0 is left
	// free to mean refusal.
	tracks_.push_back({tracks_.size() + 1, false, sample_rate, channels, 0, 0, {}});
	return tracks_.back().number;
}

uint64_t WebmMuxer::add_video_track(int width, int height)
{
	if (tracks_written_)
		return 0;
	tracks_.push_back({tracks_.size() + 1, true, 0, 0, width, height, {}});
	return tracks_.back().number;
}

WebmMuxer::Track *WebmMuxer::find_track(uint64_t number)
{
	if (number == 0 || number > tracks_.size())
		return nullptr;
	return &tracks_[number - 1];
}

bool WebmMuxer::has_video() const
{
	for (const Track &track : tracks_)
		if (track.video)
			return true;
	return false;
}

bool WebmMuxer::set_codec_private(uint64_t number, std::span<const uint8_t> data)
{
	Track *track = find_track(number);
	if (!track || tracks_written_ || data.empty())
		return false;
	track->codec_private.assign(data.begin(), data.end());
	return true;
}

bool WebmMuxer::write_tracks()
{
	using namespace ebml;
	std::vector<uint8_t> entries;
	for (const Track &track : tracks_)
	{
		std::vector<uint8_t> entry, settings;
		PutUint(entry, kTrackNumber, track.number);
		PutUint(entry, kTrackUid, track.number);
		PutUint(entry, kTrackType, track.video ? 1 : 2);
		PutUint(entry, kFlagLacing, 0);
		PutString(entry, kCodecId, track.video ? "V_VP8" : "A_VORBIS");
		if (!track.codec_private.empty())
			PutBytes(entry, kCodecPrivate, track.codec_private);
		if (track.video)
		{
			PutUint(settings, kPixelWidth, static_cast<uint64_t>(track.width));
			PutUint(settings, kPixelHeight, static_cast<uint64_t>(track.height));
			PutMaster(entry, kVideo, settings);
		}
		else
		{
			PutFloat(settings, kSamplingFrequency, track.sample_rate);
			PutUint(settings, kChannels, static_cast<uint64_t>(track.channels));
			PutMaster(entry, kAudio, settings);
		}
		PutMaster(entries, kTrackEntry, entry);
	}
	std::vector<uint8_t> out;
	PutMaster(out, kTracks, entries);
	// Taken before the write, while end_ is still where the table will start; finalize puts it in
	// the seek head.
	tracks_at_ = end_;
	tracks_written_ = true;
	return write(out);
}

bool WebmMuxer::start_cluster(uint64_t timecode)
{
	if (!close_cluster())
		return false;
	std::vector<uint8_t> head;
	ebml::PutId(head, kCluster);
	head.insert(head.end(), std::begin(kUnknownSize), std::end(kUnknownSize));
	ebml::PutUint(head, kTimecode, timecode);
	cluster_at_ = end_;
	cluster_timecode_ = timecode;
	cluster_open_ = true;
	cluster_blocks_ = 0;
	return write(head);
}

bool WebmMuxer::close_cluster()
{
	if (!cluster_open_)
		return ok_;
	cluster_open_ = false;
	// The cluster's ID takes 4 bytes and its size 8, so the content starts 12 bytes in. A cluster
	// at 1000 with end_ at 1500 gets 488 written at 1004.
	return write_at(cluster_at_ + 4, SizeField8(end_ - (cluster_at_ + 12)));
}

bool WebmMuxer::add_frame(std::span<const uint8_t> data, uint64_t number, uint64_t timestamp_ns, bool key)
{
	const Track *track = find_track(number);
	if (!track || finalized_ || !ok_)
		return false;
	if (!tracks_written_ && !write_tracks())
		return false;
	const uint64_t timecode = timestamp_ns / kTimecodeScale;
	// Frames may step back within a cluster but not before its start, where the unsigned
	// subtractions below would wrap.
	if (cluster_open_ && timecode < cluster_timecode_)
		return false;
	const bool video = has_video();
	const bool cluster_full = cluster_open_ && static_cast<int64_t>(timecode - cluster_timecode_) > kMaxBlockOffset;
	// A video key frame opens a new cluster so that a seek can land at a cluster's start and
	// decode from there.
	const bool key_starts = video && track->video && key && cluster_open_ && cluster_blocks_ > 0;
	if (!cluster_open_ || cluster_full || key_starts)
	{
		if (!start_cluster(timecode))
			return false;
		// With video, only its key frames are indexed, so a cluster opened because the old one was
		// full may get no cue. Without video, each new cluster gets one. Positions count from the
		// segment's first content byte.
		if (!video || (track->video && key))
			cues_.push_back({timecode, number, cluster_at_ - segment_data_});
	}
	else if (track->video && key)
		cues_.push_back({timecode, number, cluster_at_ - segment_data_});
	std::vector<uint8_t> head;
	ebml::PutId(head, kSimpleBlock);
	// The 4 covers the track number, two offset bytes and the flags that precede the data.
	ebml::PutSize(head, data.size() + 4);
	head.push_back(static_cast<uint8_t>(0x80 | number));
	// At most 32767 here, high byte first: timecode 5300 in a cluster at 5000 gives 300, stored as
	// 0x01 0x2C.
	const uint64_t offset = timecode - cluster_timecode_;
	head.push_back(static_cast<uint8_t>(offset >> 8));
	head.push_back(static_cast<uint8_t>(offset));
	head.push_back(key ? 0x80 : 0x00);
	if (!write(head) || !write(data))
		return false;
	cluster_blocks_++;
	// Tracks can deliver slightly out of order, so the latest time is kept, not the last one.
	latest_ns_ = std::max(latest_ns_, timestamp_ns);
	return true;
}

bool WebmMuxer::finalize()
{
	using namespace ebml;
	if (finalized_)
		return ok_;
	// Results of the writes below can be ignored, because a failure stays in ok_, which is
	// returned at the end and by any repeated call.
	finalized_ = true;
	if (!tracks_written_)
		write_tracks();
	// Has to come before the cues, which would otherwise be counted into the last cluster's size.
	close_cluster();
	if (!cues_.empty())
	{
		std::vector<uint8_t> points;
		for (const Cue &cue : cues_)
		{
			std::vector<uint8_t> point, position;
			PutUint(point, kCueTime, cue.time);
			PutUint(position, kCueTrack, cue.track);
			PutUint(position, kCueClusterPosition, cue.cluster_position);
			PutMaster(point, kCueTrackPositions, position);
			PutMaster(points, kCuePoint, point);
		}
		std::vector<uint8_t> out;
		PutMaster(out, kCues, points);
		cues_at_ = end_;
		write(out);
	}
	// The seek head over its reserved room, the rest of the room left void.
	std::vector<uint8_t> seeks;
	const std::pair<uint32_t, uint64_t> targets[] = {{kInfo, info_at_}, {kTracks, tracks_at_}, {kCues, cues_at_}};
	for (const auto &[id, at] : targets)
	{
		// 0 means the element was never written, as with an empty cue list; no real one starts
		// there, since the file opens with the header.
		if (at == 0)
			continue;
		std::vector<uint8_t> seek, id_bytes;
		PutId(id_bytes, id);
		PutBytes(seek, kSeekId, id_bytes);
		PutId(seek, kSeekPosition);
		// A fixed width keeps each entry at 21 bytes. Three entries and the 5-byte head fill all
		// 68 reserved bytes; two take 47, and a void element covers the other 21.
		PutSize(seek, 8);
		PutBigEndian(seek, at - segment_data_, 8);
		PutMaster(seeks, kSeek, seek);
	}
	std::vector<uint8_t> head;
	PutMaster(head, kSeekHead, seeks);
	if (head.size() < kSeekHeadReserve)
	{
		PutId(head, kVoid);
		PutSize(head, kSeekHeadReserve - head.size() - 1);
		head.resize(kSeekHeadReserve, 0);
	}
	write_at(seek_head_at_, head);
	duration_ = static_cast<double>(latest_ns_) / static_cast<double>(kTimecodeScale);
	std::vector<uint8_t> duration;
	PutBigEndian(duration, std::bit_cast<uint64_t>(duration_), 8);
	write_at(duration_at_, duration);
	// end_ is final once the cues are written, as the patches don't move it.
	write_at(segment_size_at_, SizeField8(end_ - segment_data_));
	// Buffered bytes may reach the system only now, so a full disk can first show up here.
	if (ok_ && std::fflush(file_) != 0)
		refused();
	return ok_;
}

} // namespace yrvo::media
