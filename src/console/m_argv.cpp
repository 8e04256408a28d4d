/*
 * Holds the argument list and answers queries on it, by parameter name or by link prefix. A search
 * leaves its position in a shared variable from which the "next parameter" functions continue, so
 * they depend on the latest M_CheckParm call. The list starts as the process's own and is swapped
 * for an allocated one when a response file is expanded or an argument replaced. The entries then
 * point into texts kept here, which must live as long as the list.
 */
#include "console/m_argv.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <strings.h>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/platform_hooks.h"
#include "core/m_misc.h"

int myargc = 0;
char **myargv = nullptr;
int myargmalloc = 0;

// Index of the last match, moved on by M_GetNextParm; 0 means there is none, since index 0 is
// never searched.
static int found = 0;
// The response file's text, which its words in myargv point into.
static char *response_text = nullptr;
// The replaced arguments' texts, which myargv points into.
static std::list<std::string> replaced_args;

static constexpr int MAXARGVS = 256;
static constexpr const char URL_PREFIX[] = "quelvarine://";

int M_CheckParm(const char *name)
{
	for (int i = 1; i < myargc; i++)
		if (!strcasecmp(name, myargv[i]))
			return found = i;
	// A failed search also clears the position, so M_IsNextParm cannot answer for an earlier
	// parameter.
	return found = 0;
}

static bool is_value(const char *arg)
{
	// A negative number such as "-5" counts as a parameter, not as a value; an empty argument
	// counts as a value.
	return arg[0] != '-' && arg[0] != '+';
}

bool M_IsNextParm()
{
	return found > 0 && found + 1 < myargc && is_value(myargv[found + 1]);
}

const char *M_GetNextParm()
{
	if (!M_IsNextParm())
		return nullptr;
	// Moving the position lets repeated calls walk through several values: after finding "-file"
	// in "-file a b -x", the calls return a, b and then nullptr.
	return myargv[++found];
}

int M_NextParmIndex()
{
	return M_IsNextParm() ? found + 1 : 0;
}

// The list becomes one this module allocated, so that it may point at its texts.
static void own_arguments()
{
	if (myargmalloc)
		return;
	// The additional zeroed entry keeps the list ended by a null pointer.
	char **copy = static_cast<char **>(std::calloc(static_cast<size_t>(myargc) + 1, sizeof(char *)));
	if (!copy)
		Platform_Error("Not enough memory for the command line");
	std::copy(myargv, myargv + myargc, copy);
	myargv = copy;
	myargmalloc = 1;
}

void M_ReplaceArgument(int index, const std::string &text)
{
	if (index < 1 || index >= myargc)
		return;
	own_arguments();
	// A std::list never moves its elements, so the pointers handed out for earlier replacements
	// stay valid as more are added.
	myargv[index] = replaced_args.emplace_back(text).data();
}

const char *M_GetUrlProtocolArg()
{
	// The array size counts the terminator: 14 - 1 = 13 characters. An argument must be longer
	// than that, so a bare prefix is not a link.
	const size_t prefixlen = sizeof URL_PREFIX - 1;
	for (int i = 1; i < myargc; i++)
		if (std::strlen(myargv[i]) > prefixlen && !strncasecmp(myargv[i], URL_PREFIX, prefixlen))
			return myargv[i] + prefixlen;
	return nullptr;
}

void M_PushSpecialParameters()
{
	M_PushSpecialParameters(COM_BufAddTextEx);
}

void M_PushSpecialParameters(m_addtext_fn add)
{
	for (int i = 1; i < myargc; i++)
	{
		if (myargv[i][0] != '+')
			continue;
		// For "+map e1 -x" the pieces are: map, then "e1" in quotes after a blank, then a line
		// break. The quotes keep a value with blanks as one argument.
		add(myargv[i] + 1, 0);
		while (i + 1 < myargc && is_value(myargv[i + 1]))
		{
			i++;
			std::string quoted = std::string(" \"") + myargv[i] + '"';
			add(quoted.c_str(), 0);
		}
		add("\n", 0);
	}
}

// Splits the file's bytes into words in place: quoted words may hold blanks and
// line breaks; the byte that ends a word becomes its terminator.
static void split_words(char *buf, size_t size, std::vector<char *> &words)
{
	size_t pos = 0;
	for (;;)
	{
		char *word;
		size_t end;
		if (pos < size && buf[pos] == '"')
		{
			word = buf + pos + 1;
			end = pos + 1;
			while (end < size && buf[end] != '"')
				end++;
		}
		else
		{
			word = buf + pos;
			end = pos;
			// The unsigned comparison keeps bytes of 128 and above inside words instead of taking
			// them for blanks.
			while (end<size &&static_cast<unsigned char>(buf[end])> ' ')
				end++;
		}
		// For the last word, end can equal size, so the buffer must have one byte more than size.
		buf[end] = '\0';
		words.push_back(word);
		pos = end + 1;
		while (pos < size && static_cast<unsigned char>(buf[pos]) <= ' ')
			pos++;
		if (pos >= size)
			return;
	}
}

static void print_arguments()
{
	CONS_Printf("%d command-line args:\n", myargc - 1);
	for (int i = 1; i < myargc; i++)
	{
		// The password stays out of the log and the terminal; so does its length.
		if (i > 1 && !strcasecmp(myargv[i - 1], "-password"))
			CONS_Printf("********\n");
		else
			CONS_Printf("%s\n", myargv[i]);
	}
}

void M_FreeArguments()
{
	found = 0;
	// A list that was not allocated here is left as it is, since it must not be freed.
	if (!myargmalloc)
		return;
	std::free(myargv);
	std::free(response_text);
	response_text = nullptr;
	replaced_args.clear();
	myargv = nullptr;
	myargc = 0;
	myargmalloc = 0;
}

void M_FindResponseFile()
{
	if (myargc < 2)
		return;
	int at = 1;
	while (at < myargc && myargv[at][0] != '@')
		at++;
	if (at == myargc)
		return;

	const char *name = myargv[at] + 1;
	FILE *handle = std::fopen(name, "rb");
	if (!handle)
		Platform_Error("Response file %s not found", name);
	CONS_Printf("Found response file %s\n", name);

	std::fseek(handle, 0, SEEK_END);
	long length = std::ftell(handle);
	std::fseek(handle, 0, SEEK_SET);
	if (length < 0)
		length = 0;
	char *file = static_cast<char *>(std::malloc(static_cast<size_t>(length) + 1));
	if (!file)
		Platform_Error("No more free memory for the response file");
	size_t got = length > 0 ? std::fread(file, 1, static_cast<size_t>(length), handle) : 0;
	// An empty file is treated as a failed read, so split_words gets at least one byte.
	if (length == 0 || got != static_cast<size_t>(length))
	{
		const char *why = M_FileError(handle);
		std::fclose(handle);
		std::free(file);
		Platform_Error("Couldn't read response file because %s", why);
	}
	std::fclose(handle);
	file[length] = '\0';

	std::vector<char *> words;
	split_words(file, static_cast<size_t>(length), words);

	// The file's words take its place; the arguments before and after it stay.
	const int kept = myargc - 2;
	// Counts the program name, the file's words and the other arguments. With four arguments in
	// the list and a file of three words, that is 1 + 3 + 2 = 6.
	if (1 + words.size() + kept > MAXARGVS)
	{
		std::free(file);
		Platform_Error("Response file %s holds too many arguments (at most %d)", name, MAXARGVS - 1);
	}

	char **newargv = static_cast<char **>(std::calloc(MAXARGVS, sizeof(char *)));
	if (!newargv)
	{
		std::free(file);
		Platform_Error("Not enough memory to read response file");
	}
	int count = 0;
	for (int i = 0; i < at; i++)
		newargv[count++] = myargv[i];
	for (char *word : words)
		newargv[count++] = word;
	for (int i = at + 1; i < myargc; i++)
		newargv[count++] = myargv[i];

	// The new list points straight into the file's buffer, so the buffer is kept until
	// M_FreeArguments.
	response_text = file;
	myargv = newargv;
	myargc = count;
	myargmalloc = 1;
	print_arguments();
}
