// The legacy OpenGL renderer.

// Stand-in: the real one hands the new anisotropic filtering level to the driver.
void CV_glanisotropic_OnChange() {}
// Stand-in: the real one hands the new texture filter mode to the driver and flushes the texture cache.
void CV_glfiltermode_OnChange() {}
