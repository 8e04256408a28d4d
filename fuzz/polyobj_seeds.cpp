// Writes the seed corpus of fuzz_polyobj into the folder given: a square
// with its spot and anchor under each special, a parent pair, an open outline.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "app/d_hooks.h"
#include "seed_main.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// Outline: id, parent, flags, translucency, bits (closing, start line, points - 2), points.
Bytes Square(int8_t id, int8_t parent, uint8_t bits = 2)
{
	return {static_cast<uint8_t>(id), static_cast<uint8_t>(parent), 0, 0, bits, 20, 20, 52, 20, 52, 52, 20, 52};
}

void Write(const std::filesystem::path &file, const Bytes &bytes)
{
	std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

} // namespace

void WriteSeeds(const std::filesystem::path &folder)
{
	for (uint8_t special = 0; special < 8; special++)
	{
		Bytes input = {0};
		const Bytes square = Square(1, 1);
		input.insert(input.end(), square.begin(), square.end());
		input.insert(input.end(), {2, 0, 100, 100, 1, 1, 36, 36, 1}); // a spot and an anchor for id 1
		input.insert(input.end(), {special, 1, 16, 90, 40, 7});       // id 1, then small arguments
		input.insert(input.end(), {0, 0, 0});
		Write(folder / ("special" + std::to_string(special)), input);
	}
	Bytes pair = {1};
	for (const Bytes &o : {Square(1, 2), Square(2, 1)})
		pair.insert(pair.end(), o.begin(), o.end());
	pair.insert(pair.end(), {4, 0, 60, 60, 1, 1, 36, 36, 1, 0, 160, 160, 2, 1, 36, 36, 2});
	pair.insert(pair.end(), {3, 1, 24, 90, 0, 0, 0, 0, 0});
	Write(folder / "parents", pair);
	Bytes open = {0};
	const Bytes square = Square(3, 3, 3);
	open.insert(open.end(), square.begin(), square.end());
	open.insert(open.end(), {1, 0, 100, 100, 3});
	Write(folder / "open", open);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
