#include "sdl/i_folderfile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The open flags and the stdio mode of a mode text; false for one stdio refuses.
bool ParseMode(const char *mode, int *flags, std::string *stdiomode)
{
	bool plus = false, binary = false;
	for (const char *c = mode + 1; *c; c++)
	{
		if (*c == '+' && !plus)
			plus = true;
		else if (*c == 'b' && !binary)
			binary = true;
		else
			return false;
	}
	switch (mode[0])
	{
	case 'r': *flags = plus ? O_RDWR : O_RDONLY; break;
	case 'w': *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
	case 'a': *flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
	default: return false;
	}
	*stdiomode = std::string(1, mode[0]) + (plus ? "+" : "");
	return true;
}

bool IsPathPart(std::string_view part)
{
	return !part.empty() && part != "." && part != ".." && part.find('\0') == std::string_view::npos;
}

// The folder itself is the user's choice, so a link there is followed.
int OpenBase(const char *folder, bool makedirs)
{
	if (makedirs)
		mkdir(folder, 0755);
	return open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Steps into one folder below dir, closing dir; -1 with errno set.
int StepInto(int dir, const std::string &part, bool makedirs)
{
	int next = openat(dir, part.c_str(), kFolderFlags);
	if (next < 0 && errno == ENOENT && makedirs && mkdirat(dir, part.c_str(), 0755) == 0)
		next = openat(dir, part.c_str(), kFolderFlags);
	const int saved = errno;
	close(dir);
	errno = saved;
	return next;
}

std::FILE *Fail(int fd, int error)
{
	if (fd >= 0)
		close(fd);
	errno = error;
	return nullptr;
}

// A regular file only: a pipe or device planted in the folder would block or worse.
std::FILE *StreamOf(int fd, const std::string &stdiomode)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return Fail(fd, errno);
	if (!S_ISREG(st.st_mode))
		return Fail(fd, S_ISDIR(st.st_mode) ? EISDIR : EACCES);
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	std::FILE *file = fdopen(fd, stdiomode.c_str());
	return file ? file : Fail(fd, errno);
}
} // namespace

std::FILE *I_OpenInFolder(const char *folder, const char *relpath, const char *mode, bool makedirs)
{
	int flags = 0;
	std::string stdiomode;
	if (!ParseMode(mode, &flags, &stdiomode))
		return Fail(-1, EINVAL);
	std::string_view rest(relpath);
	int dir = OpenBase(folder, makedirs);
	if (dir < 0)
		return nullptr;
	for (std::size_t slash; (slash = rest.find('/')) != std::string_view::npos; rest.remove_prefix(slash + 1))
	{
		const std::string_view part = rest.substr(0, slash);
		if (!IsPathPart(part))
			return Fail(dir, EINVAL);
		if ((dir = StepInto(dir, std::string(part), makedirs)) < 0)
			return nullptr;
	}
	if (!IsPathPart(rest))
		return Fail(dir, EINVAL);
	const int fd = openat(dir, std::string(rest).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
	const int saved = errno;
	close(dir);
	if (fd < 0)
		return Fail(-1, saved);
	return StreamOf(fd, stdiomode);
}

std::FILE *I_TmpFileInFolder(const char *folder)
{
	const int dir = OpenBase(folder, true);
	if (dir < 0)
		return nullptr;
	int fd = openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
	// Some file systems have no unnamed files: a fresh name, removed at once.
	std::random_device random;
	for (int attempt = 0; fd < 0 && attempt < 16; attempt++)
	{
		const std::string name = ".tmp" + std::to_string(random()) + std::to_string(random());
		fd = openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (fd >= 0)
			unlinkat(dir, name.c_str(), 0);
	}
	const int saved = errno;
	close(dir);
	if (fd < 0)
		return Fail(-1, saved);
	std::FILE *file = fdopen(fd, "w+");
	return file ? file : Fail(fd, errno);
}
