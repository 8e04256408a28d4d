// The roll of a view against a bare gather through the same table plus one
// block copy, and the level interpolators against writing the same blended
// values into a plain array.
// Targets: R_ApplyViewMorph of a rolled 1920 x 1080 view within 1.5x of the
// gather; applying and restoring 5,000 plane interpolators within 2x of the
// plain writes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/z_zone.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "world/r_defs.h"

namespace
{

constexpr int32_t kWidth = 1920, kHeight = 1080;

// A 1920 x 1080 screen rolled by about 20 degrees.
class RolledScreen
{
public:
	RolledScreen() : buffer_(static_cast<std::size_t>(kWidth) * kHeight * 5)
	{
		vid.width = kWidth;
		vid.height = kHeight;
		vid.bytesperpixel = 1;
		vid.pitch = kWidth;
		vid.screenbuf = buffer_.data();
		V_Init();
		for (std::size_t i = 0; i < buffer_.size(); i++)
			buffer_[i] = static_cast<uint8_t>(i * 31 + i / kWidth);
		viewroll = 455u << ANGLETOFINESHIFT;
		R_CheckViewMorph(0);
	}
	~RolledScreen()
	{
		vid.screenbuf = nullptr;
		V_Init();
	}

private:
	std::vector<uint8_t> buffer_;
};

void BM_ApplyViewMorph(benchmark::State &state)
{
	RolledScreen screen;
	for (auto _ : state)
	{
		R_ApplyViewMorph(0);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ApplyViewMorph);

void BM_GatherAndCopy(benchmark::State &state)
{
	RolledScreen screen;
	const int32_t *map = viewmorph[0].remap;
	uint8_t *view = screens[0];
	uint8_t *work = screens[4];
	const std::size_t count = static_cast<std::size_t>(kWidth) * kHeight;
	for (auto _ : state)
	{
		for (std::size_t i = 0; i < count; i++)
			work[i] = view[map[i]];
		std::memcpy(view, work, count);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_GatherAndCopy);

constexpr int kPlanes = 5000;

// 5,000 sectors whose floors rose by 8 in the last tic.
class MovingFloors
{
public:
	MovingFloors() : sectors_(kPlanes)
	{
		R_InitializeLevelInterpolators();
		for (sector_t &sector : sectors_)
			R_CreateInterpolator_SectorPlane(nullptr, &sector, false);
		for (std::size_t i = 0; i < sectors_.size(); i++)
			sectors_[i].floorheight = static_cast<fixed16_t>(i + 8) << FRACBITS;
		R_UpdateLevelInterpolators();
	}
	~MovingFloors()
	{
		Z_FreeTags(ZT_LEVEL, ZT_LEVEL);
		R_InitializeLevelInterpolators();
	}

private:
	std::vector<sector_t> sectors_;
};

void BM_ApplyAndRestoreInterpolators(benchmark::State &state)
{
	MovingFloors floors;
	for (auto _ : state)
	{
		R_ApplyLevelInterpolators(FRACUNIT / 3);
		R_RestoreLevelInterpolators();
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_ApplyAndRestoreInterpolators);

void BM_BlendIntoArray(benchmark::State &state)
{
	std::vector<fixed16_t> oldheights(kPlanes), newheights(kPlanes), heights(kPlanes);
	for (int i = 0; i < kPlanes; i++)
	{
		oldheights[i] = i << FRACBITS;
		newheights[i] = (i + 8) << FRACBITS;
	}
	for (auto _ : state)
	{
		for (int i = 0; i < kPlanes; i++)
			heights[i] = oldheights[i] + FixedMul(FRACUNIT / 3, newheights[i] - oldheights[i]);
		for (int i = 0; i < kPlanes; i++)
			heights[i] = newheights[i];
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_BlendIntoArray);

} // namespace
