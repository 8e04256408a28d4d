// Small utilities: formatting into static buffers, whole-file reading and
// writing, file names and folders, and a few text routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Formats into one static 1024-byte buffer (longer results are cut); every
// call overwrites the previous result.
char *va(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Each formats a size with "%zu" into its own static buffer, so one message
// can show up to five sizes.
const char *sizeu1(std::size_t num);
const char *sizeu2(std::size_t num);
const char *sizeu3(std::size_t num);
const char *sizeu4(std::size_t num);
const char *sizeu5(std::size_t num);

// The fractional digits of x after the point (".25"), or "" when all six are zero.
const char *M_Ftrim(double x);

// The network debug log, where the console, the settings and the zone copy
// what they report; nullptr unless the network game opened one.
extern std::FILE *debugfile;
// A line in the debug file, flushed at once (nothing without one).
void DEBFILE(const char *format, ...) __attribute__((format(printf, 1, 2)));
// No debug file: closes the one open.
void M_ResetDebugFile();

// Joins a folder and a file name.
extern const char *const pandf;

// Whole files; none keeps the file open.
bool FIL_WriteFile(const char *path, const void *data, std::size_t length);
// Reads a regular file into a new zone block of length + 1 bytes (zero after
// the data) with the given tag and no owner. Returns the length; 0 and the
// buffer untouched on failure. An empty file yields a block and 0.
std::size_t FIL_ReadFileTag(const char *path, uint8_t **buffer, int32_t tag);
inline std::size_t FIL_ReadFile(const char *path, uint8_t **buffer)
{
	return FIL_ReadFileTag(path, buffer, 1);
}
bool FIL_ConvertTextFileToBinary(const char *source, const char *destination);
int FIL_FileExists(const char *path);
int FIL_ReadFileOK(const char *path);
int FIL_WriteFileOK(const char *path);
int FIL_FileOK(const char *path);

// File-name extensions (with their dot). The path buffer holds pathsize
// bytes; an extension that does not fit leaves the path unchanged and
// returns false.
bool FIL_DefaultExtension(char *path, std::size_t pathsize, const char *extension);
bool FIL_ForceExtension(char *path, std::size_t pathsize, const char *extension);
template <std::size_t N>
bool FIL_DefaultExtension(char (&path)[N], const char *extension)
{
	return FIL_DefaultExtension(path, N, extension);
}
template <std::size_t N>
bool FIL_ForceExtension(char (&path)[N], const char *extension)
{
	return FIL_ForceExtension(path, N, extension);
}
// True when a dot follows the first character anywhere in the name.
bool FIL_CheckExtension(const char *name);

// Folders and paths.
int32_t M_PathParts(const char *path);
void M_MkdirEach(const char *path, int32_t start, int32_t mode);
void M_MkdirEachUntil(const char *path, int32_t start, int32_t end, int32_t mode);
bool M_IsPathAbsolute(const char *path);
// True for a name that can only mean one file inside a folder: not empty, not
// "." or "..", without '/', '\\' or control bytes. Names from add-ons, maps
// and peers must pass this before they become part of a path.
bool M_IsPlainFileName(const char *name);
// The same for every part of a relative path split by '/' ("a/b/c.txt").
bool M_IsPlainRelativePath(const std::string &path);
// The system's text for the stream's error, or "end-of-file".
const char *M_FileError(std::FILE *stream);

// Puts first and second in front of the buffer's text, cut to its size.
void strcatbf(char *buffer, std::size_t buffersize, const char *first, const char *second);
template <std::size_t N>
void strcatbf(char (&buffer)[N], const char *first, const char *second)
{
	strcatbf(buffer, N, first, second);
}

// The value of a hexadecimal digit of either case; -1 for any other character.
int32_t M_HexDigitValue(char c);
// Up to 8 leading hexadecimal digits as a signed 32-bit number.
int32_t axtoi(const char *text);
// First case-insensitive occurrence, or none; an empty needle gives the end.
char *nongnu_strcasestr(const char *haystack, const char *needle);
void M_Memcpy(void *destination, const void *source, std::size_t count);
uint8_t M_CountBits(uint32_t number, uint8_t size);
// Cursor movement of a word jump to the right, and the landing place of one to the left.
int32_t M_JumpWord(const char *line);
int32_t M_JumpWordReverse(const char *line, int32_t offset);

// Locale from the environment, but numbers always with a decimal point.
void M_StartupLocale();
