// Checks and node building for the base data set's maps.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"

namespace basedata
{

using yrvo::fixtures::Bytes;

// One block of a map text: its kind ("vertex", "linedef" ...) and its fields
// with their values as written (strings without their quotes).
struct TextmapBlock
{
	std::string kind;
	std::map<std::string, std::string> fields;
};

// Reads the blocks of a map text; throws std::runtime_error on text that is
// not a plain list of "key = value;" statements and blocks.
std::vector<TextmapBlock> ParseTextmap(const std::string &text);

std::size_t CountBlocks(const std::vector<TextmapBlock> &blocks, const std::string &kind);

// Throws std::runtime_error naming the first fault: a line whose vertex or
// side does not exist, a side whose sector does not exist, or a sector whose
// lines do not close into loops.
void CheckMapGeometry(const std::vector<TextmapBlock> &blocks);

struct BuiltMap
{
	Bytes textmap;
	Bytes znodes;
};

// Runs the node builder on the map and takes back its TEXTMAP and ZNODES.
// Throws unless ZNODES is uncompressed extended GL nodes whose original
// vertex count is the map text's vertex count. work_dir holds the files.
BuiltMap BuildNodes(const std::string &mapname, const std::string &textmap, const std::string &nodebuilder,
	const std::string &work_dir);

// The lumps of a WAD file in order.
std::vector<std::pair<std::string, Bytes>> ReadWadLumps(const Bytes &wad);

} // namespace basedata
