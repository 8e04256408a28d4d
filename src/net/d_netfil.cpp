#include "net/d_netfil.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>
#include <memory>

#include "console/cvar_table.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "io/bytereader.h"
#include "resources/w_wad.h"

filestatus_t checkfilemd5(const char *path, const uint8_t *wantedmd5sum)
{
	if (!wantedmd5sum)
		return FS_FOUND;
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), std::fclose);
	uint8_t digest[MD5_DIGEST_SIZE];
	if (!file || md5_stream(file.get(), digest) != 0)
		return FS_MD5SUMBAD;
	return std::memcmp(digest, wantedmd5sum, MD5_DIGEST_SIZE) == 0 ? FS_FOUND : FS_MD5SUMBAD;
}

filestatus_t findfile(char *filename, const uint8_t *wantedmd5sum, bool completepath)
{
	constexpr int kSearchDepth = 10;
	bool md5bad = false;
	for (const char *folder : {static_cast<const char *>(yrvohome), static_cast<const char *>(yrvopath), "."})
	{
		const filestatus_t status = filesearch(filename, folder, wantedmd5sum, completepath, kSearchDepth);
		if (status == FS_FOUND)
			return FS_FOUND;
		md5bad = md5bad || status == FS_MD5SUMBAD;
	}
	return md5bad ? FS_MD5SUMBAD : FS_NOTFOUND;
}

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
	std::memmove(path, path + length - namelength, namelength + 1);
}

uint8_t PutFileNeeded(uint16_t firstfile, uint8_t *out, std::size_t room, std::size_t *used, bool *more)
{
	ByteWriter w(out, room);
	uint8_t count = 0;
	*more = false;
	uint16_t needed = 0;
	const uint32_t maxsend = static_cast<uint32_t>(std::max(cv_maxsend.value, 0)) * 1024u;
	for (uint16_t i = static_cast<uint16_t>(mainwads + 1); i < numwadfiles && count < UINT8_MAX; i++)
	{
		const resourcefile_t *file = wadfiles[i];
		if (!file || !file->gameplay || needed++ < firstfile)
			continue;
		const std::string &path = file->filename;
		std::size_t start = path.size();
		while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
			start--;
		const std::size_t namelength = std::min<std::size_t>(path.size() - start, 511);
		uint8_t *entry = w.put(1 + 4 + namelength + 1 + MD5_DIGEST_SIZE);
		if (!entry)
		{
			*more = true;
			break;
		}
		const bool toolarge = file->filesize > maxsend;
		const uint8_t sends = !cv_downloading.value ? 2 : toolarge ? 0 : 1;
		ByteWriter e(entry, 5);
		e.u8(static_cast<uint8_t>(sends << 4 | 1));
		e.u32(file->filesize);
		std::memcpy(entry + 5, path.data() + start, namelength);
		entry[5 + namelength] = 0;
		std::memcpy(entry + 6 + namelength, file->md5sum, MD5_DIGEST_SIZE);
		count++;
	}
	*used = w.pos();
	return count;
}

// Stand-in (file transfer): nothing is ever sent; the real one sends the queued fragments within the bandwidth.
void FileSendTicker() {}

// Stand-in (file transfer): no file is ever being sent; the real one answers whether the node has a send under way.
bool SF_SendingTo(int32_t)
{
	return false;
}
