// Files a networked game needs: finding them on disk and checking their digests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resources/filesrch.h"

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

// Sends the next file fragments to the nodes receiving files; once per network update.
void FileSendTicker();
// Whether a file is being sent to the node.
bool SF_SendingTo(int32_t node);

// Writes the needed-file entries from the firstfile-th add-on on into out
// (room bytes): per entry the status (high four bits: 0 too large to send, 1
// sent on request, 2 downloads off; low four bits 1), u32 size, the name
// without folders and its terminator, the MD5. The first entry that does not
// fit ends the list and sets *more. Returns the count; *used the bytes.
uint8_t PutFileNeeded(uint16_t firstfile, uint8_t *out, std::size_t room, std::size_t *used, bool *more);
