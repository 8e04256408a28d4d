// Writes the seed corpus of udmf_fuzz into the folder given: maps from the
// test fixture builder, well-formed and malformed.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fixtures/textmap_writer.h"
#include "seed_main.h"

void WriteSeeds(const std::filesystem::path &folder)
{
	using Q = TextmapWriter;

	// Starts from the plain room and adds optional fields. Values go in as raw text, so a string
	// needs Quote while numbers and true stay bare.
	Q full = Q::Room().Version(1);
	full.Set("sector", 0, "moreids", Q::Quote("1 2 3"));
	full.Set("sector", 0, "lightcolor", "16744448");
	// Coefficients 0, 0, 1, 0 describe the level plane z = 0.
	full.Set("sector", 0, "floorplane_a", "0").Set("sector", 0, "floorplane_b", "0");
	full.Set("sector", 0, "floorplane_c", "1").Set("sector", 0, "floorplane_d", "0");
	full.Set("sector", 0, "rotationfloor", "45.5").Set("sector", 0, "user_speed", "1.5");
	full.Set("linedef", 0, "twosided", "true").Set("linedef", 0, "sideback", "1");
	full.Block("thing", {{"type", "1"}, {"arg3", "7"}, {"stringarg0", Q::Quote("s")}, {"user_t", "true"}});

	// The first two are well-formed. The others stop the parser at a field without value, an open
	// comment, a block name without braces, an unclosed block and a lone keyword.
	const std::vector<std::string> seeds = {
		Q::Room().Text(),
		full.Text(),
		Q::Room().Raw("thing { type = 5; angle }").Text(),
		Q::Room().Raw("/* open").Text(),
		Q::Room().Raw("thing").Text(),
		Q::Room().Raw("sector {").Text(),
		"namespace",
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		std::ofstream(folder / ("seed" + std::to_string(i) + ".txt"), std::ios::binary) << seeds[i];
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}
