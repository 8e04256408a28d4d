// The built-in skin colours: names, ramps from the base palette, opposite
// colours and text colours.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "info/info_colors.h"
#include "info/info.h"
#include "info/info_rows.h"

namespace
{

// The palette's ramps (the base data's PLAYPAL): grey runs over entries 0-31
// from white to black; every other ramp has sixteen entries from ramp × 16,
// brightest first.
enum palette_ramp : int8_t
{
	kGrey = 0,
	kRed = 2,
	kYellow,
	kLime,
	kMoss,
	kGreen,
	kTeal,
	kCyan,
	kSky,
	kBlue,
	kPurple,
	kMagenta,
	kPink,
	kBrown,
	kTan,
};

// Text colours of the 2D drawing calls (the V_...MAP flags).
enum text_color : uint16_t
{
	kTextPurple = 0x1000,
	kTextYellow = 0x2000,
	kTextGreen = 0x3000,
	kTextBlue = 0x4000,
	kTextRed = 0x5000,
	kTextGray = 0x6000,
	kTextOrange = 0x7000,
	kTextSky = 0x8000,
	kTextLavender = 0x9000,
	kTextGold = 0xA000,
	kTextAqua = 0xB000,
	kTextMagenta = 0xC000,
	kTextPink = 0xD000,
	kTextBrown = 0xE000,
	kTextTan = 0xF000,
};

// A colour: its display name, the palette ramp its sixteen shades come from,
// shifted darker (positive) or lighter (negative) by shift steps, its
// opposite colour and shade, and the text colour of its name.
struct color_row
{
	const char *name;
	palette_ramp ramp;
	int8_t shift;
	uint16_t invcolor;
	uint8_t invshade;
	uint16_t chatcolor;
};

// clang-format off
constexpr color_row kColors[SKINCOLOR_FIRSTFREESLOT] = {
	{"Default", kGrey, 0, 0, 0, 0}, // 0 NONE
	{"White", kGrey, 0, 5, 8, 0}, // 1 WHITE
	{"Silver", kGrey, 2, 4, 8, kTextGray}, // 2 SILVER
	{"Grey", kGrey, 4, 3, 8, kTextLavender}, // 3 GREY
	{"Nickel", kGrey, 6, 2, 8, kTextGray}, // 4 NICKEL
	{"Black", kGrey, 8, 1, 8, kTextGray}, // 5 BLACK
	{"Skunk", kGrey, 3, 46, 8, kTextGray}, // 6 SKUNK
	{"Fairy", kPink, -3, 9, 8, kTextPink}, // 7 FAIRY
	{"Popcorn", kTan, -3, 10, 8, kTextTan}, // 8 POPCORN
	{"Artichoke", kMoss, -2, 7, 8, kTextGreen}, // 9 ARTICHOKE
	{"Pigeon", kSky, 2, 8, 8, kTextSky}, // 10 PIGEON
	{"Sepia", kBrown, -2, 16, 8, kTextBrown}, // 11 SEPIA
	{"Beige", kTan, -1, 52, 8, kTextTan}, // 12 BEIGE
	{"Caramel", kBrown, -3, 79, 8, kTextBrown}, // 13 CARAMEL
	{"Peach", kTan, -2, 67, 8, kTextTan}, // 14 PEACH
	{"Brown", kBrown, 0, 34, 8, kTextBrown}, // 15 BROWN
	{"Leather", kBrown, 2, 11, 8, kTextBrown}, // 16 LEATHER
	{"Pink", kPink, 0, 51, 8, kTextPink}, // 17 PINK
	{"Rose", kPink, 2, 52, 8, kTextPink}, // 18 ROSE
	{"Cinnamon", kBrown, 1, 76, 8, kTextRed}, // 19 CINNAMON
	{"Ruby", kRed, 1, 61, 8, kTextRed}, // 20 RUBY
	{"Raspberry", kPink, 3, 25, 8, kTextMagenta}, // 21 RASPBERRY
	{"Red", kRed, 0, 55, 8, kTextRed}, // 22 RED
	{"Crimson", kRed, 2, 56, 8, kTextRed}, // 23 CRIMSON
	{"Maroon", kRed, 4, 93, 8, kTextRed}, // 24 MAROON
	{"Lemonade", kYellow, -3, 21, 8, kTextYellow}, // 25 LEMONADE
	{"Scarlet", kRed, -1, 62, 8, kTextRed}, // 26 SCARLET
	{"Ketchup", kRed, 1, 54, 8, kTextRed}, // 27 KETCHUP
	{"Dawn", kPink, -2, 89, 8, kTextOrange}, // 28 DAWN
	{"Sunslam", kYellow, 1, 84, 8, kTextOrange}, // 29 SUNSLAM
	{"Creamsicle", kTan, -2, 81, 8, kTextOrange}, // 30 CREAMSICLE
	{"Orange", kYellow, 2, 82, 8, kTextOrange}, // 31 ORANGE
	{"Rosewood", kBrown, 1, 83, 8, kTextOrange}, // 32 ROSEWOOD
	{"Tangerine", kYellow, 3, 63, 8, kTextOrange}, // 33 TANGERINE
	{"Tan", kTan, 0, 15, 8, kTextTan}, // 34 TAN
	{"Cream", kTan, -3, 39, 8, kTextTan}, // 35 CREAM
	{"Gold", kYellow, 0, 72, 8, kTextGold}, // 36 GOLD
	{"Royal", kYellow, 1, 71, 8, kTextGold}, // 37 ROYAL
	{"Bronze", kBrown, -1, 73, 8, kTextGold}, // 38 BRONZE
	{"Copper", kBrown, 0, 35, 8, kTextOrange}, // 39 COPPER
	{"Yellow", kYellow, -1, 69, 8, kTextYellow}, // 40 YELLOW
	{"Mustard", kYellow, 2, 85, 8, kTextYellow}, // 41 MUSTARD
	{"Banana", kYellow, -2, 86, 8, kTextYellow}, // 42 BANANA
	{"Olive", kMoss, 1, 94, 8, kTextYellow}, // 43 OLIVE
	{"Crocodile", kMoss, 0, 98, 8, kTextGreen}, // 44 CROCODILE
	{"Peridot", kLime, 0, 70, 8, kTextGreen}, // 45 PERIDOT
	{"Vomit", kLime, 2, 6, 8, kTextYellow}, // 46 VOMIT
	{"Garden", kLime, 1, 99, 8, kTextGreen}, // 47 GARDEN
	{"Lime", kLime, -1, 90, 8, kTextGreen}, // 48 LIME
	{"Handheld", kMoss, 2, 100, 8, kTextGreen}, // 49 HANDHELD
	{"Tea", kLime, -3, 97, 8, kTextGreen}, // 50 TEA
	{"Pistachio", kLime, -2, 17, 8, kTextGreen}, // 51 PISTACHIO
	{"Moss", kMoss, 0, 18, 8, kTextGreen}, // 52 MOSS
	{"Camouflage", kMoss, 3, 92, 8, kTextGreen}, // 53 CAMOUFLAGE
	{"Mint", kGreen, -3, 27, 8, kTextGreen}, // 54 MINT
	{"Green", kGreen, 0, 22, 8, kTextGreen}, // 55 GREEN
	{"Pinetree", kGreen, 3, 23, 8, kTextGreen}, // 56 PINETREE
	{"Turtle", kGreen, 1, 91, 8, kTextGreen}, // 57 TURTLE
	{"Swamp", kMoss, 4, 96, 8, kTextGreen}, // 58 SWAMP
	{"Dream", kTeal, -3, 75, 8, kTextAqua}, // 59 DREAM
	{"Plague", kTeal, 2, 95, 8, kTextGreen}, // 60 PLAGUE
	{"Emerald", kGreen, 2, 20, 8, kTextGreen}, // 61 EMERALD
	{"Algae", kTeal, 1, 26, 8, kTextAqua}, // 62 ALGAE
	{"Aquamarine", kTeal, -2, 33, 8, kTextAqua}, // 63 AQUAMARINE
	{"Turquoise", kTeal, 0, 77, 8, kTextAqua}, // 64 TURQUOISE
	{"Teal", kTeal, 2, 78, 8, kTextAqua}, // 65 TEAL
	{"Robin", kCyan, -2, 88, 8, kTextSky}, // 66 ROBIN
	{"Cyan", kCyan, 0, 14, 8, kTextSky}, // 67 CYAN
	{"Ridu", kCyan, 1, 98, 10, kTextSky}, // 68 RIDU
	{"Cerulean", kSky, 1, 40, 8, kTextSky}, // 69 CERULEAN
	{"Navy", kBlue, 4, 45, 8, kTextBlue}, // 70 NAVY
	{"Platinum", kGrey, 1, 37, 8, kTextGray}, // 71 PLATINUM
	{"Slate", kSky, 3, 36, 8, kTextGray}, // 72 SLATE
	{"Steel", kSky, 2, 38, 8, kTextGray}, // 73 STEEL
	{"Thunder", kYellow, -1, 80, 8, kTextGold}, // 74 THUNDER
	{"Nova", kRed, -2, 59, 8, kTextOrange}, // 75 NOVA
	{"Rust", kBrown, 2, 19, 8, kTextBrown}, // 76 RUST
	{"Wristwatch", kBrown, 3, 64, 8, kTextBrown}, // 77 WRISTWATCH
	{"Jet", kGrey, 10, 65, 8, kTextGray}, // 78 JET
	{"Sapphire", kBlue, 0, 13, 8, kTextBlue}, // 79 SAPPHIRE
	{"Ultramarine", kBlue, -2, 74, 8, kTextSky}, // 80 ULTRAMARINE
	{"Periwinkle", kSky, -2, 30, 8, kTextBlue}, // 81 PERIWINKLE
	{"Blue", kBlue, 1, 31, 8, kTextBlue}, // 82 BLUE
	{"Midnight", kBlue, 3, 32, 8, kTextBlue}, // 83 MIDNIGHT
	{"Blueberry", kPurple, 2, 29, 8, kTextBlue}, // 84 BLUEBERRY
	{"Thistle", kPurple, -3, 41, 8, kTextLavender}, // 85 THISTLE
	{"Purple", kPurple, 0, 42, 8, kTextPurple}, // 86 PURPLE
	{"Pastel", kPurple, -2, 99, 8, kTextPurple}, // 87 PASTEL
	{"Moonset", kPurple, 3, 66, 8, kTextPurple}, // 88 MOONSET
	{"Dusk", kPurple, 4, 28, 8, kTextPurple}, // 89 DUSK
	{"Violet", kPurple, 1, 48, 8, kTextPurple}, // 90 VIOLET
	{"Magenta", kMagenta, 0, 57, 8, kTextMagenta}, // 91 MAGENTA
	{"Fuchsia", kMagenta, 1, 53, 8, kTextMagenta}, // 92 FUCHSIA
	{"Toxic", kLime, -3, 24, 8, kTextGreen}, // 93 TOXIC
	{"Mauve", kMagenta, -2, 43, 8, kTextLavender}, // 94 MAUVE
	{"Lavender", kPurple, -1, 60, 8, kTextLavender}, // 95 LAVENDER
	{"Byzantium", kMagenta, 3, 58, 8, kTextMagenta}, // 96 BYZANTIUM
	{"Pomegranate", kMagenta, 2, 50, 8, kTextMagenta}, // 97 POMEGRANATE
	{"Lilac", kPink, -3, 44, 8, kTextLavender}, // 98 LILAC
	{"Blossom", kPink, -1, 47, 8, kTextPink}, // 99 BLOSSOM
	{"Taffy", kPink, 1, 49, 8, kTextPink}, // 100 TAFFY
	{"Super Silver 1", kGrey, -4, 0, 0, 0}, // 101 SUPERSILVER1
	{"Super Silver 2", kGrey, -3, 0, 0, 0}, // 102 SUPERSILVER2
	{"Super Silver 3", kGrey, -2, 0, 0, 0}, // 103 SUPERSILVER3
	{"Super Silver 4", kGrey, -1, 0, 0, 0}, // 104 SUPERSILVER4
	{"Super Silver 5", kGrey, 0, 0, 0, 0}, // 105 SUPERSILVER5
	{"Super Red 1", kRed, -4, 0, 0, 0}, // 106 SUPERRED1
	{"Super Red 2", kRed, -3, 0, 0, 0}, // 107 SUPERRED2
	{"Super Red 3", kRed, -2, 0, 0, 0}, // 108 SUPERRED3
	{"Super Red 4", kRed, -1, 0, 0, 0}, // 109 SUPERRED4
	{"Super Red 5", kRed, 0, 0, 0, 0}, // 110 SUPERRED5
	{"Super Orange 1", kYellow, -4, 0, 0, 0}, // 111 SUPERORANGE1
	{"Super Orange 2", kYellow, -3, 0, 0, 0}, // 112 SUPERORANGE2
	{"Super Orange 3", kYellow, -2, 0, 0, 0}, // 113 SUPERORANGE3
	{"Super Orange 4", kYellow, -1, 0, 0, 0}, // 114 SUPERORANGE4
	{"Super Orange 5", kYellow, 0, 0, 0, 0}, // 115 SUPERORANGE5
	{"Super Gold 1", kYellow, -4, 0, 0, 0}, // 116 SUPERGOLD1
	{"Super Gold 2", kYellow, -3, 0, 0, 0}, // 117 SUPERGOLD2
	{"Super Gold 3", kYellow, -2, 0, 0, 0}, // 118 SUPERGOLD3
	{"Super Gold 4", kYellow, -1, 0, 0, 0}, // 119 SUPERGOLD4
	{"Super Gold 5", kYellow, 0, 0, 0, 0}, // 120 SUPERGOLD5
	{"Super Peridot 1", kLime, -4, 0, 0, 0}, // 121 SUPERPERIDOT1
	{"Super Peridot 2", kLime, -3, 0, 0, 0}, // 122 SUPERPERIDOT2
	{"Super Peridot 3", kLime, -2, 0, 0, 0}, // 123 SUPERPERIDOT3
	{"Super Peridot 4", kLime, -1, 0, 0, 0}, // 124 SUPERPERIDOT4
	{"Super Peridot 5", kLime, 0, 0, 0, 0}, // 125 SUPERPERIDOT5
	{"Super Sky 1", kSky, -4, 0, 0, 0}, // 126 SUPERSKY1
	{"Super Sky 2", kSky, -3, 0, 0, 0}, // 127 SUPERSKY2
	{"Super Sky 3", kSky, -2, 0, 0, 0}, // 128 SUPERSKY3
	{"Super Sky 4", kSky, -1, 0, 0, 0}, // 129 SUPERSKY4
	{"Super Sky 5", kSky, 0, 0, 0, 0}, // 130 SUPERSKY5
	{"Super Purple 1", kPurple, -4, 0, 0, 0}, // 131 SUPERPURPLE1
	{"Super Purple 2", kPurple, -3, 0, 0, 0}, // 132 SUPERPURPLE2
	{"Super Purple 3", kPurple, -2, 0, 0, 0}, // 133 SUPERPURPLE3
	{"Super Purple 4", kPurple, -1, 0, 0, 0}, // 134 SUPERPURPLE4
	{"Super Purple 5", kPurple, 0, 0, 0, 0}, // 135 SUPERPURPLE5
	{"Super Rust 1", kBrown, -4, 0, 0, 0}, // 136 SUPERRUST1
	{"Super Rust 2", kBrown, -3, 0, 0, 0}, // 137 SUPERRUST2
	{"Super Rust 3", kBrown, -2, 0, 0, 0}, // 138 SUPERRUST3
	{"Super Rust 4", kBrown, -1, 0, 0, 0}, // 139 SUPERRUST4
	{"Super Rust 5", kBrown, 0, 0, 0, 0}, // 140 SUPERRUST5
	{"Super Tan 1", kTan, -4, 0, 0, 0}, // 141 SUPERTAN1
	{"Super Tan 2", kTan, -3, 0, 0, 0}, // 142 SUPERTAN2
	{"Super Tan 3", kTan, -2, 0, 0, 0}, // 143 SUPERTAN3
	{"Super Tan 4", kTan, -1, 0, 0, 0}, // 144 SUPERTAN4
	{"Super Tan 5", kTan, 0, 0, 0, 0}, // 145 SUPERTAN5
	{"Vuviv Urezizu 1", kGreen, -2, 0, 0, 0}, // 146 CHAOSEMERALD1
	{"Vuviv Urezizu 2", kPurple, -2, 0, 0, 0}, // 147 CHAOSEMERALD2
	{"Vuviv Urezizu 3", kSky, -2, 0, 0, 0}, // 148 CHAOSEMERALD3
	{"Vuviv Urezizu 4", kMagenta, -2, 0, 0, 0}, // 149 CHAOSEMERALD4
	{"Vuviv Urezizu 5", kYellow, -2, 0, 0, 0}, // 150 CHAOSEMERALD5
	{"Vuviv Urezizu 6", kRed, -2, 0, 0, 0}, // 151 CHAOSEMERALD6
	{"Vuviv Urezizu 7", kGrey, -2, 0, 0, 0}, // 152 CHAOSEMERALD7
	{"Invinc Flash", kGrey, -6, 0, 0, 0}, // 153 INVINCFLASH
	{"Position", kGrey, 0, 0, 0, 0}, // 154 POSNUM
	{"Position Win 1", kYellow, -2, 0, 0, 0}, // 155 POSNUM_WIN1
	{"Position Win 2", kYellow, -1, 0, 0, 0}, // 156 POSNUM_WIN2
	{"Position Win 3", kYellow, 0, 0, 0, 0}, // 157 POSNUM_WIN3
	{"Position Lose 1", kRed, -2, 0, 0, 0}, // 158 POSNUM_LOSE1
	{"Position Lose 2", kRed, -1, 0, 0, 0}, // 159 POSNUM_LOSE2
	{"Position Lose 3", kRed, 0, 0, 0, 0}, // 160 POSNUM_LOSE3
	{"Position Best 1", kRed, -1, 0, 0, 0}, // 161 POSNUM_BEST1
	{"Position Best 2", kYellow, -1, 0, 0, 0}, // 162 POSNUM_BEST2
	{"Position Best 3", kLime, -1, 0, 0, 0}, // 163 POSNUM_BEST3
	{"Position Best 4", kCyan, -1, 0, 0, 0}, // 164 POSNUM_BEST4
	{"Position Best 5", kBlue, -1, 0, 0, 0}, // 165 POSNUM_BEST5
	{"Position Best 6", kMagenta, -1, 0, 0, 0}, // 166 POSNUM_BEST6
	{"Intermission 1", kBlue, 0, 0, 0, 0}, // 167 INTERMISSION1
	{"Intermission 2", kPurple, 0, 0, 0, 0}, // 168 INTERMISSION2
	{"Intermission 3", kSky, 0, 0, 0, 0}, // 169 INTERMISSION3
};
// clang-format on

// Colours whose ramps are given shade by shade.
struct given_ramp
{
	int32_t color;
	uint8_t ramp[16];
};
constexpr given_ramp kGivenRamps[] = {
	{1, {0, 0, 0, 0, 1, 2, 5, 8, 9, 11, 14, 17, 20, 22, 25, 28}},                      // WHITE
	{68, {0, 0, 128, 128, 129, 146, 133, 134, 135, 149, 149, 173, 173, 174, 175, 31}}, // RIDU
	{146, {0, 88, 188, 98, 114, 116, 117, 119}},                                       // CHAOSEMERALD1
	{154, {8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 23, 24, 26, 27, 29, 30}},             // POSNUM
};

// Shade i of the ramp moved by shift: grey spreads its sixteen shades over its
// 32 entries (two entries a step), the others take their own sixteen.
uint8_t Shade(palette_ramp ramp, int32_t shift, int32_t i)
{
	if (ramp == kGrey)
		return static_cast<uint8_t>(std::clamp((i * 31 + 7) / 15 + 2 * shift, 0, 31));
	return static_cast<uint8_t>(ramp * 16 + std::clamp(i + shift, 0, 15));
}

} // namespace

void P_FillBuiltinColors()
{
	for (int32_t color = 0; color < SKINCOLOR_FIRSTFREESLOT; color++)
	{
		const color_row &given = kColors[color];
		skincolor_t &row = skincolors[color];
		row = {};
		std::snprintf(row.name, sizeof row.name, "%s", given.name);
		if (color != 0)
			for (int32_t i = 0; i < 16; i++)
				row.ramp[i] = Shade(given.ramp, given.shift, i);
		row.invcolor = given.invcolor;
		row.invshade = given.invshade;
		row.chatcolor = given.chatcolor;
		row.accessible = color >= 1 && color < FIRSTSUPERCOLOR;
		row.spraycan = SPRAYCAN_NONE;
	}
	for (const given_ramp &given : kGivenRamps)
		std::memcpy(skincolors[given.color].ramp, given.ramp, sizeof given.ramp);
}

namespace
{
uint16_t FindColorByName(const char *name)
{
	for (int32_t color = 1; color < numskincolors; color++)
		if (!strcasecmp(skincolors[color].name, name))
			return static_cast<uint16_t>(color);
	return 0;
}
} // namespace

uint16_t R_GetColorByName(const char *name)
{
	const auto number = static_cast<uint16_t>(std::strtoll(name, nullptr, 10));
	if (number > 0 && number < numskincolors)
		return number;
	return FindColorByName(name);
}

uint16_t R_GetSuperColorByName(const char *name)
{
	char supername[SKINCOLOR_NAME_LENGTH + 1];
	std::snprintf(supername, sizeof supername, "Super %s 1", name);
	return FindColorByName(supername);
}
