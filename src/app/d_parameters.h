// The command-line parameters the program reads, and what follows each.
#pragma once

#include <span>

enum class parmtakes_t
{
	nothing,
	words,    // values that are not paths
	path,     // one path
	paths,    // every word up to the next parameter is a path
	library,  // a library name; one with a slash is a path
	homepath, // a name taken inside the home folder when relative (or a lump's)
};

struct commandlineparm_t
{
	const char *name;
	parmtakes_t takes;
};

// Every parameter start-up and the subsystems look for.
std::span<const commandlineparm_t> D_CommandLineParameters();

// Makes the relative paths after the parameters that take paths absolute,
// against the folder the program was started in; run before any change of
// the working folder.
void D_AnchorRelativePaths();
