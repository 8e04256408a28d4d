// Builds the twelve base archives of the game from the text sources in data/
// and pictures drawn by code, and writes the table of their MD5 digests that
// the start-up check compiles in; then the optional sounds.pk3 of synthesised
// effects, which holds only sound lumps and no digest checks.
//
//   gen_basedata DATA_DIR OUT_DIR DIGEST_HEADER NODEBUILDER
//
// The same sources give the same bytes on every machine: entries in a fixed
// order, fixed timestamps, one compression method, no comment, gaps or data
// descriptors.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "basedata/art.h"
#include "basedata/mapcheck.h"
#include "basedata/sounds.h"
#include "core/md5.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"

namespace
{

using basedata::Bytes;
using yrvo::fixtures::PatchLump;
using yrvo::fixtures::Pk3Builder;
using yrvo::fixtures::ToBytes;
namespace fs = std::filesystem;

// In load order; the start-up check compares them in the same order.
const char *const kArchives[] = {"bios", "scripts", "gfx", "textures_general", "textures_quonzones",
	"textures_originalzones", "chars", "followers", "maps", "unlocks", "staffghosts", "shaders"};

constexpr uint16_t kMethod = yrvo::fixtures::kDeflated;

struct Sources
{
	fs::path data;
	std::string nodebuilder;
	fs::path work;
};

std::string ReadText(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + path.string());
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

std::string Upper(std::string text)
{
	for (char &c : text)
		c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
	return text;
}

// Every archive starts with its DATAINFO text, which makes each one unique.
Pk3Builder Archive(const Sources &sources, const std::string &name)
{
	Pk3Builder pk3;
	pk3.File("DATAINFO", ReadText(sources.data / name / "DATAINFO"), kMethod);
	return pk3;
}

Pk3Builder Bios(const Sources &sources)
{
	const Bytes palette = basedata::Palette();
	Pk3Builder pk3 = Archive(sources, "bios");
	pk3.File("PLAYPAL", palette, kMethod);
	pk3.File("COLORMAP", basedata::Colormap(palette), kMethod);
	pk3.File("FADEMAP0", basedata::Fademap(palette, false), kMethod);
	pk3.File("FADEMAP1", basedata::Fademap(palette, true), kMethod);
	for (int type = 0; type < static_cast<int>(std::size(basedata::kWipeMaskSizes)); type++)
		for (int frame = 0; frame < basedata::kWipeFrames; frame++)
		{
			char name[16];
			std::snprintf(name, sizeof name, "FADE%02d%02d", type, frame);
			pk3.File(name, basedata::WipeMask(type, frame), kMethod);
		}
	for (int level = 1; level <= 9; level++)
		pk3.File("TRANS" + std::to_string(level) + "0", basedata::Translucency(palette, level), kMethod);
	pk3.File("MISSING", PatchLump(basedata::Missing(16)), kMethod);
	pk3.File("DSHADOW", PatchLump(basedata::DropShadow(32)), kMethod);
	return pk3;
}

// The eight pictures of the border around a view smaller than the screen;
// the HUD, thin and ping-digit fonts from one alphabet; the frame-rate slash,
// the start-up picture and the console's back picture.
Pk3Builder Gfx(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "gfx");
	for (const char *edge : {"t", "b", "l", "r", "tl", "tr", "bl", "br"})
		pk3.File(std::string("Graphics/brdr_") + edge, PatchLump(basedata::Stripes(8, 8, 2, 0, 2)), kMethod);
	// The intro's start-up picture, the title's sky, notice strip and pictures.
	pk3.File("STARTUP", PatchLump(basedata::Stripes(320, 200, 2, 0, 40)), kMethod);
	pk3.File("TITLESKY", PatchLump(basedata::Sky(64, 64)), kMethod);
	pk3.File("KTSCR", PatchLump(basedata::Band(190, 200, 0)), kMethod);
	pk3.File("KTSBUMPR1", PatchLump(basedata::Band(0, 24, 3)), kMethod);
	pk3.File("KTSCHAR1", PatchLump(basedata::Disc(90, 110, 40, 6)), kMethod);
	pk3.File("KTSPART1", PatchLump(basedata::Disc(230, 110, 36, 6)), kMethod);
	pk3.File("KTSTAIL1", PatchLump(basedata::Disc(270, 130, 20, 6)), kMethod);
	for (int frame = 0; frame < 6; frame++)
		pk3.File("KTSELCT" + std::to_string(frame + 1), PatchLump(basedata::Spark(frame)), kMethod);
	for (int c = 33; c <= 126; c++)
	{
		basedata::IndexedPicture glyph;
		if (!basedata::AlphabetGlyph(static_cast<char>(c), 1, &glyph))
			continue;
		char name[32];
		std::snprintf(name, sizeof name, "Graphics/TNYFN%03d", c);
		pk3.File(name, PatchLump(glyph), kMethod);
		basedata::AlphabetGlyph(static_cast<char>(c), 2, &glyph);
		std::snprintf(name, sizeof name, "Graphics/STCFN%03d", c);
		pk3.File(name, PatchLump(glyph), kMethod);
		if (c >= '0' && c <= '9')
		{
			basedata::AlphabetGlyph(static_cast<char>(c), 1, &glyph);
			std::snprintf(name, sizeof name, "Graphics/PINGN%d", c - '0');
			pk3.File(name, PatchLump(glyph), kMethod);
		}
	}
	pk3.File("Graphics/FRAMESL", PatchLump(basedata::FrameSlash()), kMethod);
	pk3.File("Graphics/PELMORIN", PatchLump(basedata::Backdrop(4, 0)), kMethod);
	return pk3;
}

Pk3Builder TexturesGeneral(const Sources &sources)
{
	const Bytes palette = basedata::Palette();
	Pk3Builder pk3 = Archive(sources, "textures_general");
	// The first texture of the whole set: number 0 means "no texture", so it
	// must be one no map wants.
	pk3.File("Flats/PLACEHLD", basedata::Flat(12, 8, 1), kMethod);
	pk3.File("Flats/FLATGRAY", basedata::Flat(0, 16, 2), kMethod);
	pk3.File("Flats/FLATROAD", basedata::Flat(0, 64, 3), kMethod);
	pk3.File("Flats/FLATGRAS", basedata::Flat(5, 4, 4), kMethod);
	pk3.File("Flats/F_SKY1", basedata::Flat(9, 64, 5), kMethod);
	pk3.File("Patches/WALLP1", PatchLump(basedata::Bricks(64, 128, 14, 16, 8)), kMethod);
	pk3.File("Patches/WALLP2", PatchLump(basedata::Stripes(64, 64, 2, 0, 8)), kMethod);
	pk3.File("Patches/SMELLYP", PatchLump(basedata::Missing(64)), kMethod);
	pk3.File("Patches/SKYP1", PatchLump(basedata::Sky(128, 128)), kMethod);
	pk3.File("TEXTURES", ReadText(sources.data / "textures_general" / "TEXTURES"), kMethod);
	pk3.File("Textures/PNGBRICK.png", basedata::PngOfPicture(basedata::Bricks(64, 64, 2, 32, 16), palette), kMethod);
	pk3.File("Textures/PNGSTRIP.png", basedata::PngOfPicture(basedata::Stripes(32, 64, 3, 0, 16), palette), kMethod);
	return pk3;
}

Pk3Builder TexturesQuonZones(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "textures_quonzones");
	pk3.File("Flats/QZFLOOR", basedata::Flat(8, 8, 6), kMethod);
	pk3.File("Patches/QZCURBP", PatchLump(basedata::Stripes(64, 32, 2, 0, 16)), kMethod);
	pk3.File("TEXTURES", ReadText(sources.data / "textures_quonzones" / "TEXTURES"), kMethod);
	return pk3;
}

Pk3Builder TexturesOriginalZones(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "textures_originalzones");
	pk3.File("Flats/OZGRASS", basedata::Flat(4, 16, 7), kMethod);
	pk3.File("Patches/OZSTONEP", PatchLump(basedata::Bricks(64, 64, 0, 32, 16)), kMethod);
	pk3.File("TEXTURES", ReadText(sources.data / "textures_originalzones" / "TEXTURES"), kMethod);
	return pk3;
}

// A skin: its S_SKIN text, then its sprites straight after it (a folder entry
// in between would end the sprite range).
void AddSkin(Pk3Builder &pk3, const Sources &sources, const std::string &name, int body_shade)
{
	const std::string folder = "Skins/" + name + "/";
	pk3.File(folder + "S_SKIN", ReadText(sources.data / "chars" / (name + ".skin")), kMethod);
	const struct
	{
		const char *prefix;
		int lean;
	} sets[] = {{"STIN", 0}, {"STIL", -1}, {"STIR", 1}};
	for (const auto &set : sets)
		for (int rotation = 1; rotation <= 8; rotation++)
			pk3.File(folder + set.prefix + "A" + std::to_string(rotation),
				PatchLump(basedata::Kart(rotation, set.lean, body_shade)), kMethod);
}

Pk3Builder Chars(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "chars");
	AddSkin(pk3, sources, "bolzan", 3);
	AddSkin(pk3, sources, "tinvarro", 6);
	return pk3;
}

Bytes MapFile(const Sources &sources, const std::string &mapname)
{
	const std::string text = ReadText(sources.data / "maps" / (mapname + ".textmap"));
	basedata::CheckMapGeometry(basedata::ParseTextmap(text));
	const basedata::BuiltMap built = basedata::BuildNodes(mapname, text, sources.nodebuilder, sources.work.string());
	return yrvo::fixtures::MapWad(mapname, {{"TEXTMAP", built.textmap}, {"ZNODES", built.znodes}});
}

Pk3Builder Maps(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "maps");
	pk3.File("maps/MAP01.wad", MapFile(sources, "MAP01"), kMethod);
	// Named apart from the maps, so a lookup of a map name never finds it.
	pk3.File("VDL/maps.vdl", ReadText(sources.data / "maps" / "VDL" / "maps.vdl"), kMethod);
	pk3.File("TERRAIN", ReadText(sources.data / "maps" / "TERRAIN"), kMethod);
	return pk3;
}

// Every file of data/shaders/ but DATAINFO, under shaders/ in name order; a
// lump's long name (the file name without its extension) is what the shader
// lists name.
Pk3Builder Shaders(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "shaders");
	std::vector<fs::path> files;
	for (const fs::directory_entry &entry : fs::directory_iterator(sources.data / "shaders"))
		if (entry.is_regular_file() && entry.path().filename() != "DATAINFO")
			files.push_back(entry.path());
	std::sort(files.begin(), files.end());
	for (const fs::path &file : files)
		pk3.File("shaders/" + file.filename().string(), ReadText(file), kMethod);
	return pk3;
}

Pk3Builder Build(const Sources &sources, const std::string &name)
{
	if (name == "bios")
		return Bios(sources);
	if (name == "gfx")
		return Gfx(sources);
	if (name == "textures_general")
		return TexturesGeneral(sources);
	if (name == "textures_quonzones")
		return TexturesQuonZones(sources);
	if (name == "textures_originalzones")
		return TexturesOriginalZones(sources);
	if (name == "chars")
		return Chars(sources);
	if (name == "maps")
		return Maps(sources);
	if (name == "shaders")
		return Shaders(sources);
	return Archive(sources, name);
}

// Every row of the effects table as its DS lump, stored: sound lumps are
// read whole the moment an effect first plays. Nothing else goes in (no
// DATAINFO), since start-up refuses a sounds.pk3 with other lumps.
Pk3Builder Sounds(const Sources &sources)
{
	Pk3Builder pk3;
	uint32_t seed = 1;
	for (const basedata::EffectRow &row : basedata::ParseEffectTable(ReadText(sources.data / "sounds" / "effects.txt")))
		pk3.File("DS" + Upper(row.name) + (row.dmx ? ".lmp" : ".wav"), basedata::EffectLump(row, seed++));
	return pk3;
}

std::string HexDigest(const Bytes &data)
{
	unsigned char digest[MD5_DIGEST_SIZE];
	md5_buffer(reinterpret_cast<const char *>(data.data()), data.size(), digest);
	std::string hex;
	char pair[3];
	for (unsigned char byte : digest)
	{
		std::snprintf(pair, sizeof pair, "%02x", byte);
		hex += pair;
	}
	return hex;
}

void WriteDigestHeader(const fs::path &path, const std::vector<std::string> &digests)
{
	std::ostringstream text;
	text << "// Made by gen_basedata from data/: the MD5 digests of the base archives in\n"
		 << "// load order, taken from the bytes it wrote.\n#pragma once\n\n"
		 << "inline constexpr const char *kBaseArchiveDigests[" << digests.size() << "] = {\n";
	for (const std::string &digest : digests)
		text << "\t\"" << digest << "\",\n";
	text << "};\n";
	// Unchanged digests leave the header alone, so nothing recompiles.
	const std::string wanted = text.str();
	if (fs::exists(path) && ReadText(path) == wanted)
		return;
	std::ofstream(path, std::ios::binary) << wanted;
}

} // namespace

int main(int argc, char **argv)
{
	if (argc != 5)
	{
		std::fprintf(stderr, "usage: gen_basedata DATA_DIR OUT_DIR DIGEST_HEADER NODEBUILDER\n");
		return 2;
	}
	try
	{
		const fs::path out = argv[2];
		fs::create_directories(out);
		const Sources sources{argv[1], argv[4], out};
		std::vector<std::string> digests;
		for (const char *name : kArchives)
		{
			const Bytes bytes = Build(sources, name).Build();
			yrvo::fixtures::WriteBytes((out / (std::string(name) + ".pk3")).string(), bytes);
			digests.push_back(HexDigest(bytes));
		}
		WriteDigestHeader(argv[3], digests);
		yrvo::fixtures::WriteBytes((out / "sounds.pk3").string(), Sounds(sources).Build());
	}
	catch (const std::exception &error)
	{
		std::fprintf(stderr, "gen_basedata: %s\n", error.what());
		return 1;
	}
	return 0;
}
