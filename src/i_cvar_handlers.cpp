// Change handlers of the platform layer's settings.

// Stand-in: the real one opens or releases the mouse as the mouse setting says.
void I_StartupMouse() {}
// Stand-in: the real ones apply each player's gamepad scale.
void I_JoyScale() {}
void I_JoyScale2() {}
void I_JoyScale3() {}
void I_JoyScale4() {}

namespace yrvo::cvarhandler
{
// Stand-in: the real one switches vertical synchronisation of the presenter.
void on_set_vid_wait() {}
}
