// A test world for the presentation's screens: graphics on SDL's dummy driver
// (no window) in a mode of the mode table, an archive of glyphs for the fonts
// the screens use and of pictures named by the test, and the frame's 2D batch
// read back as the pictures and text runs the drawers recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "resources/vdl_test_util.h"

struct patch_t;

class PresentationTest : public VdlTest
{
protected:
	static constexpr int32_t kMode320x200 = 17, kMode640x400 = 15, kMode1920x1080 = 1;

	struct Picture
	{
		std::string name;
		int32_t width = 8, height = 8;
	};

	PresentationTest();
	void SetUp() override;
	void TearDown() override;

	// Another mode of the mode table.
	static void UseMode(int32_t mode);
	// Adds an archive of these pictures, each filled with colour 1.
	void AddPictures(const std::vector<Picture> &pictures);

	// Draws into an empty batch; one line for each picture drawn and each run
	// of text, in drawing order:
	//   "NAME x y" for a picture by its name, "WxH at x y" for one of another size,
	//   "font F x y text" for glyphs of font F in a row (a gap wider than a glyph
	//   is a space), "fill x y w h" for a fill; all in screen pixels. Then, when
	//   they apply: " trans N" (0-9), " add" or " subtract", " mapped", " flip", " clip".
	std::vector<std::string> Seen(const std::function<void()> &drawer);

private:
	std::string Describe(patch_t *patch, int32_t width, int32_t height);
	std::map<const patch_t *, std::string> pictures_;
	std::vector<std::string> names_;
	int archives_ = 0;
};
