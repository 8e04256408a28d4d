// Fuzz target: the model list "models.dat" of the scratch home folder, read
// into the sprite and skin tables.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "hardware/hw_model.h"
#include "info/info.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console(); // the scratch folder becomes the home folder the list is read from
	fuzz_write_file("models.dat", data, size);
	HWR_InitModels();
	for (std::size_t sprite = 0; sprite < 8; sprite++)
		HWR_AddSpriteModel(sprite);
	HWR_ResetModels();
	return 0;
}

#else

#include <string>
#include <vector>

#include "fixtures/archive_builder.h"

namespace
{

using namespace yrvo::fixtures;

void WriteSeeds(const std::filesystem::path &folder)
{
	const std::string sprite = sprnames[1];
	const std::vector<std::string> seeds = {
		sprite + " model.md2 1.0 0.0\n" + sprnames[2] + " other.md3 0.5 2\n",
		"PLAYERrunner player.md2 1 0\n" + sprite + " late.md2 1 0\n",
		sprite + " ../outside.md2 1 0\n",
		sprite + " short.md2 1\n" + sprnames[3] + " never.md2 1 0\n",
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), Bytes(seeds[i].begin(), seeds[i].end()));
}

} // namespace

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
