// The program's name and version text, as the window, the error boxes and
// (later) replays, the network and scripts show them. Macros, so that they join
// other literals: APPLICATION " " VERSIONSTRING " Error".
#pragma once

#define APPLICATION "Quelvarine"
#define VERSIONSTRING "v2.3"
