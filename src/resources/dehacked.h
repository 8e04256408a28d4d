// Definition files (VDL): the lump reader, its line readers and warnings, and
// value expressions.
#pragma once

#include <cstddef>
#include <cstdint>

// One definition lump being read.
struct deffile_t
{
	char *data;       // the lump's bytes and one NUL after them
	char *curpos;     // the next byte to read
	std::size_t size; // without the NUL
	uint16_t wad;     // the archive the lump came from
	bool mainfile;    // a base archive: a full table is fatal instead of a warning
};

constexpr std::size_t MAXLINELEN = 1024;

// A definition lump or a script's free-slot call has run since start-up.
extern bool deh_loaded;
extern bool gamedataadded;
extern bool titlechanged;
extern bool introchanged;
// Lines read from the current lump minus one; -1 outside reading.
extern int32_t dbg_line;
extern uint32_t deh_num_warning;
// The files being read are the start-up's (the base archives and the command
// line's add-ons): under developer mode their warnings are fatal.
extern bool deh_startupfiles;

// Free slots taken: [0] states, [1] object types; [k][0] so far, [k][1] before the archive now loading.
extern int32_t freeslotusage[2][2];
// No definition read since start-up: the flags and counters above cleared and
// every free-slot name forgotten (the tables they named have their owners' resets).
void DEH_Reset();

// Reads lump `lump` of archive `wad`; mainfile for the base archives.
void DEH_LoadDehackedLumpPwad(uint16_t wad, uint16_t lump, bool mainfile);
// The same for a global lump number (archive << 16 | lump), not a base file.
void DEH_LoadDehackedLump(int32_t lumpnum);
// Reads a definition text held in memory, as if it were lump data of archive `wad`.
void DEH_LoadDehackedText(const char *text, std::size_t size, uint16_t wad, bool mainfile);
// The free slots taken so far count as taken before the next archive.
void DEH_UpdateMaxFreeslots();

// Prints a counted warning, with the line number while a lump is read.
void deh_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Copies src into a buffer of size bytes, always terminated; warns first when it is cut.
void deh_strlcpy(char *dst, const char *src, std::size_t size, const char *what);

// The next line with its escapes decoded (cut at size - 1 bytes); none at the end.
char *myfgets(char *buf, std::size_t size, deffile_t *f);
// Text up to a number sign over several lines, escapes decoded; none at the end.
char *myhashfgets(char *buf, std::size_t size, deffile_t *f);

// Text helpers of the readers: ASCII upper case in place, a trailing newline
// dropped, and the leading decimal number (wrapped to 32 bits, 0 without one).
void deh_upper(char *text);
void deh_dropnewline(char *text);
int32_t deh_number(const char *text);

// The value of an expression over numbers and named constants; 0 with a warning when it fails.
int32_t get_number(const char *text);
