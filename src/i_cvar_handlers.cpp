// Change handlers of the platform layer's settings.

// Stand-in: the real one opens or releases the mouse as the mouse setting says.
void I_StartupMouse() {}

namespace yrvo::cvarhandler
{
// Stand-in: the real one switches vertical synchronisation of the presenter.
void on_set_vid_wait() {}
}
