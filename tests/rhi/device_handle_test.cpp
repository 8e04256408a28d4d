// The platform's handle of the current device: empty without a window, a
// newer one for each device the platform makes; the frame finish presents
// through the device's own frame operations.
#include <gtest/gtest.h>

#include <SDL.h>

#include "rhi/rhi.h"
#include "hwr2/i_video_frame.h"
#include "sdl/video_test_util.h"

namespace unity_rhi_device_handle_test
{

namespace
{

class DeviceHandle : public VideoTest
{
};

TEST_F(DeviceHandle, EachDeviceGetsANewerHandle)
{
	StartGraphics({});
	const yrvo::rhi::Handle<yrvo::rhi::Rhi> first = yrvo::sys::g_current_rhi;
	ASSERT_TRUE(first);
	ASSERT_NE(yrvo::sys::get_rhi(first), nullptr);
	SDL_ClearError();
	I_FinishUpdate();
	EXPECT_STREQ(SDL_GetError(), "");

	TearDown();
	EXPECT_FALSE(yrvo::sys::g_current_rhi) << "the device went with its window";

	StartGraphics({});
	const yrvo::rhi::Handle<yrvo::rhi::Rhi> second = yrvo::sys::g_current_rhi;
	ASSERT_TRUE(second);
	EXPECT_NE(second, first);
	EXPECT_GT(second.generation, first.generation);
	I_FinishUpdate();
}

} // namespace

} // namespace unity_rhi_device_handle_test
