// Writes a small starting corpus for every fuzz target into <folder>/<target>/,
// built by the engine's own writers where there is one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <zlib.h>

#include "app/d_hooks.h"
#include "console/command.h"
#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "fuzz_support.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace
{
// Set once by main from the command line before any seeds are written; seed() builds each path
// from it.
fs::path root;

// Writes one corpus file at root/target/name, creating folders as needed and replacing a file of
// the same name. A failed open or a short write ends the whole program with status 1, so a run
// that returns 0 got past each of those checks.
void seed(const char *target, const std::string &name, const Bytes &bytes)
{
	fs::create_directories(root / target);
	std::FILE *f = std::fopen((root / target / name).c_str(), "wb");
	if (!f || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()))
		std::exit(1);
	std::fclose(f);
}

// A prefix of -1 adds nothing, so 0 stays usable as a real leading byte: text("a", 0) gives the
// two bytes 0 and 'a'.
Bytes text(const std::string &s, int prefix = -1)
{
	Bytes b;
	if (prefix >= 0)
		b.push_back(static_cast<uint8_t>(prefix));
	b.insert(b.end(), s.begin(), s.end());
	return b;
}

// Compresses in one pass. zlib reads the wrapper from window_bits: 15 gives a zlib stream, 31 (15
// + 16) a gzip stream and -15 raw deflate data without header or checksum.
Bytes deflated(const std::string &plain, int window_bits)
{
	z_stream z{};
	if (deflateInit2(&z, 6, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
		std::exit(1);
	// The single Z_FINISH call below has no loop to supply more output space, so the buffer must
	// hold the whole stream. The 128 spare bytes leave room for the wrapper and for short text
	// that hardly shrinks.
	Bytes out(plain.size() + 128);
	z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.data()));
	z.avail_in = static_cast<uInt>(plain.size());
	z.next_out = out.data();
	z.avail_out = static_cast<uInt>(out.size());
	deflate(&z, Z_FINISH);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

void command_seeds()
{
	const char *lines[] = {"echo hi \"a b\" // note\n", "alias g \"echo $1 done\"; g x\n", "alias d \"d;d\"\nd\n",
		"choose \"echo a\" \"echo b\"\nchooseweighted \"echo a\" 2 \"echo b\" 1\n", "toggle cheats\nadd maxplayers 2\n",
		"wait 2; echo later\n", "bind k \"echo key\"\nreset maxplayers\n",
		"help maxplayers\nexec missing.cfg -noerror\n"};
	int n = 0;
	for (const char *line : lines)
	{
		// Only the second call advances n, so line0 and script0 hold the same text and differ just
		// in their leading byte.
		seed("command_text", "line" + std::to_string(n), text(line, 0));
		seed("command_text", "script" + std::to_string(n++), text(line, 1));
	}
	seed("config_file", "plain", text("execversion \"4\"\ncheats \"On\"\nmaxplayers \"5\"\nshout_name \"x\"\n", 0));
	seed("config_file", "client", text("shout_name \"mine\"\nmaxplayers 3\n", 1));
	seed("config_file", "netgame", text("shout_name \"mine\"\n", 3));
}

// Changes two shared console variables for the snapshots and puts their defaults back at the end,
// so the seeds written afterwards do not depend on them.
void netvar_seeds()
{
	CV_Set(&cv_shoutname, "Seed");
	CV_Set(&cv_maxplayers, "5");
	for (bool replay : {false, true})
	{
		Bytes snapshot(4096);
		uint8_t *p = snapshot.data();
		// The call moves p past what it wrote, so the distance from the start of the buffer is the
		// snapshot's length.
		if (!CV_SaveVars(&p, snapshot.data() + snapshot.size(), replay))
			std::exit(1);
		snapshot.resize(static_cast<size_t>(p - snapshot.data()));
		for (uint8_t mode : {0x00, 0x04, 0x0C, 0x10})
		{
			// The modes leave the two low bits clear, so adding 1 or 2 cannot collide with them:
			// mode 0x0C with a replay gives 0x0E. File names carry the mode in decimal, so 0x10
			// becomes snapshot16.
			Bytes input = {static_cast<uint8_t>(mode | (replay ? 2 : 1)), 0};
			input.insert(input.end(), snapshot.begin(), snapshot.end());
			seed("netvars", std::string(replay ? "replay" : "snapshot") + std::to_string(mode), input);
		}
	}
	Bytes record(64);
	// The builder returns the payload's length, which trims the 64-byte buffer to the bytes used.
	record.resize(CV_BuildNetVarPayload(&cv_maxplayers, "7", false, record.data(), record.size()));
	for (uint8_t player : {0, 3})
	{
		Bytes input = {0, player};
		input.insert(input.end(), record.begin(), record.end());
		seed("netvars", "record" + std::to_string(player), input);
	}
	// A client in configuration-load mode loading an empty snapshot.
	seed("netvars", "config_load", {0x0D, 0x00, 0x00, 0x00});
	CV_Set(&cv_shoutname, cv_shoutname.defaultvalue);
	CV_Set(&cv_maxplayers, cv_maxplayers.defaultvalue);
}

// A needed-file entry: sent on request, its size, name and digest.
Bytes file_entry(const std::string &name, uint32_t size)
{
	// The size goes low byte first: 3000 is 0x0BB8 and becomes B8 0B 00 00.
	Bytes entry = {0x11, static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size >> 16),
		static_cast<uint8_t>(size >> 24)};
	entry.insert(entry.end(), name.begin(), name.end());
	entry.push_back(0);
	entry.insert(entry.end(), 16, 0xAB);
	return entry;
}

// Puts a 16-bit length, low byte first, before the chunk, so a chunk must stay below 65536 bytes.
// A 435-byte chunk starts with B3 01.
void put_chunk(Bytes &out, const Bytes &chunk)
{
	out.push_back(static_cast<uint8_t>(chunk.size()));
	out.push_back(static_cast<uint8_t>(chunk.size() >> 8));
	out.insert(out.end(), chunk.begin(), chunk.end());
}

// A joining client's list: a server's information that says more follow, the
// file-list answer with the rest, then a first fragment of the first file.
void file_list_seed()
{
	constexpr std::size_t kFixedPart = 404, kFlagsAt = 53, kFileCountAt = 54;
	Bytes info(kFixedPart, 0);
	info[0] = 255;
	info[kFlagsAt] = 0x20;
	info[kFileCountAt] = 1;
	const Bytes first = file_entry("first.wad", 3000), second = file_entry("second.wad", 20);
	info.insert(info.end(), first.begin(), first.end());
	Bytes answer = {1, 0, 0, 0, 1, 0};
	answer.insert(answer.end(), second.begin(), second.end());
	Bytes input = {0x05};
	put_chunk(input, info);
	put_chunk(input, answer);
	// B8 0B 00 00 is 3000, the size given to first.wad above, so change both together.
	const Bytes fragment = {0, 0xB8, 0x0B, 0, 0, 1, 0, 0, 0, 0, 0xE8, 0x03, 'a', 'b', 'c'};
	// Unlike the two chunks before it, the fragment has a one-byte length and must stay below 256
	// bytes; here it is 15.
	input.push_back(static_cast<uint8_t>(fragment.size()));
	input.insert(input.end(), fragment.begin(), fragment.end());
	seed("file_transfer", "joining_list", input);
}

void other_seeds()
{
	seed("response_file", "plain", text("-file \"my map.wad\" +echo hi\n"));
	seed("response_file", "password", text("-password hunter2 -connect example"));
	seed("response_file", "quoted", text("\"x\ny\" z \"open"));
	seed("tokenizers", "definition", text("thing { name = \"Ring\"; radius = 16, flags = 3 } // end\n/* block */ x;"));
	seed("tokenizers", "open_comment", text("a /* never closed"));
	seed("base64", "text", text("aGVsbG8gd29ybGQ="));
	seed("base64", "bytes", Bytes{0, 1, 2, 0xFF, 0x80, '=', '+', '/'});
	const std::string plain = "The quick brown fox jumps over the lazy dog, again and again and again.";
	Bytes zlib = deflated(plain, 15), gzip = deflated(plain, 31), raw = deflated(plain, -15);
	// The leading byte is added after compression, so it stands outside the stream.
	zlib.insert(zlib.begin(), 0x10);
	gzip.insert(gzip.begin(), 0x00);
	raw.insert(raw.begin(), 0x05);
	seed("inflate", "zlib", zlib);
	seed("inflate", "gzip", gzip);
	seed("inflate", "raw", raw);
	seed("joined_ips", "list", text("192.168.1.2;Home server\n10.0.0.1\n;;odd;line\n"));
	file_list_seed();
}
} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
		return 2;
	}
	root = argv[1];
	fuzz_start_console();
	command_seeds();
	netvar_seeds();
	other_seeds();
	return 0;
}
