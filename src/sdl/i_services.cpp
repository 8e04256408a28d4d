#include <SDL.h>

#include <sched.h>

#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <thread>

#include "core/host_hooks.h"
#include "sdl/i_services.h"
#include "sdl/i_system.h"
#include "console/m_argv.h"
#include "core/m_misc.h"

serviceshooks_t services_hooks = {.find_below = [](char *, const char *, int) { return false; }};

#define WADKEYWORD "bios.pk3"
#define WADDIR_ENV "QUELVARINEWADDIR"

static char returnWadPath[256];
static char tempsw[256];
// Every folder the last search tried, in order, for the missing-data error.
static std::string triedfolders;

static void NoteTried(const std::string &folder)
{
	triedfolders += triedfolders.empty() ? "" : ", ";
	triedfolders += folder;
}

// A candidate holds the data when "folder/bios.pk3" can be read; a joined path
// too long for the path buffer never does.
static bool HoldsWad(const char *folder)
{
	char current[sizeof returnWadPath];
	NoteTried(std::strcmp(folder, ".") == 0 && getcwd(current, sizeof current) ? current : folder);
	char path[256];
	const int length = std::snprintf(path, sizeof path, pandf, folder, WADKEYWORD);
	return length >= 0 && length < static_cast<int>(sizeof path) && FIL_ReadFileOK(path);
}

// Cuts the found file's path back to its folder.
static void CutToFolder(char *path)
{
	for (char *p = path + std::strlen(path); p-- > path;)
	{
		if (*p == '/' || *p == '\\')
		{
			// A file in the root folder keeps the root as its folder.
			p[p == path ? 1 : 0] = '\0';
			return;
		}
		if (*p == ':')
		{
			p[1] = '\0';
			return;
		}
	}
}

static const char *DeepSearch(const char *start)
{
	NoteTried(std::string("below ") + start);
	std::strcpy(tempsw, WADKEYWORD);
	if (!services_hooks.find_below(tempsw, start, 20))
		return nullptr;
	CutToFolder(tempsw);
	return tempsw;
}

static const char *TryFolder(const char *folder)
{
	return HoldsWad(folder) ? folder : nullptr;
}

static const char *SearchWad(const wadsearchplaces_t &places)
{
	triedfolders.clear();
	I_OutputMsg("Looking for WADs in: " WADDIR_ENV);
	const char *env = std::getenv(WADDIR_ENV);
	if (!env)
		NoteTried(WADDIR_ENV " (not set)");
	else if (std::strlen(env) >= sizeof returnWadPath)
		NoteTried(WADDIR_ENV " (too long)");
	else if (HoldsWad(env))
		return std::strcpy(returnWadPath, env);

	I_OutputMsg(",.");
	std::strcpy(returnWadPath, ".");
	if (HoldsWad(returnWadPath))
		return returnWadPath; // the caller keeps the current folder

	I_OutputMsg(",HOME/quelvarine");
	const char *home = std::getenv("HOME");
	if (home)
	{
		char folder[sizeof returnWadPath];
		const int length = std::snprintf(folder, sizeof folder, "%s/quelvarine", home);
		if (length >= 0 && length < static_cast<int>(sizeof folder))
		{
			std::strcpy(returnWadPath, folder);
			if (HoldsWad(returnWadPath))
				return returnWadPath;
		}
	}

	// The program's own data: the build tree's or the installation's.
	for (const std::string &folder : places.beside)
	{
		I_OutputMsg(",%s", folder.c_str());
		if (folder.size() < sizeof returnWadPath && TryFolder(folder.c_str()))
			return std::strcpy(returnWadPath, folder.c_str());
	}

	for (const char *folder : places.fixed)
	{
		I_OutputMsg(",%s", folder);
		if (TryFolder(folder))
			return std::strcpy(returnWadPath, folder);
	}

	if (home)
	{
		I_OutputMsg(",HOME");
		if (const char *found = DeepSearch(home))
			return found;
	}
	for (const char *folder : places.deep)
	{
		I_OutputMsg(", in:%s", folder);
		if (const char *found = DeepSearch(folder))
			return found;
	}
	return nullptr;
}

const char *I_LocateWadIn(const wadsearchplaces_t &places)
{
	const char *found = SearchWad(places);
	I_OutputMsg("\n");
	if (!found || !std::strcmp(found, "."))
		return nullptr;
	if (chdir(found) == -1)
		I_OutputMsg("Couldn't change working directory\n");
	return found;
}

std::vector<std::string> I_ProgramDataFolders()
{
	char *base = SDL_GetBasePath();
	if (!base)
		return {};
	const std::filesystem::path program(base);
	SDL_free(base);
	// The program is build/src/quelvarine beside build/data, or PREFIX/bin/quelvarine.
	const std::filesystem::path parent = program.parent_path().parent_path();
	return {(parent / "data").string(), (parent / "share/games/Quelvarine").string()};
}

const char *I_LocateWad()
{
	static const char *const fixed[] = {
		"/usr/local/share/games/Quelvarine",
		"/usr/local/games/Quelvarine",
		"/usr/share/games/Quelvarine",
		"/usr/games/Quelvarine",
	};
	static const char *const deep[] = {"/usr/local/games", "/usr/games", "/usr/local"};
	const std::vector<std::string> beside = I_ProgramDataFolders();
	return I_LocateWadIn({fixed, deep, beside});
}

const std::string &I_TriedWadFolders()
{
	return triedfolders;
}

const char *I_GetEnv(const char *name)
{
	return std::getenv(name);
}

// The text is copied: the environment keeps no pointer into the caller's buffer.
int32_t I_PutEnv(const char *text)
{
	const char *equals = std::strchr(text, '=');
	if (!equals || equals == text)
		return -1;
	const std::string name(text, equals);
	return setenv(name.c_str(), equals + 1, 1);
}

const char *I_GetUserName()
{
	static char username[32];
	const char *value = nullptr;
	for (const char *variable : {"USER", "user", "USERNAME", "username"})
		if ((value = std::getenv(variable)))
			break;
	if (!value || !*value)
		return nullptr;
	std::strncpy(username, value, 21);
	username[21] = '\0';
	return username;
}

int32_t I_mkdir(const char *path, int32_t mode)
{
	return mkdir(path, static_cast<mode_t>(mode & 0xFFFF));
}

void I_GetDiskFreeSpace(int64_t *freespace)
{
	struct statvfs info;
	if (statvfs(host_hooks.home(), &info) != 0)
	{
		*freespace = 2147483647;
		return;
	}
	*freespace = static_cast<int64_t>(info.f_frsize) * static_cast<int64_t>(info.f_bavail);
}

std::size_t I_GetFreeMem(std::size_t *total)
{
	constexpr std::size_t freemem = 48u << 20;
	if (total)
		*total = freemem;
	return freemem;
}

unsigned I_UsableProcessors()
{
	cpu_set_t set;
	CPU_ZERO(&set);
	if (sched_getaffinity(0, sizeof set, &set) == 0)
		return static_cast<unsigned>(std::max(CPU_COUNT(&set), 1));
	return std::max(std::thread::hardware_concurrency(), 1u);
}

int32_t I_ClipboardCopy(const char *data, size_t size)
{
	char copy[256];
	size = strnlen(data, size < sizeof copy - 1 ? size : sizeof copy - 1);
	std::memcpy(copy, data, size);
	copy[size] = '\0';
	return SDL_SetClipboardText(copy);
}

// The clipboard's text made fit for a one-line input field.
const char *I_ClipboardPaste()
{
	static char clipboard_modified[256];
	if (!SDL_HasClipboardText())
		return nullptr;
	char *text = SDL_GetClipboardText();
	if (!text)
		return nullptr;
	SDL_strlcpy(clipboard_modified, text, sizeof clipboard_modified);
	SDL_free(text);

	for (char *p = clipboard_modified; *p; p++)
	{
		const unsigned char c = static_cast<unsigned char>(*p);
		if (c == '\t')
			*p = ' ';
		else if (c == '\r' || c == '\n')
		{
			*p = '\0';
			break;
		}
		else if (c < 32 || c >= 128)
			*p = '?';
	}
	return clipboard_modified;
}

static int (*url_opener)(const char *url) = SDL_OpenURL;

void I_SetUrlOpener(int (*opener)(const char *url))
{
	url_opener = opener ? opener : SDL_OpenURL;
}

void I_ResetServices()
{
	returnWadPath[0] = tempsw[0] = '\0';
	triedfolders.clear();
	url_opener = SDL_OpenURL;
}

int32_t I_HasOpenURL()
{
	return 1;
}

// Only web addresses go to the opener, which receives the address as one
// argument; a file or program address from a server or an add-on never does.
void I_OpenURL(const char *data)
{
	if (!data || (strncasecmp(data, "http://", 7) && strncasecmp(data, "https://", 8)))
		return;
	url_opener(data);
}

int32_t I_InitNetwork()
{
	if (M_CheckParm("-net"))
		I_Error("-net not supported, use -server and -connect\nsee docs for more\n");
	return 0;
}

// This platform has no console commands or settings of its own to add.
void I_RegisterSysCommands() {}

// There is no disk-activity indicator on this platform.
void I_BeginRead() {}

void I_EndRead() {}

// Force feedback of local players 1 to 4 takes no effect here: gamepad
// rumble goes through the gamepad layer's own rumble calls instead.
void I_Tactile(int32_t, const JoyFF_t *) {}

void I_Tactile2(int32_t, const JoyFF_t *) {}

void I_Tactile3(int32_t, const JoyFF_t *) {}

void I_Tactile4(int32_t, const JoyFF_t *) {}
