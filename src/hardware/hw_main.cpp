// The legacy OpenGL renderer.
#include "hardware/hw_main.h"

#include "console/cvar_table.h"

namespace
{
// Stand-in: the real one hands the new anisotropic filtering level to the driver.
void CV_glanisotropic_OnChange() {}
// Stand-in: the real one hands the new texture filter mode to the driver and flushes the texture cache.
void CV_glfiltermode_OnChange() {}
} // namespace

void HWR_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_glanisotropicmode, CV_glanisotropic_OnChange);
	CV_SetChangeHandler(cv_glfiltermode, CV_glfiltermode_OnChange);
}
