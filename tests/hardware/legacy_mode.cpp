/*
 * Saves the global screen record before switching it to OpenGL mode, for as long as the object
 * lives.
 */
#include "hardware/legacy_mode.h"

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "support/engine_states.h"

namespace yrvo::test
{

LegacyMode::LegacyMode(int32_t width, int32_t height) : saved_(vid)
{
	vid.width = width;
	vid.height = height;
	vid.glavailable = VID_GL_LIBRARY_LOADED;
	UseRenderMode(render_opengl);
	CV_Set(&cv_glshaders, "Off");
}

LegacyMode::~LegacyMode()
{
	// The driver member still exists here, since members are destroyed after this body.
	vid = saved_;
}

} // namespace yrvo::test
