// Gamepads.
#pragma once

// Stops the game-controller and joystick subsystems when running.
void I_ShutdownInput();
