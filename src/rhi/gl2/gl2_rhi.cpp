#include "rhi/gl2/gl2_rhi.h"

namespace yrvo::rhi
{

namespace
{
constexpr uint32_t kColorBufferBit = 0x00004000;
}

Gl2Rhi::Gl2Rhi(std::unique_ptr<Gl2Platform> platform, LoadFunc load) : platform_(std::move(platform))
{
	clear_color_ = reinterpret_cast<void (*)(float, float, float, float)>(load("glClearColor"));
	clear_ = reinterpret_cast<void (*)(uint32_t)>(load("glClear"));
}

void Gl2Rhi::clear(float r, float g, float b, float a)
{
	if (!clear_color_ || !clear_)
		return;
	clear_color_(r, g, b, a);
	clear_(kColorBufferBit);
}

void Gl2Rhi::present()
{
	if (platform_)
		platform_->present();
}

} // namespace yrvo::rhi
