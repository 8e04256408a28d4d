// The presenter's passes on a recording device: the software screen's upload,
// the split views' layout and regions, the blit's scales, the output
// rectangle, the wipe masks and the capture's rows.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "hwr2/twodee.h"
#include "hwr2/i_video_common.h"
#include "hwr2/recording_rhi.h"
#include "capture_keeper.h"
#include "media/m_screenshot.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::RecordingRhi;

// The recording device stores the calls and data it gets, so the tests assert on what a pass asked
// for rather than on rendered pixels. The context is a made-up handle that is just passed through
// to the passes.
class Present : public TestWorld
{
protected:
	RecordingRhi rhi_;
	rhi::Rhi::Ctx ctx_{1, 1};
};

TEST_F(Present, ScreenUploadsDirectlyOrThroughPaddedRows)
{
	struct Case
	{
		int32_t width;
		std::size_t stride;
	};
	// The widths sit on and off a multiple of four: 320 goes up as it is, while rows of 322 and
	// 323 bytes are each widened to 324.
	for (const Case c : {Case{320, 320}, Case{322, 324}, Case{323, 324}})
	{
		SCOPED_TRACE(c.width);
		SCR_SetScreenSize(c.width, 3);
		// The value wraps at 256, and neighbouring rows start at different values, so a row copied
		// from the wrong offset would not match.
		for (int32_t i = 0; i < c.width * 3; i++)
			screens[0][i] = static_cast<uint8_t>(i * 7);
		SoftwareScreenRenderer screen;
		// The device is shared by the three cases. Without this reset the second case would count
		// two uploads and read the first case's data at index 0.
		rhi_.texture_uploads.clear();
		screen.draw(rhi_, ctx_);
		ASSERT_EQ(rhi_.texture_uploads.size(), 1u);
		const RecordingRhi::TextureUpload &upload = rhi_.texture_uploads[0];
		EXPECT_EQ(upload.region, (rhi::Rect{0, 0, c.width, 3}));
		ASSERT_EQ(upload.data.size(), c.stride * 3);
		for (int32_t y = 0; y < 3; y++)
		{
			// Source rows lie c.width bytes apart and uploaded rows c.stride bytes apart, so the
			// two sides need different offsets. At width 322, row 2 starts at byte 644 of the
			// screen but at byte 648 of the upload.
			EXPECT_EQ(std::memcmp(upload.data.data() + c.stride * y, screens[0] + c.width * y, c.width), 0);
			// At width 320 there is no padding and this loop does not run; at 322 it checks bytes
			// 322 and 323 of each row.
			for (std::size_t pad = c.width; pad < c.stride; pad++)
				EXPECT_EQ(upload.data[c.stride * y + pad], 0);
		}
	}
}

TEST_F(Present, ScreenTextureIsRemadeOnlyAtANewSize)
{
	SCR_SetScreenSize(320, 200);
	SoftwareScreenRenderer screen;
	screen.draw(rhi_, ctx_);
	screen.draw(rhi_, ctx_);
	EXPECT_EQ(rhi_.Count("create_texture"), 1u);
	SCR_SetScreenSize(640, 400);
	screen.draw(rhi_, ctx_);
	EXPECT_EQ(rhi_.Count("destroy_texture"), 1u);
	EXPECT_EQ(rhi_.Count("create_texture"), 2u);
	// Two creations and one destruction leave a single live texture, so the first entry must be
	// the remade one.
	EXPECT_EQ(rhi_.live_textures.begin()->second.width, 640u);
}

TEST_F(Present, ViewportsPutTheFirstViewAtTheTop)
{
	struct Case
	{
		uint32_t count, view;
		rhi::Rect rect;
	};
	// The device counts rows from the bottom: y = 100 is the upper half.
	const Case cases[] = {
		{1, 0, {0, 0, 320, 200}},
		{2, 0, {0, 100, 320, 100}},
		{2, 1, {0, 0, 320, 100}},
		{3, 0, {0, 100, 160, 100}},
		{3, 2, {0, 0, 160, 100}},
		{4, 1, {160, 100, 160, 100}},
		{4, 3, {160, 0, 160, 100}},
	};
	// Two views share the height at full width, while three or four take quarters in reading
	// order. View 2 of 3 is thus the lower left quarter, at y = 0, and the lower right one stays
	// free.
	for (const Case &c : cases)
		EXPECT_EQ(PostimgViewport(c.count, c.view, 320, 200), c.rect) << c.count << " views, view " << c.view;
}

TEST_F(Present, EachViewSamplesItsRegionMirroredOrFlipped)
{
	PaletteManager palettes;
	// The palette manager must have run on this device first, because the two indexed views bind
	// the palette it holds.
	palettes.update(rhi_, ctx_);
	BlitPostimgScreens blit(&palettes);
	blit.screens = 3;
	blit.target_width = 320;
	blit.target_height = 200;
	// Each view names a source region by its corner and its size, here half the texture each way.
	// The last two flags turn the region upside down and left to right, in that order.
	blit.views[0] = {{5, 1}, true, {0.f, 0.f}, {.5f, .5f}, 0, 0, false, false};
	blit.views[1] = {{5, 1}, true, {.5f, 0.f}, {.5f, .5f}, 1, 0, false, true};
	blit.views[2] = {{5, 1}, false, {0.f, .5f}, {.5f, .5f}, 0, 1, true, false};
	blit.draw(rhi_, ctx_);
	ASSERT_EQ(rhi_.draws.size(), 3u) << "three views, the fourth quarter left alone";
	EXPECT_EQ(rhi_.Calls("set_viewport"),
		(std::vector<std::string>{"set_viewport (0,100 160x100)", "set_viewport (160,100 160x100)",
			"set_viewport (0,0 160x100)"}));

	// (u, v) = (0, 0) and (1, 1) through each view's transform.
	const auto corners = [&](std::size_t draw) {
		// The views' uniform sets are the last three made, in view order.
		const std::vector<rhi::UniformVariant> &set =
			std::prev(rhi_.uniform_sets.end(), static_cast<std::ptrdiff_t>(3 - draw))->second;
		// The view's transform is the fourth uniform of its set. Moving it breaks this test, since
		// std::get throws when the variant holds another type.
		const glm::mat3 m = std::get<glm::mat3>(set.at(3));
		return std::pair{m * glm::vec3(0, 0, 1), m * glm::vec3(1, 1, 1)};
	};
	EXPECT_EQ(corners(0), (std::pair{glm::vec3(0, 0, 1), glm::vec3(.5f, .5f, 1)}));
	// The region spans u from 0.5 to 1. Mirroring starts at the far edge, so u = 0 samples 1 and u
	// = 1 samples 0.5, while v still runs from 0 to 0.5. These values are exact in binary, which
	// allows a plain comparison.
	EXPECT_EQ(corners(1), (std::pair{glm::vec3(1, 0, 1), glm::vec3(.5f, .5f, 1)})) << "mirrored: right to left";
	EXPECT_EQ(corners(2), (std::pair{glm::vec3(0, 1, 1), glm::vec3(.5f, .5f, 1)})) << "flipped: bottom to top";
	const RecordingRhi::BindingSetRecord &indexed = rhi_.binding_sets.at(rhi_.draws[0].binding_set.id);
	ASSERT_EQ(indexed.samplers.size(), 2u) << "an indexed view reads the palette too";
	EXPECT_EQ(indexed.samplers[1].texture, palettes.palette());
	EXPECT_EQ(rhi_.binding_sets.at(rhi_.draws[2].binding_set.id).samplers.size(), 1u);
}

TEST_F(Present, NoViewsDrawNothing)
{
	// With no views the pass must get by without a palette manager, so a null one is allowed here.
	BlitPostimgScreens blit(nullptr);
	blit.draw(rhi_, ctx_);
	EXPECT_TRUE(rhi_.draws.empty());
}

TEST_F(Present, BlitKeepsTheSourceAspectWithBlackBars)
{
	// The quad covers mx * px by my * (-py) of the output, in device units of 2.
	const auto covered = [](float as, float ao) {
		// The arguments are the aspect of the source and that of the output. The vertical scale py
		// is negative, hence the sign change that makes the covered height positive.
		const BlitScales s = BlitRectScales(as, ao);
		return std::pair{s.mx * s.px / 2.f, s.my * -s.py / 2.f};
	};
	// A 1.6 picture on a 1920x1080 output keeps the full height and gets 1.6 * 1080 = 1728
	// columns, which leaves 96 black ones on each side.
	const auto [pillarw, pillarh] = covered(1.6f, 1920.f / 1080.f);
	EXPECT_NEAR(pillarw * 1920, 1728, 0.5) << "pillarboxed";
	EXPECT_NEAR(pillarh, 1, 1e-6);
	// An output of 1.25, such as 1280x1024, is narrower than the picture. The width is filled and
	// 1280 / 1.6 = 800 rows remain.
	const auto [letterw, letterh] = covered(1.6f, 1.25f);
	EXPECT_NEAR(letterw, 1, 1e-6);
	EXPECT_NEAR(letterh * 1024, 800, 0.5) << "letterboxed";
	EXPECT_EQ(covered(1.f, 1.f), (std::pair{1.f, 1.f}));
}

TEST_F(Present, OutputRectangleForScalesAndOffsets)
{
	struct Case
	{
		double scale, x, y;
		rhi::Rect rect; // device rows counted from the bottom
	};
	// Offsets run from -1 to 1 and share out the space the scaled picture leaves free. At scale
	// 0.5 that is 960 by 540, so x = 0 starts at column 480 and x = 1 at 960. At full scale
	// nothing is free and the offsets have no effect. A negative scale counts as zero and gives an
	// empty rectangle at the centre.
	const Case cases[] = {
		{1.0, 0.7, -0.3, {0, 0, 1920, 1080}},
		{0.5, 0, 0, {480, 270, 960, 540}},
		{0.5, -1, -1, {0, 540, 960, 540}}, // top left
		{0.5, 1, 1, {960, 0, 960, 540}},   // bottom right
		{0.5, -1, 1, {0, 0, 960, 540}},    // bottom left
		{0, 0, 0, {960, 540, 0, 0}},
		{-2, 0, 0, {960, 540, 0, 0}},
	};
	for (const Case &c : cases)
	{
		const auto fixed = [](double v) { return static_cast<fixed16_t>(v * FRACUNIT); };
		EXPECT_EQ(OutputRect(1920, 1080, fixed(c.scale), fixed(c.x), fixed(c.y)), c.rect)
			<< "scale " << c.scale << " at " << c.x << ", " << c.y;
	}
}

TEST_F(Present, WipeMasksByNameAndSize)
{
	// The 4000 bytes make an 80x50 mask, and i % 33 runs through the whole range of mask values
	// from 0 to 32.
	fixtures::Bytes mask(4000);
	for (std::size_t i = 0; i < mask.size(); i++)
		mask[i] = static_cast<uint8_t>(i % 33);
	AddArchive("masks.wad",
		fixtures::WadBuilder()
			.Lump("FADE0307", mask)
			.Lump("FADE0308", fixtures::Bytes(64000, 32))
			.Lump("FADE0309", fixtures::Bytes(4001, 0))
			.Build());
	// Both numbers are written with two digits, so 99 is the highest that fits and 100 yields no
	// name.
	EXPECT_EQ(WipeMaskName(3, 7), "FADE0307");
	EXPECT_EQ(WipeMaskName(99, 99), "FADE9999");
	EXPECT_FALSE(WipeMaskName(100, 0));
	EXPECT_FALSE(WipeMaskName(0, 100));

	const std::optional<WipeMask> plain = LoadWipeMask(3, 7, false);
	ASSERT_TRUE(plain);
	EXPECT_EQ(plain->width, 80u);
	EXPECT_EQ(plain->height, 50u);
	EXPECT_EQ(plain->data, mask);
	const std::optional<WipeMask> reversed = LoadWipeMask(3, 7, true);
	ASSERT_TRUE(reversed);
	// Reversing maps a value v to 32 - v, so 0 becomes 32 and 16 stays 16. A mask value above 32
	// would fall outside that range.
	for (std::size_t i = 0; i < mask.size(); i++)
		ASSERT_EQ(reversed->data[i], 32 - mask[i]) << i;
	const std::optional<WipeMask> large = LoadWipeMask(3, 8, false);
	ASSERT_TRUE(large);
	EXPECT_EQ(std::pair(large->width, large->height), std::pair(320u, 200u));
	EXPECT_FALSE(LoadWipeMask(3, 9, false)) << "a length that is no mask size";
	EXPECT_FALSE(LoadWipeMask(3, 10, false)) << "a missing lump";
	EXPECT_FALSE(LoadWipeMask(100, 7, false));
}

TEST_F(Present, WipeFrameDrawsOnlyWithItsMaskAndBothImages)
{
	// The mask exists from the start, so the first draw below can be skipped for no reason but the
	// absent images.
	AddArchive("masks.wad", fixtures::WadBuilder().Lump("FADE0000", fixtures::Bytes(4000, 12)).Build());
	PostprocessWipePass wipe;
	wipe.width = 320;
	wipe.height = 200;
	wipe.draw(rhi_, ctx_);
	EXPECT_TRUE(rhi_.draws.empty()) << "no images";
	EXPECT_TRUE(rhi_.live_textures.empty()) << "the mask lives for one draw";

	wipe.start = {7, 1};
	wipe.end = {8, 1};
	wipe.draw(rhi_, ctx_);
	ASSERT_EQ(rhi_.draws.size(), 1u);
	EXPECT_EQ(rhi_.Calls("set_viewport").back(), "set_viewport (0,0 320x200)");
	const RecordingRhi::BindingSetRecord &bindings = rhi_.binding_sets.at(rhi_.draws[0].binding_set.id);
	ASSERT_EQ(bindings.samplers.size(), 3u);
	EXPECT_EQ(bindings.samplers[0].texture, wipe.start);
	EXPECT_EQ(bindings.samplers[1].texture, wipe.end);
	// The last upload is the mask, which is loaded afresh for the draw and whose texture is gone
	// again once the draw returns.
	EXPECT_EQ(rhi_.texture_uploads.back().data, fixtures::Bytes(4000, 12));
	EXPECT_TRUE(rhi_.live_textures.empty());
}

// A device whose read-back rows hold their row number, the padding 0xEE.
class RowNumberRhi : public RecordingRhi
{
public:
	// The base class runs first so that the call is logged; the buffer is then overwritten with
	// the pattern. The stride comes from the buffer's size, so the rectangle's height must not be
	// zero. With rows of 968 bytes at width 322, bytes 0 to 965 hold the row number and the last
	// two hold 0xEE.
	void read_pixels(Ctx ctx, const rhi::Rect &rect, rhi::PixelFormat format, std::span<std::byte> out) override
	{
		RecordingRhi::read_pixels(ctx, rect, format, out);
		const std::size_t stride = out.size() / static_cast<std::size_t>(rect.h);
		for (std::size_t i = 0; i < out.size(); i++)
			out[i] = std::byte(i % stride < static_cast<std::size_t>(rect.w) * 3 ? i / stride : 0xEE);
	}
};

TEST_F(Present, CaptureHandsTopRowFirstPackedRowsToBothWriters)
{
	RowNumberRhi rhi;
	hwr2test::CaptureKeeper keeper;
	ScreenshotPass capture;
	capture.width = 322;
	capture.height = 5;
	capture.capture(rhi, ctx_);
	EXPECT_EQ(rhi.Count("read_pixels"), 0u) << "nobody wants the frame";

	// From here on both writers ask for frames. One read from the device serves them both, and the
	// screenshot's frame arrives first.
	keeper.Want(true, true);
	capture.capture(rhi, ctx_);
	EXPECT_EQ(rhi.Calls("read_pixels"), (std::vector<std::string>{"read_pixels (0,0 322x5) format 2"}));
	const std::vector<hwr2test::CapturedFrame> &frames = keeper.frames();
	ASSERT_EQ(frames.size(), 2u);
	EXPECT_TRUE(frames[0].screenshot);
	EXPECT_FALSE(frames[1].screenshot);
	EXPECT_EQ(frames[0].rgb, frames[1].rgb) << "both writers get the same bytes";
	ASSERT_EQ(frames[0].rgb.size(), 966u * 5);
	// A packed row is 322 * 3 = 966 bytes. The device's last row, number 4, is the top of the
	// picture and must come out first, so output row 0 holds 4 and output row 4 holds 0.
	for (std::size_t row = 0; row < 5; row++)
		EXPECT_EQ(frames[0].rgb[row * 966], 4 - row) << "device rows run bottom to top";
	EXPECT_EQ(frames[0].rgb[965], 4) << "no padding in a packed row";
}

// The frame bracket on recording devices: what a frame asks of its device, in order.
class Frame : public TestWorld
{
protected:
	// The size is set before a test opens a frame, because the base target and the captured
	// picture take their dimensions from it.
	Frame() { SCR_SetScreenSize(320, 200); }

	// The names of the calls that open, draw into, close and present a frame, in order.
	static std::vector<std::string> Steps(const RecordingRhi &rhi)
	{
		static const std::set<std::string> steps = {"begin_graphics", "begin_render_pass", "begin_default_render_pass",
			"end_render_pass", "end_graphics", "draw_indexed", "update_texture_settings", "present", "finish"};
		std::vector<std::string> names;
		// A log line starts with the call's name, followed by a space and its arguments. A line
		// without arguments has no space, and substr then takes it whole.
		for (const std::string &line : rhi.log)
			if (std::string name = line.substr(0, line.find(' ')); steps.contains(name))
				names.push_back(name);
		return names;
	}

	// One triangle of a fill in the frame's batch.
	static void RecordATriangle()
	{
		// The shape goes into the global batch g_2d and stays there until a finished frame empties
		// it, so no device is needed to record it.
		hwr2::Draw2dVerticesBuilder(g_2d).color(1, 1, 1, 1).vert(0, 0).vert(10, 0).vert(10, 10).done();
	}

	// The handles differ in their second number alone, which is enough for the frame code to tell
	// the two devices apart.
	static constexpr rhi::Handle<rhi::Rhi> kFirst{0, 1}, kSecond{0, 2};
	RecordingRhi rhi_;
};

TEST_F(Frame, FinishDrawsTheBatchThenBlitsPresentsAndReopens)
{
	// The palette has to be loaded before the frame opens, since opening it uploads the palette.
	AddArchive("palette.wad", fixtures::WadBuilder().Lump("PLAYPAL", fixtures::TestPalette()).Build());
	LoadPalette("PLAYPAL");
	StartDisplayUpdate(&rhi_, kFirst);
	EXPECT_EQ(Steps(rhi_), (std::vector<std::string>{"begin_graphics", "begin_render_pass"}));
	ASSERT_NE(sys::main_hardware_state(), nullptr);
	EXPECT_TRUE(sys::main_graphics_context());
	// The trailing space in the name keeps update_texture_settings calls out of the count.
	EXPECT_EQ(rhi_.Count("update_texture "), 2u) << "the palette and the identity colormap";

	RecordATriangle();
	rhi_.log.clear();
	// Finishing also opens the next frame, which is why the expected list ends with two begin
	// calls. Of its two draws, the first is the recorded triangle and the second the blit.
	FinishDisplayUpdate(&rhi_, kFirst);
	EXPECT_EQ(Steps(rhi_),
		(std::vector<std::string>{"draw_indexed", "end_render_pass", "begin_default_render_pass",
			"update_texture_settings", "draw_indexed", "end_render_pass", "end_graphics", "present", "finish",
			"begin_graphics", "begin_render_pass"}))
		<< "the batch into the base target, the blit onto the window, then the next frame opened";
	EXPECT_EQ(rhi_.Calls("begin_default_render_pass"),
		(std::vector<std::string>{"begin_default_render_pass clear true"}));
	EXPECT_TRUE(g_2d.lists.empty()) << "the next frame starts with an empty batch";
	EXPECT_TRUE(sys::main_graphics_context());

	rhi_.log.clear();
	// No new start is needed, as the previous finish left a frame open on the same device.
	FinishDisplayUpdate(&rhi_, kFirst);
	EXPECT_EQ(rhi_.Count("create_pipeline"), 0u) << "the presentation objects persist across frames";
	EXPECT_EQ(rhi_.Count("create_texture"), 0u);
}

TEST_F(Frame, ANewDeviceGetsNewPresentationObjects)
{
	RecordingRhi second;
	StartDisplayUpdate(&rhi_, kFirst);
	FinishDisplayUpdate(&rhi_, kFirst);
	rhi_.log.clear();

	// The renderer switched: the frame opened on the first device is presented
	// on the new one but not drawn, and the next frame starts on the new one.
	RecordATriangle();
	FinishDisplayUpdate(&second, kSecond);
	EXPECT_EQ(Steps(second), (std::vector<std::string>{"present", "finish", "begin_graphics", "begin_render_pass"}));
	EXPECT_TRUE(rhi_.log.empty()) << "the old device's objects are dropped without calls to it";
	ASSERT_NE(sys::main_hardware_state(), nullptr);
	const rhi::Handle<rhi::Texture> target = sys::main_hardware_state()->backbuffer.color();
	ASSERT_EQ(second.live_textures.count(target.id), 1u) << "the base target made on the new device";
	EXPECT_EQ(second.live_textures.at(target.id).width, 320u);

	second.log.clear();
	// This is the first frame that was both opened and finished on the second device. Its single
	// draw shows that the triangle recorded before the switch was discarded with its frame, not
	// carried over.
	FinishDisplayUpdate(&second, kSecond);
	EXPECT_EQ(second.Count("draw_indexed"), 1u) << "the new device's frames are drawn: the blit";
	EXPECT_EQ(second.Count("end_graphics"), 1u);
	EXPECT_TRUE(rhi_.log.empty());
}

TEST_F(Frame, NothingReachesADeviceWhereThereIsNoneOrNoPresenter)
{
	StartDisplayUpdate(nullptr, {});
	EXPECT_EQ(sys::main_hardware_state(), nullptr);
	EXPECT_FALSE(sys::main_graphics_context());
	RecordATriangle();
	FinishDisplayUpdate(nullptr, {});
	EXPECT_TRUE(g_2d.lists.empty()) << "a frame no device draws leaves no batch behind";
	CaptureVideoFrame(nullptr, {});
	DisplaySoftwareScreen(nullptr, {});
	EXPECT_EQ(sys::main_hardware_state(), nullptr);

	// The legacy renderer presents itself; no renderer presents nothing.
	for (rendermode_t mode : {render_opengl, render_none})
	{
		SCOPED_TRACE(static_cast<int>(mode));
		// The mode is set before the start call, so neither opening nor finishing may touch the
		// device, although a valid one is passed in.
		yrvo::test::UseRenderMode(mode);
		StartDisplayUpdate(&rhi_, kFirst);
		FinishDisplayUpdate(&rhi_, kFirst);
		EXPECT_TRUE(rhi_.log.empty());
		EXPECT_EQ(sys::main_hardware_state(), nullptr);
	}
}

TEST_F(Frame, CaptureAndScreenHandOverNeedTheFrameOfTheirDevice)
{
	hwr2test::CaptureKeeper keeper;
	keeper.Want(true, false);
	StartDisplayUpdate(&rhi_, kFirst);
	RecordingRhi second;
	// The open frame belongs to the first device. Asking for a capture or a screen on another one
	// must do nothing, even with a writer waiting for the frame.
	CaptureVideoFrame(&second, kSecond);
	DisplaySoftwareScreen(&second, kSecond);
	EXPECT_TRUE(second.log.empty());
	EXPECT_TRUE(keeper.frames().empty());

	// Opening the frame has already filled the log; clearing it leaves just the calls made by the
	// capture and the screen hand-over.
	rhi_.log.clear();
	CaptureVideoFrame(&rhi_, kFirst);
	EXPECT_EQ(rhi_.Calls("read_pixels"), (std::vector<std::string>{"read_pixels (0,0 320x200) format 2"}));
	ASSERT_EQ(keeper.frames().size(), 1u);
	EXPECT_EQ(keeper.frames()[0].width, 320u);
	DisplaySoftwareScreen(&rhi_, kFirst);
	EXPECT_EQ(rhi_.Count("draw_indexed"), 1u) << "one view";
}

} // namespace
} // namespace yrvo::hwr2::test
