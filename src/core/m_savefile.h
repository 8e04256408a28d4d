// Replacing a file without ever leaving it half written: the new bytes go to a
// temporary file beside it, the previous file is kept as a backup, and a rename
// puts the new file in place.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

enum class savefile_status_t
{
	ok,
	backup_failed, // nothing was written; the file at the path is untouched
	write_failed,  // the file at the path is untouched; the backup holds it too
};

struct savefile_result_t
{
	savefile_status_t status;
	std::string error; // the system's reason; empty when ok
};

// Keeps a file already at path as backup (a hard link where the file system
// allows one, else a copy), writes the bytes to path + ".tmp" created with the
// given mode, flushes it to the disk and renames it over path. The backup never
// gets wider access than mode allows.
savefile_result_t FIL_SaveWithBackup(const std::string &path, const std::string &backup, const void *data,
	std::size_t length, mode_t mode);
// The same without a backup: the file at path is replaced whole or left as it was.
savefile_result_t FIL_SaveReplacing(const std::string &path, const void *data, std::size_t length, mode_t mode);
