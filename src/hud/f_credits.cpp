/*
 * Turns the JSON in the credits_def lump into the slide list g_credits_slides, and works out how
 * slide text is paged and how far a scroll runs. Start-up loading reads the lump and hands it to
 * the parser, which replaces the list only if the whole document is good. Files added later only
 * bring a warning.
 */
#include "hud/f_credits.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

#include "console/console.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

std::vector<credits_slide_s> g_credits_slides;

namespace
{

// A name's position becomes the slide's type number, so the order must agree with the CRED_TYPE
// constants.
constexpr std::string_view kTypeNames[] = {"scroll", "slide", "titledrop", "marnoth", "pelmorin"};

// A lump format error, reported as the library's own.
struct credits_error_t
{
	std::string message;
};

// Only slides and scrolls take height. In a scroll, "*Art", "Drawings" and a blank line add 30 +
// 12 + 40 = 82. The blank line is tested before its first character is read.
int32_t LineHeight(int32_t type, const std::string &line)
{
	if (type == CRED_TYPE_SLIDE)
		return 30;
	if (type != CRED_TYPE_SCROLL)
		return 0;
	if (line.empty())
		return 40;
	return line[0] == '*' ? 30 : 12;
}

// One element; false for a "songs" element, which makes no slide.
bool ReadSlide(const nlohmann::json &element, credits_slide_s &slide)
{
	// value() refuses anything but an object with the library's type error.
	const std::string type = element.value("type", std::string("scroll"));
	if (type == "songs")
		return false;
	const auto named = std::find(std::begin(kTypeNames), std::end(kTypeNames), type);
	if (named == std::end(kTypeNames))
		throw credits_error_t{"unexpected type name '" + type + "'"};
	slide.type = static_cast<int32_t>(named - std::begin(kTypeNames));
	slide.label = element.value("label", std::string());
	// Missing strings, or a value that is not an array, leave the slide without text; an entry
	// that is not a string throws and fails the whole document.
	if (const auto strings = element.find("strings"); strings != element.end() && strings->is_array())
		for (const nlohmann::json &line : *strings)
			slide.strings.push_back(line.get<std::string>());
	slide.demo = element.value("demo", false);
	slide.fade_out_music = element.value("fade_out_music", 0);
	for (const std::string &line : slide.strings)
		slide.height += LineHeight(slide.type, line);
	return true;
}

} // namespace

// Takes an explicit size, so the text needs no terminator. On failure it returns false with a
// message in error and leaves slides untouched.
bool F_ParseCreditsDefinitions(const char *text, std::size_t size, std::vector<credits_slide_s> &slides,
	std::string &error)
{
	try
	{
		const nlohmann::json document = nlohmann::json::parse(text, text + size);
		if (!document.is_array())
		{
			error = "Not a JSON array";
			return false;
		}
		// Collected apart, so an error in a late element cannot leave a half-filled list.
		std::vector<credits_slide_s> read;
		for (const nlohmann::json &element : document)
		{
			credits_slide_s slide;
			if (ReadSlide(element, slide))
				read.push_back(std::move(slide));
		}
		slides = std::move(read);
		return true;
	}
	catch (const nlohmann::json::exception &e)
	{
		error = e.what();
	}
	catch (const credits_error_t &e)
	{
		error = e.message;
	}
	return false;
}

void F_RefuseAddedCreditsDefinitions(uint16_t wadnum)
{
	// The number is checked before it indexes wadfiles; a result of INT16_MAX means the file has
	// no such lump.
	if (wadnum >= numwadfiles || !wadfiles[wadnum] || W_CheckNumForLongNamePwad("credits_def", wadnum, 0) == INT16_MAX)
		return;
	CONS_Alert(ALERT_WARNING,
		"%s: credits_def is read only from the files loaded at start-up; the credits stay as they were\n",
		wadfiles[wadnum]->filename.c_str());
}

std::vector<std::vector<std::string>> F_CreditsPages(const std::vector<std::string> &lines)
{
	std::vector<std::vector<std::string>> pages;
	const std::size_t n = lines.size();
	if (n == 0)
		return pages;
	// Spreads the lines over as few pages of at most four as will hold them: 5 lines give 3 and 2,
	// 9 give 3, 3 and 3.
	std::size_t per = n <= 4 ? n : (n - 1) / ((n - 1) / 4 + 1) + 1;
	std::size_t first = 0;
	// Pages of four would leave one line alone at the end, so the first line stands alone instead:
	// 13 lines become 1, 3, 3, 3, 3.
	if (n > 4 && per == 4 && n % 4 == 1)
	{
		pages.push_back({lines[0]});
		first = 1;
		per = 3;
	}
	for (std::size_t i = first; i < n; i += per)
		pages.emplace_back(lines.begin() + static_cast<std::ptrdiff_t>(i),
			lines.begin() + static_cast<std::ptrdiff_t>(std::min(n, i + per)));
	return pages;
}

// A height of 150 gives 350 * 8 / 7 = 400 steps. Heights below -200 count as 0, and the product is
// taken in 64 bits.
uint64_t F_CreditsScrollMax(int32_t height)
{
	// (height + 200) / 0.875 in whole steps.
	return static_cast<uint64_t>(std::max(height + 200, 0)) * 8 / 7;
}

void F_ResetCreditsDefinitions()
{
	g_credits_slides.clear();
	F_CreditsReset(); // no sequence outlives its slides
}

// The base archives' definitions, read once at start-up: a bad lump there is fatal.
void F_LoadCreditsDefinitions()
{
	// A filled list means the definitions were already read; F_ResetCreditsDefinitions has to
	// empty it before they can load again.
	if (!g_credits_slides.empty())
		return;
	const lumpnum_t lump = W_CheckNumForLongName("credits_def");
	if (lump == LUMPERROR)
		return;
	const std::size_t size = W_LumpLength(lump);
	std::string text(size, '\0');
	W_ReadLump(lump, text.data());
	std::string error;
	if (!F_ParseCreditsDefinitions(text.data(), text.size(), g_credits_slides, error))
		I_Error("credits_def parse error: %s", error.c_str());
}
