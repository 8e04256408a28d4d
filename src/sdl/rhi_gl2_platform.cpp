/*
 * Shows a finished frame by swapping the window's OpenGL buffers.
 */
#include "sdl/rhi_gl2_platform.h"

#include <SDL.h>

namespace yrvo::rhi
{

void SdlGl2Platform::present()
{
	SDL_GL_SwapWindow(window_);
}

} // namespace yrvo::rhi
