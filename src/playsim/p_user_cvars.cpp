// Change handlers of the chase-camera settings.
#include "playsim/p_user.h"

#include "console/cvar_table.h"

namespace
{
// Stand-in: the real ones wrap each player's camera rotation into -359 to 359.
void CV_CamRotate_OnChange() {}
void CV_CamRotate2_OnChange() {}
void CV_CamRotate3_OnChange() {}
void CV_CamRotate4_OnChange() {}
// Stand-in: the real ones reset each player's chase camera when it is switched.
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
