#include "resources/filesrch.h"

#include "net/d_netfil.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace
{

constexpr size_t kNameBufferSize = 256;

struct FileSearch
{
	std::string wanted;
	const uint8_t *md5 = nullptr;
	int maxdepth = 0;
	bool md5bad = false;
	std::set<std::pair<dev_t, ino_t>> visited;
	std::string found;
	std::string foundname;

	bool DigestMatches(const std::string &path) const
	{
		return checkfilemd5(path.c_str(), md5) == FS_FOUND;
	}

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
			if (plain_file && strcasecmp(entry->d_name, wanted.c_str()) != 0)
				continue;
			const std::string path = folder + '/' + entry->d_name;
			struct stat info;
			if (!plain_file && stat(path.c_str(), &info) != 0)
				continue;
			if (!plain_file && S_ISDIR(info.st_mode))
			{
				if (level < maxdepth && visited.insert({info.st_dev, info.st_ino}).second && Walk(path, level + 1))
					return true;
				continue;
			}
			if (strcasecmp(entry->d_name, wanted.c_str()) != 0 || path.size() >= kNameBufferSize)
				continue;
			if (!DigestMatches(path))
			{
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
