// The span drawers: one screen row of a floor, ceiling, 3D-floor plane or
// floor sprite. One template per row kind (flat or sloped), with the pixel
// operation, the brightmap and the source's size class as its parameters.

#include <algorithm>
#include <cstdint>

#include "core/m_assert.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_draw_local.h"
#include "render/r_main.h"
#include "screen/screen.h"

namespace
{

using yrvo::draw::StepIntoRange;
using yrvo::draw::StepsInRange;
using yrvo::draw::StepSlopedRow;
using yrvo::draw::TruncToU32;
using yrvo::draw::WrapPosition;

enum class SpanOp
{
	Plain,
	Translucent,
	Splat,            // texel 255 keeps the screen pixel
	TranslucentSplat, // the same, blended
	Sprite,           // 16-bit texels: below 256 keeps the screen pixel, else translated
	TranslucentSprite,
	Water, // blended over the background copy in screen 1
};

enum class Size
{
	PowerOfTwo,
	Any,
};

// The sloped row's per-pixel light rows: the widest view's columns.
constexpr int32_t kMaxSpanColumns = 1920;
// Light tables in a sloped plane's light row.
constexpr int32_t kSlopeLightLevels = 48;

constexpr bool IsSprite(SpanOp op)
{
	return op == SpanOp::Sprite || op == SpanOp::TranslucentSprite;
}

// The tables a span reads, held apart from the record: writes to the
// screen's bytes could otherwise change the record's pointers as far as the
// compiler knows, and it would reload them every pixel.
struct SpanTables
{
	const uint8_t *source, *brightmap, *fullbright, *translation, *transmap;
	explicit SpanTables(const drawspandata_t *ds)
		: source(ds->source), brightmap(ds->brightmap), fullbright(ds->fullbright), translation(ds->translation),
		  transmap(ds->transmap)
	{
	}
};

// One texel onto the screen pixel, lit through light (or fullbright where
// the brightmap marks the texel).
template <SpanOp Op, bool Brightmap>
inline void PutTexel(const SpanTables &t, const uint8_t *light, uint8_t *dest, const uint8_t *background,
	uint32_t index)
{
	uint8_t lit;
	if constexpr (IsSprite(Op))
	{
		const uint16_t texel = reinterpret_cast<const uint16_t *>(t.source)[index];
		if (texel < 256)
			return;
		if constexpr (Brightmap)
		{
			const uint16_t bright = reinterpret_cast<const uint16_t *>(t.brightmap)[index];
			if (bright >= 256 && (bright & 0xFF) == 0)
				light = t.fullbright;
		}
		lit = light[t.translation[texel & 0xFF]];
	}
	else
	{
		const uint8_t texel = t.source[index];
		if constexpr (Op == SpanOp::Splat || Op == SpanOp::TranslucentSplat)
			if (texel == 255)
				return;
		if constexpr (Brightmap)
			if (t.brightmap[index] == 0)
				light = t.fullbright;
		lit = light[texel];
	}
	if constexpr (Op == SpanOp::Water)
		*dest = t.transmap[lit * 256 + *background];
	else if constexpr (Op == SpanOp::Translucent || Op == SpanOp::TranslucentSplat || Op == SpanOp::TranslucentSprite)
		*dest = t.transmap[lit * 256 + *dest];
	else
		*dest = lit;
}

uint8_t *RowStart(const drawspandata_t *ds)
{
	return ylookup[ds->y] + columnofs[ds->x1];
}

// The background copy behind the row's first pixel, bgrowofs rows away.
const uint8_t *WaterBackground(const drawspandata_t *ds)
{
	return screens[1] + static_cast<std::ptrdiff_t>(ds->y + ds->bgrowofs) * vid.width + ds->x1;
}

const uint8_t *ScreenEnd()
{
	return screens[0] + vid.pitch * static_cast<std::size_t>(vid.height);
}

// A flat row: the texture position steps by the same amount every pixel.
// No pixel is written at or past the end of screen 0.
template <SpanOp Op, bool Brightmap, Size SizeClass>
void DrawFlatRow(const drawspandata_t *ds)
{
	const SpanTables tables(ds);
	int32_t count = ds->x2 - ds->x1 + 1;
	uint8_t *dest = RowStart(ds);
	const uint8_t *background = Op == SpanOp::Water ? WaterBackground(ds) : nullptr;
	const uint8_t *const end = ScreenEnd();
	const uint8_t *const light = ds->colormap;
	const fixed16_t yfrac = Op == SpanOp::Water ? FixedWrapAdd(ds->yfrac, ds->wateryofs) : ds->yfrac;

	if constexpr (SizeClass == Size::PowerOfTwo)
	{
		// Positions shifted up so that the texel coordinate is in the top bits:
		// the texture repeats through the 32-bit wrap-around.
		const uint32_t up = ds->shiftup & 31, xshift = ds->xshift & 31, yshift = ds->yshift & 31;
		const uint32_t ymask = ds->ymask;
		uint32_t x = static_cast<uint32_t>(ds->xfrac) << up, y = static_cast<uint32_t>(yfrac) << up;
		const uint32_t xstep = static_cast<uint32_t>(ds->xstep) << up, ystep = static_cast<uint32_t>(ds->ystep) << up;
		const auto pixel = [&] {
			PutTexel<Op, Brightmap>(tables, light, dest++, background, ((y >> yshift) & ymask) | (x >> xshift));
			if constexpr (Op == SpanOp::Water)
				background++;
			x += xstep;
			y += ystep;
		};
		for (; count >= 8 && end - dest >= 8; count -= 8)
			for (int i = 0; i < 8; i++)
				pixel();
		for (; count > 0 && dest < end; count--)
			pixel();
	}
	else
	{
		YRVO_ASSERT(ds->srcwidth > 0 && ds->srcheight > 0);
		const int64_t srcwidth = ds->srcwidth;
		const int64_t width = srcwidth << FRACBITS;
		const int64_t height = static_cast<int64_t>(ds->srcheight) << FRACBITS;
		const fixed16_t xstep = ds->xstep, ystep = ds->ystep;
		int64_t x = WrapPosition(ds->xfrac, width), y = WrapPosition(yfrac, height);
		const auto pixel = [&] {
			const auto index = static_cast<uint32_t>((y >> FRACBITS) * srcwidth + (x >> FRACBITS));
			PutTexel<Op, Brightmap>(tables, light, dest++, background, index);
			if constexpr (Op == SpanOp::Water)
				background++;
		};
		// Runs of pixels whose steps stay inside the texture go without the wrap;
		// the step that leaves it wraps as every step would.
		for (int64_t room; (room = std::min<int64_t>(count, end - dest)) > 0;)
		{
			const int64_t run = 1 + std::min({room - 1, StepsInRange(x, xstep, width), StepsInRange(y, ystep, height)});
			for (int64_t i = 1; i < run; i++, x += xstep, y += ystep)
				pixel();
			pixel();
			x = StepIntoRange(x + xstep, width);
			y = StepIntoRange(y + ystep, height);
			count -= static_cast<int32_t>(run);
		}
	}
}

// The light table of each pixel of a sloped row, by its depth: entries of
// lightrow moved by offset bytes (the span's colormap block). A depth of 0 or
// an undefined light gives the first table.
void SlopedRowLight(const drawspandata_t *ds, std::uintptr_t offset, const uint8_t **lights)
{
	const int32_t count = ds->x2 - ds->x1 + 1;
	const auto dx = static_cast<float>(ds->x1 - centerx);
	const auto dy = static_cast<float>(centery - ds->y);
	const float iz = ds->sz.x * dx + ds->sz.y * dy + ds->sz.z;
	const float factor = (static_cast<float>(fovtan[viewssnum]) / 65536.0f) *
		(static_cast<float>(102400 / std::max(vid.width, 1)) / ds->zeroheight / 21.0f);
	const uint32_t first = TruncToU32(factor * iz * 65536.0f);
	const auto last = static_cast<float>(
		static_cast<double>(factor) * (static_cast<double>(iz) + static_cast<double>(ds->sz.x) * (count - 1)));
	const uint32_t lastlight = TruncToU32(last * 65536.0f);
	const uint32_t step = static_cast<uint32_t>(static_cast<int32_t>(lastlight - first) / count);
	uint32_t light = first;
	for (int32_t i = 0; i < count; i++, light += step)
	{
		int32_t level = static_cast<int32_t>(light) >> 16;
		level = level < 0 ? 0 : level >= kSlopeLightLevels ? kSlopeLightLevels - 1 : level;
		lights[i] = reinterpret_cast<const uint8_t *>(reinterpret_cast<std::uintptr_t>(ds->lightrow[level]) + offset);
	}
}

// How far the span's colormap lies from the base light tables: an extra
// colormap or the Encore rows at the depth's light level.
std::uintptr_t ColormapOffset(const drawspandata_t *ds)
{
	return reinterpret_cast<std::uintptr_t>(ds->colormap) - reinterpret_cast<std::uintptr_t>(colormaps);
}

// Whether a sloped row has pixels, and no more than the widest view.
bool SlopedRowFits(const drawspandata_t *ds)
{
	const int32_t count = ds->x2 - ds->x1 + 1;
	YRVO_ASSERT(count <= kMaxSpanColumns);
	return count >= 1 && count <= kMaxSpanColumns;
}

// A sloped row: perspective-correct positions, each pixel lit by its depth
// (floor sprites by colormap alone).
template <SpanOp Op, bool Brightmap, Size SizeClass>
void DrawSlopedRow(const drawspandata_t *ds)
{
	if (!SlopedRowFits(ds))
		return;
	[[maybe_unused]] const uint8_t *lights[IsSprite(Op) ? 1 : kMaxSpanColumns];
	if constexpr (!IsSprite(Op))
		SlopedRowLight(ds, ColormapOffset(ds), lights);
	const uint8_t *const colormap = ds->colormap;
	const auto light = [&](int32_t i) {
		if constexpr (IsSprite(Op))
			return colormap;
		else
			return lights[i];
	};
	const SpanTables tables(ds);
	uint8_t *const dest = RowStart(ds);
	const uint8_t *const background = Op == SpanOp::Water ? WaterBackground(ds) : nullptr;
	const auto behind = [background](int32_t i) { return Op == SpanOp::Water ? background + i : nullptr; };

	if constexpr (SizeClass == Size::PowerOfTwo)
	{
		const uint32_t xshift = ds->xshift & 31, yshift = ds->yshift & 31, ymask = ds->ymask;
		StepSlopedRow(ds, [&](uint32_t u, uint32_t v, int32_t i) {
			PutTexel<Op, Brightmap>(tables, light(i), dest + i, behind(i), ((v >> yshift) & ymask) | (u >> xshift));
		});
	}
	else
	{
		YRVO_ASSERT(ds->srcwidth > 0 && ds->srcheight > 0);
		const yrvo::draw::AnySizeIndex<yrvo::draw::HardwareDivider> index(ds->srcwidth, ds->srcheight);
		StepSlopedRow(ds, [&](uint32_t u, uint32_t v, int32_t i) {
			PutTexel<Op, Brightmap>(tables, light(i), dest + i, behind(i), index(u, v));
		});
	}
}

} // namespace

#define R_DEFINE_SPAN_DRAWERS(name, op) \
	void name(const drawspandata_t *ds) \
	{ \
		DrawFlatRow<op, false, Size::PowerOfTwo>(ds); \
	} \
	void name##_Brightmap(const drawspandata_t *ds) \
	{ \
		DrawFlatRow<op, true, Size::PowerOfTwo>(ds); \
	} \
	void name##_NPO2(const drawspandata_t *ds) \
	{ \
		DrawFlatRow<op, false, Size::Any>(ds); \
	} \
	void name##_Brightmap_NPO2(const drawspandata_t *ds) \
	{ \
		DrawFlatRow<op, true, Size::Any>(ds); \
	} \
	void name##_Tilted(const drawspandata_t *ds) \
	{ \
		DrawSlopedRow<op, false, Size::PowerOfTwo>(ds); \
	} \
	void name##_Tilted_Brightmap(const drawspandata_t *ds) \
	{ \
		DrawSlopedRow<op, true, Size::PowerOfTwo>(ds); \
	} \
	void name##_Tilted_NPO2(const drawspandata_t *ds) \
	{ \
		DrawSlopedRow<op, false, Size::Any>(ds); \
	} \
	void name##_Tilted_Brightmap_NPO2(const drawspandata_t *ds) \
	{ \
		DrawSlopedRow<op, true, Size::Any>(ds); \
	}
R_DEFINE_SPAN_DRAWERS(R_DrawSpan, SpanOp::Plain)
R_DEFINE_SPAN_DRAWERS(R_DrawTranslucentSpan, SpanOp::Translucent)
R_DEFINE_SPAN_DRAWERS(R_DrawSplat, SpanOp::Splat)
R_DEFINE_SPAN_DRAWERS(R_DrawTranslucentSplat, SpanOp::TranslucentSplat)
R_DEFINE_SPAN_DRAWERS(R_DrawFloorSprite, SpanOp::Sprite)
R_DEFINE_SPAN_DRAWERS(R_DrawTranslucentFloorSprite, SpanOp::TranslucentSprite)
R_DEFINE_SPAN_DRAWERS(R_DrawTranslucentWaterSpan, SpanOp::Water)
#undef R_DEFINE_SPAN_DRAWERS

void R_DrawFogSpan(const drawspandata_t *ds)
{
	const uint8_t *const colormap = ds->colormap;
	uint8_t *dest = topleft + static_cast<std::ptrdiff_t>(ds->y) * vid.width + ds->x1;
	for (int32_t count = ds->x2 - ds->x1 + 1; count > 0; count--, dest++)
		*dest = colormap[*dest];
}

void R_DrawFogSpan_Tilted(const drawspandata_t *ds)
{
	if (!SlopedRowFits(ds))
		return;
	const int32_t count = ds->x2 - ds->x1 + 1;
	const uint8_t *lights[kMaxSpanColumns];
	SlopedRowLight(ds, ColormapOffset(ds), lights);
	uint8_t *dest = RowStart(ds);
	for (int32_t i = 0; i < count; i++)
		dest[i] = lights[i][dest[i]];
}

void R_DrawSpan_Flat(const drawspandata_t *ds)
{
	const uint8_t colour = ds->colormap[ds->flatcolor];
	uint8_t *dest = RowStart(ds);
	for (int32_t count = ds->x2 - ds->x1 + 1; count > 0; count--)
		*dest++ = colour;
}

void R_DrawTiltedSpan_Flat(const drawspandata_t *ds)
{
	if (!SlopedRowFits(ds))
		return;
	const int32_t count = ds->x2 - ds->x1 + 1;
	const uint8_t *lights[kMaxSpanColumns];
	SlopedRowLight(ds, 0, lights);
	const uint8_t colour = ds->flatcolor;
	uint8_t *dest = RowStart(ds);
	for (int32_t i = 0; i < count; i++)
		dest[i] = lights[i][colour];
}
