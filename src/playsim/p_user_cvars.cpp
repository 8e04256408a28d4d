// Change handlers of the chase-camera settings.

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
