// The animated GIF writer read back by the reference decoder (giflib): whole
// frames, changed rectangles (a 1 x 1 frame when nothing changed, a change in
// the middle row), the code table filling up, the base-scale rectangle on
// whole steps, local colour tables, the game-time delays, and a write that fails.
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/i_time.h"
#include "media/m_anigif.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "hud/st_stuff.h"
#include "sdl/i_video.h"
#include "resources/picture_test_util.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_media_m_anigif_test
{

namespace
{

// Holds copies of what the decoder found, so it stays valid after the GIF handle is closed.
// Positions and sizes are in pixels of the file, which differ from screen pixels when downscaling
// is on, and delay is in hundredths of a second.
struct Decoded
{
	bool ok = false;
	int width = 0, height = 0;
	struct Image
	{
		int left, top, width, height;
		bool localtable;
		int delay;
		std::vector<uint8_t> indices;
	};
	std::vector<Image> images;
};

// Failure to open or to read leaves ok false and the image list empty, so tests should assert ok
// or the image count before they index images. The images belong to the giflib handle, so the
// pixels have to be copied before DGifCloseFile.
Decoded Decode(const std::filesystem::path &path)
{
	Decoded result;
	int error = 0;
	GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
	if (!gif)
		return result;
	if (DGifSlurp(gif) == GIF_OK)
	{
		result.ok = true;
		result.width = gif->SWidth;
		result.height = gif->SHeight;
		for (int i = 0; i < gif->ImageCount; i++)
		{
			const SavedImage &image = gif->SavedImages[i];
			// Zeroed first, so a frame without a graphics control block reports a delay of 0.
			GraphicsControlBlock control{};
			DGifSavedExtensionToGCB(gif, i, &control);
			const GifImageDesc &d = image.ImageDesc;
			result.images.push_back({d.Left, d.Top, d.Width, d.Height, d.ColorMap != nullptr, control.DelayTime,
				{image.RasterBits, image.RasterBits + d.Width * d.Height}});
		}
	}
	DGifCloseFile(gif, &error);
	return result;
}

// Puts the GIF settings into a known state for each test and supplies a palette, a temporary
// output path and helpers to build and compare pictures. Tests that need another setting change it
// before GIF_open.
class GifWriter : public TestWorld
{
protected:
	GifWriter()
	{
		CV_StealthSet(&cv_gif_dynamicdelay, "Off");
		CV_StealthSet(&cv_gif_localcolortable, "Off");
		CV_StealthSet(&cv_gif_downscale, "Off");
		CV_StealthSet(&cv_gif_optimize, "On");
		CV_StealthSet(&cv_screenshot_colorprofile, "No");
	}
	~GifWriter() override
	{
		// A failed ASSERT returns from the test early and may leave the file open, so it is closed
		// here before the settings go back to their defaults.
		GIF_close();
		for (consvar_t *var : {&cv_gif_dynamicdelay, &cv_gif_localcolortable, &cv_gif_downscale, &cv_gif_optimize,
				 &cv_screenshot_colorprofile})
			CV_StealthSet(var, var->defaultvalue);
	}

	// RGB of palette entries: index(x, y) gives the entry of each pixel.
	template <typename Index>
	static std::vector<uint8_t> Picture(Index index)
	{
		// Calls index row by row from the top left, an order that callers with state may rely on.
		// The size and the palette are read at the time of the call, so changes to vid or to the
		// palette must come first.
		std::vector<uint8_t> rgb;
		for (int y = 0; y < vid.height; y++)
			for (int x = 0; x < vid.width; x++)
			{
				const RGBA_t &c = pMasterPalette[index(x, y)];
				rgb.insert(rgb.end(), {c.red, c.green, c.blue});
			}
		return rgb;
	}
	// The decoded entry shows the colour of entry i (the lookup may pick an entry of a close colour).
	static bool Shows(uint8_t decoded, int i)
	{
		// Sums the differences of the three channels: 8 in each adds up to 24 and still passes.
		const RGBA_t &a = pMasterPalette[decoded], &b = pMasterPalette[i];
		return std::abs(a.red - b.red) + std::abs(a.green - b.green) + std::abs(a.blue - b.blue) <= 24;
	}
	std::filesystem::path Path() const { return dir_.path() / "movie.gif"; }

	// Members outlive the body of the destructor, so the palette and the directory are still in
	// place when GIF_close runs there.
	picturetest::ScopedTestPalette palette_;
	TempDir dir_;
};

TEST_F(GifWriter, FramesAndChangedRectanglesDecode)
{
	ASSERT_TRUE(GIF_open(Path().c_str()));
	// Neighbouring pixels differ, so the frame has detail in both directions.
	const auto busy = [](int x, int y) { return (x * 7 + y * 13) % 256; };
	const std::vector<uint8_t> first = Picture(busy);
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, first.data()));
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, first.data())); // nothing changed
	const int middle = vid.height / 2;
	const std::vector<uint8_t> third = Picture(
		[&](int x, int y) { return y == middle && x >= 10 && x < 20 ? 5 : busy(x, y); });
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, third.data()));
	ASSERT_TRUE(GIF_close());
	EXPECT_FALSE(GIF_close()) << "nothing open";

	// Decoding waits until GIF_close, when the file is complete.
	const Decoded gif = Decode(Path());
	ASSERT_TRUE(gif.ok);
	EXPECT_EQ(gif.width, vid.width);
	ASSERT_EQ(gif.images.size(), 3u);
	const Decoded::Image &whole = gif.images[0];
	ASSERT_EQ(whole.width * whole.height, vid.width * vid.height);
	// Samples the picture in steps; the size check above makes y * vid.width + x a valid index.
	for (int y = 0; y < vid.height; y += 17)
		for (int x = 0; x < vid.width; x += 5)
			ASSERT_TRUE(Shows(whole.indices[y * vid.width + x], busy(x, y))) << x << "," << y;
	const Decoded::Image &same = gif.images[1];
	// A frame is still written when nothing changed, as a single pixel at the origin, so its delay
	// is kept.
	EXPECT_EQ((std::vector<int>{same.left, same.top, same.width, same.height}), (std::vector<int>{0, 0, 1, 1}));
	const Decoded::Image &changed = gif.images[2];
	EXPECT_EQ((std::vector<int>{changed.left, changed.top, changed.width, changed.height}),
		(std::vector<int>{10, middle, 10, 1}));
	// The rectangle covers just the altered pixels, so none of the old picture may appear in it.
	for (uint8_t index : changed.indices)
		EXPECT_TRUE(Shows(index, 5));
}

// A tic lasts 100 / 35 = 2.857 hundredths of a second, which the format cannot store. The fraction
// is carried over: the elapsed time truncates to 2 and then 5, so the first two delays are 2 and
// 3, and 35 frames make exactly 100.
TEST_F(GifWriter, GameTimeDelaysAddUpToASecondOver35Frames)
{
	ASSERT_TRUE(GIF_open(Path().c_str()));
	const std::vector<uint8_t> picture = Picture([](int x, int) { return x % 256; });
	for (int i = 0; i < 35; i++)
		ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, picture.data()));
	GIF_close();
	const Decoded gif = Decode(Path());
	ASSERT_EQ(gif.images.size(), 35u);
	int total = 0;
	for (const Decoded::Image &image : gif.images)
		total += image.delay;
	EXPECT_EQ(total, 100);
	EXPECT_EQ(gif.images[0].delay, 2);
	EXPECT_EQ(gif.images[1].delay, 3);
}

// Noise fills the code table: the decoder follows the clear codes.
TEST_F(GifWriter, AFullCodeTableStartsAgain)
{
	// With optimising off the frame is written without comparing it with an earlier one.
	CV_StealthSet(&cv_gif_optimize, "Off");
	ASSERT_TRUE(GIF_open(Path().c_str()));
	uint32_t state = 12345;
	// The generator ignores the coordinates and depends on call order alone. GIF codes stop at 12
	// bits, or 4096 entries, and noise has few repeats, so the table fills quickly.
	const std::vector<uint8_t> noise = Picture([&](int, int) {
		state = state * 1103515245u + 12345u;
		return static_cast<int>(state >> 16) % 256;
	});
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, noise.data()));
	GIF_close();
	const Decoded gif = Decode(Path());
	ASSERT_TRUE(gif.ok);
	ASSERT_EQ(gif.images.size(), 1u);
	// Restarting from the same seed replays the sequence, so pixel i of the file can be checked
	// without keeping the indices.
	state = 12345;
	for (int i = 0; i < vid.width * vid.height; i++)
	{
		state = state * 1103515245u + 12345u;
		ASSERT_TRUE(Shows(gif.images[0].indices[i], static_cast<int>((state >> 16) % 256))) << i;
	}
}

TEST_F(GifWriter, AtTheBaseScaleTheRectangleKeepsWholeSteps)
{
	// Must precede the Picture calls, which take their size from vid. The old values return when
	// the test ends.
	yrvo::test::Scoped<int32_t> width(vid.width, 640), height(vid.height, 400), dup(vid.dupx, 2);
	CV_StealthSet(&cv_gif_downscale, "On");
	ASSERT_TRUE(GIF_open(Path().c_str()));
	const std::vector<uint8_t> plain = Picture([](int, int) { return 1; });
	// The dot begins on an odd column and an odd row, so neither edge lies on a step of 2.
	const std::vector<uint8_t> dot = Picture([](int x, int y) { return x >= 3 && x < 5 && y == 7 ? 9 : 1; });
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, plain.data()));
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, dot.data()));
	GIF_close();
	const Decoded gif = Decode(Path());
	ASSERT_EQ(gif.images.size(), 2u);
	EXPECT_EQ(gif.width, 320);
	const Decoded::Image &rect = gif.images[1];
	// Left 3, width 2 at step 2: from column 2 to 6, so left 1 and width 2 in the file.
	EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.width, rect.height}), (std::vector<int>{1, 3, 2, 1}));
}

TEST_F(GifWriter, ALocalTableTakesAWholeFrame)
{
	CV_StealthSet(&cv_gif_localcolortable, "On");
	ASSERT_TRUE(GIF_open(Path().c_str()));
	// Built before the palette changes, so all three frames receive identical RGB data and just
	// the palette differs.
	const std::vector<uint8_t> picture = Picture([](int x, int) { return x % 256; });
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, picture.data()));
	{
		// The palette shown changes (as a flash's would): the frame takes a table of its own.
		yrvo::fixtures::Bytes dim = yrvo::fixtures::TestPalette();
		// Halving every byte darkens all the colours, so this palette differs from the one the
		// file was opened with.
		for (uint8_t &value : dim)
			value = static_cast<uint8_t>(value / 2);
		picturetest::ScopedTestPalette flash(dim);
		ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, picture.data()));
	}
	// The block has ended and the first palette is back, so this frame can use the table of the
	// file again.
	ASSERT_TRUE(GIF_frame_rgb24(vid.width, vid.height, picture.data()));
	GIF_close();
	const Decoded gif = Decode(Path());
	ASSERT_EQ(gif.images.size(), 3u);
	EXPECT_TRUE(gif.images[1].localtable);
	EXPECT_EQ(gif.images[1].width, vid.width) << "a new palette writes the whole screen";
	EXPECT_FALSE(gif.images[2].localtable);
}

// A file that may not grow: the frame's write fails and says so, and the
// file is closed as it stands.
TEST_F(GifWriter, AFailedWriteEndsTheFile)
{
	// The statement runs in a child process, so the file size limit and the ignored signal do not
	// reach other tests. Without SIG_IGN, passing the limit would kill the child with SIGXFSZ;
	// ignored, the write fails with the error named in the pattern. Exit code 0 needs three
	// things: the open succeeds within 1024 bytes, the frame reports failure, and GIF_close then
	// returns false because the failed frame already closed the file. _Exit ends the child without
	// running destructors.
	EXPECT_EXIT(
		{
			std::signal(SIGXFSZ, SIG_IGN);
			rlimit limit;
			limit.rlim_cur = limit.rlim_max = 1024;
			setrlimit(RLIMIT_FSIZE, &limit);
			const std::vector<uint8_t> picture = Picture([](int x, int y) { return (x ^ y) % 256; });
			const bool opened = GIF_open(Path().c_str());
			const bool written = GIF_frame_rgb24(vid.width, vid.height, picture.data());
			std::_Exit(opened && !written && !GIF_close() ? 0 : 1);
		},
		testing::ExitedWithCode(0), "Couldn't write the GIF .*movie.gif: File too large");
}

} // namespace

} // namespace unity_media_m_anigif_test
