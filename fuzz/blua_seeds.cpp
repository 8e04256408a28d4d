// Writes the seed corpus of the script targets into the folder given: the
// scripts the script tests run on both this interpreter and the reference one.
#include <filesystem>
#include "app/d_hooks.h"
#include "seed_main.h"

void WriteSeeds(const std::filesystem::path &folder)
{
	for (const char *source : {YRVO_SCRIPT_SEEDS_A, YRVO_SCRIPT_SEEDS_B})
		for (const auto &entry : std::filesystem::directory_iterator(source))
			std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
				std::filesystem::copy_options::overwrite_existing);
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
