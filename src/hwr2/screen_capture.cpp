/*
 * Reads the frame back once and gives the same packed copy to whichever of the screenshot and
 * movie writers asked for it. The hooks start out null and each is tested before its call, so
 * capture does nothing until some are installed.
 */
#include "hwr2/screen_capture.h"

#include <cstring>

namespace yrvo::hwr2
{

capture_hooks_t capture_hooks = {};

void ScreenshotPass::capture(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx)
{
	const bool screenshot = capture_hooks.screenshot_pending && capture_hooks.screenshot_pending();
	const bool movie = capture_hooks.movie_recording && capture_hooks.movie_recording();
	if (!screenshot && !movie)
		return;
	const std::size_t row = static_cast<std::size_t>(width) * 3;
	// Rows are read back padded to four bytes: width 5 has 15 bytes of pixels and a stride of 16.
	const std::size_t stride = (row + 3) & ~std::size_t{3};
	pixel_data_.resize(stride * height);
	packed_data_.resize(row * height);
	rhi.read_pixels(ctx, {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)}, rhi::PixelFormat::kRGB8,
		std::as_writable_bytes(std::span(pixel_data_)));
	// The device's rows run bottom to top.
	for (uint32_t i = 0; i < height; i++)
		std::memcpy(packed_data_.data() + row * i, pixel_data_.data() + stride * (height - 1 - i), row);
	if (screenshot && capture_hooks.save_screenshot)
		capture_hooks.save_screenshot(width, height, packed_data_.data());
	if (movie && capture_hooks.save_frame)
		capture_hooks.save_frame(width, height, packed_data_.data());
}

} // namespace yrvo::hwr2
