// The configuration file: saved settings and key bindings, written at quit
// and read back at start-up.
#pragma once

#include <cstddef>
#include <cstdio>

// Path of the configuration file in use.
extern char configfile[512];
// Set once the first load has run; saving does nothing before.
extern bool gameconfig_loaded;
// Not loaded and no file named, as at start-up.
void M_ResetConfigLoaded();

// Sets configfile to "quelconfig.cfg" (a dedicated server's "dquelconfig.cfg")
// in the home folder.
void M_SetDefaultConfigFile();
// Saves to the file in use (nullptr) or to the named file, which then becomes
// the file in use. False when nothing was saved; the old file is then intact.
bool M_SaveConfig(const char *filename);
// Registers "execversion" and loads the file in use ("-config" names another).
void M_FirstLoadConfig();
// Writes a line for every saved variable, newest registered first; false on a write error.
bool CV_SaveVariables(std::FILE *f);

void Command_SaveConfig_f();
void Command_LoadConfig_f();
void Command_ChangeConfig_f();
