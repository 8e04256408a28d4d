// The level's list of extra colormaps: made once per set of values and found again.
#include <gtest/gtest.h>

#include "support/test_world.h"
#include "world/p_setup.h"
#include "console/console.h"
#include "core/z_zone.h"
#include "render/r_data.h"

namespace unity_render_colormap_list_test
{

namespace
{

// Checks the linked list that starts at extra_colormaps. A lookup compares values, not pointers,
// and walks from the head, so the first match wins. R_CreateColormap searches before it appends,
// while R_CopyColormap makes an unlisted entry that joins the list only through
// R_AddColormapToList. After R_ClearColormaps the head holds the default values. With cht_debug
// set to DBG_RENDER, the lines printed to stderr tell a found entry from a new one.
class ColormapList : public TestWorld
{
};

TEST_F(ColormapList, EqualValuesShareOneColormap)
{
	// The default values get no entry of their own: the answer is null, which the checks below
	// also accept as meaning the default colormap.
	EXPECT_EQ(R_CreateColormap(0, DEFAULT_FADERGBA, 0, 31, 0), nullptr);
	R_ClearColormaps();
	customcolormap_t *head = extra_colormaps;
	ASSERT_NE(head, nullptr);
	EXPECT_TRUE(R_CheckDefaultColormap(head, true, true, true));

	cht_debug = DBG_RENDER;
	testing::internal::CaptureStderr();
	// Red is the lowest byte and the strength the highest, so 0x0C0000FF is red 255 at strength
	// 12.
	customcolormap_t *red = R_CreateColormap(0x0C0000FF, DEFAULT_FADERGBA, 0, 31, 0);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Creating Colormap: rgba(c0000ff) fadergba(19000000)\n");
	ASSERT_NE(red, nullptr);
	EXPECT_EQ(head->next, red);
	EXPECT_EQ(red->prev, head);

	testing::internal::CaptureStderr();
	EXPECT_EQ(R_CreateColormap(0x0C0000FF, DEFAULT_FADERGBA, 0, 31, 0), red);
	// The number is the position counted from the head at 0, so the entry right after the head is
	// 1.
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Found Colormap 1: rgba(255,0,0,12) fadergba(0,0,0,25)\n");
	// Any other value makes another one.
	customcolormap_t *fog = R_CreateColormap(0x0C0000FF, DEFAULT_FADERGBA, 0, 31, CMF_FOG);
	EXPECT_NE(fog, red);
	EXPECT_EQ(red->next, fog);
	EXPECT_EQ(R_GetColormapFromList(fog), fog);
	EXPECT_EQ(R_GetColormapFromListByValues(1, 2, 3, 4, 5), nullptr);
}

TEST_F(ColormapList, DefaultAndEqualityChecksLookOnlyAtTheSelectedParts)
{
	EXPECT_TRUE(R_CheckDefaultColormap(nullptr, true, true, true));
	// The three switches select the tint, the fade colour, and the fade range with the flags. The
	// odd tint passes here only because its switch is off.
	EXPECT_TRUE(R_CheckDefaultColormapByValues(false, true, true, 0x12345678, DEFAULT_FADERGBA, 0, 31, 0));
	EXPECT_FALSE(R_CheckDefaultColormapByValues(true, true, true, 0x12345678, DEFAULT_FADERGBA, 0, 31, 0));
	EXPECT_FALSE(R_CheckDefaultColormapByValues(true, true, true, 0, 0, 0, 31, 0));
	EXPECT_TRUE(R_CheckDefaultColormapByValues(true, false, true, 0, 0, 0, 31, 0));
	EXPECT_FALSE(R_CheckDefaultColormapByValues(true, true, true, 0, DEFAULT_FADERGBA, 1, 31, 0));
	EXPECT_TRUE(R_CheckDefaultColormapByValues(true, true, false, 0, DEFAULT_FADERGBA, 1, 30, 4));

	customcolormap_t *copy = R_CopyColormap(nullptr, false);
	EXPECT_NE(copy, R_GetDefaultColormap());
	EXPECT_EQ(copy->next, nullptr);
	EXPECT_TRUE(R_CheckEqualColormaps(copy, nullptr, true, true, true));
	// The default range ends at 31, so this change shows only while the third switch is on.
	copy->fadeend = 20;
	EXPECT_FALSE(R_CheckEqualColormaps(copy, nullptr, true, true, true));
	EXPECT_TRUE(R_CheckEqualColormaps(copy, nullptr, true, true, false));
	copy->rgba = 7;
	EXPECT_FALSE(R_CheckEqualColormaps(nullptr, copy, true, false, false));
	EXPECT_TRUE(R_CheckEqualColormaps(copy, copy, true, true, true));
	EXPECT_EQ(R_GetColormapFromList(copy), nullptr) << "a copy is not listed";
	R_AddColormapToList(copy);
	EXPECT_EQ(R_GetColormapFromList(copy), copy);
}

} // namespace

namespace
{

TEST_F(ColormapList, LookupsAnswerTheFirstEqualEntryAndFollowANewList)
{
	R_ClearColormaps();
	customcolormap_t *first = R_CopyColormap(nullptr, false);
	first->rgba = 0x05FF0000;
	customcolormap_t *second = R_CopyColormap(first, false);
	customcolormap_t *other = R_CopyColormap(first, false);
	other->flags = CMF_FOG;
	R_AddColormapToList(first);
	R_AddColormapToList(other);
	// Adding does not merge equal values: second is listed although first already matches it,
	// giving the order head, first, other, second.
	R_AddColormapToList(second);
	EXPECT_EQ(R_GetColormapFromList(second), first) << "equal values: the one nearer the head";
	EXPECT_EQ(R_GetColormapFromList(other), other);
	EXPECT_EQ(other->next, second);
	EXPECT_EQ(second->prev, other);

	cht_debug = DBG_RENDER;
	testing::internal::CaptureStderr();
	R_GetColormapFromList(other);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Found Colormap 2: rgba(0,0,255,5) fadergba(0,0,0,25)\n");
	cht_debug = 0;

	// A level change starts an empty list: nothing of the old one is found.
	P_UnloadLevel();
	// After the unload there is not even a default head, so the next colormap created becomes the
	// head, and R_GetDefaultColormap returns it whatever its values are.
	EXPECT_EQ(R_GetColormapFromListByValues(0x05FF0000, DEFAULT_FADERGBA, 0, 31, 0), nullptr);
	customcolormap_t *alone = R_CreateColormap(0x05FF0000, DEFAULT_FADERGBA, 0, 31, 0);
	EXPECT_EQ(R_GetColormapFromList(alone), alone);
	EXPECT_EQ(R_GetDefaultColormap(), alone) << "the first entry of an empty list is its head";
	R_ClearColormaps();
	EXPECT_EQ(R_GetColormapFromList(alone), nullptr);
}

} // namespace

} // namespace unity_render_colormap_list_test
