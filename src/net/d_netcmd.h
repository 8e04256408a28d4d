// Game-flow console commands and network commands.
#pragma once

// Registers the client-side console commands.
void D_RegisterClientCommands();
