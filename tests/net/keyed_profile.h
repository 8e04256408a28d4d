// A profile of its own for a program a test starts: written into the program's home before it starts, so that the
// program joins with "-profile 1" under a key of its own instead of the guest's.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "game/d_main.h"
#include "game/g_input.h"
#include "game/k_profiles.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

struct keyedprofile_t
{
	std::string pretty; // the key as GetPrettyQVID prints it in full
	std::string bytes;  // the key's 32 bytes, as records on disk hold it
};

// Writes a profiles file with one new profile (number 1, after the guest) into the home.
inline keyedprofile_t WriteKeyedProfile(const TempDir &home)
{
	const std::filesystem::path folder = home.path() / "quelvarine";
	std::filesystem::create_directories(folder);
	char saved[sizeof yrvohome];
	std::memcpy(saved, yrvohome, sizeof yrvohome);
	std::snprintf(yrvohome, sizeof yrvohome, "%s", folder.c_str());
	// The profile takes the default controls, as a new player's does: the console key and the rest.
	int32_t controls[num_gamecontrols][MAXINPUTMAPPING];
	std::memcpy(controls, gamecontroldefault, sizeof controls);
	G_DefineDefaultControls();
	yrvo::test::Captured([] {
		PR_LoadProfiles();
		PR_InitNewProfile();
		PR_SaveProfiles();
	});
	keyedprofile_t key;
	if (const profile_t *profile = PR_GetProfile(1))
	{
		key.pretty = GetPrettyQVID(profile->publickey, false);
		key.bytes.assign(reinterpret_cast<const char *>(profile->publickey), PROFILEPUBKEYLEN);
	}
	std::memcpy(yrvohome, saved, sizeof yrvohome);
	std::memcpy(gamecontroldefault, controls, sizeof controls);
	PR_ResetProfiles();
	return key;
}
