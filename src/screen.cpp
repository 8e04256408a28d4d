// Screen modes and renderer switches.

// Stand-in: the real one switches between windowed and fullscreen mode.
void SCR_ChangeFullscreen() {}
// Stand-in: the real one switches between the software and the legacy OpenGL renderer.
void SCR_ChangeRenderer() {}
