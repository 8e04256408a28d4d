// The software drawer tables and the choice of the current drawers.
#include <gtest/gtest.h>

#include <cstdint>

#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "support/render_debug_util.h"
#include "support/test_world.h"

namespace unity_render_drawer_tables_test
{

namespace
{

class DrawerTables : public TestWorld
{
protected:
	// The tables are filled before each test body, with the current drawers set to the base kinds.
	DrawerTables() { R_SetDrawFuncs(); }
};

TEST_F(DrawerTables, FilledByKindWithoutBrightmappedOrAnySizeFog)
{
	EXPECT_EQ(colfuncs[COLKIND_SHADOWED], R_DrawColumnShadowed);
	EXPECT_EQ(colfuncs_bm[COLKIND_2SMULTIPATCHTRANS], R_Draw2sMultiPatchTranslucentColumn_Brightmap);
	EXPECT_EQ(colfuncs[COLKIND_DROPSHADOW], R_DrawDropShadowColumn);
	EXPECT_EQ(colfuncs_bm[COLKIND_FOG], nullptr);
	EXPECT_EQ(colfuncs_bm[COLKIND_DROPSHADOW], nullptr);
	EXPECT_EQ(spanfuncs[SPANKIND_TILTEDTRANSSPRITE], R_DrawTranslucentFloorSprite_Tilted);
	EXPECT_EQ(spanfuncs_bm_npo2[SPANKIND_TILTEDTRANSSPLAT], R_DrawTranslucentSplat_Tilted_Brightmap_NPO2);
	EXPECT_EQ(spanfuncs_npo2[SPANKIND_WATER], R_DrawTranslucentWaterSpan_NPO2);
	EXPECT_EQ(spanfuncs_bm[SPANKIND_TILTEDWATER], R_DrawTranslucentWaterSpan_Tilted_Brightmap);
	for (int kind = 0; kind < SPANDRAWFUNC_MAX; kind++)
	{
		// Comparing "is null" with fog checks both directions: the two fog kinds must lack these
		// variants and every other kind must have them.
		const bool fog = kind == SPANKIND_FOG || kind == SPANKIND_TILTEDFOG;
		EXPECT_NE(spanfuncs[kind], nullptr) << kind;
		EXPECT_EQ(spanfuncs_bm[kind] == nullptr, fog) << kind;
		EXPECT_EQ(spanfuncs_npo2[kind] == nullptr, fog) << kind;
		EXPECT_EQ(spanfuncs_bm_npo2[kind] == nullptr, fog) << kind;
		// The flat table has no gaps, not even for fog; it only distinguishes sloped kinds, which
		// need the tilted drawer, from level ones.
		const bool sloped = kind == SPANKIND_TILTED || kind == SPANKIND_TILTEDTRANS || kind == SPANKIND_TILTEDSPLAT ||
			kind == SPANKIND_TILTEDTRANSSPLAT || kind == SPANKIND_TILTEDSPRITE || kind == SPANKIND_TILTEDTRANSSPRITE ||
			kind == SPANKIND_TILTEDWATER || kind == SPANKIND_TILTEDFOG;
		EXPECT_EQ(spanfuncs_flat[kind], sloped ? R_DrawTiltedSpan_Flat : R_DrawSpan_Flat) << kind;
	}
	EXPECT_EQ(colfunc, R_DrawColumn);
	EXPECT_EQ(spanfunc, R_DrawSpan);
	EXPECT_EQ(colfunctype, COLKIND_BASE);
}

TEST_F(DrawerTables, SpanSelectionPrefersHighlightThenBrightmapThenSize)
{
	struct Case
	{
		// A mask of highlight categories. The cases use 1 and 4 because any set bit, not a
		// particular one, must bring in the flat drawers.
		uint32_t highlight;
		int kind;
		bool npo2, brightmapped;
		spanfunc_t chosen;
	};
	// The flat drawer still follows the kind's slope: highlighted water gets R_DrawSpan_Flat,
	// highlighted tilted fog R_DrawTiltedSpan_Flat. Where a variant is null, as for fog, the plain
	// drawer is chosen, so spanfunc is never left null.
	const Case cases[] = {
		{0, SPANKIND_BASE, false, false, R_DrawSpan},
		{0, SPANKIND_BASE, true, false, R_DrawSpan_NPO2},
		{0, SPANKIND_BASE, false, true, R_DrawSpan_Brightmap},
		{0, SPANKIND_BASE, true, true, R_DrawSpan_Brightmap_NPO2},
		{0, SPANKIND_TILTEDSPLAT, true, true, R_DrawSplat_Tilted_Brightmap_NPO2},
		{0, SPANKIND_TRANSSPRITE, true, false, R_DrawTranslucentFloorSprite_NPO2},
		// Fog has one drawer whatever the source.
		{0, SPANKIND_FOG, true, true, R_DrawFogSpan},
		{0, SPANKIND_TILTEDFOG, true, false, R_DrawFogSpan_Tilted},
		{1, SPANKIND_WATER, true, true, R_DrawSpan_Flat},
		{4, SPANKIND_TILTEDFOG, false, false, R_DrawTiltedSpan_Flat},
	};
	for (const Case &c : cases)
	{
		// The highlight must be set first, since it decides the drawer at the moment of selection.
		HighlightCategories(c.highlight);
		R_SetSpanFunc(c.kind, c.npo2, c.brightmapped);
		EXPECT_EQ(spanfunc, c.chosen) << c.kind << " " << c.npo2 << c.brightmapped << " highlight " << c.highlight;
	}
}

TEST_F(DrawerTables, ColumnSelectionAndItsCheck)
{
	struct Case
	{
		uint32_t highlight;
		int kind;
		bool brightmapped;
		colfunc_t chosen;
	};
	// Fog and drop shadow ask for a brightmap here although their entries in colfuncs_bm are null,
	// and must fall back to their plain drawers.
	const Case cases[] = {
		{0, COLKIND_BASE, false, R_DrawColumn},
		{0, COLKIND_TRANSTRANSLATED, true, R_DrawTranslatedTranslucentColumn_Brightmap},
		{0, COLKIND_FOG, true, R_DrawFogColumn},
		{0, COLKIND_DROPSHADOW, true, R_DrawDropShadowColumn},
		{2, COLKIND_TRANS, true, R_DrawColumn_Flat},
	};
	for (const Case &c : cases)
	{
		HighlightCategories(c.highlight);
		R_SetColumnFunc(c.kind, c.brightmapped);
		EXPECT_EQ(colfunc, c.chosen) << c.kind;
		// The kind is recorded even when the highlight replaces its drawer: the last case has
		// COLKIND_TRANS here while colfunc is R_DrawColumn_Flat, and R_CheckColumnFunc is then
		// false for every kind.
		EXPECT_EQ(colfunctype, c.kind);
		// The check knows a kind by either of its drawers, never the flat one.
		for (int kind = 0; kind < COLDRAWFUNC_MAX; kind++)
			EXPECT_EQ(R_CheckColumnFunc(kind), kind == c.kind && !c.highlight) << c.kind << " " << kind;
	}
}

TEST_F(DrawerTables, FlatSpanDrawerOnlyWhereAKindHasOne)
{
	EXPECT_TRUE(R_SetSpanFuncFlat(SPANKIND_TILTEDWATER));
	EXPECT_EQ(spanfunc, R_DrawTiltedSpan_Flat);
	EXPECT_TRUE(R_SetSpanFuncFlat(SPANKIND_FOG));
	EXPECT_EQ(spanfunc, R_DrawSpan_Flat);
	// SPANDRAWFUNC_MAX is one past the last kind. The call reports failure and leaves the drawer
	// chosen for fog in place.
	EXPECT_FALSE(R_SetSpanFuncFlat(SPANDRAWFUNC_MAX));
	EXPECT_EQ(spanfunc, R_DrawSpan_Flat);
}

TEST_F(DrawerTables, HighlightStartsWithTheFlatDrawersAndTheResetEmptiesTheTables)
{
	// Set before R_SetDrawFuncs, which picks the starting drawers by the highlight; without it
	// they would be R_DrawColumn and R_DrawSpan.
	HighlightCategories(1);
	R_SetDrawFuncs();
	EXPECT_EQ(colfunc, R_DrawColumn_Flat);
	EXPECT_EQ(spanfunc, R_DrawSpan_Flat);
	// After a reset the current column drawer is null and the highlight is off, so R_SetDrawFuncs
	// has to run again before anything draws through these pointers.
	yrvo::test::ResetEngine();
	EXPECT_EQ(colfunc, nullptr);
	EXPECT_EQ(spanfuncs[SPANKIND_BASE], nullptr);
	EXPECT_EQ(debugrender_highlight, 0u);
}

} // namespace

} // namespace unity_render_drawer_tables_test
