/*
 * Saves console variables and controls as a text file of console commands and loads them by
 * executing that file. A save goes through a temporary file, and a newly named file becomes the
 * one in use only once it is written. A load surrounds the execution with changes to the version
 * variable, so the file is read under its own version. Start-up, the load command and the save
 * command share these steps, and saving is refused until the first load is done.
 */
#include "console/m_config.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "console/command.h"
#include "console/console.h"
#include "console/cvars.h"
#include "console/con_hooks.h"
#include "core/host_hooks.h"
#include "console/m_argv.h"
#include "core/m_misc.h"

char configfile[512];
bool gameconfig_loaded = false;

void M_ResetConfigLoaded()
{
	gameconfig_loaded = false;
	configfile[0] = '\0';
}

namespace fs = std::filesystem;

namespace
{
constexpr int32_t CONFIG_VERSION = 4;

// The name with its extension replaced by ".cfg"; empty when that does not fit.
std::string with_cfg_extension(const char *name)
{
	char path[sizeof configfile];
	std::snprintf(path, sizeof path, "%s", name);
	return FIL_ForceExtension(path, ".cfg") ? path : "";
}

// The file a command names, inside the home folder; nothing when the name
// would lead out of it.
std::optional<std::string> resolve_in_home(const std::string &name)
{
	std::error_code ec;
	// Resolves links and ".." parts even where the last parts do not exist yet, so a file still to
	// be created can be checked too.
	fs::path home = fs::weakly_canonical(fs::absolute(host_hooks.home(), ec), ec);
	if (ec)
		return std::nullopt;
	fs::path path = fs::path(name).is_absolute() ? fs::path(name) : home / name;
	path = fs::weakly_canonical(path, ec);
	if (ec)
		return std::nullopt;
	// Compares whole path components, not characters: with home /a/b, the path /a/b/c.cfg passes
	// and /a/bc/c.cfg does not. A path equal to the home folder names no file and is refused as
	// well.
	auto [h, p] = std::mismatch(home.begin(), home.end(), path.begin(), path.end());
	if (h != home.end() || p == path.end())
		return std::nullopt;
	std::string text = path.string();
	// The path must fit configfile with its terminator, so 511 characters is the longest accepted.
	if (text.size() >= sizeof configfile)
		return std::nullopt;
	return text;
}

std::optional<std::string> command_file_name(const char *argument)
{
	std::string name = with_cfg_extension(argument);
	if (name.empty())
	{
		CONS_Alert(ALERT_ERROR, "Config file name is too long\n");
		return std::nullopt;
	}
	std::optional<std::string> path = resolve_in_home(name);
	if (!path)
		CONS_Alert(ALERT_ERROR, "Config file %s must be inside the home folder\n", name.c_str());
	return path;
}

// A value that cannot be one quoted argument of a console line.
bool unquotable(const char *text)
{
	// Values are written between double quotes on one line, so a quote or a line break would end
	// the argument early.
	return std::strpbrk(text, "\"\n\r") != nullptr;
}

bool write_config(std::FILE *f)
{
	bool ok = std::fputs("// Quelvarine configuration file.\n", f) >= 0;
	// The version comes before the variables, so that a later load sets it before it reads them.
	// Each step runs only if the ones before it succeeded.
	ok = ok && std::fprintf(f, "%s \"%d\"\n", cv_execversion.name, CONFIG_VERSION) > 0;
	ok = ok && CV_SaveVariables(f);
	if (!host_hooks.dedicated())
		ok = ok && con_hooks.save_controls(f);
	return ok;
}

// Writes the whole file beside its destination, syncs it, then moves it over
// the old one, so that a failed save leaves the previous file whole.
bool write_atomically(const std::string &destination)
{
	std::string temporary = destination + ".tmp";
	std::FILE *f = std::fopen(temporary.c_str(), "w");
	if (!f)
	{
		CONS_Alert(ALERT_ERROR, "Couldn't save game config file %s\n", destination.c_str());
		return false;
	}
	bool ok = write_config(f);
	// The data must be on disk before the rename, or a crash could leave the new name on an
	// incomplete file. fflush empties the stream's buffer and fsync makes the system write it out.
	ok = ok && std::fflush(f) == 0 && fsync(fileno(f)) == 0;
	// fclose stands first so that the file is closed even after an earlier failure; its own error
	// also counts, as it may report a late write failure.
	ok = std::fclose(f) == 0 && ok;
	if (!ok)
	{
		std::remove(temporary.c_str());
		CONS_Alert(ALERT_ERROR, "Couldn't save game config file %s\n", destination.c_str());
		return false;
	}
	if (std::rename(temporary.c_str(), destination.c_str()) != 0)
	{
		CONS_Alert(ALERT_ERROR, "Failed to move temp config file to real destination\n");
		return false;
	}
	return true;
}

void run_now(const std::string &line)
{
	COM_BufInsertTextEx(line.c_str(), 0);
}

void versioned_load()
{
	// The order matters. The version starts at its default, so a file without a version line is
	// read under that one; the file's own line may then change it, and afterwards it becomes
	// CONFIG_VERSION. Changing the version is switched on only around these steps.
	CV_ToggleExecVersion(true);
	run_now(std::string(cv_execversion.name) + " \"" + cv_execversion.defaultvalue + "\"\n");
	CV_InitFilterVar();
	run_now(std::string("exec \"") + configfile + "\"\n");
	run_now(std::string(cv_execversion.name) + " \"" + std::to_string(CONFIG_VERSION) + "\"\n");
	CV_ToggleExecVersion(false);
}

void set_configfile(const std::string &path)
{
	std::snprintf(configfile, sizeof configfile, "%s", path.c_str());
}
} // namespace

void M_SetDefaultConfigFile()
{
	std::snprintf(configfile, sizeof configfile, "%s/%s", host_hooks.home(),
		host_hooks.dedicated() ? "dquelconfig.cfg" : "quelconfig.cfg");
}

bool CV_SaveVariables(std::FILE *f)
{
	bool ok = true;
	for (const consvar_t *var = consvar_vars; var && ok; var = var->next)
	{
		if (!(var->flags & CV_SAVE))
			continue;
		// Where a revertstring exists, it is saved in place of the current value.
		const char *text = var->revertstring ? var->revertstring : var->string;
		// A value that cannot be written is left out without counting as an error, so the other
		// variables are still saved.
		if (!text || unquotable(text))
			continue;
		char number[64];
		const CV_PossibleValue_t *table = var->PossibleValue;
		// In a table that starts with MIN, the words MIN and MAX are saved as the numbers they
		// stand for. Float variables hold 16.16 fixed point, so a row value of 98304 is written as
		// 98304 / 65536 = 1.500000.
		if (table && table[0].name && !strcasecmp(table[0].name, "MIN"))
		{
			int row = !strcasecmp(text, "MIN") ? 0 : !strcasecmp(text, "MAX") ? 1 : -1;
			if (row >= 0)
			{
				if (var->flags & CV_FLOAT)
					std::snprintf(number, sizeof number, "%f", table[row].value / 65536.0);
				else
					std::snprintf(number, sizeof number, "%d", table[row].value);
				text = number;
			}
		}
		ok = std::fprintf(f, "%s \"%s\"\n", var->name, text) > 0;
	}
	return ok;
}

bool M_SaveConfig(const char *filename)
{
	// Before the first load the variables do not hold the file's settings, and a save would
	// overwrite those.
	if (!gameconfig_loaded)
		return false;
	if (filename)
	{
		if (!std::strstr(filename, ".cfg"))
		{
			CONS_Alert(ALERT_NOTICE, "Config filename must be .cfg\n");
			return false;
		}
		std::optional<std::string> destination = resolve_in_home(filename);
		if (!destination)
		{
			CONS_Alert(ALERT_ERROR, "Config file %s must be inside the home folder\n", filename);
			return false;
		}
		if (!write_atomically(*destination))
			return false;
		// Done only after a successful write, so a failed save keeps the previous file in use.
		set_configfile(*destination);
		return true;
	}
	if (!std::strstr(configfile, ".cfg"))
	{
		CONS_Alert(ALERT_NOTICE, "Config filename must be .cfg\n");
		return false;
	}
	return write_atomically(configfile);
}

void M_FirstLoadConfig()
{
	if (M_CheckParm("-config") && M_IsNextParm())
	{
		set_configfile(M_GetNextParm());
		CONS_Printf("config file: %s\n", configfile);
	}
	// The default controls come before the load, so that the file's own bindings apply over them.
	// The version variable must be registered before versioned_load sets it.
	con_hooks.default_controls();
	CV_RegisterList(cvlist_execversion);
	versioned_load();
	gameconfig_loaded = true;
}

void Command_SaveConfig_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("saveconfig <filename[.cfg]> [-silent] : save config to a file\n");
		return;
	}
	// The file in use may lie anywhere ("-config" chose it); any other goes in the home folder.
	if (with_cfg_extension(COM_Argv(1)) == configfile)
	{
		// Passing nullptr saves to configfile directly and so skips the home folder check.
		if (!M_SaveConfig(nullptr))
			return;
	}
	else
	{
		std::optional<std::string> path = command_file_name(COM_Argv(1));
		if (!path || !M_SaveConfig(path->c_str()))
			return;
	}
	if (COM_Argc() < 3 || strcasecmp(COM_Argv(2), "-silent"))
		CONS_Printf("config saved as %s\n", configfile);
}

void Command_LoadConfig_f()
{
	if (COM_Argc() != 2)
	{
		CONS_Printf("loadconfig <filename[.cfg]> : load config from a file\n");
		return;
	}
	std::optional<std::string> path = command_file_name(COM_Argv(1));
	if (!path)
		return;
	set_configfile(*path);
	con_hooks.reset_controls();
	versioned_load();
}

void Command_ChangeConfig_f()
{
	if (COM_Argc() != 2)
	{
		CONS_Printf("changeconfig <filename[.cfg]> : save current config and load another\n");
		return;
	}
	// Both commands are queued, the save first, while configfile still names the old file. The
	// quotes keep paths with blanks whole.
	COM_BufAddTextEx((std::string("saveconfig \"") + configfile + "\"\n").c_str(), 0);
	COM_BufAddTextEx((std::string("loadconfig \"") + COM_Argv(1) + "\"\n").c_str(), 0);
}
