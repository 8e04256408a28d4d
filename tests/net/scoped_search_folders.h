// The home and data folders pointed somewhere for one test.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "game/d_main.h"

namespace yrvo::test
{

// Points the global yrvohome and yrvopath at two folders and copies the old bytes back when it
// goes, so nested instances must end in the reverse order of their making. A path longer than its
// buffer is cut.
class ScopedSearchFolders
{
public:
	ScopedSearchFolders(const std::string &home, const std::string &data)
	{
		std::memcpy(saved_home_, yrvohome, sizeof yrvohome);
		std::memcpy(saved_path_, yrvopath, sizeof yrvopath);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
		std::snprintf(yrvopath, sizeof yrvopath, "%s", data.c_str());
	}
	~ScopedSearchFolders()
	{
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		std::memcpy(yrvopath, saved_path_, sizeof yrvopath);
	}

private:
	char saved_home_[sizeof yrvohome];
	char saved_path_[sizeof yrvopath];
};

} // namespace yrvo::test
