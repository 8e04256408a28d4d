// Helpers for tests that run the built program or read and write scratch files.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

inline std::string read_file(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

inline void write_file(const std::string &path, const std::string &text)
{
	std::ofstream(path, std::ios::binary) << text;
}

struct ProgramRun
{
	int status;         // as waitpid reports it
	std::string output; // standard output and standard error together
};

struct ProgramOptions
{
	std::vector<std::string> args;
	std::string home;         // HOME for the program; empty: unset
	std::string cwd;          // working folder; empty: unchanged
	std::string datadir = {}; // QUELVARINEWADDIR; empty: the base archives this build made
	std::string program = {}; // the program to run; empty: the game
	bool display = false;     // keeps DISPLAY (display tests under Xvfb)
	bool no_datadir = false;  // QUELVARINEWADDIR unset: the program finds its own data
	// A command that runs the program (its arguments follow), e.g. one that enters a network namespace; empty: the
	// program runs directly. The game keeps the settings it gets from a test either way.
	std::vector<std::string> within = {};
};

// Starts the program with stdin from /dev/null, DISPLAY unset unless asked, the data
// folder set; returns its pid
// and the read end of its output.
pid_t start_program(const ProgramOptions &options, int *output_fd);
// Runs the program to its end.
ProgramRun run_program(const ProgramOptions &options);
// Reads what is left of a started program's output and waits for it.
ProgramRun finish_program(pid_t pid, int output_fd);
