// The column and span drawers, each in nanoseconds per pixel ("per_pixel")
// next to a bare loop of the same addressing and table reads.
// Targets: R_DrawSpan (64 x 64) within 1.3x of the bare packed loop and
// R_DrawSpan_NPO2 within 2x of it; R_DrawTranslucentSpan within 1.3x of the
// bare three-lookup loop; R_DrawColumn and R_DrawTranslucentColumn within
// 1.3x of the bare strided loops; R_DrawSpan_Tilted within 3x of R_DrawSpan;
// the any-size sloped loop with libdivide beside the same loop dividing in
// hardware (the drawers divide in hardware: libdivide measured slower here).
#include <benchmark/benchmark.h>

#include <libdivide.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_draw_local.h"
#include "render/r_main.h"
#include "screen/screen.h"

namespace
{

constexpr int32_t kWidth = 640, kHeight = 400;
constexpr int32_t kRows = 64, kSpanWidth = 512;

// A 640 x 400 screen with its address tables, a 64 x 64 and a 100 x 60
// source, a light table and an asymmetric translucency table.
struct Scene
{
	std::vector<uint8_t> flat64, flat100, bright64, trans;
	std::vector<uint8_t> base;             // 48 light tables, the base ones
	std::vector<const uint8_t *> lightrow; // their 48 entries

	Scene() : flat64(64 * 64), flat100(100 * 60), bright64(64 * 64), trans(256 * 256), base(48 * 256), lightrow(48)
	{
		vid.width = kWidth;
		vid.height = kHeight;
		vid.pitch = kWidth;
		vid.screenbuf = static_cast<uint8_t *>(std::calloc(5, static_cast<std::size_t>(kWidth) * kHeight));
		V_Init();
		for (int32_t x = 0; x < kWidth; x++)
			columnofs[x] = x;
		for (int32_t y = 0; y < kHeight; y++)
			ylookup[y] = screens[0] + y * kWidth;
		topleft = screens[0];
		centerx = kWidth / 2;
		centery = kHeight / 2;
		centeryfrac = centery << FRACBITS;
		fovtan[0] = FRACUNIT;
		for (std::size_t i = 0; i < flat64.size(); i++)
			flat64[i] = static_cast<uint8_t>(i * 7 + i / 64);
		for (std::size_t i = 0; i < bright64.size(); i++)
			bright64[i] = static_cast<uint8_t>(i % 3);
		for (std::size_t i = 0; i < flat100.size(); i++)
			flat100[i] = static_cast<uint8_t>(i * 5 + 3);
		for (std::size_t i = 0; i < trans.size(); i++)
			trans[i] = static_cast<uint8_t>(i / 256 * 3 + i % 256);
		for (std::size_t i = 0; i < base.size(); i++)
			base[i] = static_cast<uint8_t>(255 - i % 256 + i / 256);
		colormaps = base.data();
		for (int level = 0; level < 48; level++)
			lightrow[level] = base.data() + level * 256;
	}
};

Scene &Shared()
{
	static Scene scene;
	return scene;
}

// A span record of a 64 x 64 flat (or the 100 x 60 source), stepping at an angle.
drawspandata_t Span(bool anySize)
{
	Scene &scene = Shared();
	drawspandata_t ds = {};
	ds.colormap = scene.base.data();
	ds.transmap = scene.trans.data();
	ds.source = anySize ? scene.flat100.data() : scene.flat64.data();
	ds.brightmap = scene.bright64.data();
	ds.fullbright = scene.base.data() + 256;
	ds.srcwidth = anySize ? 100 : 64;
	ds.srcheight = anySize ? 60 : 64;
	ds.xshift = 26;
	ds.yshift = 20;
	ds.shiftup = 10;
	ds.ymask = 0xFC0;
	ds.x1 = 64;
	ds.x2 = 64 + kSpanWidth - 1;
	ds.xfrac = 5 << 16;
	ds.yfrac = -(9 << 16);
	ds.xstep = 47000;
	ds.ystep = 13000;
	// A sloped floor seen from above, for the sloped drawers (positions in
	// the source's form).
	const float scale = anySize ? 65536.0f : 65536.0f * 1024.0f;
	ds.sz = {0.0005f, 0.01f, 1.0f};
	ds.su = {scale * 0.05f, scale * 0.002f, scale * 3.0f};
	ds.sv = {scale * 0.001f, scale * 0.04f, scale * 5.0f};
	ds.zeroheight = 64.0f;
	ds.lightrow = scene.lightrow.data();
	return ds;
}

void PerPixel(benchmark::State &state, int64_t pixels)
{
	state.counters["per_pixel"] = benchmark::Counter(static_cast<double>(pixels),
		benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <spanfunc_t Drawer, bool AnySize>
void BM_Span(benchmark::State &state)
{
	drawspandata_t ds = Span(AnySize);
	for (auto _ : state)
		for (int32_t y = 0; y < kRows; y++)
		{
			ds.y = y;
			Drawer(&ds);
			benchmark::ClobberMemory();
		}
	PerPixel(state, kRows * kSpanWidth);
}
BENCHMARK_TEMPLATE(BM_Span, R_DrawSpan, false);
BENCHMARK_TEMPLATE(BM_Span, R_DrawSpan_NPO2, true);
BENCHMARK_TEMPLATE(BM_Span, R_DrawTranslucentSpan, false);
BENCHMARK_TEMPLATE(BM_Span, R_DrawSplat, false);
BENCHMARK_TEMPLATE(BM_Span, R_DrawSpan_Brightmap, false);
BENCHMARK_TEMPLATE(BM_Span, R_DrawSpan_Tilted, false);
BENCHMARK_TEMPLATE(BM_Span, R_DrawSpan_Tilted_NPO2, true);
BENCHMARK_TEMPLATE(BM_Span, R_DrawTranslucentSpan_Tilted, false);

// The flat-row loop reduced to its packed addressing and two table reads,
// with a third (the translucency table over the screen) when Translucent.
template <bool Translucent>
void BM_BareSpanLoop(benchmark::State &state)
{
	const drawspandata_t ds = Span(false);
	for (auto _ : state)
		for (int32_t y = 0; y < kRows; y++)
		{
			uint8_t *dest = ylookup[y] + columnofs[ds.x1];
			uint32_t x = static_cast<uint32_t>(ds.xfrac) << ds.shiftup,
					 v = static_cast<uint32_t>(ds.yfrac) << ds.shiftup;
			const uint32_t xstep = static_cast<uint32_t>(ds.xstep) << ds.shiftup;
			const uint32_t ystep = static_cast<uint32_t>(ds.ystep) << ds.shiftup;
			for (int32_t i = 0; i < kSpanWidth; i++, x += xstep, v += ystep)
			{
				const uint8_t lit = ds.colormap[ds.source[((v >> ds.yshift) & ds.ymask) | (x >> ds.xshift)]];
				dest[i] = Translucent ? ds.transmap[lit * 256 + dest[i]] : lit;
			}
			benchmark::ClobberMemory();
		}
	PerPixel(state, kRows * kSpanWidth);
}
BENCHMARK_TEMPLATE(BM_BareSpanLoop, false);
BENCHMARK_TEMPLATE(BM_BareSpanLoop, true);

// The any-size sloped row's texture loop with one or the other divider.
template <typename Divider>
void BM_SlopedAnySizeLoop(benchmark::State &state)
{
	drawspandata_t ds = Span(true);
	for (auto _ : state)
		for (int32_t y = 0; y < kRows; y++)
		{
			ds.y = y;
			uint8_t *dest = ylookup[y] + columnofs[ds.x1];
			const yrvo::draw::AnySizeIndex<Divider> index(ds.srcwidth, ds.srcheight);
			yrvo::draw::StepSlopedRow(&ds,
				[&](uint32_t u, uint32_t v, int32_t i) { dest[i] = ds.colormap[ds.source[index(u, v)]]; });
			benchmark::ClobberMemory();
		}
	PerPixel(state, kRows * kSpanWidth);
}
BENCHMARK_TEMPLATE(BM_SlopedAnySizeLoop, libdivide::divider<uint32_t>);
BENCHMARK_TEMPLATE(BM_SlopedAnySizeLoop, yrvo::draw::HardwareDivider);

constexpr int32_t kColumns = 256;

drawcolumndata_t Column()
{
	Scene &scene = Shared();
	drawcolumndata_t dc = {};
	dc.colormap = scene.base.data();
	dc.transmap = scene.trans.data();
	dc.source = scene.flat64.data();
	dc.sourcelength = 128;
	dc.wrapheight = 128;
	dc.y1 = 0;
	dc.y2 = kHeight - 1;
	dc.midfrac = 17 << 16;
	dc.step = 40000;
	return dc;
}

template <colfunc_t Drawer>
void BM_Column(benchmark::State &state)
{
	drawcolumndata_t dc = Column();
	for (auto _ : state)
		for (int32_t x = 0; x < kColumns; x++)
		{
			dc.x = x;
			Drawer(&dc);
			benchmark::ClobberMemory();
		}
	PerPixel(state, kColumns * kHeight);
}
BENCHMARK_TEMPLATE(BM_Column, R_DrawColumn);
BENCHMARK_TEMPLATE(BM_Column, R_DrawTranslucentColumn);
BENCHMARK_TEMPLATE(BM_Column, R_Draw2sMultiPatchColumn);

// The column loop reduced to a masked index, two table reads (three when
// Translucent) and a strided write.
template <bool Translucent>
void BM_BareColumnLoop(benchmark::State &state)
{
	const drawcolumndata_t dc = Column();
	for (auto _ : state)
		for (int32_t x = 0; x < kColumns; x++)
		{
			uint8_t *dest = topleft + x;
			auto frac = static_cast<uint32_t>(dc.midfrac + FixedMul((dc.y1 << FRACBITS) - centeryfrac, dc.step));
			for (int32_t y = 0; y < kHeight; y++, dest += kWidth, frac += dc.step)
			{
				const uint8_t lit = dc.colormap[dc.source[(frac >> FRACBITS) & 127]];
				*dest = Translucent ? dc.transmap[lit * 256 + *dest] : lit;
			}
			benchmark::ClobberMemory();
		}
	PerPixel(state, kColumns * kHeight);
}
BENCHMARK_TEMPLATE(BM_BareColumnLoop, false);
BENCHMARK_TEMPLATE(BM_BareColumnLoop, true);

} // namespace
