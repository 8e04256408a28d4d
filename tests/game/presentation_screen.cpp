/*
 * Gives tests a wad of solid glyph patches and a dummy video mode, then turns the 2D batch that a
 * drawer fills into lines of text. SetUp adds the glyphs before graphics start, and AddPictures
 * adds named patches later. Seen clears the batch, runs the drawer and walks the commands: font
 * glyphs join into runs, other patches are named by Describe, and Suffixes appends the drawing
 * flags.
 */
#include "game/presentation_screen.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <optional>

#include "console/console.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "app/d_startup_settings.h"
#include "hud/hu_stuff.h"
#include "hwr2/twodee.h"
#include "hwr2/twodee_printer.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_video.h"

using yrvo::fixtures::SolidPatch;

namespace
{

constexpr int32_t kGlyphHeight = 6;
// The fonts the screens draw with, by prefix: HUD, menu, thin, credits, the
// title card's outline and fill, the subtitles and the game-mode font. The
// title card's letters are 8 wide, so that they advance by 3; the others 4.
struct GlyphFont
{
	int32_t number;
	const char *prefix;
	// Both ends are included. SetUp makes no lump below 33, so a first of 22 still begins at 33.
	int32_t first, last, width;
};
constexpr GlyphFont kFonts[] = {{0, "STCFN", 22, 126, 4}, {1, "MNUFN", 22, 126, 4}, {2, "TNYFN", 22, 126, 4},
	{6, "CRFNT", 33, 90, 4}, {7, "GTOL", 33, 126, 8}, {8, "GTFN", 33, 126, 8}, {17, "MKFNT", 33, 90, 4},
	{20, "GAMEM", 33, 126, 4}};
// The title card's outline layer lies under its fill: only the fill is read back.
constexpr int32_t kTitleCardOutline = 7;

struct Glyph
{
	int32_t font;
	char c;
};

// Matches by pointer, not by content, since the glyph patches of one width are all alike. The
// character is the font's start plus the index: a start of 33 and index 32 give 65, 'A'.
std::optional<Glyph> FindGlyph(const patch_t *patch)
{
	for (const GlyphFont &f : kFonts)
	{
		const font_t *font = HU_Font(f.number);
		for (int32_t i = 0; font && font->font && i < font->size; i++)
			if (font->font[i] == patch)
				return Glyph{f.number, static_cast<char>(font->start + i)};
	}
	return std::nullopt;
}

std::string Suffixes(const yrvo::hwr2::Draw2dPatchQuad &q)
{
	std::string out;
	// Rounded, not cut off: 1 - 0.6 in floats lies just under 0.4, so truncating would give level
	// 3 instead of 4.
	const auto level = static_cast<int32_t>(std::lround((1.0f - q.a) * 10.0f));
	if (q.patch && level > 0)
		out += fmt::format(" trans {}", level);
	if (q.blend == yrvo::hwr2::Draw2dBlend::kAdditive)
		out += " add";
	if (q.blend == yrvo::hwr2::Draw2dBlend::kReverseSubtractive || q.blend == yrvo::hwr2::Draw2dBlend::kSubtractive)
		out += " subtract";
	if (q.colormap)
		out += " mapped";
	if (q.flip)
		out += " flip";
	if (q.clip)
		out += " clip";
	return out;
}

} // namespace

PresentationTest::PresentationTest()
{
	// Has to be set before I_StartupGraphics, as SDL reads it when its video starts. The 1
	// replaces a value already in the environment.
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	D_RegisterBuiltinSettings();
}

void PresentationTest::SetUp()
{
	VdlTest::SetUp();
	yrvo::fixtures::WadBuilder wad;
	for (const GlyphFont &f : kFonts)
		for (int32_t c = std::max(f.first, 33); c <= f.last; c++)
			wad.Lump(fmt::format("{}{:03d}", f.prefix, c), SolidPatch(f.width, kGlyphHeight));
	wad.Lump("STCFN027", SolidPatch(4, kGlyphHeight)); // the continue glyph
	ASSERT_NE(AddArchive("glyphs.wad", wad.Build()), INT16_MAX);
	yrvo::test::Captured([] { I_StartupGraphics(); });
	UseMode(kMode320x200);
}

void PresentationTest::TearDown()
{
	// Graphics started last, so they stop first, before the base fixture is taken down.
	yrvo::test::Captured([] { I_ShutdownGraphics(); });
	VdlTest::TearDown();
}

void PresentationTest::UseMode(int32_t mode)
{
	yrvo::test::Captured([mode] {
		VID_SetMode(mode);
		SCR_Recalc();
	});
}

void PresentationTest::AddPictures(const std::vector<Picture> &pictures)
{
	yrvo::fixtures::WadBuilder wad;
	for (const Picture &p : pictures)
	{
		wad.Lump(p.name, SolidPatch(p.width, p.height));
		names_.push_back(p.name);
	}
	ASSERT_NE(AddArchive("pictures" + std::to_string(++archives_) + ".wad", wad.Build()), INT16_MAX);
	// Describe fills this map only when it is empty, so without the clear the new names would
	// never enter it.
	pictures_.clear();
}

std::string PresentationTest::Describe(patch_t *patch, int32_t width, int32_t height)
{
	if (pictures_.empty())
		for (const std::string &name : names_)
			if (W_CheckNumForName(name.c_str()) != LUMPERROR)
				pictures_[W_CachePatchName(name.c_str(), ZT_CACHE)] = name;
	const auto found = pictures_.find(patch);
	// An 8x8 patch is natural at 16x16 when dupx and dupy are 2. At another size a known picture
	// reads "NAME 32x32 at".
	const bool natural = width == patch->width * vid.dupx && height == patch->height * vid.dupy;
	if (found != pictures_.end() && natural)
		return found->second;
	return fmt::format("{}{}x{} at", found != pictures_.end() ? found->second + " " : "", width, height);
}

std::vector<std::string> PresentationTest::Seen(const std::function<void()> &drawer)
{
	yrvo::test::ClearTwodee();
	drawer();
	std::vector<std::string> seen;
	// The text run being read: its font, its line and where its last glyph ended.
	int32_t runfont = -1;
	float runy = 0, runend = 0;
	std::string runsuffix;
	for (const yrvo::hwr2::Draw2dList &list : yrvo::g_2d.lists)
		for (const yrvo::hwr2::Draw2dCommand &cmd : list.cmds)
		{
			const auto *q = std::get_if<yrvo::hwr2::Draw2dPatchQuad>(&cmd);
			if (!q)
			{
				seen.push_back("run");
				runfont = -1;
				continue;
			}
			// A quad's ends may be swapped, so the smaller one is taken as left or top.
			const float x = std::min(q->xmin, q->xmax), y = std::min(q->ymin, q->ymax);
			const auto w = static_cast<int32_t>(std::abs(q->xmax - q->xmin));
			const auto h = static_cast<int32_t>(std::abs(q->ymax - q->ymin));
			const std::string suffix = Suffixes(*q);
			if (!q->patch)
			{
				seen.push_back(fmt::format("fill {:g} {:g} {} {}{}", x, y, w, h, suffix));
				runfont = -1;
				continue;
			}
			if (const std::optional<Glyph> glyph = FindGlyph(q->patch))
			{
				if (glyph->font == kTitleCardOutline)
					continue;
				// Glyphs may overlap by up to their own width: one 8 wide at x 10 ends at 18, and
				// the next at 13 still joins, as 13 >= 18 - 8.
				if (glyph->font == runfont && y == runy && suffix == runsuffix && x >= runend - w)
				{
					std::string &line = seen.back();
					// The suffix closes the line, so it is cut off, the letter added and the
					// suffix put back.
					line.resize(line.size() - suffix.size());
					if (x > runend)
						line += ' ';
					line += glyph->c;
					line += suffix;
				}
				else
					seen.push_back(fmt::format("font {} {:g} {:g} {}{}", glyph->font, x, y, glyph->c, suffix));
				runfont = glyph->font;
				runy = y;
				runend = x + static_cast<float>(w);
				runsuffix = suffix;
				continue;
			}
			seen.push_back(fmt::format("{} {:g} {:g}{}", Describe(q->patch, w, h), x, y, suffix));
			runfont = -1;
		}
	return seen;
}
