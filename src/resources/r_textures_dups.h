// Texture warnings filed under headings and printed once per load, and a
// scan for texture names defined more than once.
#pragma once

#include <cstdint>
#include <string>

// Files the line under the heading.
void R_InsertTextureWarning(const std::string &heading, const std::string &line);
// Prints each heading with its lines and clears the list; waits while a
// duplicate scan exists.
void R_PrintTextureWarnings();
// Starts the scan of texture numbers start to end - 1 on a thread of its own.
// The table must not grow until R_PrintTextureDuplicates has collected it.
void R_CheckTextureDuplicates(int32_t start, int32_t end);
// Waits for the scan, prints its findings, then the warnings.
void R_PrintTextureDuplicates();
// Ends a scan under way and drops its findings and the warnings unprinted.
void R_ClearTextureDuplicates();
