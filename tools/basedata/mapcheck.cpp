/*
 * Turns map text into a flat list of blocks, checks that the references between blocks hold and
 * that sector outlines close, and has an external node builder add nodes through files in a work
 * directory. Text flows from Tokenizer through ParseTextmap into TextmapBlock lists, which
 * CheckMapGeometry and CountBlocks read. BuildNodes parses the builder's rewritten text the same
 * way, to compare its vertex count with the nodes. It does not call CheckMapGeometry, so a caller
 * who wants the geometry checked has to do that separately. Bad input surfaces as
 * std::runtime_error.
 */
#include "basedata/mapcheck.h"

#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace basedata
{

namespace
{

struct Token
{
	std::string text;
	// Tells a string holding "}" or ";" apart from the punctuation itself, since text has lost its
	// quotes.
	bool quoted = false;
};

class Tokenizer
{
public:
	explicit Tokenizer(const std::string &text) : text_(text) {}

	bool Next(Token &token)
	{
		SkipSpaceAndComments();
		if (pos_ >= text_.size())
			return false;
		token = {};
		const char c = text_[pos_];
		if (c == '"')
		{
			const std::size_t end = text_.find('"', pos_ + 1);
			if (end == std::string::npos)
				throw std::runtime_error("unterminated string in map text");
			token.text = text_.substr(pos_ + 1, end - pos_ - 1);
			token.quoted = true;
			pos_ = end + 1;
		}
		else if (std::strchr("={};", c))
			token.text = text_.substr(pos_++, 1);
		else
		{
			// A word also ends at "/", so a comment may follow it without a space: 64//x gives 64.
			// Signs and dots stay inside, so -64.5 is one token.
			const std::size_t start = pos_;
			while (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
				!std::strchr("={};\"/", text_[pos_]))
				pos_++;
			token.text = text_.substr(start, pos_ - start);
		}
		return true;
	}

private:
	void SkipSpaceAndComments()
	{
		// Loops because a comment may be followed by more space or another comment.
		for (;;)
		{
			while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
				pos_++;
			// compare() throws if pos_ is past the end, so both comment branches clamp to size()
			// when no terminator is found. An unclosed comment swallows the rest of the text.
			if (text_.compare(pos_, 2, "//") == 0)
				pos_ = std::min(text_.find('\n', pos_), text_.size());
			else if (text_.compare(pos_, 2, "/*") == 0)
			{
				const std::size_t end = text_.find("*/", pos_ + 2);
				pos_ = end == std::string::npos ? text_.size() : end + 2;
			}
			else
				return;
		}
	}

	// Held by reference: the string must outlive the tokenizer.
	const std::string &text_;
	std::size_t pos_ = 0;
};

void Expect(Tokenizer &tokens, const char *what)
{
	Token token;
	// At the end of the text the token stays empty, so the message reads: got "".
	if (!tokens.Next(token) || token.quoted || token.text != what)
		throw std::runtime_error(std::string("map text: expected \"") + what + "\", got \"" + token.text + "\"");
}

// Valid results are below count, so count itself can stand for an absent optional field. With
// count 4, "3" gives 3, "4" and "-1" throw, and a missing field gives 4 if not required.
std::size_t Index(const TextmapBlock &block, const std::string &key, std::size_t count, bool required = true)
{
	const auto field = block.fields.find(key);
	if (field == block.fields.end())
	{
		if (required)
			throw std::runtime_error(block.kind + " without " + key);
		return count; // absent
	}
	char *end = nullptr;
	const long value = std::strtol(field->second.c_str(), &end, 10);
	// Text left after the digits is refused too, so "3.0" is not taken as 3.
	if (*end != '\0' || value < 0 || static_cast<std::size_t>(value) >= count)
		throw std::runtime_error(block.kind + " " + key + " " + field->second + " does not exist");
	return static_cast<std::size_t>(value);
}

uint32_t Read32(const Bytes &data, std::size_t at)
{
	if (at + 4 > data.size())
		throw std::runtime_error("WAD file cut short");
	// Little-endian; the top byte is widened first because shifting it as an int could reach the
	// sign bit.
	return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

// A file that cannot be opened gives empty data, which ReadWadLumps then rejects as too short.
Bytes ReadFile(const std::string &path)
{
	Bytes data;
	if (std::FILE *file = std::fopen(path.c_str(), "rb"))
	{
		uint8_t buffer[65536];
		std::size_t n;
		while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
			data.insert(data.end(), buffer, buffer + n);
		std::fclose(file);
	}
	return data;
}

} // namespace

std::vector<TextmapBlock> ParseTextmap(const std::string &text)
{
	std::vector<TextmapBlock> blocks;
	Tokenizer tokens(text);
	Token name;
	while (tokens.Next(name))
	{
		Token next;
		if (!tokens.Next(next))
			throw std::runtime_error("map text ends after \"" + name.text + "\"");
		if (next.text == "=")
		{
			Token value;
			// The result can go unchecked: if the text ends here, Expect fails on the missing
			// semicolon. Top-level assignments are checked for form, then dropped.
			tokens.Next(value);
			Expect(tokens, ";");
			continue;
		}
		if (next.text != "{")
			throw std::runtime_error("map text: expected a block after \"" + name.text + "\"");
		TextmapBlock block{name.text, {}};
		for (;;)
		{
			Token key, value;
			if (!tokens.Next(key))
				throw std::runtime_error("map text ends inside a " + block.kind);
			if (key.text == "}" && !key.quoted)
				break;
			Expect(tokens, "=");
			if (!tokens.Next(value))
				throw std::runtime_error("map text ends inside a " + block.kind);
			Expect(tokens, ";");
			// A repeated key keeps its last value.
			block.fields[key.text] = value.text;
		}
		blocks.push_back(std::move(block));
	}
	return blocks;
}

std::size_t CountBlocks(const std::vector<TextmapBlock> &blocks, const std::string &kind)
{
	std::size_t count = 0;
	for (const TextmapBlock &block : blocks)
		count += block.kind == kind;
	return count;
}

void CheckMapGeometry(const std::vector<TextmapBlock> &blocks)
{
	const std::size_t vertices = CountBlocks(blocks, "vertex");
	const std::size_t sides = CountBlocks(blocks, "sidedef");
	const std::size_t sectors = CountBlocks(blocks, "sector");
	// Sector of each side, in the order of the sidedef blocks, which is how linedefs number them.
	std::vector<std::size_t> side_sector;
	for (const TextmapBlock &block : blocks)
		if (block.kind == "sidedef")
			side_sector.push_back(Index(block, "sector", sectors));
	// Each sector's edges, seen from inside, must leave every vertex as often
	// as they reach it: then they close into loops.
	std::vector<std::map<std::size_t, int>> balance(sectors);
	for (const TextmapBlock &block : blocks)
	{
		if (block.kind != "linedef")
			continue;
		const std::size_t v1 = Index(block, "v1", vertices), v2 = Index(block, "v2", vertices);
		const std::size_t front = Index(block, "sidefront", sides);
		const std::size_t back = Index(block, "sideback", sides, false);
		balance[side_sector[front]][v1]++;
		balance[side_sector[front]][v2]--;
		if (back != sides)
		{
			balance[side_sector[back]][v2]++;
			balance[side_sector[back]][v1]--;
		}
	}
	for (std::size_t sector = 0; sector < sectors; sector++)
	{
		if (balance[sector].empty())
			throw std::runtime_error("sector " + std::to_string(sector) + " has no lines");
		for (const auto &[vertex, count] : balance[sector])
			if (count != 0)
				throw std::runtime_error("the lines of sector " + std::to_string(sector) + " do not close at vertex " +
					std::to_string(vertex));
	}
}

std::vector<std::pair<std::string, Bytes>> ReadWadLumps(const Bytes &wad)
{
	// The length test comes first so that memcmp stays inside the data.
	if (wad.size() < 12 || (std::memcmp(wad.data(), "PWAD", 4) != 0 && std::memcmp(wad.data(), "IWAD", 4) != 0))
		throw std::runtime_error("not a WAD file");
	const uint32_t count = Read32(wad, 4), directory = Read32(wad, 8);
	std::vector<std::pair<std::string, Bytes>> lumps;
	for (uint32_t i = 0; i < count; i++)
	{
		// Computed in std::size_t so that a large index is not multiplied in 32 bits. With the
		// directory at 12, entry 2 starts at 44.
		const std::size_t entry = directory + static_cast<std::size_t>(i) * 16;
		const uint32_t offset = Read32(wad, entry), size = Read32(wad, entry + 4);
		if (entry + 16 > wad.size() || static_cast<std::size_t>(offset) + size > wad.size())
			throw std::runtime_error("WAD lump outside the file");
		const char *name = reinterpret_cast<const char *>(wad.data() + entry + 8);
		// A name of eight characters has no terminating zero, hence strnlen.
		lumps.emplace_back(std::string(name, strnlen(name, 8)),
			Bytes(wad.begin() + offset, wad.begin() + offset + size));
	}
	return lumps;
}

BuiltMap BuildNodes(const std::string &mapname, const std::string &textmap, const std::string &nodebuilder,
	const std::string &work_dir)
{
	const std::string in = work_dir + "/" + mapname + "-in.wad", out = work_dir + "/" + mapname + "-nodes.wad";
	const std::string log = work_dir + "/" + mapname + "-nodes.log";
	yrvo::fixtures::WriteBytes(in, yrvo::fixtures::MapWad(mapname, {{"TEXTMAP", yrvo::fixtures::ToBytes(textmap)}}));
	// An output left from an earlier run must not pass for this one's.
	std::remove(out.c_str());
	// Without -z or -Z the nodes of a text map come out uncompressed.
	const std::string command = "'" + nodebuilder + "' -q -t -m " + mapname + " -o '" + out + "' '" + in + "' >'" +
		log + "' 2>&1";
	const int status = std::system(command.c_str());
	// Read and deleted before the status is tested, so the log's text reaches the error message
	// and the file is gone either way. The input WAD stays behind on failure.
	const Bytes said = ReadFile(log);
	std::remove(log.c_str());
	if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		throw std::runtime_error(
			"the node builder failed on " + mapname + ": " + command + "\n" + std::string(said.begin(), said.end()));

	BuiltMap map;
	for (auto &[name, data] : ReadWadLumps(ReadFile(out)))
	{
		if (name == "TEXTMAP")
			map.textmap = std::move(data);
		else if (name == "ZNODES")
			map.znodes = std::move(data);
	}
	std::remove(in.c_str());
	std::remove(out.c_str());
	// The eight bytes cover the four-byte tag and the vertex count read below.
	if (map.textmap.empty() || map.znodes.size() < 8)
		throw std::runtime_error("the node builder left no TEXTMAP or ZNODES for " + mapname);
	if (std::memcmp(map.znodes.data(), "XGLN", 4) != 0 && std::memcmp(map.znodes.data(), "XGL3", 4) != 0)
		throw std::runtime_error("ZNODES of " + mapname + " are not uncompressed extended GL nodes");
	// Counts the vertices in the text the builder returned, not in the textmap argument, because
	// the two returned lumps have to agree with each other.
	const std::string rewritten(map.textmap.begin(), map.textmap.end());
	const std::size_t vertices = CountBlocks(ParseTextmap(rewritten), "vertex");
	if (Read32(map.znodes, 4) != vertices)
		throw std::runtime_error("ZNODES of " + mapname + " count " + std::to_string(Read32(map.znodes, 4)) +
			" original vertices, TEXTMAP has " + std::to_string(vertices));
	return map;
}

} // namespace basedata
