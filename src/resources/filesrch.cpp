/*
 * Finds files on disk by name and optional MD5 digest, and builds the folder listing the add-ons
 * menu shows. The listing lives in globals: menupath names the open folder, coredirmenu owns an
 * entry for each listed item, and dirmenu is what is displayed. preparefilemenu reads the folder
 * into coredirmenu and hands over to searchfilemenu, which points dirmenu at that same array or at
 * a separate filtered one borrowing its entries. Because of this borrowing, dirmenu has to be
 * dropped before the entries of coredirmenu are freed.
 */
#include "resources/filesrch.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/cvar_table.h"
#include "console/m_config.h"
#include "core/host_hooks.h"
#include "core/md5.h"
#include "resources/w_hooks.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

namespace
{

// Paths of 256 characters or more are passed over, so a result with its NUL fits a 256-byte
// buffer.
constexpr size_t kNameBufferSize = 256;

struct FileSearch
{
	std::string wanted;
	const uint8_t *md5 = nullptr;
	int maxdepth = 0;
	bool md5bad = false;
	// Device and inode of each folder entered, so that links forming a loop end the walk instead
	// of repeating it.
	std::set<std::pair<dev_t, ino_t>> visited;
	std::string found;
	std::string foundname;

	bool DigestMatches(const std::string &path) const { return checkfilemd5(path.c_str(), md5) == FS_FOUND; }

	// The first folder level is the start folder itself; at the deepest level
	// sub-folders are not entered. The root folder is passed as the empty text.
	bool Walk(const std::string &folder, int level)
	{
		std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(folder.empty() ? "/" : folder.c_str()), closedir);
		if (!dir)
			return false;
		while (const dirent *entry = readdir(dir.get()))
		{
			if (entry->d_name[0] == '.')
				continue;
			// Plain files need no status: only their names matter.
			const bool plain_file = entry->d_type == DT_REG;
			// Rejects by name before a path is built. Entries of other kinds go on to stat, which
			// follows links, so a link to a folder is walked and a dangling one skipped.
			if (plain_file && strcasecmp(entry->d_name, wanted.c_str()) != 0)
				continue;
			const std::string path = folder + '/' + entry->d_name;
			struct stat info;
			if (!plain_file && stat(path.c_str(), &info) != 0)
				continue;
			if (!plain_file && S_ISDIR(info.st_mode))
			{
				// The depth test comes before the insert: a folder too deep to enter must not be
				// marked as visited, or a shorter way to it would be refused later.
				if (level < maxdepth && visited.insert({info.st_dev, info.st_ino}).second && Walk(path, level + 1))
					return true;
				continue;
			}
			if (strcasecmp(entry->d_name, wanted.c_str()) != 0 || path.size() >= kNameBufferSize)
				continue;
			if (!DigestMatches(path))
			{
				// A wrong digest does not stop the walk, as another copy may match. It only
				// changes the final answer from not found to bad digest.
				md5bad = true;
				continue;
			}
			found = path;
			foundname = entry->d_name;
			return true;
		}
		return false;
	}
};

} // namespace

// filename is both input and output: it holds the wanted name and is overwritten only on FS_FOUND,
// with the full path or the name as spelled on disk. It needs room for 256 bytes. A maxdepth of 1
// looks in the start folder alone.
filestatus_t filesearch(char *filename, const char *startpath, const uint8_t *wantedmd5sum, bool completepath,
	int maxdepth)
{
	FileSearch search;
	search.wanted = filename;
	search.md5 = wantedmd5sum;
	search.maxdepth = maxdepth;
	std::string start = startpath;
	while (start.size() > 1 && start.back() == '/')
		start.pop_back();

	struct stat info;
	if (maxdepth < 1 || stat(start.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
		return FS_NOTFOUND;
	search.visited.insert({info.st_dev, info.st_ino});
	// Walk puts a slash before each name, so the root becomes empty text to give "/name" and not
	// "//name".
	if (start == "/")
		start.clear();

	if (search.Walk(start, 1))
	{
		const std::string &result = completepath ? search.found : search.foundname;
		std::memcpy(filename, result.c_str(), result.size() + 1);
		return FS_FOUND;
	}
	return search.md5bad ? FS_MD5SUMBAD : FS_NOTFOUND;
}

// ------------------------------------------------------------------ the add-ons listing

char menupath[MENUPATH_SIZE];
// Index into menupathindex and dir_on for the open folder; MENUDEPTH - 1 stands for the top one.
std::size_t menudepthleft = MENUDEPTH - 1;
// Per depth, the offset in menupath where an entry's name is appended to the folder's path.
std::size_t menupathindex[MENUDEPTH];
char **coredirmenu;
std::size_t sizecoredirmenu;
// Either coredirmenu itself or a separate array. A separate one owns no entries except a lone "No
// results..." entry.
char **dirmenu;
std::size_t sizedirmenu;
std::size_t dir_on[MENUDEPTH];
char menusearch[MENUSEARCH_SIZE];
// Base names of the loaded archives, by wadfiles index and filled on first use; an empty slot has
// not been filled yet.
char filenamebuf[255][512];
char *refreshdirname;

namespace
{

struct Extension
{
	const char *text;
	uint8_t type;
};
constexpr Extension kExtensions[] = {{".txt", EXT_TXT}, {".cfg", EXT_CFG}, {".wad", EXT_WAD}, {".dunv", EXT_DUNV},
	{".pk3", EXT_PK3}, {".vdl", EXT_VDL}, {".lua", EXT_LUA}};

bool AtTop()
{
	return menudepthleft == MENUDEPTH - 1;
}

bool EndsWith(const char *name, const char *ending)
{
	const std::size_t n = std::strlen(name), e = std::strlen(ending);
	return n >= e && strcasecmp(name + n - e, ending) == 0;
}

// The type by extension; EXT_OTHER with the show-all setting; 0xFF to skip.
uint8_t FileType(const char *name, bool replays)
{
	if (replays)
		return EndsWith(name, ".lmp") ? EXT_TXT : 0xFF;
	for (const Extension &e : kExtensions)
		if (EndsWith(name, e.text))
			return e.type;
	return cv_addons_showall.value ? EXT_OTHER : 0xFF;
}

[[noreturn]] void ListingFatal(const char *message)
{
	I_Error("%s", message);
}

// Builds a malloc'd entry: type byte, length byte, then the name. The length counts the NUL and a
// folder's added slash, so folder "maps" is stored as "maps/" with length 6. Cutting names at 253
// or 254 bytes keeps that count within 255. Returns null when out of memory.
char *MakeEntry(uint8_t type, const char *name, bool folder)
{
	const std::size_t length = std::min<std::size_t>(std::strlen(name), folder ? 253 : 254);
	char *entry = static_cast<char *>(std::malloc(DIR_STRING + length + 2));
	if (!entry)
		return nullptr;
	entry[DIR_TYPE] = static_cast<char>(type);
	entry[DIR_LEN] = static_cast<char>(static_cast<uint8_t>(length + (folder ? 2 : 1)));
	std::memcpy(entry + DIR_STRING, name, length);
	std::size_t end = DIR_STRING + length;
	if (folder)
		entry[end++] = '/';
	entry[end] = '\0';
	return entry;
}

// The parent and no-results entries carry length fields of their own.
char *MakeSpecialEntry(uint8_t type, const char *name, uint8_t lengthfield)
{
	char *entry = MakeEntry(type, name, false);
	if (entry)
		entry[DIR_LEN] = static_cast<char>(lengthfield);
	return entry;
}

const char *EntryName(const char *entry)
{
	return entry + DIR_STRING;
}

// The type without the loaded mark, which shares the same byte.
uint8_t EntryType(const char *entry)
{
	return static_cast<uint8_t>(entry[DIR_TYPE]) & ~EXT_LOADED;
}

const char *LoadedFileName(std::size_t i)
{
	char *slot = filenamebuf[i];
	if (!slot[0] && wadfiles[i])
	{
		const std::string &path = wadfiles[i]->filename;
		const std::size_t slash = path.find_last_of('/');
		const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
		std::snprintf(slot, sizeof filenamebuf[i], "%s", base.c_str());
	}
	return slot;
}

// Names are compared with case. With the MD5 setting on, a file of the same name but other
// contents does not count as loaded. The bound of 255 is the number of slots in filenamebuf.
bool IsLoaded(const char *name, const char *path)
{
	for (std::size_t i = 0; i < numwadfiles && i < 255; i++)
	{
		if (!wadfiles[i] || std::strcmp(LoadedFileName(i), name) != 0)
			continue;
		if (cv_addons_md5.value && checkfilemd5(path, wadfiles[i]->md5sum) != FS_FOUND)
			continue;
		return true;
	}
	return false;
}

bool IsConfigFile(const char *name)
{
	const char *base = std::strrchr(configfile, '/');
	base = base ? base + 1 : configfile;
	return base[0] && std::strcmp(base, name) == 0;
}

uint8_t FileMarks(uint8_t type, const char *name, const char *path)
{
	uint8_t marks = 0;
	if (type == EXT_TXT && (std::strcmp(name, "log.txt") == 0 || std::strcmp(name, "errorlog.txt") == 0))
		marks = EXT_LOADED;
	// The range test relies on the numeric order of the EXT_ values.
	if (type >= EXT_WAD && type <= EXT_OTHER && IsLoaded(name, path))
		marks = EXT_LOADED;
	if (IsConfigFile(name))
		marks = EXT_LOADED;
	return marks;
}

// One scanned entry: its full path in menupath, or false to skip it.
struct Scanned
{
	bool folder;
	uint8_t type;
};

bool ScanEntry(DIR *dir, const dirent *entry, std::size_t base, bool replays, Scanned &out)
{
	if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
		return false;
	const std::size_t length = std::strlen(entry->d_name);
	if (base + length + 1 >= MENUPATH_SIZE)
		return false; // the path would not fit
	std::memcpy(menupath + base, entry->d_name, length + 1);
	// The folder says what most entries are; links and unknown kinds are asked about
	// inside the open folder (the same file as menupath names).
	if (entry->d_type == DT_DIR || entry->d_type == DT_REG)
		out.folder = entry->d_type == DT_DIR;
	else
	{
		struct stat info;
		// Flags of 0 follow links, so a link to a folder is listed as a folder.
		if (fstatat(dirfd(dir), entry->d_name, &info, 0) != 0)
		{
			menupath[base] = '\0';
			return false;
		}
		out.folder = S_ISDIR(info.st_mode);
	}
	out.type = out.folder ? uint8_t{EXT_FOLDER} : FileType(entry->d_name, replays);
	return out.folder || out.type != 0xFF;
}

// Frees the one entry a separate dirmenu can own. The array is left with a null first element, so
// callers must free or replace it next.
void FreeNoResults()
{
	if (dirmenu && dirmenu != coredirmenu && sizedirmenu && EntryType(dirmenu[0]) == EXT_NORESULTS)
	{
		std::free(dirmenu[0]);
		dirmenu[0] = nullptr;
	}
}

void FreeSeparateDirmenu()
{
	if (dirmenu && dirmenu != coredirmenu)
	{
		FreeNoResults();
		std::free(dirmenu);
	}
	dirmenu = nullptr;
	sizedirmenu = 0;
}

std::string Upper(std::string text)
{
	for (char &c : text)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return text;
}

// search must already be upper case when case is ignored, since only the name is converted here.
// Type 0 matches the start of the name, other values match anywhere. A folder's name includes its
// trailing slash.
bool Matches(const char *name, const std::string &search)
{
	const std::string text = cv_addons_search_case.value ? std::string(name) : Upper(name);
	if (cv_addons_search_type.value == 0)
		return text.compare(0, search.size(), search) == 0;
	return text.find(search) != std::string::npos;
}

std::size_t FindName(char **list, std::size_t count, const char *name, std::size_t fallback)
{
	if (name)
		for (std::size_t i = 0; i < count; i++)
			if (list[i] && std::strcmp(EntryName(list[i]), name) == 0)
				return i;
	return fallback;
}

} // namespace

// Rebuilds dirmenu from coredirmenu and puts the cursor on the entry called keepname, if it is
// still listed. Takes ownership of keepname, which must be null or from malloc.
void searchfilemenu(char *keepname)
{
	FreeNoResults();
	// Skips the parent entry: it is left out of search results, and without a search the cursor
	// falls back to the entry after it.
	const std::size_t first = sizecoredirmenu && EntryType(coredirmenu[0]) == EXT_UP ? 1 : 0;
	// menusearch keeps its length in the first byte and the text after it.
	const std::size_t searchlength = static_cast<uint8_t>(menusearch[0]);
	if (searchlength)
	{
		std::string search(menusearch + 1, std::min(searchlength, MENUSEARCH_SIZE - 1));
		if (!cv_addons_search_case.value)
			search = Upper(search);
		std::vector<char *> found;
		for (std::size_t i = first; i < sizecoredirmenu; i++)
			if (Matches(EntryName(coredirmenu[i]), search))
				found.push_back(coredirmenu[i]);
		// Frees the array alone; the entries in it still belong to coredirmenu.
		if (dirmenu && dirmenu != coredirmenu)
			std::free(dirmenu);
		dirmenu = nullptr;
		if (found.empty())
		{
			dirmenu = static_cast<char **>(std::malloc(sizeof(char *)));
			if (!dirmenu || !(dirmenu[0] = MakeSpecialEntry(EXT_NORESULTS, "No results...", 11)))
				ListingFatal("searchfilemenu(): could not create \"No results...\".");
			sizedirmenu = 1;
			dir_on[menudepthleft] = 0;
		}
		else
		{
			dirmenu = static_cast<char **>(std::malloc(found.size() * sizeof(char *)));
			if (!dirmenu)
				ListingFatal("searchfilemenu(): could not reallocate dirmenu.");
			std::copy(found.begin(), found.end(), dirmenu);
			sizedirmenu = found.size();
			dir_on[menudepthleft] = FindName(dirmenu, sizedirmenu, keepname, 0);
		}
	}
	else
	{
		if (dirmenu && dirmenu != coredirmenu)
			std::free(dirmenu);
		dirmenu = coredirmenu;
		sizedirmenu = sizecoredirmenu;
		dir_on[menudepthleft] = FindName(dirmenu, sizedirmenu, keepname, first);
	}
	std::free(keepname);
}

// validsize says that the sizecoredirmenu entries are still to be freed; preparefilemenu passes
// false once it has freed them itself.
void closefilemenu(bool validsize)
{
	FreeSeparateDirmenu();
	if (coredirmenu)
	{
		if (validsize)
			for (std::size_t i = 0; i < sizecoredirmenu; i++)
				std::free(coredirmenu[i]);
		std::free(coredirmenu);
		coredirmenu = nullptr;
		sizecoredirmenu = 0;
	}
	std::free(refreshdirname);
	refreshdirname = nullptr;
}

void resetfilemenu()
{
	closefilemenu(true);
	menupath[0] = '\0';
	menudepthleft = MENUDEPTH - 1;
	std::fill(std::begin(menupathindex), std::end(menupathindex), 0);
	std::fill(std::begin(dir_on), std::end(dir_on), 0);
	std::memset(menusearch, 0, sizeof menusearch);
	// The cached names go by archive index, so a stale one would be taken for whatever archive
	// holds that index later.
	std::memset(filenamebuf, 0, sizeof filenamebuf);
}

// Reads the folder in menupath. With samedepth the search text and the selected name are kept;
// otherwise the search is cleared. Returns false with the listing closed when the folder cannot be
// opened or has nothing to list.
bool preparefilemenu(bool samedepth, bool replays)
{
	char *keepname = nullptr;
	if (samedepth)
	{
		const std::size_t on = dir_on[menudepthleft];
		// Copied because the entry itself is freed before the new listing is searched for it.
		if (dirmenu && on < sizedirmenu && dirmenu[on])
			keepname = strdup(EntryName(dirmenu[on]));
	}
	else
	{
		menusearch[0] = 0;
		CV_StealthSet(&cv_dummyaddonsearch, "");
	}

	std::unique_ptr<DIR, int (*)(DIR *)> dir(opendir(menupath), closedir);
	if (!dir)
	{
		std::free(keepname);
		closefilemenu(true);
		return false;
	}
	// Search results point at the entries about to be freed: drop them first.
	FreeSeparateDirmenu();
	for (std::size_t i = 0; i < sizecoredirmenu; i++)
	{
		std::free(coredirmenu[i]);
		coredirmenu[i] = nullptr;
	}

	// One pass reads the folder: each entry's status is taken once.
	const std::size_t base = std::min(menupathindex[menudepthleft], MENUPATH_SIZE - 1);
	std::vector<char *> folders, files;
	while (const dirent *entry = readdir(dir.get()))
	{
		Scanned scanned;
		if (ScanEntry(dir.get(), entry, base, replays, scanned))
		{
			const uint8_t marks = scanned.folder ? 0 : FileMarks(scanned.type, entry->d_name, menupath);
			char *made = MakeEntry(static_cast<uint8_t>(scanned.type | marks), entry->d_name, scanned.folder);
			if (!made)
				ListingFatal("preparefilemenu(): could not create file entry.");
			(scanned.folder ? folders : files).push_back(made);
		}
		// Cuts menupath back to the folder, undoing the name ScanEntry appended.
		menupath[base] = '\0';
	}
	dir.reset();
	if (folders.empty() && files.empty())
	{
		closefilemenu(false);
		std::free(keepname);
		return false;
	}
	const bool up = !AtTop();
	const std::size_t total = folders.size() + files.size() + (up ? 1 : 0);
	if (dirmenu == coredirmenu)
	{
		dirmenu = nullptr;
		sizedirmenu = 0;
	}
	// The old entries are already freed, so only the array is reused. total is at least 1 here,
	// which keeps realloc away from a zero size.
	char **grown = static_cast<char **>(std::realloc(coredirmenu, total * sizeof(char *)));
	if (!grown)
		ListingFatal("preparefilemenu(): could not reallocate coredirmenu.");
	coredirmenu = grown;

	std::size_t made = 0;
	if (up)
	{
		// The parent entry has to be at index 0, where searchfilemenu looks for it. Folders
		// follow, then files, each in the order readdir gave them, with files reversed for
		// replays.
		if (!(coredirmenu[made++] = MakeSpecialEntry(EXT_UP, "UP...", 5)))
			ListingFatal("preparefilemenu(): could not create \"UP...\".");
	}
	for (char *folder : folders)
		coredirmenu[made++] = folder;
	if (replays)
		std::reverse(files.begin(), files.end());
	for (char *file : files)
		coredirmenu[made++] = file;
	sizecoredirmenu = made;
	searchfilemenu(keepname);
	return true;
}

// Without a wanted digest the answer is FS_FOUND and the file is not opened. A file that cannot be
// opened or read counts as a bad digest.
filestatus_t checkfilemd5(const char *path, const uint8_t *wantedmd5sum)
{
	if (!wantedmd5sum)
		return FS_FOUND;
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), std::fclose);
	if (!file)
		return FS_MD5SUMBAD;
	// Add-ons run to tens of megabytes: large unbuffered reads keep the check near the digest's own speed.
	std::setvbuf(file.get(), nullptr, _IONBF, 0);
	std::vector<unsigned char> block(1u << 18);
	md5_ctx ctx;
	md5_init_ctx(&ctx);
	while (const std::size_t n = std::fread(block.data(), 1, block.size(), file.get()))
		md5_process_bytes(block.data(), n, &ctx);
	// fread returns 0 at the end and on an error alike, so a digest of a partly read file has to
	// be ruled out here.
	if (std::ferror(file.get()))
		return FS_MD5SUMBAD;
	uint8_t digest[MD5_DIGEST_SIZE];
	md5_finish_ctx(&ctx, digest);
	return std::memcmp(digest, wantedmd5sum, MD5_DIGEST_SIZE) == 0 ? FS_FOUND : FS_MD5SUMBAD;
}

// The first match wins, in the order home, data folder, current folder. A failed search leaves
// filename unchanged, so the next folder is searched for the same name.
filestatus_t findfile(char *filename, const uint8_t *wantedmd5sum, bool completepath)
{
	constexpr int kSearchDepth = 10;
	bool md5bad = false;
	for (const char *folder : {host_hooks.home(), resource_hooks.data_folder(), "."})
	{
		const filestatus_t status = filesearch(filename, folder, wantedmd5sum, completepath, kSearchDepth);
		if (status == FS_FOUND)
			return FS_FOUND;
		md5bad = md5bad || status == FS_MD5SUMBAD;
	}
	return md5bad ? FS_MD5SUMBAD : FS_NOTFOUND;
}

// Length of the part after the last slash, backslash or colon: "/addons/a.wad" gives 13 - 8 = 5,
// and a path ending in a separator gives 0.
std::size_t nameonlylength(const char *path)
{
	const std::size_t length = std::strlen(path);
	std::size_t start = length;
	while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
		start--;
	return length - start;
}

void nameonly(char *path)
{
	const std::size_t length = std::strlen(path);
	const std::size_t namelength = nameonlylength(path);
	// The ranges can overlap, hence memmove; the extra byte carries the NUL along.
	std::memmove(path, path + length - namelength, namelength + 1);
}
