// Searching folder trees for files, and the add-ons listing.
#pragma once

#include <cstdint>

enum filestatus_t
{
	FS_NOTFOUND = 1,
	FS_FOUND = 2,
	FS_MD5SUMBAD = 6,
};

// Looks for a file named filename (case-insensitively) below startpath, at most
// maxdepth folder levels deep; entries whose names begin with a dot are skipped,
// and no folder is entered twice, so link loops end. On success filename (a
// 256-byte buffer) receives the full path when completepath is set, else the
// name as spelled on disk.
filestatus_t filesearch(char *filename, const char *startpath, const uint8_t *wantedmd5sum, bool completepath,
	int maxdepth);
