// The replay browser's favourites file as the browser opens it over a folder
// of two replays: read, asked about, toggled and written back. With
// YRVO_FUZZ_SEEDS the same source writes the starting corpus, built by the
// tests' fixture builder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fixtures/favorites_builder.h"

#ifdef YRVO_FUZZ_SEEDS
#include "seed_main.h"

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, [](const std::filesystem::path &folder) {
		using yrvo::fixtures::FavoritesFile;
		const std::string seeds[] = {
			FavoritesFile({"v2.3/a.lmp"}),
			FavoritesFile({"v2.3/b.lmp", "v2.3/a.lmp", "v1.0/gone.lmp"}, "\"theme\":{\"colour\":[1,2,3]}"),
			FavoritesFile({}, "\"favorites2\":null"),
			"[\"v2.3/a.lmp\"]",
			"{\"favorites\":{\"v2.3/a.lmp\":true}}",
		};
		int n = 0;
		for (const std::string &seed : seeds)
			std::ofstream(folder / ("seed" + std::to_string(n++)), std::ios::binary) << seed;
	});
}
#else
#include "fuzz_support.h"
#include "menus/k_menu_blztv_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	namespace fs = std::filesystem;
	const fs::path root = fs::path(fuzz_home()) / "online";
	static const bool made = [&] {
		fs::create_directories(root / "v2.3");
		std::ofstream(root / "v2.3" / "a.lmp") << "a";
		std::ofstream(root / "v2.3" / "b.lmp") << "b";
		return true;
	}();
	(void)made;
	std::ofstream(root / "favorites.json", std::ios::binary | std::ios::trunc)
		.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
	yrvo::menus::blz_tv::BlzTVData browser(root);
	browser.open(0);
	for (std::size_t i = 0; i < browser.replay_count(); i++)
		browser.favorite(i);
	browser.toggle_favorite(0);
	browser.toggle_favorite(0);
	return 0;
}
#endif
