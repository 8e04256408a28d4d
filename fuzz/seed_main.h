// The shared start of the seed writers: the one argument is the corpus folder,
// made when missing, which the writer then fills.
#pragma once

#include <cstdio>
#include <filesystem>

using SeedWriter = void (*)(const std::filesystem::path &folder);

inline int RunSeedWriter(int argc, char **argv, SeedWriter write)
{
	if (argc != 2)
	{
		std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
		return 2;
	}
	const std::filesystem::path folder = argv[1];
	std::filesystem::create_directories(folder);
	write(folder);
	return 0;
}
