// The translation colormap cache: one map per skin (or code) and colour,
// rebuilt in place when the colour changes, forgotten at a flush; requests
// outside the tables answer the identity map.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "kart/k_color.h"
#include "render/r_draw.h"
#include "resources/vdl_test_util.h"

namespace unity_render_translation_cache_test
{

namespace
{

// True only when each of the 256 entries maps to its own index; the first mismatch ends the scan.
bool IsIdentity(const uint8_t *map)
{
	for (int i = 0; i < 256; i++)
		if (map[i] != i)
			return false;
	return true;
}

// Generates the expected map without going through the cache. It uses the colour as defined at the
// time of the call, so calls before and after a redefinition give different results.
std::array<uint8_t, 256> Built(int32_t skin, uint16_t colour)
{
	std::array<uint8_t, 256> map;
	K_GenerateZudaColormap(map.data(), skin, colour);
	return map;
}

bool Holds(const uint8_t *map, const std::array<uint8_t, 256> &expected)
{
	return std::memcmp(map, expected.data(), 256) == 0;
}

class TranslationCache : public VdlTest
{
};

TEST_F(TranslationCache, CachedMapsAreSharedUncachedOnesAreNew)
{
	// 0 and 254 are the ends of the skin range; 255 already gets the identity in the next test.
	// The casts give the list a single element type.
	for (int32_t skin : {0, 254, int32_t{TC_BOSS}, int32_t{TC_DEFAULT}, int32_t{TC_INTERMISSION}})
	{
		uint8_t *cached = R_GetTranslationColormap(skin, 68, GTC_CACHE);
		EXPECT_EQ(R_GetTranslationColormap(skin, 68, GTC_CACHE), cached) << skin;
		EXPECT_TRUE(Holds(cached, Built(skin, 68))) << skin;
		uint8_t *mine = R_GetTranslationColormap(skin, 68, 0);
		uint8_t *again = R_GetTranslationColormap(skin, 68, 0);
		EXPECT_NE(mine, cached);
		// Both maps are still allocated here, so different addresses prove separate allocations.
		// The caller owns each uncached map and frees it.
		EXPECT_NE(mine, again);
		EXPECT_TRUE(Holds(mine, Built(skin, 68)));
		Z_Free(mine);
		Z_Free(again);
	}
	// TC_DEFAULT's row is row 255, which no skin number reaches.
	EXPECT_NE(R_GetTranslationColormap(TC_DEFAULT, 68, GTC_CACHE), R_GetTranslationColormap(0, 68, GTC_CACHE));
	EXPECT_NE(R_GetTranslationColormap(TC_DEFAULT, 68, GTC_CACHE), R_GetTranslationColormap(TC_BOSS, 68, GTC_CACHE));
}

TEST_F(TranslationCache, RequestsOutsideTheTablesGetTheIdentity)
{
	struct Case
	{
		int32_t skin;
		uint16_t colour;
	};
	// Colour 170 is one past the last defined colour at this point; the load below turns the same
	// number into a valid one.
	const Case cases[] = {{255, 68}, {300, 68}, {-1, 68}, {-119, 68}, {-129, 68}, {0, 170}, {TC_BOSS, 1193},
		{0, MAXSKINCOLORS}, {0, 65535}};
	for (const Case &c : cases)
	{
		EXPECT_TRUE(IsIdentity(R_GetTranslationColormap(c.skin, c.colour, GTC_CACHE))) << c.skin << " " << c.colour;
		// Without GTC_CACHE even the identity answer is the caller's own allocation, to be freed
		// like any other.
		uint8_t *mine = R_GetTranslationColormap(c.skin, c.colour, 0);
		EXPECT_TRUE(IsIdentity(mine));
		Z_Free(mine);
	}
	// A colour definitions add is in the table.
	vdl_test::Load(
		"FREESLOT\nSKINCOLOR_NEW\n\nSKINCOLOR SKINCOLOR_NEW\nNAME = New\nRAMP = 9,9,9,9,9,9,9,9,9,9,9,9,9,9,9,9\n");
	// Stops the test unless the new colour took slot 170, which the next lookup relies on.
	ASSERT_EQ(numskincolors, 171);
	// With a ramp of nothing but 9s, a remapped entry reads 9, while the identity would give 100.
	EXPECT_EQ(R_GetTranslationColormap(TC_DEFAULT, 170, GTC_CACHE)[100], 9);
}

TEST_F(TranslationCache, ChangedColoursAreRebuiltInPlaceInEveryRow)
{
	uint8_t *skin = R_GetTranslationColormap(3, 154, GTC_CACHE);
	uint8_t *code = R_GetTranslationColormap(TC_DEFAULT, 154, GTC_CACHE);
	uint8_t *other = R_GetTranslationColormap(3, 68, GTC_CACHE);
	// These are copies by value, because the cached maps are overwritten in place and could not
	// serve as a record of the old contents.
	const auto before = Built(3, 68);
	const auto old = Built(3, 154);
	vdl_test::Load("SKINCOLOR 154\nRAMP = 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16\n");
	// Must be checked before the next request, which rebuilds the maps and clears the flag.
	ASSERT_TRUE(skincolor_modified[154]);
	EXPECT_EQ(R_GetTranslationColormap(3, 154, GTC_CACHE), skin);
	EXPECT_FALSE(skincolor_modified[154]);
	EXPECT_TRUE(Holds(skin, Built(3, 154)));
	EXPECT_FALSE(Holds(skin, old));
	// Reads through the pointer taken before the change, with no new request for TC_DEFAULT: the
	// request for skin 3 alone must have refreshed it. Entry 111 takes the ramp's sixteenth value,
	// 16.
	EXPECT_EQ(code[111], 16) << "the other rows' maps of the colour are rebuilt too";
	EXPECT_TRUE(Holds(other, before));
}

TEST_F(TranslationCache, FlushForgetsEveryMap)
{
	uint8_t *first = R_GetTranslationColormap(0, 68, GTC_CACHE);
	R_FlushTranslationColormapCache();
	uint8_t *second = R_GetTranslationColormap(0, 68, GTC_CACHE);
	// The old pointer is only compared after the flush, never read through.
	EXPECT_NE(second, first);
	EXPECT_TRUE(Holds(second, Built(0, 68)));
	// The first request after a flush fills the cache again, so the next one shares its map.
	EXPECT_EQ(R_GetTranslationColormap(0, 68, GTC_CACHE), second);
}

} // namespace

} // namespace unity_render_translation_cache_test
