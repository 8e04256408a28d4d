// The registry of loaded resource files: adding a file (opening, checking,
// reading its directory and running what it carries), and closing them all.
#include "resources/w_wad.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "core/md5.h"
#include "core/z_zone.h"
#include "resources/dehacked.h"
#include "resources/filesrch.h"
#include "resources/r_patch.h"
#include "resources/w_hooks.h"
#include "resources/w_wad_internal.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

using namespace wad_detail;

// Keeps the loaded resource files in wadfiles, where slots 0 to numwadfiles - 1 are filled in load
// order and a slot's number is the file's number everywhere. W_InitFile takes a path through
// opening, verification, digest and directory reading, and registers the file only when all of
// that succeeded. The file's own scripts and definitions run after registration, because they look
// up lumps through the registry. W_Shutdown undoes this from the last file to the first. The hooks
// in resource_hooks must be installed before a file is added, as loading calls them without a
// check.
resourcefile_t *wadfiles[MAX_WADFILES];
uint16_t numwadfiles = 0;
resourcehooks_t resource_hooks;
uint16_t mainwads = 0;
// File number in the upper 16 bits, lump index in the lower 16; LUMPERROR until a WAD with such a
// lump is added.
lumpnum_t wadnamelump = LUMPERROR;
uint16_t partadd_earliestfile = UINT16_MAX;
// Borrowed from a patch cache slot, not owned: it is freed along with the file holding that slot.
patch_t *missingpat = nullptr;
vres_t *curmapvirt = nullptr;
lumpnum_t lastloadedmaplumpnum = LUMPERROR;

namespace
{

// The path a file is being opened and checked by.
char openingpath[MAX_WADPATH];

} // namespace

// Builds hash chains and a bit filter over the lumps. The bucket count is a power of two, so a
// mask replaces the division: 5 lumps give 8 buckets and mask 7, with a filter of 128 bits in two
// words. An empty list still gets one empty bucket. Lumps are referred to by index, so the index
// must be built again if the list changes.
void lumphashindex_t::build(const std::vector<lumpentry_t> &lumps)
{
	std::size_t buckets = 1;
	while (buckets < lumps.size())
		buckets <<= 1;
	mask = static_cast<uint32_t>(buckets - 1);
	head.assign(buckets, kNone);
	next.assign(lumps.size(), kNone);
	hashes.resize(lumps.size());
	// About 16 bits per lump keep false hits of the filter near one in ten.
	const std::size_t bits = std::max<std::size_t>(64, buckets * 16);
	filtermask = static_cast<uint32_t>(bits - 1);
	filter.assign(bits / 64, 0);
	// From the last lump down, so that each chain runs in increasing order.
	for (std::size_t i = lumps.size(); i-- > 0;)
	{
		const uint32_t hash = lumps[i].hash;
		uint16_t &first = head[hash & mask];
		// The old head must be saved before it is replaced. If lumps 2 and 5 share a bucket, 5
		// goes in first and 2 is then linked in front of it.
		next[i] = first;
		first = static_cast<uint16_t>(i);
		hashes[i] = hash;
		// The upper part of the masked hash picks the word, the low six bits the bit. With
		// filtermask 127, hash 200 masks to 72, so it sets bit 8 of word 1.
		filter[(hash & filtermask) >> 6] |= uint64_t{1} << (hash & 63);
	}
}

// text needs 33 bytes: 32 digits and the terminator. Each step writes its own terminator, which
// the next one overwrites.
char *PrintMD5String(const uint8_t *md5, char *text)
{
	for (int i = 0; i < 16; i++)
		std::snprintf(&text[i * 2], 3, "%02x", md5[i]);
	return text;
}

// ----------------------------------------------------------------- opening

std::FILE *W_OpenWadFile(const char **path, bool report)
{
	// Compared by address: a path already in the buffer must not be printed onto itself. Otherwise
	// *path is redirected to the buffer, so the caller afterwards sees the path really tried. The
	// next open overwrites it, so whoever keeps the path must copy it.
	if (*path != openingpath)
	{
		// A path cut to fit would name another file.
		if (std::strlen(*path) >= sizeof openingpath)
		{
			if (report)
				CONS_Alert(ALERT_ERROR, "The path %s is too long\n", *path);
			return nullptr;
		}
		std::snprintf(openingpath, sizeof openingpath, "%s", *path);
		*path = openingpath;
	}
	if (std::FILE *handle = std::fopen(openingpath, "rb"))
		return handle;

	// The path as given did not open, so the folder part is dropped and the bare name is searched
	// for.
	nameonly(openingpath);
	if (findfile(openingpath, nullptr, true) != FS_FOUND)
	{
		if (report)
			CONS_Alert(ALERT_ERROR, "File %s not found.\n", openingpath);
		return nullptr;
	}
	std::FILE *handle = std::fopen(openingpath, "rb");
	if (!handle && report)
		CONS_Alert(ALERT_ERROR, "Can't open %s\n", openingpath);
	return handle;
}

// ----------------------------------------------------------------- adding a file

namespace
{

// The digest of the whole file, read in pieces of 1 MiB at most. The buffer
// is no larger than the file and is not cleared: each piece is read in whole
// before it is digested.
bool DigestFile(std::FILE *handle, uint8_t *digest, const char **reason)
{
	constexpr std::size_t kPiece = 1 << 20;
	md5_ctx context;
	md5_init_ctx(&context);
	const uint64_t size = FileSize(handle);
	const auto piece = std::make_unique_for_overwrite<uint8_t[]>(
		static_cast<std::size_t>(std::min<uint64_t>(kPiece, size)));
	for (uint64_t done = 0; done < size;)
	{
		const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(kPiece, size - done));
		if (!ReadAt(handle, done, piece.get(), n, reason))
			return false;
		// md5_process_block takes only whole 64-byte blocks, which a full piece is. Only the last
		// piece can be shorter, and md5_process_bytes accepts any length: 2.5 MiB is digested as
		// two full pieces and one half. An empty file skips the loop and gets the digest of no
		// data.
		if (n == kPiece)
			md5_process_block(piece.get(), n, &context);
		else
			md5_process_bytes(piece.get(), n, &context);
		done += n;
	}
	md5_finish_ctx(&context, digest);
	return true;
}

bool MakeMD5(std::FILE *handle, const char *path, uint8_t *digest)
{
	CONS_Debug(DBG_SETUP, "Making MD5 for %s\n", path);
	const uint32_t started = I_GetTime();
	const char *reason = nullptr;
	if (!DigestFile(handle, digest, &reason))
	{
		CONS_Alert(ALERT_ERROR, "Can't read %s to make its MD5 (%s)\n", path, reason);
		return false;
	}
	// The clock counts 35 tics a second, so 70 tics print as 2 seconds.
	CONS_Debug(DBG_SETUP, "MD5 calc for %s took %f seconds\n", path, (I_GetTime() - started) / 35.0);
	return true;
}

// Compares contents, not names, so a renamed copy of a loaded file is found as well.
bool AlreadyLoaded(const uint8_t *digest)
{
	for (uint16_t i = 0; i < numwadfiles; i++)
		if (std::memcmp(wadfiles[i]->md5sum, digest, 16) == 0)
			return true;
	return false;
}

void RegisterWadNameLumps(uint16_t filenum)
{
	const resourcefile_t *file = wadfiles[filenum];
	if (file->type != RET_WAD)
		return;
	// Seven characters are compared, so a name that merely begins with "WADNAME" counts too. The
	// last match wins, within a file and across files: lump 5 of file 2 is stored as 0x00020005.
	for (uint16_t i = 0; i < file->numlumps; i++)
		if (std::memcmp(file->lumps[i].name, "WADNAME", 7) == 0)
			wadnamelump = (static_cast<lumpnum_t>(filenum) << 16) | i;
}

// What runs right after a file is added: its shaders, definitions, scripts
// and terrain, so that they see every earlier file and this one.
void RunFileContents(uint16_t filenum, bool mainfile)
{
	const resourcefile_t *file = wadfiles[filenum];
	resource_hooks.load_file_shaders(filenum, EndsWithNoCase(file->filename, ".pk3"));
	switch (file->type)
	{
	case RET_WAD: W_LoadDehackedLumps(filenum, mainfile); break;
	case RET_VDL:
		CONS_Printf("Loading VDL from %s\n", file->filename.c_str());
		DEH_LoadDehackedLumpPwad(filenum, 0, mainfile);
		break;
	case RET_LUA: resource_hooks.load_script(filenum, 0, true); break;
	case RET_PK3: W_LoadDehackedLumpsPK3(filenum, mainfile); break;
	}
	resource_hooks.init_terrain(filenum);
	if (refreshdirmenu & REFRESHDIR_GAMEDATA)
		resource_hooks.load_game_data();
	DEH_UpdateMaxFreeslots();
	W_ClearLumpNumCache();
}

// Fatal at start-up. Later it only reports, and returns MAX_LUMPS_PER_FILE, the value by which
// W_InitFile's callers recognise a failure.
uint16_t RefuseFile(const char *path, bool startup)
{
	if (startup)
		I_Error("%s was not found or not valid.\nCheck the log for more details.\n", path);
	CONS_Printf("Errors occurred while loading %s; not added.\n", path);
	return MAX_LUMPS_PER_FILE;
}

} // namespace

// Returns the number of lumps added, or MAX_LUMPS_PER_FILE when the file was not. Checks come
// first and lasting changes to the game after them, so a refused add-on does not mark the game as
// modified.
uint16_t W_InitFile(const char *path, bool mainfile, bool startup)
{
	if (!(refreshdirmenu & REFRESHDIR_ADDFILE))
		refreshdirmenu = REFRESHDIR_NORMAL | REFRESHDIR_ADDFILE;
	if (!startup)
	{
		// The add-ons menu names the file in its report of the load.
		const char *slash = std::strrchr(path, '/');
		// refreshdirname owns its text, so the old one is freed before the copy replaces it.
		std::free(refreshdirname);
		refreshdirname = strdup(slash ? slash + 1 : path);
	}
	CONS_Printf("Loading %s\n", path);

	if (numwadfiles >= MAX_WADFILES)
	{
		CONS_Alert(ALERT_ERROR, "Maximum wad files reached\n");
		refreshdirmenu |= REFRESHDIR_MAX;
		return RefuseFile(path, startup);
	}
	// Closes the file on every early return below, until release hands it to the resource file.
	// From here on path points into the shared buffer.
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> handle(W_OpenWadFile(&path, true), std::fclose);
	if (!handle)
		return RefuseFile(path, startup);
	// -1 refuses the file without ending the program, even at start-up; 0 marks it as one that
	// affects gameplay.
	const int32_t verified = W_VerifyNMUSlumps(path, startup);
	if (verified == -1)
		return MAX_LUMPS_PER_FILE;

	auto file = std::make_unique<resourcefile_t>();
	file->gameplay = verified == 0;
	if (!MakeMD5(handle.get(), path, file->md5sum))
		return RefuseFile(path, startup);
	if (AlreadyLoaded(file->md5sum))
	{
		CONS_Alert(ALERT_ERROR, "%s is already loaded\n", path);
		CONS_Printf("Errors occurred while loading %s; not added.\n", path);
		return MAX_LUMPS_PER_FILE;
	}

	file->type = W_ResourceTypeOf(path);
	if (!W_ReadDirectory(handle.get(), path, file->type, file->lumps, startup))
		return RefuseFile(path, startup);
	if (!mainfile)
		resource_hooks.addon_loaded();
	if (file->gameplay && !mainfile)
		modifiedgame = true;

	file->filename = path;
	file->numlumps = static_cast<uint16_t>(file->lumps.size());
	file->filesize = static_cast<uint32_t>(FileSize(handle.get()));
	file->startup = startup;
	// One cache slot per lump, all empty. Cached blocks keep the addresses of their slots, so
	// these vectors must not be resized once lumps are cached.
	file->lumpcache.assign(file->numlumps, nullptr);
	file->patchcache.assign(file->numlumps, nullptr);
	file->badpatches.assign(file->numlumps, false);
	file->index.build(file->lumps);
	file->handle = handle.release();

	CONS_Printf("Added file %s (%u lumps)\n", file->filename.c_str(), file->numlumps);
	// Both numbers are saved now because release below leaves file empty.
	const uint16_t filenum = numwadfiles;
	const uint16_t numlumps = file->numlumps;
	// Counted before its contents run, so that the scripts and definitions can find the file's own
	// lumps.
	wadfiles[numwadfiles++] = file.release();
	RegisterWadNameLumps(filenum);
	RunFileContents(filenum, mainfile);
	return numlumps;
}

// paths ends with a null pointer. Files are loaded as start-up files, so most failures end the
// program inside W_InitFile; a file refused by verification or already loaded comes back here, and
// the rest are still tried.
bool W_InitMultipleFiles(const char *const *paths, bool addons)
{
	bool all = true;
	for (; *paths; paths++)
	{
		if (addons && W_VerifyNMUSlumps(*paths, false) == 0)
			resource_hooks.set_game_modified(true, false);
		if (W_InitFile(*paths, !addons, true) == MAX_LUMPS_PER_FILE)
		{
			CONS_Printf("Errors occurred while loading %s; not added.\n", *paths);
			all = false;
		}
	}
	if (numwadfiles == 0)
		I_Error("W_InitMultipleFiles: no files found");
	return all;
}

// ----------------------------------------------------------------- what files carry

void W_LoadDehackedLumps(uint16_t wadnum, bool mainfile)
{
	const resourcefile_t *file = wadfiles[wadnum];
	// A pass of its own, so that all scripts have run before the first definition is read,
	// wherever they stand in the file.
	for (uint16_t i = 0; i < file->numlumps; i++)
		if (std::strncmp(file->lumps[i].name, "LUA_", 4) == 0)
			resource_hooks.load_script(wadnum, i, true);

	for (uint16_t i = 0; i < file->numlumps; i++)
	{
		const lumpentry_t &lump = file->lumps[i];
		if (std::strncmp(lump.name, "VDL_", 4) == 0)
			CONS_Printf("Loading VDL from %s|%s\n", file->filename.c_str(), lump.fullname.c_str());
		else if (std::strcmp(lump.name, "MAINCFG") == 0)
			CONS_Printf("Loading main config from %s\n", file->filename.c_str());
		else if (std::strcmp(lump.name, "OBJCTCFG") == 0)
			CONS_Printf("Loading object config from %s\n", file->filename.c_str());
		else
			continue;
		DEH_LoadDehackedLumpPwad(wadnum, i, mainfile);
	}
}

void W_LoadDehackedLumpsPK3(uint16_t wadnum, bool mainfile)
{
	const resourcefile_t *file = wadfiles[wadnum];
	// Eight characters of the full name are compared, ignoring case, so the entry must begin with
	// "Init.lua" and cannot lie in a folder. When there is one, it alone is run and the scripts
	// under "Lua/" are left for it to load.
	const auto init = std::find_if(file->lumps.begin(), file->lumps.end(),
		[](const lumpentry_t &lump) { return strncasecmp(lump.fullname.c_str(), "Init.lua", 8) == 0; });
	if (init != file->lumps.end())
		resource_hooks.load_script(wadnum, static_cast<uint16_t>(init - file->lumps.begin()), true);
	else
	{
		const uint16_t start = W_CheckNumForFolderStartPK3("Lua/", wadnum, 0);
		const uint16_t end = W_CheckNumForFolderEndPK3("Lua/", wadnum, start);
		for (uint16_t i = start; i < end; i++)
			resource_hooks.load_script(wadnum, i, true);
	}

	// Definitions follow the scripts, as in a WAD. end is one past the last entry, and nothing is
	// loaded unless start lies below it.
	const uint16_t start = W_CheckNumForFolderStartPK3("VDL/", wadnum, 0);
	const uint16_t end = W_CheckNumForFolderEndPK3("VDL/", wadnum, start);
	for (uint16_t i = start; i < end; i++)
	{
		CONS_Printf("Loading VDL from %s|%s\n", file->filename.c_str(), file->lumps[i].fullname.c_str());
		DEH_LoadDehackedLumpPwad(wadnum, i, mainfile);
	}
}

// ----------------------------------------------------------------- digests and shutdown

void W_VerifyFileMD5(uint16_t wadfilenum, const char *matchmd5)
{
	const resourcefile_t *file = FileAt(wadfilenum);
	uint8_t wanted[16] = {};
	// The length is settled first, so the loop cannot read past the text. It stops at the first
	// character that is no hex digit. "a3" gives 10 * 16 + 3 = 163.
	bool valid = std::strlen(matchmd5) == 32;
	for (int i = 0; valid && i < 16; i++)
	{
		const int32_t high = M_HexDigitValue(matchmd5[i * 2]);
		const int32_t low = M_HexDigitValue(matchmd5[i * 2 + 1]);
		valid = high >= 0 && low >= 0;
		wanted[i] = static_cast<uint8_t>(high << 4 | low);
	}
	// The only way to return. A wrong digest, a malformed text and a file number without a file
	// all end in the fatal error.
	if (file && valid && std::memcmp(wanted, file->md5sum, 16) == 0)
		return;
	char actual[33] = "";
	if (file)
		PrintMD5String(file->md5sum, actual);
	I_Error("File is old, is corrupt or has been modified: %s (found md5: %s, wanted: %s)\n",
		file ? file->filename.c_str() : "(none)", actual, matchmd5);
}

void W_Shutdown()
{
	// The placeholder sits in a patch cache slot: cleared first, it goes with its file.
	missingpat = nullptr;
	openingpath[0] = '\0';
	while (numwadfiles > 0)
	{
		// The count drops and the slot is emptied before anything is freed, so the registry no
		// longer lists a file being taken apart.
		resourcefile_t *file = wadfiles[--numwadfiles];
		wadfiles[numwadfiles] = nullptr;
		// Cached blocks name their slots as owners: free them before the slots go.
		for (void *&block : file->lumpcache)
			Z_Free(block);
		for (void *&block : file->patchcache)
			Patch_Free(static_cast<patch_t *>(block));
		if (file->handle)
			std::fclose(file->handle);
		delete file;
	}
	// Puts the registry's state back to its initial values, so files can be added again.
	// resource_hooks stays installed.
	wadnamelump = LUMPERROR;
	mainwads = 0;
	lastloadedmaplumpnum = LUMPERROR;
	curmapvirt = nullptr; // the map's lumps went with the level
	partadd_earliestfile = UINT16_MAX;
	W_ClearLumpNumCache();
}
