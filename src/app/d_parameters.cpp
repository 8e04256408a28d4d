/*
 * Holds one table of the command-line parameters and rewrites relative path arguments in place, so
 * that later readers get absolute ones. The table's kind for each parameter decides, word by word,
 * whether what follows is joined to the current folder. Other code can read the same table through
 * a span.
 */
#include "app/d_parameters.h"

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "console/m_argv.h"
#include "core/m_misc.h"

namespace
{
using enum parmtakes_t;

// A path parameter entered here as words stays relative, and would then be looked up from the
// program's folder once ChangeToProgramFolder has run.
constexpr commandlineparm_t kParameters[] = {
	{"-bandwidth", words},
	{"-bindaddr", words},
	{"-bindaddr6", words},
	{"-borderless", nothing},
	{"-clientport", words},
	{"-config", path},
	{"-connect", words},
	{"-consisdump", nothing},
	{"-debug", nothing},
	{"-debugfile", words},
	{"-dedicated", nothing},
	{"-extratic", words},
	{"-file", paths},
	{"-framebuffer", nothing},
	{"-gamedata", words},
	{"-gametype", words},
	{"-GLUlib", library},
	{"-height", words},
	{"-home", path},
	{"-ipv6", nothing},
	{"-logdir", homepath},
	{"-logfile", homepath},
	{"-net", nothing},
	{"-noaudio", nothing},
	{"-noblit", nothing},
	{"-nochdir", nothing},
	{"-noconsole", nothing},
	{"-nodata", nothing},
	{"-nodigmusic", nothing},
	{"-nodownload", nothing},
	{"-nodraw", nothing},
	{"-noendtxt", nothing},
	{"-nogl", nothing},
	{"-nohidapi", nothing},
	{"-nojoy", nothing},
	{"-nolog", nothing},
	{"-nolua", nothing},
	{"-nomouse", nothing},
	{"-nomousegrab", nothing},
	{"-nomusic", nothing},
	{"-nosound", nothing},
	{"-noupload", nothing},
	{"-noxinput", nothing},
	{"-OGLlib", library},
	{"-opengl", nothing},
	{"-packetsize", words},
	{"-password", words},
	{"-playdemo", homepath},
	{"-port", words},
	{"-precachesound", nothing},
	{"-profile", words},
	{"-profile2", words},
	{"-profile3", words},
	{"-profile4", words},
	{"-record", homepath},
	{"-renderer", words},
	{"-resetchallengegrid", nothing},
	{"-resetdata", nothing},
	{"-server", nothing},
	{"-serverport", words},
	{"-singlethreaded", nothing},
	{"-skill", words},
	{"-skipintro", nothing},
	{"-software", nothing},
	{"-splitscreen", words},
	{"-teststatus", path},
	{"-timedemo", homepath},
	{"-warp", words},
	{"-width", words},
	{"-win", nothing},
};

bool Anchors(parmtakes_t takes, const char *word, bool first)
{
	// A join link after the add-ons is no file.
	if (!*word || M_IsPathAbsolute(word) || std::strstr(word, "://"))
		return false;
	// Kinds that take one value anchor only the first word after the parameter; homepath falls to
	// the default and stays relative.
	switch (takes)
	{
	case path: return first;
	case paths: return true;
	case library: // a bare name is the system loader's to find
		return first && std::strchr(word, '/');
	default: return false;
	}
}
} // namespace

std::span<const commandlineparm_t> D_CommandLineParameters()
{
	return kParameters;
}

void D_AnchorRelativePaths()
{
	std::error_code failed;
	const std::filesystem::path start = std::filesystem::current_path(failed);
	if (failed)
		return;
	for (const commandlineparm_t &parm : kParameters)
	{
		// A successful M_CheckParm also sets the place from which the calls below read the
		// following words.
		if (!M_CheckParm(parm.name))
			continue;
		for (bool first = true; M_IsNextParm(); first = false)
		{
			// The index is taken before M_GetNextParm, which moves on to the next word.
			const int at = M_NextParmIndex();
			const char *word = M_GetNextParm();
			// Started in /games/run, "-file a.pk3 ../b.pk3" becomes /games/run/a.pk3 and
			// /games/b.pk3.
			if (Anchors(parm.takes, word, first))
				M_ReplaceArgument(at, (start / word).lexically_normal().string());
		}
	}
}
