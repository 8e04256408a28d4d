// The program's name and version text, as the window, the error boxes and
// (later) replays, the network and scripts show them. Macros, so that they join
// other literals: APPLICATION " " VERSIONSTRING " Error".
#pragma once

#define APPLICATION "Quelvarine"
#define VERSIONSTRING "v" YRVO_VERSION_STRING // "v2.3", from the project's version
