// File, path and text utilities.
#pragma once

#include <cstdio>

// Number of non-empty components of a path ("/a//b/" has 2).
int M_PathParts(const char *path);
// Creates the folders of the path's components from start up to end (negative: all).
void M_MkdirEachUntil(const char *path, int start, int end, int mode);
// True when the path begins with a slash.
bool M_IsPathAbsolute(const char *path);
// The system's text for a stream error, or "end-of-file".
const char *M_FileError(FILE *stream);
