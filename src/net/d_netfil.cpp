#include "net/d_netfil.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/md5.h"
#include "game/d_main.h"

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

// Stand-in (file transfer): nothing is ever sent; the real one sends the queued fragments within the bandwidth.
void FileSendTicker() {}

// Stand-in (file transfer): no file is ever being sent; the real one answers whether the node has a send under way.
bool SF_SendingTo(int32_t)
{
	return false;
}
