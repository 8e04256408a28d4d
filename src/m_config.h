// The configuration file.
#pragma once

// Saves the configuration to the named file, or to the default one when nullptr.
void M_SaveConfig(const char *filename);
