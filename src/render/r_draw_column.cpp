// The column drawers: one screen column of a wall, sky, sprite or masked
// texture, texel by texel through the light table and the column kind's
// pixel operation.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/m_assert.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_draw_local.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "world/p_specials.h"

namespace
{

using yrvo::draw::StepIntoRange;
using yrvo::draw::WrapPosition;

enum class ColumnOp
{
	Plain,
	Translucent,
	Translated,
	TranslatedTranslucent,
	Hole,            // texel 255 keeps the screen pixel
	HoleTranslucent, // the same, blended
};

// Whether the whole column lies on the screen; a column partly off it is not drawn.
bool ColumnOnScreen(const drawcolumndata_t *dc)
{
	return dc->y1 <= dc->y2 && static_cast<uint32_t>(dc->x) < static_cast<uint32_t>(vid.width) && dc->y1 >= 0 &&
		dc->y2 < vid.height;
}

uint8_t *ColumnTop(const drawcolumndata_t *dc)
{
	return topleft + static_cast<std::ptrdiff_t>(dc->y1) * vid.width + dc->x;
}

// The tables a column reads, held apart from the record: writes to the
// screen's bytes could otherwise change the record's pointers as far as the
// compiler knows, and it would reload them every pixel.
struct ColumnTables
{
	const uint8_t *source, *brightmap, *colormap, *fullbright, *translation, *transmap;
	explicit ColumnTables(const drawcolumndata_t *dc)
		: source(dc->source), brightmap(dc->brightmap), colormap(dc->colormap), fullbright(dc->fullbright),
		  translation(dc->translation), transmap(dc->transmap)
	{
	}
};

// One texel onto the screen pixel.
template <ColumnOp Op, bool Brightmap>
inline void PutTexel(const ColumnTables &t, uint8_t *dest, uint32_t index)
{
	const uint8_t texel = t.source[index];
	if constexpr (Op == ColumnOp::Hole || Op == ColumnOp::HoleTranslucent)
		if (texel == 255)
			return;
	const uint8_t *light = t.colormap;
	if constexpr (Brightmap)
		if (t.brightmap[index] == 0)
			light = t.fullbright;
	uint8_t lit;
	if constexpr (Op == ColumnOp::Translated || Op == ColumnOp::TranslatedTranslucent)
		lit = light[t.translation[texel]];
	else
		lit = light[texel];
	if constexpr (Op == ColumnOp::Translucent || Op == ColumnOp::TranslatedTranslucent ||
		Op == ColumnOp::HoleTranslucent)
		*dest = t.transmap[lit * 256 + *dest];
	else
		*dest = lit;
}

// The common texture loop: the column from y1 to y2, the texture position
// advancing by step each row. A source whose length is a power of two wraps
// by masking; any other repeats every wrapheight rows, its index limited to
// the last texel (a masked post may be shorter than its texture).
template <ColumnOp Op, bool Brightmap>
void DrawColumnLoop(const drawcolumndata_t *dc)
{
	if (!ColumnOnScreen(dc))
		return;
	YRVO_ASSERT(dc->sourcelength > 0);
	const ColumnTables tables(dc);
	uint8_t *dest = ColumnTop(dc);
	const std::ptrdiff_t pitch = vid.width;
	int32_t count = dc->y2 - dc->y1 + 1;
	const fixed16_t start = dc->fromtop
		? 0
		: FixedWrapAdd(dc->midfrac, FixedMul(FixedWrapSub(dc->y1 << FRACBITS, centeryfrac), dc->step));

	const auto length = static_cast<uint32_t>(dc->sourcelength);
	if ((length & (length - 1)) == 0)
	{
		const uint32_t mask = length - 1;
		const auto step = static_cast<uint32_t>(dc->step);
		auto frac = static_cast<uint32_t>(start);
		for (; count >= 2; count -= 2)
		{
			PutTexel<Op, Brightmap>(tables, dest, (frac >> FRACBITS) & mask);
			frac += step;
			PutTexel<Op, Brightmap>(tables, dest + pitch, (frac >> FRACBITS) & mask);
			frac += step;
			dest += 2 * pitch;
		}
		if (count)
			PutTexel<Op, Brightmap>(tables, dest, (frac >> FRACBITS) & mask);
		return;
	}

	YRVO_ASSERT(dc->wrapheight > 0);
	const int64_t height = static_cast<int64_t>(dc->wrapheight) << FRACBITS;
	const uint32_t last = length - 1;
	const fixed16_t step = dc->step;
	int64_t frac = WrapPosition(start, height);
	for (; count > 0; count--, dest += pitch)
	{
		PutTexel<Op, Brightmap>(tables, dest, std::min(static_cast<uint32_t>(frac >> FRACBITS), last));
		frac = StepIntoRange(frac + step, height);
	}
}

// A wall column cut by 3D-floor light bands: each piece is drawn with the
// light table below the band boundary above it; a cutting band skips the
// rows between its top and bottom.
template <bool Brightmap>
void DrawShadowedColumn(const drawcolumndata_t *dc)
{
	if (!ColumnOnScreen(dc))
		return;
	drawcolumndata_t piece = *dc;
	const int32_t bottomrow = dc->y2;
	const std::ptrdiff_t encorerows = encoremap ? 32 * 256 : 0;
	for (int32_t i = 0; i < dc->lightcount; i++)
	{
		const seglight_t &band = dc->lights[i];
		const bool cut = band.flags & FOF_CUTSOLIDS;
		int32_t height = band.height >> 12;
		int32_t bottom = 0;
		if (cut)
		{
			bottom = band.botheight >> 12;
			if (bottom < height)
				std::swap(height, bottom);
		}
		if (height > piece.y1)
		{
			piece.y2 = std::min(height, bottomrow);
			DrawColumnLoop<ColumnOp::Plain, Brightmap>(&piece);
			piece.y1 = cut ? bottom : piece.y2 + 1;
		}
		else if (cut && bottom > piece.y1)
			piece.y1 = bottom;
		piece.colormap = band.rcolormap + encorerows;
		piece.fullbright = colormaps + encorerows;
	}
	piece.y2 = bottomrow;
	if (piece.y1 <= piece.y2)
		DrawColumnLoop<ColumnOp::Plain, Brightmap>(&piece);
}

// Every pixel of the column becomes f(the pixel).
template <typename F>
void RewriteColumn(const drawcolumndata_t *dc, F pixel)
{
	int32_t count = dc->y2 - dc->y1 + 1;
	if (count <= 0)
		return;
	for (uint8_t *dest = ColumnTop(dc); count > 0; count--, dest += vid.width)
		*dest = pixel(*dest);
}

} // namespace

void R_DrawColumn(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Plain, false>(dc);
}
void R_DrawTranslucentColumn(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Translucent, false>(dc);
}
void R_DrawTranslatedColumn(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Translated, false>(dc);
}
void R_DrawColumnShadowed(const drawcolumndata_t *dc)
{
	DrawShadowedColumn<false>(dc);
}
void R_DrawTranslatedTranslucentColumn(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::TranslatedTranslucent, false>(dc);
}
void R_Draw2sMultiPatchColumn(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Hole, false>(dc);
}
void R_Draw2sMultiPatchTranslucentColumn(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::HoleTranslucent, false>(dc);
}

void R_DrawColumn_Brightmap(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Plain, true>(dc);
}
void R_DrawTranslucentColumn_Brightmap(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Translucent, true>(dc);
}
void R_DrawTranslatedColumn_Brightmap(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Translated, true>(dc);
}
void R_DrawColumnShadowed_Brightmap(const drawcolumndata_t *dc)
{
	DrawShadowedColumn<true>(dc);
}
void R_DrawTranslatedTranslucentColumn_Brightmap(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::TranslatedTranslucent, true>(dc);
}
void R_Draw2sMultiPatchColumn_Brightmap(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::Hole, true>(dc);
}
void R_Draw2sMultiPatchTranslucentColumn_Brightmap(const drawcolumndata_t *dc)
{
	DrawColumnLoop<ColumnOp::HoleTranslucent, true>(dc);
}

void R_DrawFogColumn(const drawcolumndata_t *dc)
{
	if (ColumnOnScreen(dc))
		RewriteColumn(dc, [map = dc->colormap](uint8_t s) { return map[s]; });
}

void R_DrawDropShadowColumn(const drawcolumndata_t *dc)
{
	const uint8_t *row = dc->transmap + dc->shadowcolor * 256;
	RewriteColumn(dc, [row](uint8_t s) { return row[s]; });
}

void R_DrawColumn_Flat(const drawcolumndata_t *dc)
{
	if (ColumnOnScreen(dc))
	{
		const uint8_t colour = dc->flatcolormap[dc->flatcolor];
		RewriteColumn(dc, [colour](uint8_t) { return colour; });
	}
}
