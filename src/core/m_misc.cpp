/*
 * Collects largely independent helpers for formatting, files, folders and text. The debug stream
 * is shared by DEBFILE and M_ResetDebugFile, while the formatting routines return function-static
 * buffers, so a result lasts only until the same routine runs again. Both extension setters meet
 * in append_if_room, M_IsPlainRelativePath applies M_IsPlainFileName to each part, and both word
 * jumps classify characters through the small predicates above them. The file routines report
 * failure through their return values and print nothing.
 */
#include "core/m_misc.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console_hooks.h"
#include "core/z_zone.h"

std::FILE *debugfile = nullptr;

void DEBFILE(const char *format, ...)
{
	if (!debugfile)
		return;
	va_list args;
	va_start(args, format);
	std::vfprintf(debugfile, format, args);
	va_end(args);
	std::fflush(debugfile);
}

void M_ResetDebugFile()
{
	if (debugfile)
		std::fclose(debugfile);
	debugfile = nullptr;
}

const char *const pandf = "%s/%s";

char *va(const char *format, ...)
{
	static char buffer[1024];
	va_list args;
	va_start(args, format);
	std::vsnprintf(buffer, sizeof buffer, format, args);
	va_end(args);
	return buffer;
}

namespace
{

// Each instance owns the buffer of one sizeu routine: room for the 20 digits
// of a 64-bit number and its terminator.
template <int Routine>
const char *format_size(std::size_t num)
{
	static char buffer[28];
	std::snprintf(buffer, sizeof buffer, "%zu", num);
	return buffer;
}

} // namespace

const char *sizeu1(std::size_t num)
{
	return format_size<1>(num);
}
const char *sizeu2(std::size_t num)
{
	return format_size<2>(num);
}
const char *sizeu3(std::size_t num)
{
	return format_size<3>(num);
}
const char *sizeu4(std::size_t num)
{
	return format_size<4>(num);
}
const char *sizeu5(std::size_t num)
{
	return format_size<5>(num);
}

const char *M_Ftrim(double x)
{
	static char buffer[16];
	double whole;
	// For 2.25 the text goes from "0.250000" to "0.25", and the part from the point on is
	// returned; the sign and whole part of x are dropped.
	double fraction = std::fabs(std::modf(x, &whole));
	std::snprintf(buffer, sizeof buffer, "%.6f", fraction);
	// A fraction that rounds up to 1.000000 keeps no digits either.
	std::size_t end = std::strlen(buffer);
	while (end > 0 && buffer[end - 1] == '0')
		buffer[--end] = '\0';
	char *point = std::strchr(buffer, '.');
	if (!point || point[1] == '\0')
		return "";
	return point;
}

// ---------------------------------------------------------------- whole files

bool FIL_WriteFile(const char *path, const void *data, std::size_t length)
{
	std::FILE *file = std::fopen(path, "w+b");
	if (!file)
		return false;
	std::size_t written = std::fwrite(data, 1, length, file);
	// Data still buffered is only on disk once the close succeeds.
	bool closed = std::fclose(file) == 0;
	return written == length && closed;
}

std::size_t FIL_ReadFileTag(const char *path, uint8_t **buffer, int32_t tag)
{
	if (access(path, R_OK) != 0)
		return 0;
	std::FILE *file = std::fopen(path, "rb");
	if (!file)
		return 0;
	// Folders and devices open fine but have no length to read.
	struct stat info;
	if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || std::fseek(file, 0, SEEK_END) != 0)
	{
		std::fclose(file);
		return 0;
	}
	long end = std::ftell(file);
	if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0)
	{
		std::fclose(file);
		return 0;
	}
	auto length = static_cast<std::size_t>(end);
	auto *data = static_cast<uint8_t *>(Z_Malloc(length + 1, tag, nullptr));
	std::size_t count = std::fread(data, 1, length, file);
	std::fclose(file);
	// A short read gives up the block, so *buffer is set only on full success.
	if (count != length)
	{
		Z_Free(data);
		return 0;
	}
	data[length] = 0;
	*buffer = data;
	return length;
}

bool FIL_ConvertTextFileToBinary(const char *source, const char *destination)
{
	std::FILE *in = std::fopen(source, "r");
	if (!in)
		return false;
	std::FILE *out = std::fopen(destination, "wb");
	if (!out)
	{
		std::fclose(in);
		return false;
	}
	char block[1024];
	std::size_t count;
	// Write results are not checked here because the stream's error flag stays set until the
	// ferror test below.
	while ((count = std::fread(block, 1, sizeof block, in)) > 0)
		std::fwrite(block, 1, count, out);
	bool ok = !std::ferror(in) && !std::ferror(out);
	std::fclose(in);
	// Flushing at close can fail too, so its result counts, and out is closed whatever ok holds.
	ok = std::fclose(out) == 0 && ok;
	return ok;
}

int FIL_FileExists(const char *path)
{
	return access(path, F_OK) == 0;
}

int FIL_ReadFileOK(const char *path)
{
	return access(path, R_OK) == 0;
}

int FIL_WriteFileOK(const char *path)
{
	return access(path, W_OK) == 0;
}

int FIL_FileOK(const char *path)
{
	return access(path, R_OK | W_OK) == 0;
}

// ---------------------------------------------------------------- file names

namespace
{

bool append_if_room(char *path, std::size_t pathsize, std::size_t keep, const char *extension)
{
	std::size_t extlength = std::strlen(extension);
	// Equality fails as well, since the terminator needs a byte: keep 4 and ".txt" need a pathsize
	// of at least 9.
	if (keep + extlength >= pathsize)
		return false;
	std::memcpy(path + keep, extension, extlength + 1);
	return true;
}

} // namespace

bool FIL_DefaultExtension(char *path, std::size_t pathsize, const char *extension)
{
	std::size_t length = strnlen(path, pathsize);
	// The scan covers indexes length - 1 down to 1, so a dot at index 0, as in ".cfg", is not an
	// extension; stopping at a slash keeps dots in folder names out of it.
	for (std::size_t i = length; i-- > 1;)
	{
		if (path[i] == '/')
			break;
		if (path[i] == '.')
			return true;
	}
	return append_if_room(path, pathsize, length, extension);
}

bool FIL_ForceExtension(char *path, std::size_t pathsize, const char *extension)
{
	std::size_t length = strnlen(path, pathsize);
	std::size_t keep = length;
	for (std::size_t i = length; i-- > 1;)
	{
		if (path[i] == '/')
			break;
		if (path[i] == '.')
		{
			// Only the last extension goes: "a.b.lmp" forced to ".wad" becomes "a.b.wad".
			keep = i;
			break;
		}
	}
	return append_if_room(path, pathsize, keep, extension);
}

bool FIL_CheckExtension(const char *name)
{
	return name[0] && std::strchr(name + 1, '.');
}

// ---------------------------------------------------------------- folders

int32_t M_PathParts(const char *path)
{
	if (!path)
		return 0;
	int32_t parts = 0;
	// A part starts at a non-slash that is first or follows a slash, so "/a//b/" has 2.
	for (const char *p = path; *p; p++)
		if (*p != '/' && (p == path || p[-1] == '/'))
			parts++;
	return parts;
}

// Counts parts from 1, skips the first start of them and makes the rest up to and including end; a
// negative end means no limit. With "a/b/c/d", start 1 and end 3, it makes "a/b" and "a/b/c".
void M_MkdirEachUntil(const char *path, int32_t start, int32_t end, int32_t mode)
{
	if (end == 0 || (end > 0 && start >= end))
		return;
	char buffer[256];
	std::snprintf(buffer, sizeof buffer, "%s", path);

	int32_t component = 0;
	for (char *p = buffer; *p;)
	{
		if (*p == '/')
		{
			p++;
			continue;
		}
		while (*p && *p != '/')
			p++;
		component++;
		if (start > 0)
			start--;
		else
		{
			// Cutting the buffer here makes it name just this prefix; the separator is put back so
			// the walk can go on.
			char separator = *p;
			*p = '\0';
			// A folder that already exists or cannot be made is skipped.
			mkdir(buffer, static_cast<mode_t>(mode & 0xFFFF));
			*p = separator;
		}
		if (end > 0 && component >= end)
			break;
	}
}

void M_MkdirEach(const char *path, int32_t start, int32_t mode)
{
	M_MkdirEachUntil(path, start, -1, mode);
}

bool M_IsPathAbsolute(const char *path)
{
	return path[0] == '/';
}

bool M_IsPlainFileName(const char *name)
{
	if (name == nullptr || name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
		return false;
	// Unsigned bytes keep UTF-8 text, 0x80 and up, from comparing below 0x20.
	for (const unsigned char *c = reinterpret_cast<const unsigned char *>(name); *c; ++c)
		if (*c == '/' || *c == '\\' || *c < 0x20 || *c == 0x7F)
			return false;
	return true;
}

bool M_IsPlainRelativePath(const std::string &path)
{
	std::size_t start = 0;
	while (true)
	{
		const std::size_t slash = path.find('/', start);
		// For the last part slash is npos, and substr clamps the huge count to the end. Empty
		// parts fail the check, so "/a", "a//b" and "a/" are refused.
		if (!M_IsPlainFileName(path.substr(start, slash - start).c_str()))
			return false;
		if (slash == std::string::npos)
			return true;
		start = slash + 1;
	}
}

const char *M_FileError(std::FILE *stream)
{
	// errno must still be that of the failed call, so ask before another library call.
	return std::ferror(stream) ? std::strerror(errno) : "end-of-file";
}

// ---------------------------------------------------------------- text

void strcatbf(char *buffer, std::size_t buffersize, const char *first, const char *second)
{
	if (buffersize == 0)
		return;
	// A separate string is needed because buffer is both source and destination.
	std::string joined = std::string(first) + second + buffer;
	std::snprintf(buffer, buffersize, "%s", joined.c_str());
}

int32_t M_HexDigitValue(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

int32_t axtoi(const char *text)
{
	uint32_t value = 0;
	// Eight digits fill 32 bits: "FFFFFFFF" gives -1, and "0x10" gives 0 because 'x' ends the
	// number.
	for (int digits = 0; digits < 8; digits++)
	{
		const int32_t digit = M_HexDigitValue(text[digits]);
		if (digit < 0)
			break;
		value = (value << 4) | static_cast<uint32_t>(digit);
	}
	return static_cast<int32_t>(value);
}

char *nongnu_strcasestr(const char *haystack, const char *needle)
{
	std::size_t needlelength = std::strlen(needle);
	if (needlelength == 0)
		return const_cast<char *>(haystack + std::strlen(haystack));
	int first = std::tolower(static_cast<unsigned char>(needle[0]));
	for (const char *p = haystack; *p; p++)
		if (std::tolower(static_cast<unsigned char>(*p)) == first && !strncasecmp(p, needle, needlelength))
			return const_cast<char *>(p);
	return nullptr;
}

void M_Memcpy(void *destination, const void *source, std::size_t count)
{
	std::memcpy(destination, source, count);
}

uint8_t M_CountBits(uint32_t number, uint8_t size)
{
	if (size == 0)
		return 0;
	// Shifting by 32 or more is undefined, so larger sizes count the whole number; 0xFF with size
	// 4 gives 4.
	if (size < 32)
		number &= (1u << size) - 1;
	return static_cast<uint8_t>(__builtin_popcount(number));
}

namespace
{

bool is_blank(char c)
{
	return c == ' ';
}

bool is_ascii_punct(char c)
{
	return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

int32_t run_length(const char *text, bool (*test)(char))
{
	int32_t length = 0;
	// The terminator test is needed because is_word_char accepts '\0'.
	while (text[length] && test(text[length]))
		length++;
	return length;
}

bool is_word_char(char c)
{
	// Bytes outside ASCII count as word characters.
	return !is_blank(c) && !is_ascii_punct(c);
}

// The cast matters in these wrappers: a negative char is outside the range the ctype functions
// accept.
bool c_isspace(char c)
{
	return std::isspace(static_cast<unsigned char>(c));
}

bool c_ispunct(char c)
{
	return std::ispunct(static_cast<unsigned char>(c));
}

bool c_isalnum(char c)
{
	return std::isalnum(static_cast<unsigned char>(c));
}

} // namespace

int32_t M_JumpWord(const char *line)
{
	if (!line[0])
		return 0;
	if (c_isspace(line[0]))
		return run_length(line, is_blank);
	if (c_ispunct(line[0]))
		return run_length(line, is_ascii_punct);
	// At a word's last character the jump also takes the blanks after it: "a  b" moves 3.
	if (c_isspace(line[1]))
		return 1 + run_length(line + 1, is_blank);
	return run_length(line, is_word_char);
}

int32_t M_JumpWordReverse(const char *line, int32_t offset)
{
	if (offset <= 0)
		return 0;
	char before = line[offset - 1];
	bool (*test)(char) = c_isspace(before) ? c_isspace : c_ispunct(before) ? c_ispunct : c_isalnum;
	bool answer = test(before);
	int32_t position = offset - 1;
	// Offset 6 in "say hi" lands on 4, the start of the word before the cursor; offset 4 lands on
	// 3, the start of the blank.
	while (position > 0 && test(line[position - 1]) == answer)
		position--;
	return position;
}

void M_StartupLocale()
{
	core_console_hooks.print("M_StartupLocale...\n");
	// This must come first, as LC_ALL also sets LC_NUMERIC.
	std::setlocale(LC_ALL, "");
	// Numbers are read and written with a decimal point whatever the locale.
	std::setlocale(LC_NUMERIC, "C");
}
