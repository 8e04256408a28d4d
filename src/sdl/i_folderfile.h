// Files inside one folder that a path cannot leave: every folder along the
// path and the file itself are opened without following symbolic links.
#pragma once

#include <cstdio>

// Opens relpath ("a/b/c.txt", parts split by "/", none empty, "." or "..")
// below folder with a stdio mode ("r", "w", "a", each with "+" and "b"
// allowed). makedirs creates the missing folders of the path (and folder
// itself) with mode 0755. Only regular files open. Null with errno set on
// failure (EINVAL for a bad mode or path, ELOOP for a symbolic link).
std::FILE *I_OpenInFolder(const char *folder, const char *relpath, const char *mode, bool makedirs);
// An unnamed file opened for update inside folder (created when missing),
// gone when closed. Null with errno set.
std::FILE *I_TmpFileInFolder(const char *folder);
