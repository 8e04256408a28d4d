// Process entry helpers: the per-run log file and the text of escaping exceptions.
#pragma once

#include <cstddef>
#include <ctime>
#include <exception>
#include <string>

// The "-home" folder, else $HOME; nullptr when there is neither.
const char *I_UserHome();

// Builds this run's log path from "-logfile", "-logdir" and the home folder
// (nullptr: the current folder) into path; returns the path.
const char *I_MakeLogPath(char *path, std::size_t size, const char *home, const std::tm &now);

// Opens the log file named by the command line and points "latest-log.txt" at it.
void I_OpenLogFile();

// Appends the description of an exception and of every exception nested in it.
void walk_exception_stack(std::string &text, const std::exception &exception, bool nested);
