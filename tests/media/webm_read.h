// A WebM file as libwebm's parser reads it, and as mkvinfo judges it: the
// header, the tracks, every block in file order with its absolute time, the
// cues and where the clusters start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace yrvo::test
{

struct WebmRead
{
	struct Track
	{
		uint64_t number = 0, type = 0;
		std::string codec_id;
		std::vector<uint8_t> codec_private;
		uint64_t width = 0, height = 0, channels = 0;
		double sample_rate = 0;
	};
	struct Block
	{
		uint64_t track;
		int64_t time_ms;
		bool key;
		std::vector<uint8_t> data;
	};
	struct Cue
	{
		uint64_t time, track, cluster_position;
	};

	bool parsed = false; // the whole file parsed without an error
	std::string doc_type;
	uint64_t timecode_scale = 0;
	double duration = -1;
	uint64_t segment_data = 0; // file offset of the segment's first child
	uint64_t segment_size = 0;
	uint64_t file_size = 0;
	std::vector<Track> tracks;
	std::vector<Block> blocks;
	std::vector<Cue> cues;
	std::vector<uint64_t> cluster_positions; // relative to segment_data
	std::vector<uint64_t> seek_ids;

	const Track *track_of_type(uint64_t type) const;
	std::vector<Block> blocks_of(uint64_t track) const;
};

WebmRead ReadWebm(const std::filesystem::path &path);
// mkvinfo's verdict: true when it exits 0 and reports no error or warning.
bool MkvinfoAccepts(const std::filesystem::path &path, std::string *output = nullptr);

} // namespace yrvo::test
