// Writes the seed corpus of fuzz_replay_cmptime: replay headers up to their
// time slots, made here as the recorder lays them out.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "game/g_demo.h"
#include "seed_main.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// Lays out replay headers byte by byte and writes them as seeds. Header appends the fields in file
// order through the little-endian helpers U16 and U32 and the zero-terminated Text, so moving one
// call shifts the fields after it. WriteSeeds varies the format number, flags and counts.
void U16(Bytes &b, uint16_t v)
{
	b.push_back(static_cast<uint8_t>(v));
	b.push_back(static_cast<uint8_t>(v >> 8));
}

void U32(Bytes &b, uint32_t v)
{
	U16(b, static_cast<uint16_t>(v));
	U16(b, static_cast<uint16_t>(v >> 16));
}

void Text(Bytes &b, const std::string &text)
{
	b.insert(b.end(), text.begin(), text.end());
	b.push_back(0);
}

Bytes Header(uint16_t format, uint16_t flags, int files, int skins)
{
	Bytes b(DEMOMAGIC, DEMOMAGIC + sizeof DEMOMAGIC);
	b.insert(b.end(), {2, 3});
	U16(b, format);
	b.resize(b.size() + 64 + 16);
	b.insert(b.end(), {'P', 'L', 'A', 'Y'});
	Text(b, "MAP01");
	b.resize(b.size() + 16);
	U16(b, flags);
	Text(b, "Race");
	b.push_back(3);
	// The count is stored in one byte but the loop uses the full int, so files must stay within
	// 255; the same holds for skins.
	b.push_back(static_cast<uint8_t>(files));
	for (int i = 0; i < files; i++)
	{
		Text(b, "addon" + std::to_string(i) + ".pk3");
		b.resize(b.size() + 16);
	}
	b.push_back(static_cast<uint8_t>(skins));
	// The added bytes are zeros: 3 skins give 3 * 22 + 32 = 98.
	b.resize(b.size() + skins * 22 + 32);
	// The time precedes the lap, each written only under its flag; 2922 becomes 6A 0B 00 00.
	if (flags & DF_TIMEATTACK)
		U32(b, 2922);
	if (flags & DF_BESTLAP)
		U32(b, 900);
	return b;
}

void WriteSeeds(const std::filesystem::path &folder)
{
	const auto write = [&](const char *name, const Bytes &b) {
		std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), b.size());
	};
	write("time", Header(13, DF_TIMEATTACK | DF_GHOST, 0, 1));
	write("timelap", Header(13, DF_TIMEATTACK | DF_BESTLAP | DF_GHOST, 2, 3));
	write("format9", Header(9, DF_SPBATTACK | DF_GHOST, 1, 0));
	write("multiplayer", Header(13, DF_MULTIPLAYER | DF_GHOST, 0, 2));
}

} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
