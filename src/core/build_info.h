// What the program knows of its own build, recorded when the build is
// configured: the date ("Mmm dd yyyy") and time ("hh:mm:ss"), the source
// revision and branch, and whether the tree had uncommitted changes.
#pragma once

const char *BUILD_Date();
const char *BUILD_Time();
const char *BUILD_Revision();
const char *BUILD_Branch();
bool BUILD_Uncommitted();
