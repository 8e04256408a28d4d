// The SDL window under the OpenGL 2 render-hardware interface.
#pragma once

#include "rhi/gl2/gl2_rhi.h"

struct SDL_Window;

namespace yrvo::rhi
{

class SdlGl2Platform final : public Gl2Platform
{
public:
	explicit SdlGl2Platform(SDL_Window *window) : window_(window) {}
	void present() override;

private:
	SDL_Window *window_;
};

} // namespace yrvo::rhi
