// Registration of the built-in settings in start-up order.
#pragma once

// The settings and commands of start-up's registration step, each list from
// its owner: server, client, renderer, sound, system.
void D_RegisterStartupSettings();
// Every list of built-in variables with the commands that go with them, in
// the order start-up registers them (for programs that start without it).
void D_RegisterBuiltinSettings();
