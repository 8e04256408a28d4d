/*
 * Works out where this run's log goes, opens it and links a fixed name to it, and turns an
 * exception chain into text. I_OpenLogFile drives the log steps in order, filling the shared
 * logfilename first because the folder, stream and link steps all read it.
 */
#include "sdl/i_entry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

#include "console/console.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"
#include "console/m_argv.h"
#include "core/m_misc.h"

static constexpr const char DEFAULT_LOG_PATTERN[] = "log-%Y-%m-%d_%H-%M-%S.txt";
static constexpr const char LINK_NAME[] = "latest-log.txt";

static void expand_time(char *out, std::size_t size, const char *pattern, const std::tm &now)
{
	if (size == 0)
		return;
	// strftime returns 0 when the result does not fit and leaves the buffer undefined, so it is
	// made an empty string.
	if (std::strftime(out, size, pattern, &now) == 0)
		out[0] = '\0';
}

const char *I_UserHome()
{
	if (M_CheckParm("-home") && M_IsNextParm())
		return M_GetNextParm();
	return std::getenv("HOME");
}

const char *I_MakeLogPath(char *path, std::size_t size, const char *home, const std::tm &now)
{
	const char *pattern = DEFAULT_LOG_PATTERN;
	if (M_CheckParm("-logfile") && M_IsNextParm())
		pattern = M_GetNextParm();
	// An absolute pattern is used without "-logdir" or the home folder. A name given by "-logfile"
	// has its time fields expanded as well.
	if (M_IsPathAbsolute(pattern))
	{
		expand_time(path, size, pattern, now);
		return path;
	}

	const char *folder = "logs";
	if (M_CheckParm("-logdir") && M_IsNextParm())
		folder = M_GetNextParm();
	int written;
	if (M_IsPathAbsolute(folder))
		written = std::snprintf(path, size, "%s/", folder);
	else if (home)
		written = std::snprintf(path, size, "%s/quelvarine/%s/", home, folder);
	else
		written = std::snprintf(path, size, "./%s/", folder);
	// snprintf returns the length it wanted, not what it wrote: with size 64 and 100 wanted, the
	// prefix is held to 63, inside the buffer. The size must not be zero.
	std::size_t prefix = std::min(static_cast<std::size_t>(written < 0 ? 0 : written), size - 1);
	expand_time(path + prefix, size - prefix, pattern, now);
	return path;
}

// The link lives in "<home>/quelvarine"; a log path built on a relative home
// would not resolve from there, so it is made relative to the link's folder.
static const char *link_target(const char *home)
{
	if (!home || M_IsPathAbsolute(home))
		return logfilename;
	std::string base = std::string(home) + "/quelvarine/";
	// With home "data", "data/quelvarine/logs/a.txt" becomes "logs/a.txt".
	if (std::strncmp(logfilename, base.c_str(), base.size()) == 0)
		return logfilename + base.size();
	return logfilename;
}

static void point_link_at_log(const char *home)
{
	char linkpath[1024];
	if (home)
		std::snprintf(linkpath, sizeof linkpath, "%s/quelvarine/%s", home, LINK_NAME);
	else
		std::snprintf(linkpath, sizeof linkpath, "%s", LINK_NAME);

	// Only an old link is replaced: a file of the user's at that name stays.
	struct stat old;
	// lstat looks at the link itself, so a link whose target is gone is still found and replaced.
	// With an ordinary file there, symlink fails and the message is printed.
	if (lstat(linkpath, &old) == 0 && S_ISLNK(old.st_mode))
		unlink(linkpath);
	if (symlink(link_target(home), linkpath) != 0)
		I_OutputMsg("Error symlinking latest-log.txt: %s\n", std::strerror(errno));
}

void I_OpenLogFile()
{
	const char *home = I_UserHome();
	std::time_t seconds = std::time(nullptr);
	std::tm now{};
	localtime_r(&seconds, &now);

	I_MakeLogPath(logfilename, sizeof logfilename, home, now);
	// The folders come before fopen, which creates the file but not its parents.
	M_MkdirEachUntil(logfilename, M_PathParts(home) - 1, M_PathParts(logfilename) - 1, 0755);
	logstream = std::fopen(logfilename, "w");
	point_link_at_log(home);
}

void walk_exception_stack(std::string &text, const std::exception &exception, bool nested)
{
	text += nested ? "\n  Caused by: " : "Uncaught exception: ";
	text += '(';
	// typeid on the reference gives the thrown object's own type, in the compiler's spelling.
	text += typeid(exception).name();
	text += ") ";
	text += exception.what();
	try
	{
		// Throws only if the exception carries a nested one. Each level adds its line and
		// recurses, so the text runs from the outermost exception to the root cause.
		std::rethrow_if_nested(exception);
	}
	catch (const std::exception &inner)
	{
		walk_exception_stack(text, inner, true);
	}
	catch (...)
	{
		// A nested value that is not a std::exception has no text to read, so the chain ends here.
		text += "\n  Caused by: Unknown exception";
	}
}
