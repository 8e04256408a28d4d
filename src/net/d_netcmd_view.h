// The view commands of a playing machine.
#pragma once

// Registers "view" to "view4", "setviews", "displayplayer", "resetcamera" and "playintro".
void D_RegisterViewCommands();
