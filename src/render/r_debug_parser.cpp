// The "debugrender_highlight" command: the categories named by prefixes.
#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/command.h"
#include "console/console.h"
#include "render/r_debug.h"
#include "render/r_debug_local.h"

namespace yrvo::r_debug::detail
{

char *skip_alnum(char *text, bool alnum)
{
	// The cast keeps bytes above 127 from reaching isalnum as negative values, for which it is
	// undefined.
	while (*text && (std::isalnum(static_cast<unsigned char>(*text)) != 0) == alnum)
		text++;
	return text;
}

// Only the word's own length is compared, so a prefix is enough and may name several categories:
// "fof" adds fofplanes and fofsides, "s" adds sprites and sky.
char *parse_highlight_arg(char *text)
{
	char *word = skip_alnum(text, false);
	if (!*word)
		return nullptr;
	char *end = skip_alnum(word, true);
	const char kept = *end;
	*end = '\0';
	const std::size_t length = static_cast<std::size_t>(end - word);
	uint32_t added = 0;
	for (uint32_t bit = 0; bit < NUM_DEBUGRENDER_HIGHLIGHT; bit++)
		if (strncasecmp(word, kHighlightOptions[bit].keyword, length) == 0 && !(debugrender_highlight & (1u << bit)))
			added |= 1u << bit;
	if (!added)
		CONS_Alert(ALERT_WARNING, "\"%s\" makes no sense\n", word);
	debugrender_highlight |= added;
	*end = kept;
	return end;
}

} // namespace yrvo::r_debug::detail

void Command_Debugrender_highlight()
{
	using namespace yrvo::r_debug::detail;
	if (!CV_CheatsEnabled())
	{
		CONS_Printf("Cheats must be enabled.\n");
		return;
	}
	const bool with_arguments = COM_Argc() > 1;
	if (with_arguments)
	{
		debugrender_highlight = 0;
		const char *first = COM_Argv(1);
		// A prefix such as "n" also counts, but only as the sole argument; beside other words
		// "none" is parsed like them and matches no category.
		const bool none = COM_Argc() == 2 && strncasecmp(first, "none", std::strlen(first)) == 0;
		if (!none)
		{
			// The shared argument text stays as it is: the words are cut in a copy.
			std::string copy = COM_Args();
			// Each call resumes at the end of the previous word; null, once no word is left, ends
			// the loop.
			for (char *text = copy.data(); text;)
				text = parse_highlight_arg(text);
		}
	}
	highlight_help(with_arguments);
}
