// A scratch archive with one 256 x 256 composite texture "BIG" of four opaque
// 128 x 128 patches, loaded as start-up loads archives, for the benchmarks of
// texture composition; removed with the object.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "fixtures/texture_builder.h"
#include "resources/bench_setup.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"

class BenchCompositeArchive
{
public:
	BenchCompositeArchive()
	{
		using namespace yrvo::fixtures;
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		const std::string path = (root_ / "tex.wad").string();
		IndexedPicture picture{128, 128, 0, 0, std::vector<int16_t>(128 * 128)};
		for (std::size_t i = 0; i < picture.pixels.size(); i++)
			picture.pixels[i] = static_cast<int16_t>(i % 255);
		WadBuilder()
			.Lump("QUARTER", PatchLump(picture))
			.Lump("TEXTURES",
				TexturesLump({{"BIG", 256, 256,
					{{"QUARTER", 0, 0}, {"QUARTER", 128, 0}, {"QUARTER", 0, 128}, {"QUARTER", 128, 128}}}}))
			.Write(path);
		Quietly([&] {
			W_InitFile(path.c_str(), true, true);
			R_LoadTextures();
		});
	}
	~BenchCompositeArchive()
	{
		R_FreeTextures();
		W_Shutdown();
		std::filesystem::remove_all(root_);
	}
	BenchCompositeArchive(const BenchCompositeArchive &) = delete;
	BenchCompositeArchive &operator=(const BenchCompositeArchive &) = delete;

private:
	std::filesystem::path root_;
};
