// Searching folder trees for files, and the add-ons listing.
#pragma once

#include <cstddef>
#include <cstdint>

enum filestatus_t
{
	FS_UNCHECKED = 0,
	FS_NOTFOUND = 1,
	FS_FOUND = 2,
	FS_REQUESTED = 3,
	FS_DOWNLOADING = 4,
	FS_OPEN = 5,      // loaded
	FS_MD5SUMBAD = 6, // a file of that name with another digest
	FS_HTTPFAILED = 7,
};

// Looks for a file named filename (case-insensitively) below startpath, at most
// maxdepth folder levels deep; entries whose names begin with a dot are skipped,
// and no folder is entered twice, so link loops end. On success filename (a
// 256-byte buffer) receives the full path when completepath is set, else the
// name as spelled on disk.
filestatus_t filesearch(char *filename, const char *startpath, const uint8_t *wantedmd5sum, bool completepath,
	int maxdepth);

// Looks for a file named filename (a buffer of at least 256 bytes) in the home
// folder, the data folder and the current folder, each 10 levels deep, with the
// wanted digest when one is given. FS_FOUND replaces the name with the path
// found (completepath) or the name as spelled on disk; else FS_MD5SUMBAD when
// some copy had another digest, or FS_NOTFOUND.
filestatus_t findfile(char *filename, const uint8_t *wantedmd5sum, bool completepath);
// FS_FOUND when no digest is wanted or the file has it, else FS_MD5SUMBAD
// (also for a file that can't be read).
filestatus_t checkfilemd5(const char *path, const uint8_t *wantedmd5sum);
// Removes the folders from a path in place; '/', '\\' and ':' separate them.
void nameonly(char *path);
// The length of the path's file-name part.
std::size_t nameonlylength(const char *path);

// ------------------------------------------------------------------ the add-ons listing

// An entry: byte DIR_TYPE the type (EXT_LOADED marks it), byte DIR_LEN the
// length field (name length + 1 for files, + 2 for folders, which end in '/'),
// then the name and a NUL.
inline constexpr std::size_t DIR_TYPE = 0;
inline constexpr std::size_t DIR_LEN = 1;
inline constexpr std::size_t DIR_STRING = 2;

enum ext_enum : uint8_t
{
	EXT_FOLDER = 0,
	EXT_UP = 1,
	EXT_NORESULTS = 2,
	EXT_TXT = 3, // the replay listing's .lmp files too
	EXT_CFG = 4,
	EXT_WAD = 5,
	EXT_DUNV = 6,
	EXT_PK3 = 7,
	EXT_VDL = 8,
	EXT_LUA = 9,
	EXT_OTHER = 10,
	EXT_LOADED = 0x80,
};

inline constexpr std::size_t MENUPATH_SIZE = 1024;
inline constexpr std::size_t MENUDEPTH = 20;
inline constexpr std::size_t MENUSEARCH_SIZE = 40;

extern char menupath[MENUPATH_SIZE];
// 19 at the top folder, one less per folder entered.
extern std::size_t menudepthleft;
// For each depth, where entry names are appended to menupath.
extern std::size_t menupathindex[MENUDEPTH];
extern char **coredirmenu;
extern std::size_t sizecoredirmenu;
// coredirmenu itself, a separate array of search results, or one "No results..." entry.
extern char **dirmenu;
extern std::size_t sizedirmenu;
extern std::size_t dir_on[MENUDEPTH];
// Byte 0 the search text's length, then the text.
extern char menusearch[MENUSEARCH_SIZE];
// Base names of the loaded files, filled slot by slot when first needed.
extern char filenamebuf[255][512];
// A name the resource loader asks the listing to select; closefilemenu frees it.
extern char *refreshdirname;

// Builds the listing of menupath (only .lmp files for replays); false when it
// is empty or the folder can't be opened. samedepth keeps the search text and
// the selected entry.
bool preparefilemenu(bool samedepth, bool replays);
// Rebuilds dirmenu for the search text; selects keepname (which it frees) when listed.
void searchfilemenu(char *keepname);
// Frees the listings (and their entries when validsize).
void closefilemenu(bool validsize);
// The listings freed and the path, depth, selection, search and base names
// emptied, as at start-up.
void resetfilemenu();
