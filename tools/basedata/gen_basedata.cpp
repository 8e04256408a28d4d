// Builds the twelve base archives of the game from the text sources in data/
// and pictures drawn by code, and writes the table of their MD5 digests that
// the start-up check compiles in; then the optional sounds.pk3 of synthesised
// effects and music.pk3 of the songs of the title and the courses, which
// hold only sound and music lumps and no digest checks.
//
//   gen_basedata DATA_DIR OUT_DIR DIGEST_HEADER NODEBUILDER
//
// The same sources give the same bytes on every machine: entries in a fixed
// order, fixed timestamps, one compression method, no comment, gaps or data
// descriptors.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "basedata/art.h"
#include "basedata/art_glyphs.h"
#include "basedata/art_karts.h"
#include "basedata/mapcheck.h"
#include "basedata/music.h"
#include "basedata/sounds.h"
#include "basedata/tracks.h"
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
			char name[32]; // room for any two numbers, though both stay below 100
			std::snprintf(name, sizeof name, "FADE%02d%02d", type, frame);
			pk3.File(name, basedata::WipeMask(type, frame), kMethod);
		}
	for (int level = 1; level <= 9; level++)
		pk3.File("TRANS" + std::to_string(level) + "0", basedata::Translucency(palette, level), kMethod);
	pk3.File("MISSING", PatchLump(basedata::Missing(16)), kMethod);
	pk3.File("DSHADOW", PatchLump(basedata::DropShadow(32)), kMethod);
	pk3.File("ENDOOM", basedata::EndText(), kMethod);
	// The credits' slides.
	pk3.File("credits_def", ReadText(sources.data / "bios" / "credits_def"), kMethod);
	return pk3;
}

// The sprites of the objects the base maps place and the game spawns, one
// picture seen from every side (rotation 0) per frame. Purple (ramp 11) is the
// item box's alone, so a picture of the track shows where the boxes stand.
void AddObjectSprites(Pk3Builder &pk3)
{
	using namespace basedata;
	const struct
	{
		const char *lump;
		IndexedPicture picture;
	} sprites[] = {
		// An object of a kind without a look of its own: a grey box with a question mark.
		{"UNKNA0", ItemBox(16, 0, 2)},
		{"RNDMA0", ItemBox(48, 11, 3)},
		{"RNDMB0", ItemBox(48, 3, 2)},
		{"RINGA0", RingPicture(24, 3)},
		{"CAPSA0", Capsule(48, 96, 8)},
		{"CAPSB0", Blob(48, 16, 0, 6)},
		{"CAPSC0", Blob(48, 16, 0, 8)},
		{"FLAGA0", Flag(48, 160, 0, 2)},
		// The versus boss's blobs and its spiked lens.
		{"BLBCA0", Blob(32, 32, 10, 2)},
		{"LENSA0", Blob(16, 16, 7, 1)},
		{"FLAMA0", Flame(16, 32)},
		{"BANAA0", Blob(16, 16, 3, 1)},
		{"MINEA0", Blob(16, 16, 0, 10)},
		{"PROJA0", Blob(16, 16, 10, 2)},
		// Overtime's barrier steps its laser through the frames after the projectile's: a red beam as tall as the
		// gap between the barrier's bulbs, flickering between two shades.
		{"PROJB0", Blob(6, 346, 2, 0)},
		{"PROJC0", Blob(6, 346, 2, 3)},
		// The shields' ring; a bubble shield blowing up turns through four frames of it, pulsing.
		{"SHLDA0", RingPicture(48, 9)},
		{"SHLDB0", RingPicture(52, 9)},
		{"SHLDC0", RingPicture(56, 9)},
		{"SHLDD0", RingPicture(52, 9)},
		{"BUMPA0", Blob(16, 16, 3, 0)},
		{"DUSTA0", Blob(8, 8, 15, 4)},
		// The finish-line beam: five pieces from dim to bright, and the end posts.
		{"BEAMA0", Blob(8, 8, 7, 6)},
		{"BEAMB0", Blob(8, 8, 7, 4)},
		{"BEAMC0", Blob(8, 8, 7, 2)},
		{"BEAMD0", Blob(8, 8, 7, 1)},
		{"BEAME0", Blob(8, 8, 7, 0)},
		{"BEAMF0", Blob(6, 24, 0, 2)},
		// The waypoint view: an orb, the orb of a dead end, the next waypoint's mark.
		{"WAYPA0", Blob(8, 8, 0, 0)},
		{"WAYPB0", Blob(8, 8, 0, 5)},
		{"WAYPC0", Blob(24, 8, 0, 0)},
		{"TRALA0", Blob(8, 4, 8, 2)},
		{"LINEA0", Blob(2, 16, 0, 2)},
		{"SMOKA0", Blob(12, 12, 0, 8)},
		{"BOOMA0", Blob(24, 24, 2, 1)},
		// MAP01's launchers: the dash ring and its flash, the sneaker panel.
		{"DSHRA0", DashRing(128, false)},
		{"DSHRB0", DashRing(128, true)},
		{"SNKPA0", SneakerPanel(128, 13, 3)},
		// The challenges screen's previews: a locked tile's turning question mark, an alternative track's disc.
		{"UQMKA0", ItemBox(32, 15, 0)},
		{"UQMKB0", ItemBox(32, 15, 3)},
		{"ALTMA0", RingPicture(48, 7)},
		// A ring lost into debt: a red spike; the shrine, unlit and lit once a melody was played there.
		{"DEBTA0", Blob(12, 20, 2, 1)},
		{"SHRNA0", Plate(48, 64, 12, 2)},
		{"SHRNB0", Plate(48, 64, 12, 4)},
	};
	for (const auto &sprite : sprites)
		pk3.File(std::string("Sprites/") + sprite.lump, PatchLump(sprite.picture), kMethod);
	// The item capsule's count: the digits 0-9 as frames A-J, standing on their foot.
	for (int digit = 0; digit < 10; digit++)
	{
		IndexedPicture glyph;
		AlphabetGlyph(static_cast<char>('0' + digit), 2, &glyph);
		glyph.leftoffset = glyph.width / 2;
		glyph.topoffset = glyph.height;
		pk3.File(std::string("Sprites/ITMN") + static_cast<char>('A' + digit) + "0", PatchLump(glyph), kMethod);
	}
	// The breakable boxes: the crate's faces, top and body (frames A-D, the didud kind's I-L), the debris of each
	// kind (M, N); the ice block's faces (A, B), top and body (G) and debris (H). Every frame between is drawn too.
	for (int frame = 0; frame < 14; frame++)
		pk3.File(std::string("Sprites/CRAT") + static_cast<char>('A' + frame) + "0",
			PatchLump(frame >= 12 ? Blob(16, 16, 14, frame == 12 ? 2 : 8) : Plate(64, 64, 14, frame >= 8 ? 9 : 4)),
			kMethod);
	for (int frame = 0; frame < 8; frame++)
		pk3.File(std::string("Sprites/ICEB") + static_cast<char>('A' + frame) + "0",
			PatchLump(frame == 7 ? Blob(16, 16, 8, 1) : Plate(64, 64, 8, 2)), kMethod);
	// The rock piles: the pile rocking over frames A-H, its rubble (I) and a fragment (J); the bonus ball (A).
	for (int frame = 0; frame < 10; frame++)
		pk3.File(std::string("Sprites/ROCK") + static_cast<char>('A' + frame) + "0",
			PatchLump(frame == 9 ? Blob(16, 16, 3, 2) : Blob(96, frame == 8 ? 24 : 64 + frame, 3, frame == 8 ? 6 : 4)),
			kMethod);
	pk3.File("Sprites/OBRUA0", PatchLump(Blob(48, 48, 6, 1)), kMethod);
	// The spear's back and front hilts (A, B), tip (C) and wall plate (D).
	for (int frame = 0; frame < 4; frame++)
		pk3.File(std::string("Sprites/SPER") + static_cast<char>('A' + frame) + "0",
			PatchLump(frame == 3 ? Plate(32, 32, 0, 12) : Blob(frame == 2 ? 32 : 8, 16, 0, 4 + 2 * frame)), kMethod);
	// The course gimmicks' placeholders, frames A-H of each: rider board, rocket, pulley and its hook, the see-saws'
	// arms and bases, the turbine and its blades, bubbles, the fountain, the vovaruv and its bomb, the faucet, its drip
	// and splash, the freeze vents and nozzle parts, the dust, ice cube and shards, the clouds, the bulb, the hand.
	const struct
	{
		const char *name;
		int width, height, ramp;
		bool plate;
	} gimmicks[] = {{"RDRL", 48, 16, 5, true}, {"DLZA", 32, 64, 7, false}, {"HCCH", 8, 16, 0, true},
		{"HCHK", 16, 16, 0, false}, {"DLZS", 64, 16, 9, true}, {"GPZS", 64, 16, 10, true}, {"GPPS", 32, 32, 10, false},
		{"WPWL", 32, 96, 8, true}, {"BUBL", 12, 12, 8, false}, {"WPZF", 32, 48, 8, false}, {"VOVA", 48, 32, 12, false},
		{"EMZF", 16, 16, 8, false}, {"GGZT", 48, 24, 2, true}, {"GGZI", 32, 48, 8, true}, {"CLDS", 64, 32, 1, false},
		{"AGZB", 48, 64, 11, false}, {"SRVH", 24, 24, 4, false}, {"FUEL", 16, 24, 3, false}};
	for (int frame = 0; frame < 24; frame++)
		pk3.File(std::string("Sprites/BLZB") + static_cast<char>('A' + frame) + "0",
			PatchLump(Blob(64, 64, 3, 1 + frame % 4)), kMethod);
	for (const auto &g : gimmicks)
		for (int frame = 0; frame < 8; frame++)
			pk3.File(std::string("Sprites/") + g.name + static_cast<char>('A' + frame) + "0",
				PatchLump(g.plate ? Plate(g.width, g.height, g.ramp, 2 + frame % 4)
								  : Blob(g.width, g.height, g.ramp, 1 + frame % 4)),
				kMethod);
	// The medals on the course: the medal menus' pictures, standing on their foot, a frame for each sprite letter.
	for (char letter = 'A'; letter <= 'Z'; letter++)
	{
		IndexedPicture medal = MedalPicture(letter);
		medal.leftoffset = medal.width / 2;
		medal.topoffset = medal.height;
		pk3.File(std::string("Sprites/EMBM") + letter + "0", PatchLump(medal), kMethod);
	}
	// The sparkle: eleven looks, a checkpoint's sparkles taking one a tic.
	for (int frame = 0; frame < 11; frame++)
		pk3.File(std::string("Sprites/SPRK") + static_cast<char>('A' + frame) + "0",
			PatchLump(Blob(6, 6, 3, frame % 4)), kMethod);
	// The held-item icons with frames of their own: invincibility's seven-frame
	// flash (A-G), the Zederovo's count of one to four (A-D, the battle bumpers'
	// orbs too, and the frames after them) and the six battle power-ups (A-F),
	// each frame a shade apart.
	const struct
	{
		const char *stem;
		int frames, size, ramp;
	} icons[] = {{"ITMI", 7, 32, 0}, {"ITMO", 9, 24, 15}, {"PWRB", 6, 24, 9}};
	for (const auto &icon : icons)
		for (int frame = 0; frame < icon.frames; frame++)
			pk3.File(std::string("Sprites/") + icon.stem + static_cast<char>('A' + frame) + "0",
				PatchLump(Blob(icon.size, icon.size, icon.ramp, 2 + frame % 4)), kMethod);
	// The item icon shows the item kind as its frame: one frame for each kind,
	// in every ramp but the item box's.
	for (int kind = 0; kind < 24; kind++)
	{
		IndexedPicture icon = ItemIcon(ItemCode(kind), 24);
		icon.leftoffset = icon.width / 2;
		icon.topoffset = icon.height;
		pk3.File(std::string("Sprites/ITEM") + static_cast<char>('A' + kind) + "0", PatchLump(icon), kMethod);
	}
}

// stem + first..last, each with digits digits.
void Run(std::vector<std::string> &names, const std::string &stem, int first, int last, int digits)
{
	for (int i = first; i <= last; i++)
	{
		char number[8];
		std::snprintf(number, sizeof number, "%0*d", digits, i);
		names.push_back(stem + number);
	}
}

// The race HUD's pictures, every name the HUD loads, by kind: each kind its
// own size and ramp, so that a picture shows which one it is.
struct HudKind
{
	int width, height, ramp;
	std::vector<std::string> names;
	int shade = 3; // of the first picture; each next one a shade darker, ten round
};

std::vector<HudKind> HudKinds()
{
	std::vector<HudKind> kinds;
	// Stickers and signs.
	HudKind stickers{40, 12, 3,
		{"K_TRNULL", "K_STTIME", "K_STTIMW", "K_STLAPS", "K_STLAPW", "K_STLAPN", "K_SPTLAP", "K_STBALN", "K_STBALW",
			"K_STCAPN", "K_STCAPW", "K_STKARM", "K_STBSMT", "K_SPBSMT", "K_SPTKRM", "K_STTOUT", "K_SPDMBG", "K_POINTS",
			"K_POINT4", "K_ST1GLA", "K_ST4GLA", "K_ST1GLB", "K_ST4GLB", "K_ST1GLD", "K_ST4GLD", "K_ST1GLC", "K_BWIN",
			"K_BCOOL", "K_BLOSE", "K_BWAIT", "K_BINFO", "K_WANTED", "4PWANTED", "RNGBACKA", "RNGBACKB", "SMRNGBGA",
			"SMRNGBGB", "K_ITIMER", "K_ISIMER", "K_ITMUL", "K_ISMUL", "K_ITX", "YOUGOTEM", "K_COOL1", "K_COOL2",
			"K_NAMEST", "K_CPU", "K_TALK", "K_TYPDOT", "K_STTIMS"}};
	Run(stickers.names, "K_SPDML", 1, 4, 1);
	kinds.push_back(stickers);
	// The start lights, a little narrower than the row spaces them (24 apart in one view, 12 in more), so that
	// each lamp shows beside the next.
	HudKind bulbs{20, 20, 7, {}}, splitbulbs{10, 10, 7, {}};
	Run(bulbs.names, "K_BULB", 1, 15, 2);
	Run(splitbulbs.names, "K_SBLB", 1, 15, 2);
	kinds.push_back(bulbs);
	kinds.push_back(splitbulbs);
	// The countdown, the fault and finish signs.
	HudKind signs{48, 24, 7, {}};
	for (const char *letter : {"P", "O", "S", "I", "T", "N", "EX"})
	{
		signs.names.push_back(std::string("K_PL_") + letter);
		signs.names.push_back(std::string("K_SPL_") + letter);
	}
	for (const char *name : {"K_CNT3A", "K_CNT2A", "K_CNT1A", "K_CNTGOA", "K_DUEL1", "K_CNT3B", "K_CNT2B", "K_CNT1B",
			 "K_CNTGOB", "K_DUEL2", "K_SMC3A", "K_SMC2A", "K_SMC1A", "K_SMCGOA", "K_SDUEL1", "K_SMC3B", "K_SMC2B",
			 "K_SMC1B", "K_SMCGOB", "K_SDUEL2", "K_FAULTA", "K_FAULTB", "K_SMFLTA", "K_SMFLTB", "K_2PFLTA", "K_2PFLTB",
			 "K_FINA", "K_FINB", "K_SMFINA", "K_SMFINB", "K_2PFINA", "K_2PFINB"})
		signs.names.push_back(name);
	Run(signs.names, "K_CHAL", 1, 25, 2);
	Run(signs.names, "K_LAP", 1, 7, 2);
	Run(signs.names, "K_LAPF", 1, 11, 2);
	for (int d = 0; d <= 9; d++)
		Run(signs.names, "K_LAPN" + std::to_string(d), 1, 3, 1);
	Run(signs.names, "K_LAPE", 1, 2, 2);
	Run(signs.names, "K_LAPH", 1, 3, 2);
	kinds.push_back(signs);
	// Digits, faces, minimap icons, markers and small pieces.
	HudKind small{10, 10, 5,
		{"MINIDEAD", "HUHMAP", "SPBMMAP", "MINIPROG", "UFOMAP", "EMEMAP", "SUPMAP", "MINIBUFO", "PIPMAPA", "RDEBTMIN",
			"SRDEBTMN", "K_BLNICO", "K_BLNREG", "K_BLNA", "K_BLNB", "K_NOBLNS", "K_CAPICO", "K_EMERC", "K_EMERW",
			"K_EMERBK", "MMAPWANT", "MMAPDOT", "MMAPITEM", "VIEWA0", "VIEWB0D0", "VIEWC0E0", "A11YITEM", "A11YRING",
			"K_STIKE2", "K_STIKEN", "NEEDIT"}};
	for (const char *layer : {"BA", "SA", "BB", "SB"})
		Run(small.names, std::string("KRNK") + layer, 0, 9, 1);
	Run(small.names, "OPPRNK", 0, 16, 2);
	Run(small.names, "K_CHILI", 1, 8, 1);
	Run(small.names, "MINICAP", 1, 3, 1);
	Run(small.names, "K_RING", 1, 6, 1);
	Run(small.names, "SPBRNG", 1, 16, 2);
	Run(small.names, "K_SRING", 1, 6, 1);
	Run(small.names, "SPBRGS", 1, 16, 2);
	Run(small.names, "K_CHECK", 1, 6, 1);
	Run(small.names, "K_RIVAL", 1, 2, 1);
	for (char view = 'A'; view <= 'D'; view++)
		Run(small.names, std::string("K_SSPL") + view, 1, 2, 1);
	Run(small.names, "K_BLZN", 0, 5, 1);
	Run(small.names, "K_WHEEL", 0, 4, 1);
	Run(small.names, "ALAGLES", 0, 9, 1);
	Run(small.names, "BLAGLES", 0, 5, 1);
	Run(small.names, "K_BOSB", 1, 8, 2);
	Run(small.names, "K_BOSR", 1, 4, 2);
	for (const char *row : {"HCAPARA", "HCAPARB"})
		Run(small.names, row, 0, 1, 1);
	for (const char *stem : {"HUDCAPD", "HUDCAPC", "HUDCAPB", "HUDC4PB"})
		Run(small.names, stem, 0, 1, 1);
	for (const char *stem : {"HUDCAPA", "HUDC4PA"})
		Run(small.names, stem, 0, 7, 1);
	for (const char *stem : {"HUDPIPA", "H4PPIPA"})
		Run(small.names, stem, 0, 3, 1);
	for (const char *stem : {"SPCNBFA", "SPCNSFA", "SPCNBCL", "SPCNSCL"})
		Run(small.names, stem, 1, 6, 1);
	for (const char *stem : {"FSMFG", "FSMBG", "FSMFS", "FSMBS"})
		Run(small.names, stem, 1, 120, 3);
	kinds.push_back(small);
	// Item boxes and icons at their three sizes.
	const char *const codes[] = {"SHOE", "RSHE", "BANA", "BLZM", "RIDU", "MINE", "LNDM", "BHOG", "SPB", "GROW", "SHRK",
		"THNS", "BUBS", "FLMS", "HYUD", "POGO", "RING", "SINK", "DTRG", "GTOP", "GBOM"};
	HudKind large{50, 50, 11, {"K_ITBG", "K_ITBGD", "K_RBBG", "K_ITSAD"}};
	HudKind medium{26, 26, 11, {"K_ISBG", "K_ISBGD", "K_SBBG", "K_ISSAD", "K_ISORBN"}};
	HudKind spy{14, 14, 11, {"ISPYBG", "ISPYBGD", "ISPYORBN"}};
	for (const char *code : codes)
	{
		large.names.push_back(std::string("K_IT") + code);
		medium.names.push_back(std::string("K_IS") + code);
		spy.names.push_back(std::string("ISPY") + code);
	}
	Run(large.names, "K_ITINV", 1, 7, 1);
	Run(medium.names, "K_ISINV", 1, 6, 1);
	Run(spy.names, "ISPYINV", 1, 6, 1);
	Run(large.names, "K_ITORB", 1, 4, 1);
	for (const char *reel : {"BAR", "BAR2", "BAR3", "RING", "SEV", "JACK"})
	{
		large.names.push_back(std::string("K_RB") + reel);
		medium.names.push_back(std::string("K_SB") + reel);
	}
	kinds.push_back(large);
	kinds.push_back(medium);
	kinds.push_back(spy);
	// Button glyphs, at rest ("TLB_x") and pressed ("TLB_xB").
	HudKind rest{13, 13, 14, {}}, pressed{13, 13, 12, {}};
	for (char letter : std::string("ABCDEFGHIJKLMNOPQRST"))
	{
		rest.names.push_back(std::string("TLB_") + letter);
		pressed.names.push_back(std::string("TLB_") + letter + "B");
	}
	kinds.push_back(rest);
	kinds.push_back(pressed);
	// The status layer's own: the TV frame and the join-request envelope.
	kinds.push_back({320, 58, 9, {"HUD_TV1", "HUD_TV2"}});
	kinds.push_back({20, 14, 10, {"K_REQUES"}});
	return kinds;
}

// The round's end: the standings' row plate and header band, the got-through
// banner, the scrolling strips, the grades and the round queue's pieces.
std::vector<HudKind> IntermissionKinds()
{
	std::vector<HudKind> kinds;
	kinds.push_back({110, 12, 4, {"R_RESBAR"}});
	kinds.push_back({280, 20, 8, {"R_RTPBR"}});
	kinds.push_back({140, 10, 8, {"R_RTPB4"}});
	kinds.push_back({120, 12, 10, {"R_GTHRO"}});
	kinds.push_back({60, 6, 10, {"R_GTHR4"}});
	kinds.push_back({64, 24, 2, {"R_QVMQ"}});
	kinds.push_back({64, 16, 1, {"R_RBGCHK"}});
	kinds.push_back({12, 12, 12, {"R_INRNKL", "R_INRNKR"}});
	HudKind grades{8, 10, 13, {}};
	for (char letter : std::string("ABCDES"))
		grades.names.push_back(std::string("R_INRNK") + letter);
	kinds.push_back(grades);
	HudKind markers{16, 16, 11, {"R_RPMARK", "R_R2MARK"}};
	Run(markers.names, "R_QVMRK", 1, 8, 1);
	kinds.push_back(markers);
	HudKind backs{24, 24, 1, {}};
	Run(backs.names, "R_RMBG", 1, 4, 1);
	kinds.push_back(backs);
	HudKind lines{24, 2, 3, {}};
	Run(lines.names, "R_QVMLN", 1, 6, 1);
	Run(lines.names, "R_QVMLS", 1, 3, 1);
	kinds.push_back(lines);
	// A duel's decorations: the graph behind each side and the badges of a bot's and a human's kart.
	kinds.push_back({80, 80, 9, {"DUELGRPH"}});
	kinds.push_back({12, 12, 14, {"CHARCPU", "CHARBLZA"}});
	// The credits: the memorial portrait, the maker's logo and lettering, the sparkle's twelve frames.
	kinds.push_back({320, 200, 14, {"MARNOTH"}});
	kinds.push_back({196, 64, 8, {"QZLOGO_C"}});
	kinds.push_back({196, 24, 0, {"QZTEXT_C"}});
	HudKind sparkles{8, 8, 3, {}};
	for (char frame = 'A'; frame <= 'L'; frame++)
		sparkles.names.push_back(std::string("KINB") + frame + "0");
	kinds.push_back(sparkles);
	// The level tally: each row's plate and its stripe, the sticker, the line icons and the grade letters, at
	// full size and in a split view's size.
	kinds.push_back({288, 15, 1, {"RNKBLK1A"}});
	kinds.push_back({288, 3, 9, {"RNKBLK1B"}});
	kinds.push_back({144, 8, 1, {"RNKBLK4A"}});
	kinds.push_back({144, 2, 9, {"RNKBLK4B"}});
	kinds.push_back({24, 15, 12, {"BLZSTKR"}});
	HudKind icons{20, 15, 5, {}}, smallicons{10, 8, 5, {}};
	for (const char *code : {"TM", "TR", "RB", "LA", "PR", "ST", "EM", "XX"})
	{
		icons.names.push_back(std::string("BNS1P_") + code);
		smallicons.names.push_back(std::string("BNS4P_") + code);
	}
	kinds.push_back(icons);
	kinds.push_back(smallicons);
	HudKind letters{40, 40, 6, {}}, smallletters{20, 20, 6, {}}; // recoloured by the grade
	// The podium's results screen: the round grades of its record, the rank's term labels, the prison icon and the
	// super emeralds (recoloured by the screen).
	HudKind roundletters{12, 10, 6, {}};
	for (char letter : std::string("ABCDES"))
	{
		letters.names.push_back(std::string("R_FINRN") + letter);
		smallletters.names.push_back(std::string("R_FINRS") + letter);
		roundletters.names.push_back(std::string("R_CUPRN") + letter);
	}
	kinds.push_back(letters);
	kinds.push_back(smallletters);
	kinds.push_back(roundletters);
	kinds.push_back({40, 12, 8, {"RANKCONT", "RANKRING", "RANKLAPS"}});
	kinds.push_back({16, 16, 10, {"CAPS_ZB", "K_SUPER1", "K_SUPER2"}});
	return kinds;
}

// The menus' pictures: the backdrop and its bands, the tooltip strip and
// cursor, the options backdrops, button and favourite star, the game-mode cards, the profile card, and character
// select's grid, panels, cursors, bursts and colour dots.
std::vector<HudKind> MenuKinds()
{
	std::vector<HudKind> kinds;
	kinds.push_back({320, 200, 6, {"MENUBG4"}});
	kinds.push_back({96, 200, 7,
		{"MENUBG1", "MENUI000", "MENUI001", "MENUI002", "MENUI003", "MENUI004", "MENUI005", "MENUI006", "MENUI007",
			"MENUI008", "MENUI009", "MENUI010", "MENUI011"}});
	kinds.push_back({32, 20, 11, {"ITEMTOGG", "ENCRTOGG"}});
	kinds.push_back({320, 24, 7, {"MENUBG2"}});
	kinds.push_back({6, 200, 5, {"MENUCUT", "MENUCUTD"}});
	kinds.push_back({24, 200, 5, {"MENUBGT1"}});
	kinds.push_back({320, 8, 5, {"MENUBGT2"}});
	kinds.push_back({320, 24, 2, {"MENUHINT"}});
	// The cup monitors: each icon character plain (A) and for a trophy's tint (B); the icon frame and the locked
	// animation.
	HudKind monitors{32, 28, 9, {}};
	for (char icon : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
		for (char kind : {'A', 'B'})
			monitors.names.push_back(std::string("CUPMON") + icon + kind);
	kinds.push_back(monitors);
	HudKind frames{18, 18, 4, {"CUPBOX"}};
	Run(frames.names, "ICONST", 1, 4, 2);
	kinds.push_back(frames);
	kinds.push_back({16, 12, 15, {"M_CURSOR"}});
	kinds.push_back({48, 8, 9, {"BESTTIME"}}); // the time-attack screens' heading
	kinds.push_back({24, 10, 4, {"K_SPBATK"}});
	// The options' backdrops take the dark end of their tint's ramp: the rows' white, aqua, orange and yellow
	// text must read on every screen's colour.
	kinds.push_back({320, 200, 6, {"OPT_BG1", "OPT_BG2", "OPT_BG3"}, 13});
	kinds.push_back({320, 200, 6, {"OPT_BAK1", "OPT_BAK2", "OPT_BAK3"}, 6});
	kinds.push_back({64, 24, 9, {"OPT_BUTT"}});
	kinds.push_back({8, 8, 10, {"RHFAV"}});
	kinds.push_back({200, 22, 9, {"MENUPLTR"}});
	kinds.push_back({32, 16, 10, {"MENUPLRA", "MENUPLRB"}});
	kinds.push_back({100, 160, 12, {"PR_CARD"}});
	kinds.push_back({100, 6, 13, {"PR_CARDB"}});
	kinds.push_back({24, 10, 4, {"PR_PWR"}});
	kinds.push_back({236, 196, 1, {"STATGRPH", "PR_STGRPH"}});
	kinds.push_back({16, 16, 0, {"ICONBACK", "ICONDARK"}});
	kinds.push_back({4, 4, 15, {"ALTSDOT"}});
	kinds.push_back({64, 96, 1, {"PREVBACK"}});
	kinds.push_back({64, 12, 8, {"FILEBACK"}});
	HudKind badges{12, 12, 14, {}};
	for (char letter : std::string("ABCD"))
	{
		badges.names.push_back(std::string("CHARSEL") + letter);
		badges.names.push_back(std::string("CSELH") + letter);
	}
	kinds.push_back(badges);
	HudKind cursors{20, 20, 11, {}};
	Run(cursors.names, "CHHOV", 1, 3, 1);
	Run(cursors.names, "CHPIKA", 1, 8, 1);
	Run(cursors.names, "CHPIKB", 1, 8, 1);
	Run(cursors.names, "CHCNFRM", 0, 5, 1);
	kinds.push_back(cursors);
	HudKind dots{8, 8, 3, {}};
	Run(dots.names, "COLORSP", 0, 2, 1);
	kinds.push_back(dots);
	kinds.push_back({40, 10, 14, {"4PSTART", "4PREADY"}});
	// The extras: their backdrop, the challenge grid's backdrop and tiles (small 20, big 42 pixels), the sound
	// test's panel and deck.
	kinds.push_back({320, 200, 6, {"M_XTRABG", "BGUNLCKG", "STER_BG"}});
	HudKind smalltiles{20, 20, 9, {"UN_OUTLA", "UN_BORDA", "UN_HNT1A", "UN_HNT2A", "UN_RETA1", "UN_RETA2"}};
	HudKind bigtiles{42, 42, 9, {"UN_OUTLB", "UN_BORDB", "UN_HNT1B", "UN_HNT2B", "UN_RETB1", "UN_RETB2"}};
	HudKind smallicons{16, 16, 11, {}}, bigicons{32, 32, 11, {}};
	for (char k : std::string("0123456789"))
	{
		smallicons.names.push_back(std::string("UN_QV0") + k + "A");
		bigicons.names.push_back(std::string("UN_QV0") + k + "B");
	}
	kinds.push_back(smalltiles);
	kinds.push_back(bigtiles);
	kinds.push_back(smallicons);
	kinds.push_back(bigicons);
	HudKind deck{27, 22, 10, {"STER_BTN", "STER_WH0", "STER_KNB", "STER_KNT"}};
	Run(deck.names, "STER_IC", 0, 7, 1);
	kinds.push_back(deck);
	return kinds;
}

// The map vote: the nine background frames and the scrolling bands, the catchers' pieces at both sizes (arms
// taller than the body, so that they show below it), the selector's arrow and tags, and the encore ruby.
std::vector<HudKind> VoteKinds()
{
	std::vector<HudKind> kinds;
	HudKind backgrounds{320, 200, 7, {}};
	Run(backgrounds.names, "VT_BG_", 1, 9, 1);
	kinds.push_back(backgrounds);
	kinds.push_back({64, 200, 9, {"VT_RACE"}});
	kinds.push_back({96, 96, 10, {"VT_WELC"}});
	kinds.push_back({160, 16, 11, {"VT_DERR"}});
	for (const auto &[prefix, size] : {std::pair<std::string, int>{"VT_", 48}, {"VS_", 24}})
	{
		kinds.push_back({size, size * 3 / 4, 13, {prefix + "UFO1"}});
		HudKind arms{size, size, 5, {}}, bulbs{size / 4, size / 4, 14, {}};
		Run(arms.names, prefix + "ARMS", 1, 4, 1);
		Run(bulbs.names, prefix + "BULB", 1, 4, 1);
		kinds.push_back(arms);
		kinds.push_back(bulbs);
		kinds.push_back({size / 8, size / 2, 1, {prefix + "POLE"}});
	}
	HudKind tags{16, 8, 12, {}};
	for (char letter : std::string("ABCD"))
		Run(tags.names, std::string("VSSPTR") + letter, 1, 2, 1);
	kinds.push_back(tags);
	kinds.push_back({12, 10, 15, {"VSSPTR1"}});
	kinds.push_back({16, 16, 4, {"RUBYICON"}});
	return kinds;
}

// The level title card: chevrons in the top-right and bottom-left corners
// once they meet, the round bar down the left, the banner along the bottom,
// the round circle, and the lettering of the level's name (white letters in
// black outlines).
void AddTitleCard(Pk3Builder &pk3)
{
	basedata::IndexedPicture chevron = basedata::Plate(120, 60, 13, 5);
	chevron.leftoffset = 120;
	pk3.File("Graphics/TCCHEV1W", PatchLump(chevron), kMethod);
	chevron.leftoffset = 0;
	chevron.topoffset = 60;
	pk3.File("Graphics/TCCHEV2W", PatchLump(chevron), kMethod);
	for (const char *name : {"TCCHOL1", "TCCHOL2"})
		pk3.File(std::string("Graphics/") + name, PatchLump(basedata::Plate(120, 60, 13, 8)), kMethod);
	pk3.File("Graphics/TCBB0", PatchLump(basedata::Plate(24, 240, 2, 6)), kMethod);
	pk3.File("Graphics/TCBSKA0", PatchLump(basedata::Plate(64, 20, 8, 4)), kMethod);
	pk3.File("Graphics/TCBC0", PatchLump(basedata::Plate(64, 20, 8, 6)), kMethod);
	basedata::IndexedPicture circle = basedata::Plate(40, 40, 4, 6);
	circle.leftoffset = circle.topoffset = 20;
	for (const char *name : {"TCBZ3", "TCVK1", "TCVK2"})
		pk3.File(std::string("Graphics/") + name, PatchLump(circle), kMethod);
	for (const char *name : {"TCROUND", "TCBONUS", "TT_ACT", "TT_RNDX", "TT_RNSX"})
		pk3.File(std::string("Graphics/") + name, PatchLump(basedata::Plate(32, 16, 4, 3)), kMethod);
	for (int digit = 0; digit <= 10; digit++)
	{
		if (digit <= 9)
			pk3.File("Graphics/TT_ACT" + std::to_string(digit), PatchLump(basedata::Plate(16, 24, 4, 3)), kMethod);
		if (digit >= 1)
		{
			pk3.File("Graphics/TT_RND" + std::to_string(digit), PatchLump(basedata::Plate(24, 24, 4, 3)), kMethod);
			pk3.File("Graphics/TT_RNS" + std::to_string(digit), PatchLump(basedata::Plate(12, 12, 4, 3)), kMethod);
		}
	}
	for (const char *name : {"K_BOSW01", "K_BOSW02", "K_BOST01", "K_BOST02"})
		pk3.File(std::string("Graphics/") + name, PatchLump(basedata::Plate(64, 16, 12, 4)), kMethod);
	for (int c = 33; c <= 126; c++)
	{
		basedata::IndexedPicture glyph;
		char name[32];
		if (!basedata::TitleCardGlyph(static_cast<char>(c), false, &glyph))
			continue;
		std::snprintf(name, sizeof name, "Graphics/GTFN%03d", c);
		pk3.File(name, PatchLump(glyph), kMethod);
		basedata::TitleCardGlyph(static_cast<char>(c), true, &glyph);
		std::snprintf(name, sizeof name, "Graphics/GTOL%03d", c);
		pk3.File(name, PatchLump(glyph), kMethod);
	}
}

// The eight pictures of the border around a view smaller than the screen;
// the HUD, thin and ping-digit fonts from one alphabet; the frame-rate slash,
// the start-up picture and the console's back picture; the race HUD's
// pictures and the title card's.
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
		basedata::HudGlyph(static_cast<char>(c), &glyph);
		std::snprintf(name, sizeof name, "Graphics/STCFN%03d", c);
		pk3.File(name, PatchLump(glyph), kMethod);
		if (c >= '0' && c <= '9')
		{
			basedata::AlphabetGlyph(static_cast<char>(c), 1, &glyph);
			std::snprintf(name, sizeof name, "Graphics/PINGN%d", c - '0');
			pk3.File(name, PatchLump(glyph), kMethod);
		}
		// The race HUD's number fonts, the characters from '"' to '9': the
		// clock's (twice the size), its small one, the small time and points fonts.
		static constexpr std::pair<const char *, int> kNumberFonts[] = {{"TMFNT", 2}, {"TMFNS", 1}, {"OPPRF", 1},
			{"PINGF", 1}};
		if (c >= 34 && c <= 57)
			for (const auto &[prefix, scale] : kNumberFonts)
			{
				basedata::AlphabetGlyph(static_cast<char>(c), scale, &glyph);
				std::snprintf(name, sizeof name, "Graphics/%s%03d", prefix, c);
				pk3.File(name, PatchLump(glyph), kMethod);
			}
		// The menus' fonts: rows, profile names, the editor's labels and the game-mode cards.
		for (const auto &[prefix, scale, last] :
			{std::tuple{"MNUFN", 1, 126}, std::tuple{"MKFNT", 2, 90}, std::tuple{"GAMEM", 2, 126}})
		{
			if (c > last)
				continue;
			basedata::AlphabetGlyph(static_cast<char>(c), scale, &glyph);
			std::snprintf(name, sizeof name, "Graphics/%s%03d", prefix, c);
			pk3.File(name, PatchLump(glyph), kMethod);
		}
		// The file font advances by three columns less than its glyphs' width: seven keep a blank column.
		basedata::PaddedGlyph(static_cast<char>(c), 7, &glyph);
		std::snprintf(name, sizeof name, "Graphics/FILEF%03d", c);
		pk3.File(name, PatchLump(glyph), kMethod);
	}
	pk3.File("Graphics/FRAMESL", PatchLump(basedata::FrameSlash()), kMethod);
	pk3.File("Graphics/PELMORIN", PatchLump(basedata::Backdrop(4, 0)), kMethod);
	AddObjectSprites(pk3);
	for (const std::vector<HudKind> &set : {HudKinds(), MenuKinds(), IntermissionKinds(), VoteKinds()})
		for (const HudKind &kind : set)
			for (std::size_t i = 0; i < kind.names.size(); i++)
			{
				basedata::IndexedPicture picture;
				if (!basedata::ReadablePicture(kind.names[i], kind.width, kind.height, kind.ramp, &picture))
					picture = basedata::Plate(kind.width, kind.height, kind.ramp,
						kind.shade + static_cast<int>(i % 10));
				pk3.File("Graphics/" + kind.names[i], PatchLump(picture), kMethod);
			}
	basedata::AddReadablePictures(pk3, kMethod);
	AddTitleCard(pk3);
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
void AddSkin(Pk3Builder &pk3, const Sources &sources, const basedata::CharacterLook &look)
{
	const std::string folder = std::string("Skins/") + look.name + "/";
	pk3.File(folder + "S_SKIN", ReadText(sources.data / "chars" / (std::string(look.name) + ".skin")), kMethod);
	basedata::AddSkinSprites(pk3, folder, look, kMethod);
}

Pk3Builder Chars(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "chars");
	for (const basedata::CharacterLook &look : basedata::Characters())
		AddSkin(pk3, sources, look);
	return pk3;
}

// The race HUD's minimap: the map's lines in white on a clear 100-pixel
// square (the HUD's minimap size), centred on its offsets, the map's bounds
// shrunk by a twentieth as the HUD places the karts' dots.
Bytes MinimapLump(const std::vector<basedata::TextmapBlock> &blocks)
{
	std::vector<std::pair<double, double>> vertices;
	for (const basedata::TextmapBlock &block : blocks)
		if (block.kind == "vertex")
			vertices.emplace_back(std::stod(block.fields.at("x")), std::stod(block.fields.at("y")));
	if (vertices.empty())
		throw std::runtime_error("a map without vertices has no minimap");
	double minx = vertices[0].first, maxx = minx, miny = vertices[0].second, maxy = miny;
	for (const auto &[x, y] : vertices)
	{
		minx = std::min(minx, x), maxx = std::max(maxx, x);
		miny = std::min(miny, y), maxy = std::max(maxy, y);
	}
	constexpr int kSize = 100;
	const double span = std::max({maxx - minx, maxy - miny, 1.0});
	const double scale = (kSize - 1) / span * 0.95;
	yrvo::fixtures::IndexedPicture picture;
	picture.width = picture.height = kSize;
	picture.leftoffset = picture.topoffset = kSize / 2;
	picture.pixels.assign(kSize * kSize, -1);
	const auto plot = [&](double x, double y) {
		const int px = static_cast<int>(kSize / 2 + (x - (minx + maxx) / 2) * scale);
		const int py = static_cast<int>(kSize / 2 - (y - (miny + maxy) / 2) * scale);
		if (px >= 0 && px < kSize && py >= 0 && py < kSize)
			picture.at(px, py) = basedata::Shade(0, 0);
	};
	for (const basedata::TextmapBlock &block : blocks)
	{
		if (block.kind != "linedef")
			continue;
		const auto &[x1, y1] = vertices.at(std::stoul(block.fields.at("v1")));
		const auto &[x2, y2] = vertices.at(std::stoul(block.fields.at("v2")));
		const int steps = static_cast<int>(std::max(std::abs(x2 - x1), std::abs(y2 - y1)) * scale) + 1;
		for (int i = 0; i <= steps; i++)
			plot(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
	}
	return yrvo::fixtures::PatchLump(picture);
}

Bytes MapFile(const Sources &sources, const std::string &mapname, const std::string &text, bool minimap)
{
	const std::vector<basedata::TextmapBlock> blocks = basedata::ParseTextmap(text);
	basedata::CheckMapGeometry(blocks);
	const basedata::BuiltMap built = basedata::BuildNodes(mapname, text, sources.nodebuilder, sources.work.string());
	std::vector<std::pair<std::string, Bytes>> lumps = {{"TEXTMAP", built.textmap}, {"ZNODES", built.znodes}};
	if (minimap)
		lumps.emplace_back("MINIMAP", MinimapLump(blocks));
	return yrvo::fixtures::MapWad(mapname, lumps);
}

Bytes MapFile(const Sources &sources, const std::string &mapname, bool minimap = false)
{
	return MapFile(sources, mapname, ReadText(sources.data / "maps" / (mapname + ".textmap")), minimap);
}

Pk3Builder Maps(const Sources &sources)
{
	Pk3Builder pk3 = Archive(sources, "maps");
	pk3.File("maps/MAP01.wad", MapFile(sources, "MAP01", true), kMethod);
	pk3.File("maps/PODIUM.wad", MapFile(sources, "PODIUM"), kMethod);
	// The generated courses of the first cup and the battle arena.
	for (const basedata::TrackLayout &layout : basedata::CupTrackLayouts())
		pk3.File(std::string("maps/") + layout.lump + ".wad",
			MapFile(sources, layout.lump, basedata::TrackTextmap(layout), true), kMethod);
	pk3.File("maps/BTLARENA.wad", MapFile(sources, "BTLARENA", basedata::BattleArenaTextmap(), true), kMethod);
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

// The songs as their "O_" lumps and the MUSICDEF naming them; nothing else,
// like sounds.pk3.
Pk3Builder Music(const Sources &sources)
{
	Pk3Builder pk3;
	pk3.File(std::string("O_") + basedata::kMap01Song, basedata::Map01Song());
	for (const basedata::GeneratedSong &song : basedata::GeneratedSongs())
		pk3.File("O_" + song.lump, song.ogg);
	pk3.File("MUSICDEF", ReadText(sources.data / "music" / "MUSICDEF"), kMethod);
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
		yrvo::fixtures::WriteBytes((out / "music.pk3").string(), Music(sources).Build());
	}
	catch (const std::exception &error)
	{
		std::fprintf(stderr, "gen_basedata: %s\n", error.what());
		return 1;
	}
	return 0;
}
