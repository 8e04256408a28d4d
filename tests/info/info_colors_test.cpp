/*
 * Looks colours up by number or name in mixed letter case, and expects 0 for unknown names and for
 * a number just past the accepted range.
 */
#include <gtest/gtest.h>

#include <string>

#include "info/info_colors.h"
#include "resources/vdl_test_util.h"

namespace unity_info_info_colors_test
{

namespace
{
class ColorNames : public VdlTest
{
};

TEST_F(ColorNames, NumbersThenNamesInAnyCase)
{
	// 65537 is cut to 16 bits and becomes 1, while 170, one past the highest number accepted here,
	// gives 0.
	const std::pair<std::string, uint16_t> cases[] = {
		{"0", 0},
		{"nosuch", 0},
		{"white", 1},
		{"42", 42},
		{"169", 169},
		{"170", 0},
		{"65537", 1},
		{"Default", 0},
	};
	for (const auto &[text, color] : cases)
		EXPECT_EQ(R_GetColorByName(text.c_str()), color) << text;
	EXPECT_EQ(R_GetSuperColorByName("silver"), 101);
	EXPECT_EQ(R_GetSuperColorByName("Tan"), 141);
	EXPECT_EQ(R_GetSuperColorByName(std::string(40, 'x').c_str()), 0);
}
} // namespace

} // namespace unity_info_info_colors_test
