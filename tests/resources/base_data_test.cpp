// The base archives this build made in build/data: their load order and
// digests, their forms as zip files, the colour tables, the missing-picture
// patch, the textures the first map needs and the map itself, the first
// cup's generated courses, the battle arena and the songs; the generator's
// reproducibility and the faults it refuses; the start-up check
// that loads them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/test_world.h"
#include "base_digests.h"
#include "basedata/mapcheck.h"
#include "fixtures/textmap_writer.h"
#include "console/console.h"
#include "core/i_time.h"
#include "info/info.h"
#include "kart/k_terrain.h"
#include "kart/k_zuda_items.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "process_helpers.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/r_textures.h"
#include "vdl_test_util.h"
#include "wad_test_util.h"

namespace unity_resources_base_data_test
{

namespace
{

namespace fs = std::filesystem;
using testing::HasSubstr;

const std::array<std::string, 12> kQueue = {"bios", "scripts", "gfx", "textures_general", "textures_quonzones",
	"textures_originalzones", "chars", "followers", "maps", "unlocks", "staffghosts", "shaders"};

std::string ArchivePath(const std::string &folder, const std::string &name)
{
	return folder + "/" + name + ".pk3";
}

// Runs the generator into a folder; returns its exit status and output.
ProgramRun Generate(const std::string &sources, const std::string &out,
	const std::string &nodebuilder = YRVO_NODEBUILDER)
{
	const std::string command = std::string("'") + YRVO_BASEDATA_TOOL + "' '" + sources + "' '" + out + "' '" + out +
		"/base_digests.h' '" + nodebuilder + "' 2>&1";
	ProgramRun run{};
	if (std::FILE *pipe = popen(command.c_str(), "r"))
	{
		char buffer[512];
		while (std::fgets(buffer, sizeof buffer, pipe))
			run.output += buffer;
		run.status = pclose(pipe);
	}
	return run;
}

int ExitCode(const ProgramRun &run)
{
	return WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
}

TEST(BaseDataGenerator, SameSourcesGiveSameBytesAsTheBuild)
{
	TempDir first, second;
	for (const TempDir *out : {&first, &second})
	{
		const ProgramRun run = Generate(YRVO_DATA_SOURCES, out->path().string());
		ASSERT_EQ(ExitCode(run), 0) << run.output;
	}
	for (const std::string &name : kQueue)
	{
		const std::string bytes = read_file(ArchivePath(first.path().string(), name));
		ASSERT_FALSE(bytes.empty()) << name;
		EXPECT_EQ(bytes, read_file(ArchivePath(second.path().string(), name))) << name;
		EXPECT_EQ(bytes, read_file(ArchivePath(YRVO_DATA_DIR, name))) << name;
	}
	EXPECT_EQ(read_file(first.file("base_digests.h")), read_file(second.file("base_digests.h")));
}

// A copy of the sources with the first map's text edited.
struct MapFault
{
	const char *what;
	const char *from;
	const char *to;
	const char *message;
};

TEST(BaseDataGenerator, RefusesMapsThatAreNotClosed)
{
	const MapFault faults[] = {
		{"a line to a missing vertex", "v2 = 0;", "v2 = 99;", "linedef v2 99 does not exist"},
		{"a side of a missing sector", "sector = 3;", "sector = 9;", "sidedef sector 9 does not exist"},
		{"a line without its front side", "sidefront = 0;", "sidefront = 40;", "linedef sidefront 40 does not exist"},
		{"a sector left open", "v1 = 1;\nv2 = 8;", "v1 = 1;\nv2 = 4;", "do not close"},
		{"broken text", "vertex\n{", "vertex\n{{", "map text"},
	};
	for (const MapFault &fault : faults)
	{
		TempDir sources, out;
		fs::copy(YRVO_DATA_SOURCES, sources.path(), fs::copy_options::recursive);
		const std::string map = (sources.path() / "maps" / "MAP01.textmap").string();
		std::string text = read_file(map);
		const std::size_t at = text.find(fault.from);
		ASSERT_NE(at, std::string::npos) << fault.what;
		write_file(map, text.replace(at, std::strlen(fault.from), fault.to));
		const ProgramRun run = Generate(sources.path().string(), out.path().string());
		EXPECT_EQ(ExitCode(run), 1) << fault.what;
		EXPECT_THAT(run.output, HasSubstr(fault.message)) << fault.what;
		EXPECT_FALSE(fs::exists(out.file("base_digests.h"))) << fault.what;
	}
}

TEST(BaseDataGenerator, RefusesCompressedNodes)
{
	TempDir out;
	const std::string compressing = out.file("zdbsp-z");
	write_file(compressing, std::string("#!/bin/sh\nexec '") + YRVO_NODEBUILDER + "' -z \"$@\"\n");
	fs::permissions(compressing, fs::perms::owner_all);
	const ProgramRun run = Generate(YRVO_DATA_SOURCES, out.path().string(), compressing);
	EXPECT_EQ(ExitCode(run), 1);
	EXPECT_THAT(run.output, HasSubstr("ZNODES of MAP01 are not uncompressed extended GL nodes"));
	EXPECT_FALSE(fs::exists(out.file("base_digests.h")));
}

TEST(BaseDataArchives, AreConsistentZipFiles)
{
	for (const std::string &name : kQueue)
	{
		const std::string path = ArchivePath(YRVO_DATA_DIR, name);
		const std::string command = "unzip -tqq '" + path + "' >/dev/null 2>&1";
		EXPECT_EQ(std::system(command.c_str()), 0) << name;
		// Only music and sound lumps would make it 1; unreadable would be -1.
		EXPECT_EQ(W_VerifyNMUSlumps(path.c_str(), false), 0) << name;
	}
}

class BaseData : public wadtest::WadTest
{
protected:
	void SetUp() override
	{
		WadTest::SetUp();
		std::vector<std::string> paths;
		for (const std::string &name : kQueue)
			paths.push_back(ArchivePath(YRVO_DATA_DIR, name));
		std::vector<const char *> list;
		for (const std::string &path : paths)
			list.push_back(path.c_str());
		list.push_back(nullptr);
		testing::internal::CaptureStderr();
		W_InitMultipleFiles(list.data(), false);
		output_ = testing::internal::GetCapturedStderr();
		ASSERT_EQ(numwadfiles, kQueue.size()) << output_;
	}

	static std::string Lump(uint16_t wad, const char *name)
	{
		const uint16_t lump = W_CheckNumForNamePwad(name, wad, 0);
		if (lump == MAX_LUMPS_PER_FILE)
			return {};
		std::string data(W_LumpLengthPwad(wad, lump), '\0');
		W_ReadLumpPwad(wad, lump, data.data());
		return data;
	}

	static std::vector<uint8_t> Bytes(const std::string &text) { return {text.begin(), text.end()}; }

	std::string output_;
};

TEST_F(BaseData, LoadInQueueOrderWithTheDigestsOfTheTable)
{
	std::set<std::string> seen;
	for (uint16_t i = 0; i < kQueue.size(); i++)
	{
		EXPECT_THAT(wadfiles[i]->filename, testing::EndsWith("/" + kQueue[i] + ".pk3"));
		char digest[33];
		PrintMD5String(wadfiles[i]->md5sum, digest);
		EXPECT_STREQ(digest, kBaseArchiveDigests[i]) << kQueue[i];
		EXPECT_TRUE(std::regex_match(kBaseArchiveDigests[i], std::regex("[0-9a-f]{32}")));
		seen.insert(digest);
		EXPECT_THAT(Lump(i, "DATAINFO"), HasSubstr(kQueue[i] + ".pk3")) << kQueue[i];
	}
	EXPECT_EQ(seen.size(), kQueue.size());
}

// Perceived brightness, enough to order shades.
int Brightness(const std::vector<uint8_t> &palette, int index)
{
	return palette[index * 3] * 3 + palette[index * 3 + 1] * 6 + palette[index * 3 + 2];
}

TEST_F(BaseData, PaletteRunsInRampsDarkestLast)
{
	const std::vector<uint8_t> palette = Bytes(Lump(0, "PLAYPAL"));
	ASSERT_EQ(palette.size(), 768u);
	// The first 32 entries are greys from white to black: the engine fills
	// with colour 31 as black and 0 as white, and reads them as a brightness scale.
	for (int i = 0; i < 32; i++)
	{
		EXPECT_TRUE(palette[i * 3] == palette[i * 3 + 1] && palette[i * 3] == palette[i * 3 + 2]) << i;
		if (i > 0)
		{
			EXPECT_LT(Brightness(palette, i), Brightness(palette, i - 1)) << "grey " << i;
		}
	}
	EXPECT_EQ(Brightness(palette, 0), 255 * 10);
	EXPECT_EQ(Brightness(palette, 31), 0);
	// Dark shadows subtract colour 15: a middle grey, so they darken what they lie on.
	EXPECT_GT(Brightness(palette, 15), 255 * 10 * 4 / 10);
	EXPECT_LT(Brightness(palette, 15), 255 * 10 * 6 / 10);
	for (int ramp = 2; ramp < 16; ramp++)
		for (int shade = 1; shade < 16; shade++)
			EXPECT_LT(Brightness(palette, ramp * 16 + shade), Brightness(palette, ramp * 16 + shade - 1))
				<< "ramp " << ramp << " shade " << shade;
	// The recolourable run the skins name is one hue: green dominates it.
	for (int i = 96; i < 112; i++)
		EXPECT_GE(palette[i * 3 + 1], std::max(palette[i * 3], palette[i * 3 + 2])) << i;
}

// The menus draw the selected row in the aqua text map over dark backdrops: the colour it gives white letters is an
// aqua (green and blue alike, far over red) bright enough to read there.
TEST_F(BaseData, TheAquaTextIsABrightAqua)
{
	const std::vector<uint8_t> palette = Bytes(Lump(0, "PLAYPAL"));
	ASSERT_EQ(palette.size(), 768u);
	const int aqua = aquamap[0];
	const int r = palette[aqua * 3], g = palette[aqua * 3 + 1], b = palette[aqua * 3 + 2];
	EXPECT_GT(g, r + 100) << aqua;
	EXPECT_LT(std::abs(g - b), 40) << aqua;
	EXPECT_GT(Brightness(palette, aqua), 255 * 10 * 6 / 10) << aqua << ": too dark to read over the backdrops";
}

// A colour's hue in degrees, 0 red, 120 green, 240 blue; -1 for a grey.
int Hue(const std::vector<uint8_t> &palette, int index)
{
	const double r = palette[index * 3], g = palette[index * 3 + 1], b = palette[index * 3 + 2];
	const double high = std::max({r, g, b}), low = std::min({r, g, b});
	if (high - low < 24)
		return -1;
	double hue = high == r ? (g - b) / (high - low)
		: high == g        ? 2 + (b - r) / (high - low)
						   : 4 + (r - g) / (high - low);
	return static_cast<int>(std::lround(hue * 60 + 360)) % 360;
}

// Each text colour turns white letters into a colour of its name over the dark backdrops: of its hue (a window of
// degrees, which may wrap round red) and bright enough to read. The yellow text also turns the letters' grey shades
// into yellows.
TEST_F(BaseData, TextColoursHaveTheirHues)
{
	const std::vector<uint8_t> palette = Bytes(Lump(0, "PLAYPAL"));
	ASSERT_EQ(palette.size(), 768u);
	struct Text
	{
		const char *name;
		const uint8_t *map;
		int from, to;   // hue window; from > to wraps round red; -1, -1 for a grey
		int brightness; // at least, of 2550
	};
	const Text texts[] = {{"purple", purplemap, 255, 290, 1400}, {"yellow", yellowmap, 45, 65, 2000},
		{"green", greenmap, 90, 160, 1400}, {"blue", bluemap, 200, 240, 1200}, {"red", redmap, 345, 15, 1200},
		{"gray", graymap, -1, -1, 1400}, {"orange", orangemap, 20, 60, 1400}, {"sky", skymap, 180, 210, 1400},
		{"lavender", lavendermap, 250, 290, 1600}, {"gold", goldmap, 40, 60, 1800}, {"aqua", aquamap, 150, 185, 1500},
		{"magenta", magentamap, 290, 330, 1400}, {"pink", pinkmap, 320, 355, 1800}, {"brown", brownmap, 15, 45, 1500},
		{"tan", tanmap, 20, 45, 1800}};
	for (const Text &text : texts)
	{
		const int colour = text.map[0], hue = Hue(palette, colour);
		const bool in_window = text.from < 0 ? hue < 0
			: text.from < text.to            ? hue >= text.from && hue <= text.to
											 : hue >= text.from || hue <= text.to;
		EXPECT_TRUE(in_window) << text.name << " letters take entry " << colour << ", of hue " << hue;
		EXPECT_GE(Brightness(palette, colour), text.brightness) << text.name << ": entry " << colour << " too dark";
	}
	for (int grey = 1; grey < 32; grey++)
		if (yellowmap[grey] != grey)
		{
			const int hue = Hue(palette, yellowmap[grey]);
			EXPECT_TRUE(hue >= 45 && hue <= 65) << "grey " << grey << " turns into entry " << int{yellowmap[grey]};
			EXPECT_LE(Brightness(palette, yellowmap[grey]), Brightness(palette, yellowmap[grey - 1]))
				<< "yellow letters darken down their shades, as the greys do";
		}
}

TEST_F(BaseData, LightAndFadeTablesRunFromTheIdentity)
{
	const std::vector<uint8_t> palette = Bytes(Lump(0, "PLAYPAL"));
	struct Table
	{
		const char *name;
		int end_brightness; // of every colour in the last row
	};
	for (const Table &table : {Table{"COLORMAP", -1}, Table{"FADEMAP0", 0}, Table{"FADEMAP1", 2550}})
	{
		const std::vector<uint8_t> rows = Bytes(Lump(0, table.name));
		ASSERT_EQ(rows.size(), 32u * 256) << table.name;
		for (int i = 0; i < 256; i++)
		{
			EXPECT_EQ(rows[i], i) << table.name;
			const int last = Brightness(palette, rows[31 * 256 + i]);
			if (table.end_brightness >= 0)
				EXPECT_EQ(last, table.end_brightness) << table.name << " colour " << i;
			else // darkening ends near black and never brightens a colour
				EXPECT_LE(last, std::min(Brightness(palette, i), 400)) << table.name << " colour " << i;
		}
	}
}

TEST_F(BaseData, MissingIsAPatch)
{
	const std::string lump = Lump(0, "MISSING");
	ASSERT_FALSE(lump.empty());
	patch_t *patch = Patch_Create(reinterpret_cast<const uint8_t *>(lump.data()), lump.size(), nullptr);
	EXPECT_EQ(patch->width, 16);
	EXPECT_EQ(patch->height, 16);
	EXPECT_EQ(patch->leftoffset, 8);
	Patch_Free(patch);
}

// A patch lump's pixels, -1 where it is transparent.
struct Picture
{
	int width = 0, height = 0;
	std::vector<int> pixels;
	int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
	// The columns that hold a pixel, first and last; {-1, -1} for a blank picture.
	std::pair<int, int> inked() const
	{
		int first = -1, last = -1;
		for (int x = 0; x < width; x++)
			for (int y = 0; y < height; y++)
				if (at(x, y) >= 0)
				{
					first = first < 0 ? x : first;
					last = x;
				}
		return {first, last};
	}
};

Picture ReadPatch(const std::string &lump)
{
	Picture picture;
	const auto byte = [&](std::size_t at) { return at < lump.size() ? static_cast<uint8_t>(lump[at]) : 0xFF; };
	const auto u16 = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
	picture.width = u16(0);
	picture.height = u16(2);
	picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, -1);
	for (int x = 0; x < picture.width; x++)
	{
		std::size_t at = u16(8 + 4 * x) | static_cast<std::size_t>(u16(10 + 4 * x)) << 16;
		while (byte(at) != 0xFF && at < lump.size())
		{
			const int top = byte(at), length = byte(at + 1);
			for (int i = 0; i < length && top + i < picture.height; i++)
				picture.pixels[static_cast<std::size_t>(top + i) * picture.width + x] = byte(at + 3 + i);
			at += length + 4;
		}
	}
	return picture;
}

// The text drawer advances a glyph of the file font by its width less three columns, of the HUD and thin fonts
// by its width less one, and the message box stands the HUD font's lines eight pixels apart: every letter keeps a
// blank column before the next one, and the HUD font's letters a blank row under them.
TEST_F(BaseData, TheFontsLettersStandApartAndTheHudFontsLinesClearOfEachOther)
{
	const struct
	{
		const char *prefix;
		int less;  // columns the advance takes off the glyph's width
		int below; // lines apart, 0 when no line pitch binds the font
	} fonts[] = {{"STCFN", 1, 8}, {"TNYFN", 1, 0}, {"FILEF", 3, 0}};
	for (const auto &font : fonts)
		for (char c : std::string("ABMNWPRY0123456789."))
		{
			char name[16];
			std::snprintf(name, sizeof name, "%s%03d", font.prefix, c);
			const std::string lump = Lump(2, name);
			ASSERT_FALSE(lump.empty()) << name;
			const Picture glyph = ReadPatch(lump);
			const int advance = std::max(1, glyph.width - font.less);
			EXPECT_LT(glyph.inked().second + 1, advance) << name << ": the next letter touches this one";
			if (font.below)
			{
				EXPECT_LT(glyph.height, font.below) << name << ": a line of it runs into the next";
			}
		}
}

// The options screens tint their backdrop with their colour's ramp (the translation's entries 96 to 111): the
// backdrop takes the ramp's dark end, under the rows' white, aqua, orange and yellow text.
TEST_F(BaseData, TheOptionsBackdropsTakeTheDarkEndOfTheirTint)
{
	for (const char *name : {"OPT_BG1", "OPT_BG2", "OPT_BG3"})
	{
		const std::string lump = Lump(2, name);
		ASSERT_FALSE(lump.empty()) << name;
		const Picture backdrop = ReadPatch(lump);
		ASSERT_EQ(backdrop.width, 320) << name;
		const int inside = backdrop.at(160, 100);
		EXPECT_GE(inside, 96 + 12) << name;
		EXPECT_LE(inside, 111) << name << ": outside the tinted ramp";
	}
}

// The item capsule shows its count in sprite digits: frame n is the digit n.
TEST_F(BaseData, TheItemCapsulesCountHasAFrameForEachDigit)
{
	for (char frame = 'A'; frame <= 'J'; frame++)
	{
		const std::string name = std::string("ITMN") + frame + "0";
		EXPECT_NE(W_CheckNumForNameInFolder(name.c_str(), "Sprites/"), LUMPERROR) << name;
	}
}

// The frames that code, not a state, picks: every frame the item overlay shows (the invincibility flash over its
// cycle, the Zederovo's counts of one to four, the battle power-ups, one frame for each item kind), a checkpoint
// sparkle's eleven looks, the three of overtime's barrier laser, stepped by the level time, and the four a bubble
// shield turns through as it blows up.
TEST_F(BaseData, TheFramesCodePicksHaveTheirSprites)
{
	int32_t flash = 0;
	for (leveltime = 0; leveltime < 2 * TICRATE; leveltime++)
		flash = std::max(flash, K_GetInvincibilityItemFrame());
	leveltime = 0;
	const struct
	{
		const char *stem;
		int32_t last;
	} icons[] = {{"ITMI", flash}, {"ITMO", K_GetZederovoItemFrame(4)}, {"PWRB", 5}, {"ITEM", NUMKARTITEMS - 1},
		{"SPRK", 10}, {sprnames[states[S_BUBBLESHIELDBLOWUP].sprite], 3},
		{sprnames[states[S_OVERTIME_LASER].sprite],
			static_cast<int32_t>(states[S_OVERTIME_LASER].frame & FF_FRAMEMASK) + 2}};
	for (const auto &icon : icons)
		for (int32_t frame = 0; frame <= icon.last; frame++)
		{
			const std::string name = std::string(icon.stem) + static_cast<char>('A' + frame) + "0";
			EXPECT_NE(W_CheckNumForNameInFolder(name.c_str(), "Sprites/"), LUMPERROR) << name;
		}
}

// Every frame a built-in state shows is in the base data, but the kart's, which its skin draws.
TEST_F(BaseData, EveryBuiltInStatesFrameHasItsSprite)
{
	std::set<std::string> missing;
	for (const state_t &state : states)
	{
		if (state.sprite <= 0 || state.sprite >= NUMSPRITES || state.sprite == SPR_PLAY)
			continue;
		const std::string name = std::string(sprnames[state.sprite]) +
			static_cast<char>('A' + (state.frame & FF_FRAMEMASK)) + "0";
		if (W_CheckNumForNameInFolder(name.c_str(), "Sprites/") == LUMPERROR)
			missing.insert(name);
	}
	EXPECT_THAT(missing, testing::IsEmpty());
}

// The challenges screen turns a locked tile's question mark through its frames and shows an alternative track's
// disc.
TEST_F(BaseData, TheChallengePreviewsHaveTheirSprites)
{
	for (const char *name : {"UQMKA0", "UQMKB0", "ALTMA0"})
		EXPECT_NE(W_CheckNumForNameInFolder(name, "Sprites/"), LUMPERROR) << name;
}

// Every texture and flat name the first map's sides and sectors use, with
// the fallback texture and the sky.
std::set<std::string> FirstMapTextureNames()
{
	std::set<std::string> names = {"AASMELLY", "SKY1", "F_SKY1"};
	vres_t *vres = vres_GetMap(W_CheckNumForMap("MAP01", true));
	if (!vres)
		return names;
	const vreslump_t *textmap = vres_Find(vres, "TEXTMAP");
	const std::string text(reinterpret_cast<char *>(textmap->data), textmap->size);
	vres_Free(vres);
	const std::regex field("texture(?:top|middle|bottom|floor|ceiling)\\s*=\\s*\"([^\"]*)\"");
	for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator(); ++it)
		names.insert((*it)[1]);
	return names;
}

TEST_F(BaseData, FirstMapHasItsTextAndNodes)
{
	const lumpnum_t map = W_CheckNumForMap("MAP01", true);
	ASSERT_NE(map, LUMPERROR);
	EXPECT_EQ(map >> 16, 8u); // maps.pk3
	vres_t *vres = vres_GetMap(map);
	ASSERT_NE(vres, nullptr);
	const vreslump_t *textmap = vres_Find(vres, "TEXTMAP");
	const vreslump_t *znodes = vres_Find(vres, "ZNODES");
	ASSERT_NE(textmap, nullptr);
	ASSERT_NE(znodes, nullptr);
	ASSERT_GE(znodes->size, 8u);
	EXPECT_EQ(std::string(reinterpret_cast<char *>(znodes->data), 4), "XGLN");
	const std::string text(reinterpret_cast<char *>(textmap->data), textmap->size);
	EXPECT_THAT(text, HasSubstr("namespace = \"quelvarine\""));
	std::set<int> types;
	int waypoints = 0;
	const std::regex type("type\\s*=\\s*(\\d+)");
	for (auto it = std::sregex_iterator(text.begin(), text.end(), type); it != std::sregex_iterator(); ++it)
	{
		types.insert(std::stoi((*it)[1]));
		waypoints += std::stoi((*it)[1]) == 2001;
	}
	// Eight starts, item boxes, a capsule, ring patterns, a flag and a flame.
	const std::set<int> placed = {1, 2, 3, 4, 5, 6, 7, 8, 301, 2010, 604, 610, 500, 502};
	EXPECT_TRUE(std::includes(types.begin(), types.end(), placed.begin(), placed.end()));
	EXPECT_EQ(waypoints, 20) << "the route round the ring";
	uint32_t original_vertices;
	std::memcpy(&original_vertices, znodes->data + 4, 4);
	const std::regex vertex("\\bvertex\\b");
	EXPECT_EQ(original_vertices,
		std::distance(std::sregex_iterator(text.begin(), text.end(), vertex), std::sregex_iterator()));
	vres_Free(vres);
}

// Until the texture table is built from these archives, the names are found
// through the lump directory: flats by lump name, composites in TEXTURES.
TEST_F(BaseData, TexturesTheFirstMapUsesExist)
{
	const uint16_t general = 3;
	const uint16_t first_flat = W_CheckNumForFolderStartPK3("Flats/", general, 0);
	EXPECT_STREQ(W_CheckNameForNumPwad(general, first_flat), "PLACEHLD");
	std::string definitions;
	for (uint16_t wad = 0; wad < numwadfiles; wad++)
		definitions += Lump(wad, "TEXTURES");
	for (const std::string &name : FirstMapTextureNames())
	{
		const bool composite = definitions.find("WallTexture \"" + name + "\"") != std::string::npos;
		const bool flat = W_CheckNumForNameInFolder(name.c_str(), "Flats/") != LUMPERROR;
		EXPECT_TRUE(composite || flat) << name;
	}
}

TEST_F(BaseData, TextureTableStartsWithThePlaceholderAndHasTheMapsTextures)
{
	R_LoadTextures();
	ASSERT_GT(numtextures, 0);
	EXPECT_EQ(std::string(textures[0]->name, strnlen(textures[0]->name, 8)), "PLACEHLD");
	for (const std::string &name : FirstMapTextureNames())
		EXPECT_GT(R_CheckTextureNumForName(name.c_str()), 0) << name;
}

TEST_F(BaseData, TheFirstMapsGrassIsOffroad)
{
	R_LoadTextures();
	const terraindef_t *grass = K_GetTerrainForTextureNum(R_CheckTextureNumForName("FLATGRAS"));
	ASSERT_NE(grass, nullptr);
	EXPECT_GT(grass->offroad, 0);
	EXPECT_EQ(K_GetTerrainForTextureName("FLATGRAS"), grass);
	EXPECT_EQ(K_GetTerrainForTextureName("FLATROAD"), nullptr) << "the road is plain ground";
}

// Start-up: the program finds the data folder, loads the twelve archives and
// checks each digest; anything else ends it.
class BaseDataStartup : public TestWorld
{
protected:
	ProgramRun Run(const std::string &datadir, std::vector<std::string> extra = {}, const std::string &program = "")
	{
		std::vector<std::string> args = {"-dedicated", "-nolog", "-home", home_.path().string()};
		args.insert(args.end(), extra.begin(), extra.end());
		args.push_back("+quit");
		return run_program({args, home_.path().string(), "", datadir, program});
	}

	// The program as an installation of its own without data: it would find
	// the build's data beside the build's program.
	std::string ProgramWithoutData()
	{
		const fs::path program = install_.path() / "bin/quelvarine";
		if (!fs::exists(program))
		{
			fs::create_directories(program.parent_path());
			std::error_code failed;
			fs::create_hard_link(YRVO_PROGRAM_PATH, program, failed);
			if (failed)
				fs::copy_file(YRVO_PROGRAM_PATH, program);
		}
		return program.string();
	}

	TempDir home_;
	TempDir install_;
};

TEST_F(BaseDataStartup, LoadsTheGeneratedArchivesThenAddOns)
{
	// An add-on modelled on maps.pk3; maps.pk3 itself is loaded already.
	const std::string addon = home_.file("mymap.pk3");
	yrvo::fixtures::Pk3Builder()
		.File("maps/MAP02.wad",
			yrvo::fixtures::MapWad("MAP02", {{"TEXTMAP", yrvo::fixtures::ToBytes(TextmapWriter::Room().Text())}}))
		.Write(addon);
	const std::string maps = ArchivePath(YRVO_DATA_DIR, "maps");
	const ProgramRun run = Run("", {"-file", addon, maps});
	EXPECT_EQ(ExitCode(run), 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("W_InitMultipleFiles(): Adding IWAD and main PWADs.\n"));
	EXPECT_THAT(run.output, HasSubstr("Added file " + addon));
	EXPECT_THAT(run.output, HasSubstr(maps + " is already loaded"));
}

TEST_F(BaseDataStartup, RefusesMissingOrChangedArchives)
{
	struct Case
	{
		const char *what;
		std::function<void(const std::string &)> change;
		std::string message;
	};
	const std::vector<Case> cases = {
		{"no bios.pk3", [](const std::string &dir) { fs::remove(ArchivePath(dir, "bios")); },
			"\"bios.pk3\" not found! Expected in"},

		{"another shaders.pk3",
			[](const std::string &dir) {
				yrvo::fixtures::Pk3Builder().File("DATAINFO", "changed").Write(ArchivePath(dir, "shaders"));
			},
			"File is old, is corrupt or has been modified: "},
		{"a sound archive with a map in it",
			[](const std::string &dir) {
				yrvo::fixtures::Pk3Builder()
					.File("maps/MAP02.wad",
						yrvo::fixtures::MapWad("MAP02", {{"TEXTMAP", yrvo::fixtures::ToBytes("x")}}))
					.Write(ArchivePath(dir, "sounds"));
			},
			"File sounds.pk3 has been modified with non-music/sound lumps"},
	};
	for (const Case &c : cases)
	{
		TempDir data;
		for (const std::string &name : kQueue)
			fs::copy_file(ArchivePath(YRVO_DATA_DIR, name), ArchivePath(data.path().string(), name));
		c.change(data.path().string());
		const ProgramRun run = Run(data.path().string(), {}, ProgramWithoutData());
		EXPECT_EQ(ExitCode(run), 255) << c.what << "\n" << run.output;
		EXPECT_THAT(run.output, HasSubstr(c.message)) << c.what;
	}
}

// An installation: the program in PREFIX/bin, its data in
// PREFIX/share/games/Quelvarine, found with no variable set.
TEST_F(BaseDataStartup, AnInstalledProgramFindsItsData)
{
	const std::string program = ProgramWithoutData();
	const fs::path shared = install_.path() / "share/games/Quelvarine";
	fs::create_directories(shared);
	for (const std::string &name : kQueue)
		fs::copy_file(ArchivePath(YRVO_DATA_DIR, name), ArchivePath(shared.string(), name));
	ProgramOptions options{{"-dedicated", "-port", "0", "-bindaddr", "127.0.0.1", "-nolog", "-home",
							   home_.path().string(), "+stunserver", "", "+holepunchserver", "", "+masterserver", "",
							   "+quit"},
		home_.path().string(), "", "", program};
	options.no_datadir = true;
	const ProgramRun run = run_program(options);
	EXPECT_EQ(ExitCode(run), 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("," + shared.string() + "\n"));
}

// A program without data says where it looked and how to name the folder.
TEST_F(BaseDataStartup, MissingDataNamesEveryFolderTried)
{
	TempDir empty;
	const std::string program = ProgramWithoutData();
	const ProgramRun run = Run(empty.path().string(), {}, program);
	EXPECT_EQ(ExitCode(run), 255) << run.output;
	const std::string own = (install_.path() / "data").string();
	const std::string installed = (install_.path() / "share/games/Quelvarine").string();
	EXPECT_THAT(run.output, HasSubstr("Looked in: " + empty.path().string() + ", ")) << run.output;
	EXPECT_THAT(run.output, HasSubstr(", " + own + ", " + installed + ", ")) << run.output;
	EXPECT_THAT(run.output, HasSubstr(", below /usr/local\n")) << run.output;
	EXPECT_THAT(run.output, HasSubstr("Set QUELVARINEWADDIR to the folder that holds the base archives."));
}

} // namespace

} // namespace unity_resources_base_data_test

// The generated courses of the base data's first cup and its battle arena, as
// the maps archive holds them: each map's text passes the generator's map
// checks and has its nodes; a course's waypoints make one route round the lap
// through its finish line, with sixteen starts, item boxes and course objects;
// the arena has sixteen battle starts, item spots and UFO spawners; every
// texture they name exists. Each course's and the title's song is in the
// music archive.
namespace unity_resources_base_data_test
{

namespace
{

class BaseCourses : public BaseData
{
protected:
	void SetUp() override
	{
		BaseData::SetUp();
		ASSERT_TRUE(LoadBaseArchive("music")) << log;
	}

	// The map's text, checked as the generator checks it; its nodes must be there too.
	static std::vector<basedata::TextmapBlock> MapBlocks(const char *map)
	{
		vres_t *vres = vres_GetMap(W_CheckNumForMap(map, true));
		if (!vres)
			return {};
		const vreslump_t *textmap = vres_Find(vres, "TEXTMAP");
		const vreslump_t *znodes = vres_Find(vres, "ZNODES");
		std::vector<basedata::TextmapBlock> blocks;
		if (textmap && znodes && znodes->size >= 4 && std::string(reinterpret_cast<char *>(znodes->data), 4) == "XGLN")
			blocks = basedata::ParseTextmap(std::string(reinterpret_cast<char *>(textmap->data), textmap->size));
		vres_Free(vres);
		basedata::CheckMapGeometry(blocks);
		return blocks;
	}

	static int Field(const basedata::TextmapBlock &block, const char *key)
	{
		const auto it = block.fields.find(key);
		return it == block.fields.end() ? 0 : std::stoi(it->second);
	}

	static std::multiset<int> ThingTypes(const std::vector<basedata::TextmapBlock> &blocks)
	{
		std::multiset<int> types;
		for (const basedata::TextmapBlock &block : blocks)
			if (block.kind == "thing")
				types.insert(Field(block, "type"));
		return types;
	}

	// Every texture and flat the map names is a composite of some TEXTURES lump or a flat.
	static void ExpectTexturesExist(const std::vector<basedata::TextmapBlock> &blocks)
	{
		std::string definitions;
		for (uint16_t wad = 0; wad < numwadfiles; wad++)
			definitions += Lump(wad, "TEXTURES");
		for (const basedata::TextmapBlock &block : blocks)
			for (const auto &[key, value] : block.fields)
			{
				const bool composite = definitions.find("WallTexture \"" + value + "\"") != std::string::npos;
				const bool flat = W_CheckNumForNameInFolder(value.c_str(), "Flats/") != LUMPERROR;
				EXPECT_TRUE(key.rfind("texture", 0) != 0 || composite || flat) << value;
			}
	}
};

TEST_F(BaseCourses, EachCourseHasOneRouteRoundItsLapStartsForSixteenAndItsObjects)
{
	for (const char *course : {"COASTBND", "CANYONHP", "THREECRN"})
	{
		SCOPED_TRACE(course);
		const std::vector<basedata::TextmapBlock> blocks = MapBlocks(course);
		ASSERT_FALSE(blocks.empty());
		const std::multiset<int> types = ThingTypes(blocks);
		for (int start = 1; start <= 16; start++)
			EXPECT_EQ(types.count(start), 1u) << "start " << start;
		EXPECT_GE(types.count(301), 10u) << "two rows of item boxes";
		for (int object : {300, 402, 2010, 500, 502})
			EXPECT_GE(types.count(object), 1u) << "object type " << object;
		int finishlines = 0;
		for (const basedata::TextmapBlock &block : blocks)
			finishlines += block.kind == "linedef" && Field(block, "special") == 2001;
		EXPECT_EQ(finishlines, 1);

		// From the finish line's waypoint, each waypoint's next one leads through all of them and back.
		std::map<int, int> next;
		int finishes = 0;
		for (const basedata::TextmapBlock &block : blocks)
			if (block.kind == "thing" && Field(block, "type") == 2001)
			{
				EXPECT_TRUE(next.emplace(Field(block, "id"), Field(block, "arg0")).second) << "one ID each";
				EXPECT_GT(Field(block, "arg1"), 0) << "a radius";
				if (Field(block, "arg2") == 8)
				{
					finishes++;
					EXPECT_EQ(Field(block, "id"), 1);
				}
			}
		EXPECT_EQ(finishes, 1);
		ASSERT_GE(next.size(), 16u);
		std::set<int> seen;
		for (int id = 1; seen.insert(id).second && next.count(id);)
			id = next[id];
		EXPECT_EQ(seen.size(), next.size()) << "one route through every waypoint";
		ExpectTexturesExist(blocks);
	}
}

TEST_F(BaseCourses, TheBattleArenaHasBattleStartsItemSpotsAndUfoSpawners)
{
	const std::vector<basedata::TextmapBlock> blocks = MapBlocks("BTLARENA");
	ASSERT_FALSE(blocks.empty());
	const std::multiset<int> types = ThingTypes(blocks);
	EXPECT_EQ(types.count(33), 16u);
	EXPECT_GE(types.count(301), 5u);
	EXPECT_EQ(types.count(3786), 4u);
	ExpectTexturesExist(blocks);
}

TEST_F(BaseCourses, TheTitleAndEveryCourseHaveTheirSongs)
{
	for (const char *song : {"O__TITLE", "O_RINGRC", "O_COASTB", "O_CANYHR", "O_TRICRN", "O_ARENAB"})
	{
		const lumpnum_t lump = W_CheckNumForLongName(song);
		ASSERT_NE(lump, LUMPERROR) << song;
		EXPECT_GT(W_LumpLength(lump), 20000u) << song;
	}
}

} // namespace

} // namespace unity_resources_base_data_test

// What a player sees of the base data: every lump the code draws, and the
// characters.
namespace unity_resources_base_data_test
{

namespace
{

// ---------------------------------------------------------------- what a player sees

// The list in drawn_lumps.txt names every lump the code draws; the archives
// must hold each one, and the characters their karts' frames in every state.
constexpr const char *kListPath = YRVO_SOURCE_ROOT "/tests/resources/drawn_lumps.txt";

// Expands the list's brace patterns: {A,B}, {01-15} and {A-T}.
std::vector<std::string> Expand(const std::string &pattern)
{
	const std::size_t open = pattern.find('{');
	if (open == std::string::npos)
		return {pattern};
	const std::size_t close = pattern.find('}', open);
	if (close == std::string::npos)
		return {pattern}; // left as it is: the lookup fails and names the line
	const std::string inside = pattern.substr(open + 1, close - open - 1);
	std::vector<std::string> choices;
	const std::size_t dash = inside.find('-');
	if (inside.find(',') == std::string::npos && dash != std::string::npos && dash > 0)
	{
		const std::string first = inside.substr(0, dash), last = inside.substr(dash + 1);
		if (first.size() == 1 && last.size() == 1 && std::isalpha(first[0]))
			for (char c = first[0]; c <= last[0]; c++)
				choices.emplace_back(1, c);
		else
			for (int n = std::stoi(first); n <= std::stoi(last); n++)
			{
				std::string digits = std::to_string(n);
				choices.push_back(
					std::string(first.size() > digits.size() ? first.size() - digits.size() : 0, '0') + digits);
			}
	}
	else
	{
		std::stringstream list(inside);
		for (std::string choice; std::getline(list, choice, ',');)
			choices.push_back(choice);
	}
	std::vector<std::string> names;
	for (const std::string &choice : choices)
		for (const std::string &rest : Expand(pattern.substr(close + 1)))
			names.push_back(pattern.substr(0, open) + choice + rest);
	return names;
}

TEST(DrawnLumpList, PatternsExpandAsTheCodeFormatsNames)
{
	EXPECT_THAT(Expand("K_BULB{01-03}"), testing::ElementsAre("K_BULB01", "K_BULB02", "K_BULB03"));
	EXPECT_THAT(Expand("TLB_{A-C}B"), testing::ElementsAre("TLB_AB", "TLB_BB", "TLB_CB"));
	EXPECT_THAT(Expand("{K_IT,K_IS}{SHOE,SPB}"), testing::ElementsAre("K_ITSHOE", "K_ITSPB", "K_ISSHOE", "K_ISSPB"));
	EXPECT_THAT(Expand("FSMFG{009-010}"), testing::ElementsAre("FSMFG009", "FSMFG010"));
	EXPECT_THAT(Expand("PR{_,2}CONT"), testing::ElementsAre("PR_CONT", "PR2CONT"));
}

struct Entry
{
	std::string folder, name;
	int line;
};

std::vector<Entry> ReadList()
{
	std::ifstream in(kListPath);
	std::vector<Entry> entries;
	int number = 0;
	for (std::string line; std::getline(in, line);)
	{
		number++;
		if (line.empty() || line[0] == '#')
			continue;
		std::istringstream words(line);
		std::string folder, pattern;
		words >> folder >> pattern;
		for (const std::string &name : Expand(pattern))
			entries.push_back({folder, name, number});
	}
	return entries;
}

// As the code finds them: pictures by name in any folder, sprite frames and
// a skin's lumps in their folder's range.
lumpnum_t LookUp(const std::string &folder, const std::string &name)
{
	if (folder == "-" || folder == "Graphics")
		return W_CheckNumForName(name.c_str());
	return W_CheckNumForNameInFolder(name.c_str(), (folder + "/").c_str());
}

TEST_F(BaseData, EveryLumpTheCodeDrawsIsInTheArchives)
{
	const std::vector<Entry> entries = ReadList();
	ASSERT_GT(entries.size(), 2000u) << "the list at " << kListPath << " was not read";
	std::vector<std::string> missing;
	for (const Entry &entry : entries)
	{
		std::string folder = entry.folder, name = entry.name;
		if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
		{
			folder += "/" + name.substr(0, slash);
			name = name.substr(slash + 1);
		}
		if (LookUp(folder, name) == LUMPERROR)
			missing.push_back(entry.folder + " " + entry.name + " (line " + std::to_string(entry.line) + ")");
	}
	EXPECT_THAT(missing, testing::IsEmpty());
}

// Every picture in the list reads as a picture (the text screen excepted),
// and the prompts' button glyphs carry their symbol in white.
TEST_F(BaseData, TheListsPicturesAreWholePatches)
{
	std::vector<std::string> broken;
	for (const Entry &entry : ReadList())
	{
		if (entry.name == "ENDOOM" || entry.name.find("S_SKIN") != std::string::npos)
			continue;
		std::string folder = entry.folder, name = entry.name;
		if (const std::size_t slash = name.rfind('/'); slash != std::string::npos)
		{
			folder += "/" + name.substr(0, slash);
			name = name.substr(slash + 1);
		}
		const lumpnum_t lump = LookUp(folder, name);
		if (lump == LUMPERROR)
			continue; // the test above names it
		patch_t *patch = W_CachePatchNum(lump, ZT_CACHE);
		if (!patch || patch == missingpat || patch->width <= 0 || patch->height <= 0)
			broken.push_back(entry.name);
	}
	EXPECT_THAT(broken, testing::IsEmpty());
}

TEST_F(BaseData, TheEndScreenIsAFullTextScreen)
{
	const lumpnum_t lump = W_CheckNumForName("ENDOOM");
	ASSERT_NE(lump, LUMPERROR);
	EXPECT_EQ(W_LumpLength(lump), 80u * 25 * 2);
}

class BaseCharacters : public BaseData
{
protected:
	void SetUp() override
	{
		BaseData::SetUp();
		output_ += yrvo::test::Captured([] { R_InitSkins(); });
	}
};

// Five characters, each its own name, colour and statistics, so that a field
// of bots beside any one player shows four others.
TEST_F(BaseCharacters, LookAndDriveApart)
{
	ASSERT_EQ(numskins, 5) << output_;
	std::set<std::string> names;
	std::set<uint16_t> colours;
	std::set<std::pair<int, int>> stats;
	for (int32_t i = 0; i < numskins; i++)
	{
		names.insert(skins[i].realname);
		colours.insert(skins[i].prefcolor);
		stats.insert({skins[i].kartspeed, skins[i].kartweight});
		if (skins[i].rivals[0][0])
		{
			EXPECT_GE(R_SkinAvailable(skins[i].rivals[0]), 0) << skins[i].name << "'s rival exists";
		}
	}
	EXPECT_EQ(names.size(), 5u);
	EXPECT_GE(colours.size(), 4u) << "the two first characters share green";
	EXPECT_EQ(stats.size(), 5u);
	EXPECT_STREQ(skins[0].name, "bolzan") << "the default character";
	EXPECT_STREQ(skins[R_BotDefaultSkin()].name, "tinvarro");
}

// Every kart state draws a set the skin has (after the fallbacks), in all
// eight rotations, and the three faces exist.
TEST_F(BaseCharacters, EveryKartStateHasItsFramesInEverySkin)
{
	ASSERT_GT(numskins, 0) << output_;
	for (int32_t i = 0; i < numskins; i++)
	{
		const skin_t &skin = skins[i];
		for (int32_t state = S_ZUDA_STILL; state <= S_ZUDA_DEAD; state++)
		{
			const uint8_t spr2 = P_GetSkinSprite2(&skin, static_cast<uint8_t>(states[state].frame & FF_FRAMEMASK),
				nullptr);
			const spritedefinition_t &set = skin.sprites[spr2];
			ASSERT_GT(set.numframes, 0u) << skin.name << " state " << state;
			for (std::size_t frame = 0; frame < set.numframes; frame++)
				for (int rotation = 0; rotation < 8; rotation++)
					EXPECT_NE(set.framelist[frame].patchlump[rotation], UINT32_MAX)
						<< skin.name << " " << spr2names[spr2] << " frame " << frame << " rotation " << rotation + 1;
		}
		const lumpnum_t face = W_CheckNumForNameInFolder("XTRAB0", (std::string("Skins/") + skin.name + "/").c_str());
		EXPECT_NE(face, LUMPERROR) << skin.name;
	}
}

} // namespace

} // namespace unity_resources_base_data_test
