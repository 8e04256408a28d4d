/*
 * Parses a WebM file with libwebm into one WebmRead, and separately runs mkvinfo on a file and
 * judges its output. ReadWebm hands a Collector to the parser's Feed, which calls it back in file
 * order. The collector leans on that order: cluster offsets need the segment's start, block times
 * need their cluster's time, and frame bytes go to the block stored last.
 */
#include "media/webm_read.h"

#include <webm/callback.h>
#include <webm/file_reader.h>
#include <webm/webm_parser.h>

#include <array>
#include <cstdio>
#include <memory>

namespace yrvo::test
{

namespace
{
class Collector : public webm::Callback
{
public:
	explicit Collector(WebmRead &out) : out_(out) {}

	webm::Status OnEbml(const webm::ElementMetadata &, const webm::Ebml &ebml) override
	{
		out_.doc_type = ebml.doc_type.value();
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnSegmentBegin(const webm::ElementMetadata &metadata, webm::Action *action) override
	{
		// Positions inside a segment count from its first child, so the header is skipped: a
		// segment at 40 with a 12-byte header gives 52.
		out_.segment_data = metadata.position + metadata.header_size;
		out_.segment_size = metadata.size;
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnSeek(const webm::ElementMetadata &, const webm::Seek &seek) override
	{
		out_.seek_ids.push_back(static_cast<uint64_t>(seek.id.value()));
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnInfo(const webm::ElementMetadata &, const webm::Info &info) override
	{
		out_.timecode_scale = info.timecode_scale.value();
		// The duration is optional in the file; without one the field keeps its -1.
		if (info.duration.is_present())
			out_.duration = info.duration.value();
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnTrackEntry(const webm::ElementMetadata &, const webm::TrackEntry &entry) override
	{
		WebmRead::Track track;
		track.number = entry.track_number.value();
		track.type = static_cast<uint64_t>(entry.track_type.value());
		track.codec_id = entry.codec_id.value();
		track.codec_private = entry.codec_private.value();
		// value() gives the element's default when the entry lacks it, so the video and audio
		// parts are read without looking at the track's type.
		track.width = entry.video.value().pixel_width.value();
		track.height = entry.video.value().pixel_height.value();
		track.channels = entry.audio.value().channels.value();
		track.sample_rate = entry.audio.value().sampling_frequency.value();
		out_.tracks.push_back(track);
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnClusterBegin(const webm::ElementMetadata &metadata, const webm::Cluster &cluster,
		webm::Action *action) override
	{
		// Kept for the blocks that follow, whose own times are relative to their cluster.
		cluster_time_ = static_cast<int64_t>(cluster.timecode.value());
		out_.cluster_positions.push_back(metadata.position - out_.segment_data);
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnSimpleBlockBegin(const webm::ElementMetadata &, const webm::SimpleBlock &block,
		webm::Action *action) override
	{
		// The block's timecode is a signed offset: cluster 5000 and block -20 give 4980. The sum
		// is in milliseconds when the timecode scale is 1000000. The data starts empty and OnFrame
		// fills it.
		out_.blocks.push_back({block.track_number, cluster_time_ + block.timecode, block.is_key_frame, {}});
		*action = webm::Action::kRead;
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnFrame(const webm::FrameMetadata &, webm::Reader *reader, uint64_t *remaining) override
	{
		// Frames laced into one block are appended one after another, so their bytes end up
		// joined.
		std::vector<uint8_t> &data = out_.blocks.back().data;
		while (*remaining > 0)
		{
			std::array<uint8_t, 4096> buffer;
			uint64_t got = 0;
			const std::size_t want = static_cast<std::size_t>(std::min<uint64_t>(*remaining, buffer.size()));
			const webm::Status status = reader->Read(want, buffer.data(), &got);
			data.insert(data.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
			*remaining -= got;
			// A short read still counts as ok and the loop asks for the rest: 10000 bytes can
			// arrive as 4096, 4096 and 1808. What did arrive is stored and subtracted before an
			// error is passed on.
			if (!status.ok() || got == 0)
				return status;
		}
		return webm::Status(webm::Status::kOkCompleted);
	}
	webm::Status OnCuePoint(const webm::ElementMetadata &, const webm::CuePoint &point) override
	{
		// One cue point can name several tracks; each becomes a Cue of its own with the same time.
		for (const auto &position : point.cue_track_positions)
			out_.cues.push_back(
				{point.time.value(), position.value().track.value(), position.value().cluster_position.value()});
		return webm::Status(webm::Status::kOkCompleted);
	}

private:
	WebmRead &out_;
	int64_t cluster_time_ = 0;
};
} // namespace

const WebmRead::Track *WebmRead::track_of_type(uint64_t type) const
{
	// The first match in file order wins. The pointer goes into the tracks vector, so it lasts
	// only while that stays unchanged.
	for (const Track &track : tracks)
		if (track.type == type)
			return &track;
	return nullptr;
}

std::vector<WebmRead::Block> WebmRead::blocks_of(uint64_t track) const
{
	std::vector<Block> out;
	for (const Block &block : blocks)
		if (block.track == track)
			out.push_back(block);
	return out;
}

WebmRead ReadWebm(const std::filesystem::path &path)
{
	WebmRead out;
	std::error_code error;
	// With the error code a missing file does not throw; file_size then holds the largest value
	// and parsed stays false.
	out.file_size = std::filesystem::file_size(path, error);
	std::FILE *file = std::fopen(path.c_str(), "rb");
	if (!file)
		return out;
	// The reader takes over the file and closes it when destroyed.
	webm::FileReader reader(file);
	Collector collector(out);
	webm::WebmParser parser;
	// After a failed parse, out still holds whatever was collected up to the error.
	out.parsed = parser.Feed(&collector, &reader).completed_ok();
	return out;
}

bool MkvinfoAccepts(const std::filesystem::path &path, std::string *output)
{
	// The language is fixed because the words searched for below are English; 2>&1 brings the
	// error stream into the same pipe.
	const std::string command = "mkvinfo --ui-language en_US '" + path.string() + "' 2>&1";
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> pipe(popen(command.c_str(), "r"), pclose);
	if (!pipe)
		return false;
	std::string text;
	std::array<char, 4096> buffer;
	while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
		text.append(buffer.data(), n);
	// release() takes the pipe from the pointer first, so that it is closed once and its exit
	// status can be read.
	const int status = pclose(pipe.release());
	if (output)
		*output = text;
	// Asking for a codec line as well rejects a file in which mkvinfo finds no track to complain
	// about.
	return status == 0 && text.find("Error") == std::string::npos && text.find("Warning") == std::string::npos &&
		text.find("Codec ID") != std::string::npos;
}

} // namespace yrvo::test
