// OpenGL 2.1 render-hardware interface.
#pragma once

#include <memory>

#include "rhi/rhi.h"

namespace yrvo::rhi
{

class Gl2Platform : public Platform
{
};

// Stand-in: the real interface owns textures, buffers, pipelines and render
// passes on an OpenGL 2.1 context. This clears the frame buffer and presents.
class Gl2Rhi final : public Rhi
{
public:
	using LoadFunc = void *(*)(const char *name);
	Gl2Rhi(std::unique_ptr<Gl2Platform> platform, LoadFunc load);

	void clear(float r, float g, float b, float a) override;
	void present() override;

private:
	std::unique_ptr<Gl2Platform> platform_;
	void (*clear_color_)(float, float, float, float) = nullptr;
	void (*clear_)(uint32_t) = nullptr;
};

} // namespace yrvo::rhi
