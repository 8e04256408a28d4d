// The legacy renderer's composition of a wall texture into an RGBA image
// against the software renderer's composition of the same texture (a 256 x
// 256 composite of four opaque 128 x 128 patches), in the same run.
//   within 2x
#include <benchmark/benchmark.h>

#include "bench_composite.h"
#include "core/z_zone.h"
#include "fixtures/picture_builder.h"
#include "hardware/hw_defs.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"

namespace
{

// The archive with the test palette as the game's and RGBA images.
class Composite
{
public:
	Composite()
	{
		const yrvo::fixtures::Bytes bytes = yrvo::fixtures::TestPalette();
		for (int i = 0; i < 256; i++)
			palette_[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2], 0xFF};
		pMasterPalette = pLocalPalette = palette_;
		patchformat = textureformat = GLTEX_RGBA;
	}

private:
	BenchCompositeArchive archive_;
	RGBA_t palette_[256];
};

Composite &Archive()
{
	static Composite composite;
	return composite;
}

void BM_LegacyGenerateTexture(benchmark::State &state)
{
	Archive();
	gltexture_t record = {};
	for (auto _ : state)
	{
		HWR_GenerateTexture(0, &record, true);
		benchmark::DoNotOptimize(record.mipmap.data);
	}
	Z_Free(record.mipmap.data);
	Z_Free(record.mipmap.remap);
}
BENCHMARK(BM_LegacyGenerateTexture);

void BM_GenerateTexture(benchmark::State &state)
{
	Archive();
	for (auto _ : state)
	{
		if (texturecache[0])
			Z_Free(texturecache[0]);
		benchmark::DoNotOptimize(R_GenerateTexture(0));
	}
}
BENCHMARK(BM_GenerateTexture);

} // namespace
