// Definition blocks of cutscenes and text prompts: count lines and SCENE or
// PAGE sub-blocks of key-value lines, each sub-block ended by an empty line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "info/info_scenes.h"
#include "resources/deh_vdl.h"
#include "resources/dehacked.h"

namespace
{
// The longest scene or page text kept.
constexpr std::size_t MAXTEXTLEN = 4094;

bool IsTrue(const char *value, int32_t number)
{
	return number != 0 || value[0] == 'T' || value[0] == 'Y';
}

// Keeps a count in low..high, warning with the key and its range when it is outside.
int32_t Clamped(const char *what, int32_t num, const char *key, int32_t value, int32_t low, int32_t high)
{
	if (value >= low && value <= high)
		return value;
	deh_warning("%s %d: %s %d out of range (%d - %d)", what, num, key, value, low, high);
	return value < low ? low : high;
}

// Copies up to size characters, zero-padded; a full field keeps no terminator.
template <std::size_t N>
void CopyFixed(char (&field)[N], const char *value)
{
	std::memset(field, 0, N);
	std::memcpy(field, value, strnlen(value, N));
}

// The first blank-separated word of a line, upper-cased into word; false when there is none.
bool FirstWord(const char *line, char *word, std::size_t size)
{
	std::size_t pos = 0;
	const std::string_view first = M_NextWord(line, pos, " \n");
	const std::size_t length = std::min(first.size(), size - 1);
	std::memcpy(word, first.data(), length);
	word[length] = '\0';
	deh_upper(word);
	return !first.empty();
}

// Reads a text key: the rest of its line after "= " and the lines after it up
// to the next "#". A "#" on the key's own line ends the text there, so the
// keys after a one-line text are still read as keys. A line without "="
// clears the text.
void ReadText(deffile_t *f, const char *line, char **text)
{
	Z_Free(*text);
	*text = nullptr;
	const char *equals = std::strchr(line, '=');
	if (!equals)
		return;
	const char *start = equals[1] ? equals + 2 : equals + 1;
	std::vector<char> buffer(MAXTEXTLEN + 1, '\0');
	const char *hash = std::strchr(start, '#');
	std::size_t length = hash ? static_cast<std::size_t>(hash - start) : std::strlen(start);
	if (length > MAXTEXTLEN)
		length = MAXTEXTLEN;
	std::memcpy(buffer.data(), start, length);
	if (!hash && length < MAXTEXTLEN)
		myhashfgets(buffer.data() + length, MAXTEXTLEN + 1 - length, f);
	*text = Z_StrDup(buffer.data());
}

// One key line of a sub-block: its key and value, upper-cased, and the value's number.
struct sub_line
{
	char *key;
	char *value;
	int32_t number;
};

// Picture keys PIC<d><KEY> with d 1..8; false when the key is not a valid one.
template <typename Page>
bool ReadPictureKey(Page &page, const sub_line &l)
{
	if (std::strncmp(l.key, "PIC", 3) || l.key[3] < '1' || l.key[3] > '8')
		return false;
	const int32_t pic = l.key[3] - '1';
	const char *sub = l.key + 4;
	if (!std::strcmp(sub, "NAME"))
		CopyFixed(page.picname[pic], l.value);
	else if (!std::strcmp(sub, "HIRES"))
		page.pichires[pic] = IsTrue(l.value, l.number);
	else if (!std::strcmp(sub, "DURATION"))
		page.picduration[pic] = static_cast<uint16_t>(l.number);
	else if (!std::strcmp(sub, "XCOORD"))
		page.xcoord[pic] = static_cast<int16_t>(l.number);
	else if (!std::strcmp(sub, "YCOORD"))
		page.ycoord[pic] = static_cast<int16_t>(l.number);
	else
		return false;
	return true;
}

// The keys scenes and pages share; false when the key is none of them.
template <typename Page>
bool ReadMusicKey(Page &page, const sub_line &l)
{
	if (!std::strcmp(l.key, "MUSIC"))
	{
		std::snprintf(page.music, sizeof page.music, "%.6s", l.value);
	}
	else if (!std::strcmp(l.key, "MUSICTRACK"))
		page.musictrack = static_cast<uint16_t>(l.number & 0xFFF);
	else if (!std::strcmp(l.key, "MUSICLOOP"))
		page.musicloop = IsTrue(l.value, l.number);
	else
		return false;
	return true;
}

// Reads the lines of a sub-block; handle(line, l) takes a key line, texts
// included, and the key names no text when l.value is none.
template <typename Handle>
void ReadSubBlock(deffile_t *f, Handle handle)
{
	std::vector<char> buffer(MAXLINELEN, '\0');
	char key[MAXLINELEN];
	for (;;)
	{
		char *line = myfgets(buffer.data(), MAXLINELEN, f);
		if (!line || line[0] == '\n' || !FirstWord(line, key, sizeof key))
			return;
		if (!std::strcmp(key, "SCENETEXT") || !std::strcmp(key, "PAGETEXT"))
		{
			handle(line, sub_line{key, nullptr, 0});
			continue;
		}
		sub_line l{};
		if (!deh_splitwords(line, &l.key, &l.value))
			return;
		l.number = deh_number(l.value);
		handle(line, l);
	}
}

void ReadSceneKey(deffile_t *f, scene_t &scene, int32_t num, const char *line, const sub_line &l)
{
	if (!l.value)
		ReadText(f, line, &scene.text);
	else if (!std::strcmp(l.key, "NUMBEROFPICS"))
		scene.numpics = static_cast<uint8_t>(Clamped("CutSceneScene", num, l.key, l.number, 0, MAXPICS));
	else if (ReadPictureKey(scene, l) || ReadMusicKey(scene, l))
		return;
	else if (!std::strcmp(l.key, "MUSICPOS"))
		scene.musicpos = static_cast<uint32_t>(get_number(l.value));
	else if (!std::strcmp(l.key, "TEXTXPOS"))
		scene.textxpos = static_cast<int16_t>(l.number);
	else if (!std::strcmp(l.key, "TEXTYPOS"))
		scene.textypos = static_cast<int16_t>(l.number);
	else if (!std::strcmp(l.key, "FADECOLOR"))
		scene.fadecolor = static_cast<uint8_t>(l.number);
	else if (!std::strcmp(l.key, "FADEINID"))
		scene.fadeinid = static_cast<uint8_t>(l.number);
	else if (!std::strcmp(l.key, "FADEOUTID"))
		scene.fadeoutid = static_cast<uint8_t>(l.number);
	else
		deh_warning("CutSceneScene %d: unknown word '%s'", num, l.key);
}

// Pages ----------------------------------------------------------------------

uint8_t ChoiceOf(const sub_line &l, char one, const char *two)
{
	if (l.number == 1 || l.value[0] == one)
		return 1;
	if (l.number == 2 || std::strchr(two, l.value[0]))
		return 2;
	return 0;
}

uint8_t PicMode(const sub_line &l)
{
	return ChoiceOf(l, 'L', "DH");
}

uint8_t HideHud(const char *value, int32_t number)
{
	if ((value[0] == 'F' && (value[1] == '\0' || value[1] == 'A')) || value[0] == 'N')
		return 0;
	if (number == 1 || value[0] == 'T' || value[0] == 'Y')
		return 1;
	if (number == 2 || value[0] == 'A' || (value[0] == 'F' && value[1] == 'O'))
		return 2;
	return 0;
}

int32_t BackColor(const char *value, int32_t number)
{
	struct colour_word
	{
		const char *word;
		int32_t colour;
	};
	// clang-format off
	constexpr colour_word words[] = {
		{"WHITE", 0}, {"GRAY", 1}, {"GREY", 1}, {"BLACK", 1}, {"SEPIA", 2}, {"BROWN", 3}, {"PINK", 4},
		{"RASPBERRY", 5}, {"RED", 6}, {"CREAMSICLE", 7}, {"ORANGE", 8}, {"GOLD", 9}, {"YELLOW", 10},
		{"EMERALD", 11}, {"GREEN", 12}, {"CYAN", 13}, {"AQUA", 13}, {"STEEL", 14}, {"PERIWINKLE", 15},
		{"BLUE", 16}, {"PURPLE", 17}, {"LAVENDER", 18},
	};
	// clang-format on
	for (const colour_word &w : words)
		if (!std::strcmp(value, w.word))
			return w.colour;
	if ((number >= 0 && number <= 18) || (number >= 256 && number <= 511))
		return number;
	return number < 0 ? INT32_MAX : 1;
}

// The speaker name: the colour byte 0x82, then the value with blanks for "_".
void SpeakerName(textpage_t &page, const char *value)
{
	std::memset(page.name, 0, sizeof page.name);
	if (value[0] == '\0')
		return;
	page.name[0] = static_cast<char>(0x82);
	for (std::size_t i = 0; value[i] && i + 1 < sizeof page.name - 2; i++)
		page.name[i + 1] = value[i] == '_' ? ' ' : value[i];
}

// Another page of the prompt by its 1-based number; none unless 1..numpages.
const textpage_t *MetaPage(const textprompt_t &prompt, int32_t number)
{
	return number >= 1 && number <= prompt.numpages ? &prompt.page[number - 1] : nullptr;
}

void CopyLayout(textpage_t &page, const textpage_t &from)
{
	std::memcpy(page.name, from.name, sizeof page.name);
	std::memcpy(page.iconname, from.iconname, sizeof page.iconname);
	page.rightside = from.rightside;
	page.iconflip = from.iconflip;
	page.lines = from.lines;
	page.backcolor = from.backcolor;
	page.align = from.align;
	page.verticalalign = from.verticalalign;
	page.textspeed = from.textspeed;
	page.textsfx = from.textsfx;
	page.hidehud = from.hidehud;
}

void CopyPictures(textpage_t &page, const textpage_t &from)
{
	page.numpics = from.numpics;
	page.picmode = from.picmode;
	page.pictoloop = from.pictoloop;
	page.pictostart = from.pictostart;
	std::memcpy(page.picname, from.picname, sizeof page.picname);
	std::memcpy(page.pichires, from.pichires, sizeof page.pichires);
	std::memcpy(page.picduration, from.picduration, sizeof page.picduration);
	std::memcpy(page.xcoord, from.xcoord, sizeof page.xcoord);
	std::memcpy(page.ycoord, from.ycoord, sizeof page.ycoord);
}

// Page keys holding a count or a choice; false for another key.
bool ReadPageLayoutKey(textpage_t &page, int32_t num, const sub_line &l)
{
	const char *k = l.key;
	if (!std::strcmp(k, "NUMBEROFPICS"))
		page.numpics = static_cast<uint8_t>(Clamped("PromptPage", num, k, l.number, 0, MAXPICS));
	else if (!std::strcmp(k, "PICMODE"))
		page.picmode = PicMode(l);
	else if (!std::strcmp(k, "PICTOLOOP"))
		page.pictoloop = static_cast<uint8_t>(Clamped("PromptPage", num, k, l.number, 0, MAXPICS));
	else if (!std::strcmp(k, "PICTOSTART"))
		page.pictostart = static_cast<uint8_t>(Clamped("PromptPage", num, k, l.number, 0, MAXPICS - 1));
	else if (!std::strcmp(k, "ICONALIGN"))
		page.rightside = l.number != 0 || l.value[0] == 'R';
	else if (!std::strcmp(k, "ICONFLIP"))
		page.iconflip = IsTrue(l.value, l.number);
	else if (!std::strcmp(k, "HIDEHUD"))
		page.hidehud = HideHud(l.value, l.number);
	else if (!std::strcmp(k, "LINES"))
		page.lines = static_cast<uint8_t>(l.number);
	else if (!std::strcmp(k, "BACKCOLOR"))
		page.backcolor = BackColor(l.value, l.number);
	else if (!std::strcmp(k, "ALIGN"))
		page.align = ChoiceOf(l, 'R', "CM");
	else if (!std::strcmp(k, "VERTICALALIGN"))
		page.verticalalign = ChoiceOf(l, 'B', "CM");
	else if (!std::strcmp(k, "TEXTSPEED"))
		page.textspeed = static_cast<uint8_t>(get_number(l.value));
	else if (!std::strcmp(k, "TEXTSFX"))
		page.textsfx = get_number(l.value);
	else if (!std::strcmp(k, "NEXTPROMPT"))
		page.nextprompt = static_cast<uint8_t>(l.number);
	else if (!std::strcmp(k, "NEXTPAGE"))
		page.nextpage = static_cast<uint8_t>(Clamped("PromptPage", num, k, l.number, 0, MAX_PAGES));
	else if (!std::strcmp(k, "TIMETONEXT"))
		page.timetonext = get_number(l.value);
	else
		return false;
	return true;
}

void ReadPageKey(deffile_t *f, textprompt_t &prompt, textpage_t &page, int32_t num, const char *line, const sub_line &l)
{
	const char *k = l.key;
	if (!l.value)
		ReadText(f, line, &page.text);
	else if (ReadPageLayoutKey(page, num, l) || ReadMusicKey(page, l))
		return;
	else if (!std::strncmp(k, "PIC", 3) && std::strcmp(k, "PICSMETAPAGE"))
	{
		if (!ReadPictureKey(page, l))
			deh_warning("textpromptscene %d: unknown word '%s'", num, k);
	}
	else if (!std::strcmp(k, "NAME"))
		SpeakerName(page, l.value);
	else if (!std::strcmp(k, "ICON"))
		CopyFixed(page.iconname, l.value);
	else if (!std::strcmp(k, "TAG"))
		CopyFixed(page.tag, l.value);
	else if (!std::strcmp(k, "NEXTTAG"))
		CopyFixed(page.nexttag, l.value);
	else if (!std::strcmp(k, "METAPAGE"))
	{
		if (const textpage_t *from = MetaPage(prompt, l.number))
			CopyLayout(page, *from);
	}
	else if (!std::strcmp(k, "PICSMETAPAGE"))
	{
		if (const textpage_t *from = MetaPage(prompt, l.number))
			CopyPictures(page, *from);
	}
	else
		deh_warning("PromptPage %d: unknown word '%s'", num, k);
}

// Block level ---------------------------------------------------------------

// The next blank-separated word of the line, upper-cased; none when no word is left.
char *NextWord(char *line, char **rest)
{
	char *word = M_CutWord(line, " ", rest);
	if (!word || !*word)
		return nullptr;
	deh_upper(word);
	return word;
}

// The next line of the block split into its keyword and value words; false at the block's end.
bool NextCountLine(deffile_t *f, char **keyword, char **value)
{
	for (;;)
	{
		char *line = DEH_NextBlockLine(f);
		if (!line)
			return false;
		char *rest = nullptr;
		*keyword = NextWord(line, &rest);
		if (!*keyword)
			return false;
		*value = NextWord(rest, &rest);
		if (*value)
			return true;
		deh_warning("No value for token %s", *keyword);
	}
}

} // namespace

void readcutscene(deffile_t *f, int32_t index)
{
	if (!cutscenes[index])
		cutscenes[index] = static_cast<cutscene_t *>(Z_Calloc(sizeof(cutscene_t), ZT_STATIC, nullptr));
	cutscene_t &cutscene = *cutscenes[index];
	char *keyword = nullptr;
	char *value = nullptr;
	while (NextCountLine(f, &keyword, &value))
	{
		const int32_t number = deh_number(value);
		if (!std::strcmp(keyword, "NUMSCENES"))
			cutscene.numscenes = Clamped("Cutscene", index, keyword, number, 0, MAXSCENES);
		else if (!std::strcmp(keyword, "SCENE"))
		{
			if (number < 1 || number > MAXSCENES)
			{
				deh_warning("Scene number %d out of range (1 - %d)", number, MAXSCENES);
				continue;
			}
			scene_t &scene = cutscene.scenes[number - 1];
			ReadSubBlock(f, [&](const char *line, const sub_line &l) { ReadSceneKey(f, scene, index, line, l); });
		}
		else
			deh_warning("Cutscene %d: unknown word '%s', Scene <num> expected.", index, keyword);
	}
}

void readtextprompt(deffile_t *f, int32_t index)
{
	if (!textprompts[index])
		textprompts[index] = static_cast<textprompt_t *>(Z_Calloc(sizeof(textprompt_t), ZT_STATIC, nullptr));
	textprompt_t &prompt = *textprompts[index];
	char *keyword = nullptr;
	char *value = nullptr;
	while (NextCountLine(f, &keyword, &value))
	{
		const int32_t number = deh_number(value);
		if (!std::strcmp(keyword, "NUMPAGES"))
			prompt.numpages = number < 0 ? 0 : number > MAX_PAGES ? MAX_PAGES : number;
		else if (!std::strcmp(keyword, "PAGE"))
		{
			if (number < 1 || number > MAX_PAGES)
			{
				deh_warning("Page number %d out of range (1 - %d)", number, MAX_PAGES);
				continue;
			}
			textpage_t &page = prompt.page[number - 1];
			page.backcolor = 1;
			page.hidehud = 1;
			ReadSubBlock(f, [&](const char *line, const sub_line &l) { ReadPageKey(f, prompt, page, index, line, l); });
		}
		else
			deh_warning("Prompt %d: unknown word '%s', Page <num> expected.", index, keyword);
	}
}
