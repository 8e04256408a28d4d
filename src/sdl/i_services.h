// Operating-system services: the data-folder search, environment, folders,
// free space, clipboard and web addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Searches for the folder holding "bios.pk3", makes it the working folder and
// returns it; nullptr means the current folder (it holds the archive, or
// nothing was found).
const char *I_LocateWad();

// The folders the search tries after the user's: the program's own data
// folders, the system folders tried as they stand, then folders walked in depth.
struct wadsearchplaces_t
{
	std::span<const char *const> fixed;
	std::span<const char *const> deep;
	std::span<const std::string> beside = {};
};
const char *I_LocateWadIn(const wadsearchplaces_t &places);
// The data folders that belong to the program: "data" beside the build's
// "src" folder, and "share/games/Quelvarine" of the installation's prefix.
std::vector<std::string> I_ProgramDataFolders();
// The folders the last search tried, joined by ", ", QUELVARINEWADDIR first.
const std::string &I_TriedWadFolders();

const char *I_GetEnv(const char *name);
int32_t I_PutEnv(const char *text);
const char *I_GetUserName();
int32_t I_mkdir(const char *path, int32_t mode);
void I_GetDiskFreeSpace(int64_t *freespace);

int32_t I_ClipboardCopy(const char *data, size_t size);
const char *I_ClipboardPaste();

int32_t I_HasOpenURL();
// Opens an http or https address in the default browser; other addresses are refused.
void I_OpenURL(const char *data);
// Replaces the program that opens web addresses (tests record the calls);
// nullptr restores the system's.
void I_SetUrlOpener(int (*opener)(const char *url));
// Forgets the last data-folder search and restores the system's opener.
void I_ResetServices();

int32_t I_InitNetwork();

// Empty hooks of this platform.
struct JoyFF_t;
void I_RegisterSysCommands();
void I_BeginRead();
void I_EndRead();
void I_Tactile(int32_t type, const JoyFF_t *effect);
void I_Tactile2(int32_t type, const JoyFF_t *effect);
void I_Tactile3(int32_t type, const JoyFF_t *effect);
void I_Tactile4(int32_t type, const JoyFF_t *effect);

// What the data-folder search asks of the file search above it. The start-up
// installs the answer (app/); until then nothing is found in depth.
struct serviceshooks_t
{
	// Looks for a file named filename (a 256-byte buffer) below startpath, at
	// most maxdepth folder levels deep; when found, filename receives its
	// full path and the answer is true.
	bool (*find_below)(char *filename, const char *startpath, int maxdepth);
};
extern serviceshooks_t services_hooks;
