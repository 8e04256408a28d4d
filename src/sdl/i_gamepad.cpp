#include "i_joy.h"

// Stand-in: the real one stops SDL's game-controller and joystick subsystems,
// each only when it runs, with their messages.
void I_ShutdownInput() {}
