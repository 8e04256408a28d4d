// The software renderer's drawer tables and the drawers in use.
#include "render/r_drawfuncs.h"

#include <algorithm>

#include "core/m_assert.h"
#include "render/r_debug.h"
#include "render/r_draw.h"

colfunc_t colfuncs[COLDRAWFUNC_MAX];
colfunc_t colfuncs_bm[COLDRAWFUNC_MAX];
spanfunc_t spanfuncs[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_bm[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_npo2[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_bm_npo2[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_flat[SPANDRAWFUNC_MAX];
colfunc_t colfunc;
spanfunc_t spanfunc;
// R_SetColumnFunc stores the requested kind here even while colfunc is the shared flat-colour
// drawer, so the kind stays known when the pointer no longer tells it.
int32_t colfunctype;

namespace
{

// Rows are indexed by column kind, so their order must follow the kinds' numbering. A null second
// entry makes R_SetColumnFunc fall back to the plain drawer.
constexpr colfunc_t kColumnDrawers[COLDRAWFUNC_MAX][2] = {
	{R_DrawColumn, R_DrawColumn_Brightmap},
	{R_DrawTranslucentColumn, R_DrawTranslucentColumn_Brightmap},
	{R_DrawTranslatedColumn, R_DrawTranslatedColumn_Brightmap},
	{R_DrawColumnShadowed, R_DrawColumnShadowed_Brightmap},
	{R_DrawTranslatedTranslucentColumn, R_DrawTranslatedTranslucentColumn_Brightmap},
	{R_Draw2sMultiPatchColumn, R_Draw2sMultiPatchColumn_Brightmap},
	{R_Draw2sMultiPatchTranslucentColumn, R_Draw2sMultiPatchTranslucentColumn_Brightmap},
	{R_DrawFogColumn, nullptr},
	{R_DrawDropShadowColumn, nullptr},
};

// A span kind's drawers: plain, brightmapped, any size, both, and flat colour.
struct SpanDrawers
{
	// The macros below fill these by position, and since the members share one type, a swapped
	// pair would still compile.
	spanfunc_t plain, bm, npo2, bm_npo2, flat;
};

// Pastes the suffixes onto name: R_DrawSpan yields R_DrawSpan, R_DrawSpan_Brightmap,
// R_DrawSpan_NPO2 and R_DrawSpan_Brightmap_NPO2, followed by the given flat drawer.
#define SPAN_KIND(name, flat) \
	{ \
		name, name##_Brightmap, name##_NPO2, name##_Brightmap_NPO2, flat \
	}
// _Tilted is pasted on first, so the names come out as R_DrawSpan_Tilted_Brightmap_NPO2, not with
// _Tilted at the end.
#define TILTED_SPAN_KIND(name) SPAN_KIND(name##_Tilted, R_DrawTiltedSpan_Flat)
constexpr SpanDrawers kSpanDrawers[SPANDRAWFUNC_MAX] = {
	SPAN_KIND(R_DrawSpan, R_DrawSpan_Flat),
	SPAN_KIND(R_DrawTranslucentSpan, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawSpan),
	TILTED_SPAN_KIND(R_DrawTranslucentSpan),
	SPAN_KIND(R_DrawSplat, R_DrawSpan_Flat),
	SPAN_KIND(R_DrawTranslucentSplat, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawSplat),
	TILTED_SPAN_KIND(R_DrawTranslucentSplat),
	SPAN_KIND(R_DrawFloorSprite, R_DrawSpan_Flat),
	SPAN_KIND(R_DrawTranslucentFloorSprite, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawFloorSprite),
	TILTED_SPAN_KIND(R_DrawTranslucentFloorSprite),
	SPAN_KIND(R_DrawTranslucentWaterSpan, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawTranslucentWaterSpan),
	{R_DrawFogSpan, nullptr, nullptr, nullptr, R_DrawSpan_Flat},
	{R_DrawFogSpan_Tilted, nullptr, nullptr, nullptr, R_DrawTiltedSpan_Flat},
};
#undef TILTED_SPAN_KIND
#undef SPAN_KIND

} // namespace

// After this a table lookup yields null, so R_SetDrawFuncs has to run again before drawers are
// picked by kind.
void R_ResetDrawFuncs()
{
	std::fill_n(colfuncs, COLDRAWFUNC_MAX, nullptr);
	std::fill_n(colfuncs_bm, COLDRAWFUNC_MAX, nullptr);
	std::fill_n(spanfuncs, SPANDRAWFUNC_MAX, nullptr);
	std::fill_n(spanfuncs_bm, SPANDRAWFUNC_MAX, nullptr);
	std::fill_n(spanfuncs_npo2, SPANDRAWFUNC_MAX, nullptr);
	std::fill_n(spanfuncs_bm_npo2, SPANDRAWFUNC_MAX, nullptr);
	std::fill_n(spanfuncs_flat, SPANDRAWFUNC_MAX, nullptr);
	colfunc = nullptr;
	spanfunc = nullptr;
	colfunctype = COLKIND_BASE;
}

void R_SetDrawFuncs()
{
	for (int kind = 0; kind < COLDRAWFUNC_MAX; kind++)
	{
		colfuncs[kind] = kColumnDrawers[kind][0];
		colfuncs_bm[kind] = kColumnDrawers[kind][1];
	}
	for (int kind = 0; kind < SPANDRAWFUNC_MAX; kind++)
	{
		const SpanDrawers &drawers = kSpanDrawers[kind];
		spanfuncs[kind] = drawers.plain;
		spanfuncs_bm[kind] = drawers.bm;
		spanfuncs_npo2[kind] = drawers.npo2;
		spanfuncs_bm_npo2[kind] = drawers.bm_npo2;
		spanfuncs_flat[kind] = drawers.flat;
	}
	colfunctype = COLKIND_BASE;
	colfunc = debugrender_highlight ? R_DrawColumn_Flat : R_DrawColumn;
	spanfunc = debugrender_highlight ? R_DrawSpan_Flat : R_DrawSpan;
}

void R_SetColumnFunc(std::size_t kind, bool brightmapped)
{
	YRVO_ASSERT(kind < COLDRAWFUNC_MAX);
	// Where the assert does not stop the program, a bad kind leaves the current drawer and
	// colfunctype as they were.
	if (kind >= COLDRAWFUNC_MAX)
		return;
	colfunctype = static_cast<int32_t>(kind);
	if (debugrender_highlight)
		colfunc = R_DrawColumn_Flat;
	else if (brightmapped && colfuncs_bm[kind])
		colfunc = colfuncs_bm[kind];
	else
		colfunc = colfuncs[kind];
}

void R_SetSpanFunc(std::size_t kind, bool npo2, bool brightmapped)
{
	YRVO_ASSERT(kind < SPANDRAWFUNC_MAX);
	if (kind >= SPANDRAWFUNC_MAX)
		return;
	// Unlike columns, flat spans come from a table, because tilted kinds need
	// R_DrawTiltedSpan_Flat. Without highlighting, brightmaps are tried before size: a fog span
	// asked for with both flags finds null in each of those tables and ends at its plain drawer.
	if (debugrender_highlight && spanfuncs_flat[kind])
		spanfunc = spanfuncs_flat[kind];
	else if (brightmapped && spanfuncs_bm[kind])
		spanfunc = npo2 && spanfuncs_bm_npo2[kind] ? spanfuncs_bm_npo2[kind] : spanfuncs_bm[kind];
	else if (npo2 && spanfuncs_npo2[kind])
		spanfunc = spanfuncs_npo2[kind];
	else
		spanfunc = spanfuncs[kind];
}

bool R_SetSpanFuncFlat(std::size_t kind)
{
	// An out-of-range kind is an ordinary false here, with no assert, and the highlight setting
	// plays no part.
	if (kind >= SPANDRAWFUNC_MAX || !spanfuncs_flat[kind])
		return false;
	spanfunc = spanfuncs_flat[kind];
	return true;
}

bool R_CheckColumnFunc(std::size_t kind)
{
	// The test of colfunc itself matters because table entries can be null: with no current
	// drawer, the fog kind's missing brightmapped drawer would otherwise count as a match.
	// R_DrawColumn_Flat is in neither table, so while it is current the answer is false for every
	// kind.
	return kind < COLDRAWFUNC_MAX && colfunc && (colfunc == colfuncs[kind] || colfunc == colfuncs_bm[kind]);
}
