#include "m_misc.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>

// Stand-in: the real utilities module also has va, sizeu1..5, the FIL_* file
// helpers, extensions and the text helpers; these four are what start-up needs.

int M_PathParts(const char *path)
{
	if (!path)
		return 0;
	int parts = 0;
	for (const char *p = path; *p; p++)
		if (*p != '/' && (p == path || p[-1] == '/'))
			parts++;
	return parts;
}

void M_MkdirEachUntil(const char *path, int start, int end, int mode)
{
	if (end == 0 || (end > 0 && start >= end))
		return;
	std::string text(path, strnlen(path, 255));
	int component = 0;
	for (size_t i = 0; i < text.size(); i++)
	{
		bool ends_component = text[i] != '/' && (i + 1 == text.size() || text[i + 1] == '/');
		if (!ends_component)
			continue;
		if (end > 0 && component >= end)
			return;
		if (start <= 0)
			mkdir(text.substr(0, i + 1).c_str(), static_cast<mode_t>(mode));
		else
			start--;
		component++;
	}
}

bool M_IsPathAbsolute(const char *path)
{
	return path[0] == '/';
}

const char *M_FileError(FILE *stream)
{
	return std::ferror(stream) ? std::strerror(errno) : "end-of-file";
}
