// Change handlers of the chase-camera settings.
#include "playsim/p_user.h"

#include "console/command.h"
#include "console/cvar_table.h"

namespace
{
// Keeps a view's camera rotation within 0 to 359 degrees.
void WrapRotation(consvar_t *var)
{
	const int32_t value = var->value;
	if (value < 0)
		CV_SetValue(var, value % 360 + 360);
	else if (value >= 360)
		CV_SetValue(var, value % 360);
}
void CV_CamRotate_OnChange()
{
	WrapRotation(&cv_cam_rotate[0]);
}
void CV_CamRotate2_OnChange()
{
	WrapRotation(&cv_cam_rotate[1]);
}
void CV_CamRotate3_OnChange()
{
	WrapRotation(&cv_cam_rotate[2]);
}
void CV_CamRotate4_OnChange()
{
	WrapRotation(&cv_cam_rotate[3]);
}
// The chase camera is read every frame: switching it needs nothing more.
void ChaseCam_OnChange() {}
void ChaseCam2_OnChange() {}
void ChaseCam3_OnChange() {}
void ChaseCam4_OnChange() {}
} // namespace

void P_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_cam_rotate,
		{CV_CamRotate_OnChange, CV_CamRotate2_OnChange, CV_CamRotate3_OnChange, CV_CamRotate4_OnChange});
	CV_SetChangeHandler(cv_chasecam, {ChaseCam_OnChange, ChaseCam2_OnChange, ChaseCam3_OnChange, ChaseCam4_OnChange});
}
