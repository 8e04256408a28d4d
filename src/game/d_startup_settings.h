// Registration of the built-in settings in start-up order.
#pragma once

// Registers every list of built-in variables, with the commands that go with
// them, in the order in which their modules start.
void D_RegisterBuiltinSettings();
