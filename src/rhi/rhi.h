// The render-hardware interface through which the presenter draws.
#pragma once

#include <cstdint>

namespace yrvo::rhi
{

// A typed reference to an object owned by an Rhi.
template <class T>
struct Handle
{
	uint32_t id = 0;
	uint32_t generation = 0;
};

// The window system under an Rhi: presents finished frames.
class Platform
{
public:
	virtual ~Platform() = default;
	virtual void present() = 0;
};

class Rhi
{
public:
	virtual ~Rhi() = default;
	// Clears the default frame buffer.
	virtual void clear(float r, float g, float b, float a) = 0;
	// Shows the finished frame.
	virtual void present() = 0;
};

} // namespace yrvo::rhi

namespace yrvo::sys
{
// The one render-hardware interface, or nullptr before the window's context exists.
rhi::Rhi *get_rhi(rhi::Handle<rhi::Rhi> handle);
} // namespace yrvo::sys
