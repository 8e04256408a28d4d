/*
 * Turns MUSICDEF text into song definitions, finds them by song name and builds the credit text
 * from them. Each lump goes through a Parser, which stores new definitions in a deque, links them
 * into musicdefstart and enters their names in a hash index. S_FindMusicDef reads that index, both
 * for the parser, to reopen a known definition, and for S_LoadMusicCredit. The credit takes two
 * steps: S_LoadMusicCredit prepares the text, then S_ShowMusicCredit copies it into the strip.
 */
#include "audio/s_musicdef.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <strings.h>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "resources/w_wad.h"

songdef_t *musicdefstart = nullptr;
std::string g_realsongcredit;
songcredit_t cursongcredit;

namespace
{

// Definitions live for the program; the deque keeps their addresses.
std::deque<songdef_t> &Definitions()
{
	static std::deque<songdef_t> definitions;
	return definitions;
}

// Every name of every definition by its hash; a definition's sequence number
// tells the newer of two holding the same name.
struct IndexEntry
{
	songdef_t *def;
	std::size_t sequence;
	int track;
};
// A bucket can hold different names that share a hash as well as one name from several
// definitions, so a reader must still compare the names.
std::unordered_map<uint32_t, std::vector<IndexEntry>> &Index()
{
	static std::unordered_map<uint32_t, std::vector<IndexEntry>> index;
	return index;
}

constexpr int32_t kCreditWidth = 233;
constexpr std::size_t kCreditLength = 127;

char Lower(char c)
{
	return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// One lump being read: the lines come from its bounded span.
class Parser
{
public:
	Parser(std::string_view text, const char *wadname, const char *lumpname)
		: text_(text), wadname_(wadname), lumpname_(lumpname)
	{
	}

	void run()
	{
		while (pos_ < text_.size())
		{
			const std::size_t end = text_.find_first_of("\r\n", pos_);
			const std::string_view line = text_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
			if (!line_(line))
				return;
			if (end == std::string_view::npos)
				return;
			// Only a line feed counts, so a CR LF pair gives one extra empty line to skip but
			// raises the number once.
			if (text_[end] == '\n')
				lineno_++;
			pos_ = end + 1;
		}
	}

private:
	// False ends the lump.
	bool line_(std::string_view line)
	{
		const std::size_t start = line.find_first_not_of(" \t");
		if (start == std::string_view::npos)
			return true;
		line.remove_prefix(start);
		// For "Title = Some Song" the keyword is "Title", the rest "= Some Song" and the value
		// "Some Song". Blanks before the value are dropped, those after it stay.
		const std::size_t space = line.find(' ');
		const std::string keyword(line.substr(0, space));
		const std::string_view rest = space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
		if (!strcasecmp(keyword.c_str(), "lump"))
			return lump_(keyword, rest);
		if (!current_)
			return report_(ALERT_ERROR, "No music definition before field ", keyword, ".");
		const std::size_t equals = rest.find('=');
		std::string_view value = equals == std::string_view::npos ? std::string_view{} : rest.substr(equals + 1);
		const std::size_t first = value.find_first_not_of(" \t");
		value = first == std::string_view::npos ? std::string_view{} : value.substr(first);
		if (value.empty())
			return report_(ALERT_WARNING, "Field ", keyword, " is missing value.");
		field_(keyword, value);
		return true;
	}

	bool lump_(const std::string &keyword, std::string_view rest)
	{
		std::vector<std::string_view> names;
		std::size_t at = 0;
		while ((at = rest.find_first_not_of(" ,\t", at)) != std::string_view::npos)
		{
			const std::size_t stop = rest.find_first_of(" ,\t", at);
			names.push_back(rest.substr(at, stop == std::string_view::npos ? stop : stop - at));
			at = stop;
		}
		if (names.empty())
			return report_(ALERT_WARNING, "Field ", keyword, " is missing name.");
		const std::string first(names[0]);
		int track = 0;
		// A known first name reopens its definition: the fields that follow overwrite the old
		// values one by one, and the other names on the line are ignored.
		if ((current_ = S_FindMusicDef(first.c_str(), &track)))
			return true;
		if (names.size() > kMusicDefTracks)
			return report_(ALERT_ERROR, "Extra tracks for field ", keyword, " beyond 3 discarded.");
		songdef_t &def = Definitions().emplace_back();
		for (std::string_view name : names)
		{
			const int i = def.numtracks++;
			if (name[0] == '\\')
			{
				def.oneshot[i] = 1;
				name.remove_prefix(1);
			}
			// def.name starts zeroed and has one char more than the limit, so even a name cut to
			// six characters stays terminated.
			name = name.substr(0, kMusicDefNameLength);
			for (std::size_t c = 0; c < name.size(); c++)
				def.name[i][c] = Lower(name[c]);
			def.hash[i] = S_MusicDefHash(def.name[i]);
		}
		def.next = musicdefstart;
		musicdefstart = current_ = &def;
		// The deque's size serves as the sequence number: it has already grown by this definition,
		// so the first gets 1 and later ones get higher numbers. This holds because definitions
		// are only appended until all are cleared together.
		for (int i = 0; i < def.numtracks; i++)
			Index()[def.hash[i]].push_back({&def, Definitions().size(), i});
		return true;
	}

	void field_(const std::string &keyword, std::string_view value)
	{
		// Only the first character counts: "True", "yes" and "1" set the flag, "on" clears it. The
		// caller has already turned away empty values, so value[0] exists.
		const auto flag = [&] { return std::strchr("TtYy1", value[0]) ? 1 : 0; };
		if (!strcasecmp(keyword.c_str(), "title"))
			current_->title = value;
		else if (!strcasecmp(keyword.c_str(), "author"))
			current_->author = value;
		else if (!strcasecmp(keyword.c_str(), "source"))
			current_->source = value;
		else if (!strcasecmp(keyword.c_str(), "originalcomposers"))
			current_->composers = value;
		else if (!strcasecmp(keyword.c_str(), "volume"))
			current_->volume = Digits(value);
		else if (!strcasecmp(keyword.c_str(), "important"))
			current_->important = flag();
		else if (!strcasecmp(keyword.c_str(), "contentidunsafe"))
			current_->contentidunsafe = flag();
		else
			report_(ALERT_WARNING, "Unknown field ", keyword, ".");
	}

	// The leading decimal digits, 0 when none; bounded so that a long run of
	// digits cannot overflow.
	static int32_t Digits(std::string_view value)
	{
		int64_t number = 0;
		// The 64-bit product has room for one more digit before the cap, so "85%" gives 85 and
		// "99999999999" gives INT32_MAX.
		for (std::size_t i = 0; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); i++)
			number = std::min<int64_t>(number * 10 + (value[i] - '0'), INT32_MAX);
		return static_cast<int32_t>(number);
	}

	// Prints a message about a field; false, which ends the lump, unless it
	// is only a warning about an unknown field.
	bool report_(alerttype_t level, const char *before, const std::string &keyword, const char *after)
	{
		// The constant false lets line_ and lump_ end the lump by returning this call; field_
		// ignores it, so reading goes on after an unknown field.
		CONS_Alert(level, "%s|%s: %s'%s'%s (line %d)\n", wadname_, lumpname_, before, keyword.c_str(), after, lineno_);
		return false;
	}

	std::string_view text_;
	const char *wadname_;
	const char *lumpname_;
	std::size_t pos_ = 0;
	int lineno_ = 1;
	songdef_t *current_ = nullptr;
};

// The result points into path and is valid only as long as that string is alive and unchanged.
const char *BaseName(const std::string &path)
{
	const std::size_t slash = path.find_last_of('/');
	return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

int32_t ThinWidth(const std::string &text)
{
	// Without the hook every text counts as 0 wide, so only the length limit can shorten a credit.
	return audio_hooks.thin_text_width ? audio_hooks.thin_text_width(text.c_str()) : 0;
}

} // namespace

uint32_t S_MusicDefHash(const char *name)
{
	// Unsigned arithmetic wraps on long names by design of the type. For "a" or "A" the result is
	// (5381 * 33) ^ 97 = 177604.
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < kMusicDefNameLength && name[i]; i++)
		hash = (hash * 33) ^ static_cast<uint8_t>(Lower(name[i]));
	return hash;
}

void S_InitMusicDefs()
{
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
		S_LoadMusicDefs(wad);
	audio_hooks.populate_sound_test();
}

void S_LoadMusicDefs(uint16_t wadnum)
{
	if (wadnum >= numwadfiles || !wadfiles[wadnum])
		return;
	const resourcefile_t &file = *wadfiles[wadnum];
	for (uint16_t lump = W_CheckNumForNamePwad("MUSICDEF", wadnum, 0); lump != INT16_MAX;
		 lump = W_CheckNumForNamePwad("MUSICDEF", wadnum, lump + 1))
	{
		std::string text(W_LumpLengthPwad(wadnum, lump), '\0');
		W_ReadLumpPwad(wadnum, lump, text.data());
		S_ParseMusicDefs(text.data(), text.size(), BaseName(file.filename), file.lumps[lump].fullname.c_str());
	}
}

void S_ParseMusicDefs(const char *text, std::size_t length, const char *wadname, const char *lumpname)
{
	// The text may be freed after this call, since the definitions keep copies of their names and
	// values.
	Parser({text, length}, wadname, lumpname).run();
}

songdef_t *S_FindMusicDef(const char *name, int *track)
{
	*track = 0;
	if (!name || !*name)
		return nullptr;
	const auto bucket = Index().find(S_MusicDefHash(name));
	if (bucket == Index().end())
		return nullptr;
	// The newest definition holding the name, and its first track of that name.
	const IndexEntry *best = nullptr;
	// One name can belong to two definitions, because lump_ looks up only the first name of a
	// line. If sequences 3 and 9 both hold it, 9 wins; within one definition the lower track wins.
	for (const IndexEntry &entry : bucket->second)
		if (!strcasecmp(entry.def->name[entry.track], name) &&
			(!best || entry.sequence > best->sequence ||
				(entry.sequence == best->sequence && entry.track < best->track)))
			best = &entry;
	if (!best)
		return nullptr;
	*track = best->track;
	return best->def;
}

void S_LoadMusicCredit()
{
	// Clearing first means that each early return below leaves no credit, not the previous song's.
	S_UnloadMusicCredit();
	int track = 0;
	const songdef_t *def = S_FindMusicDef(Music_CurrentSong(), &track);
	if (!def || def->title.empty())
		return;
	std::string text = " " + def->title;
	// The letter follows the matched name: track 1 of a definition with several names adds " (B)".
	if (def->numtracks > 1)
		text += std::string(" (") + static_cast<char>('A' + track) + ")";
	if (text.size() > kCreditLength)
		return;
	// The author is added whatever its width, but uses up the budget; the source must fit in what
	// is left. With a title 120 wide and an author part 80 wide, 33 remain, so a source part 40
	// wide is left out.
	int32_t budget = kCreditWidth - ThinWidth(text);
	if (!def->author.empty() && text.size() + 3 + def->author.size() <= kCreditLength)
	{
		const std::string part = " - " + def->author;
		budget -= ThinWidth(part);
		text += part;
	}
	if (!def->source.empty() && text.size() + 3 + def->source.size() <= kCreditLength)
	{
		const std::string part = " - " + def->source;
		if (ThinWidth(part) <= budget)
			text += part;
	}
	g_realsongcredit = text;
}

void S_UnloadMusicCredit()
{
	g_realsongcredit.clear();
}

void S_ShowMusicCredit()
{
	if (!cv_songcredits.value)
		return;
	if (g_realsongcredit.empty())
	{
		S_StopMusicCredit();
		return;
	}
	// The strip gets its own copy of the text, so S_UnloadMusicCredit does not blank a credit
	// already on show.
	cursongcredit = {g_realsongcredit, 175, 10, 0, 0};
}

void S_StopMusicCredit()
{
	cursongcredit = {};
}

void S_ResetMusicDefs()
{
	musicdefstart = nullptr;
	// The list head and the index hold pointers into the deque, so all three must be emptied
	// together. Definitions handed out earlier by S_FindMusicDef are invalid from here on.
	Definitions().clear();
	Index().clear();
	g_realsongcredit.clear();
	cursongcredit = {};
}
