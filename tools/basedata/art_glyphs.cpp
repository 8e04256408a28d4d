/*
 * Draws the pictures that carry letters, digits or symbols, and writes sets of them into an
 * archive. A few clipped shape fillers and Stamp, which sets text in the interface alphabet, paint
 * palette indices onto pictures from Blank or Plate; later strokes overwrite earlier ones, so the
 * order of calls is part of each drawing. ReadablePicture chooses a drawing from a lump's name and
 * returns false when it has none. AddReadablePictures instead goes through fixed lists of names
 * and stores each result under Graphics/. EndText stands apart and builds a text screen.
 */
#include "basedata/art_glyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace basedata
{

namespace
{

// These two must agree with the ends of the grey ramp, Shade(0, 0) = 0 and Shade(0, 15) = 31. They
// would have to follow a change of kGreyLength.
constexpr int16_t kWhite = 0;
constexpr int16_t kBlack = 31;

// Pixels outside the picture are dropped silently. FillRect, FillArrow and Stamp draw through
// here, so they may be given positions that overlap an edge or are negative.
void Put(IndexedPicture &picture, int x, int y, int16_t colour)
{
	if (x >= 0 && y >= 0 && x < picture.width && y < picture.height)
		picture.at(x, y) = colour;
}

// Distances are measured from pixel centres, hence the 0.5, and the centre may be fractional. The
// light adds up to a few shades: with radius 5 and shade 4, a pixel 3.5 left of and 3.5 above the
// centre gets 4 - 3 = 1, and its opposite gets 7. The clamp keeps the sum inside the ramp, since
// an index past its end would belong to another colour.
void FillDisc(IndexedPicture &picture, double cx, double cy, double r, int ramp, int shade)
{
	for (int y = 0; y < picture.height; y++)
		for (int x = 0; x < picture.width; x++)
		{
			const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
			if (dx * dx + dy * dy <= r * r)
				// Lit from the top left: shades darken toward the bottom right.
				picture.at(x, y) = Shade(ramp, std::clamp(shade + static_cast<int>((dx + dy) * 3 / (r + 1)), 0, 14));
		}
}

// A distance of exactly inner belongs to the hole, while FillDisc includes its radius, so a disc
// of radius inner fills the hole without overlapping the ring.
void FillRing(IndexedPicture &picture, double cx, double cy, double outer, double inner, int ramp, int shade)
{
	for (int y = 0; y < picture.height; y++)
		for (int x = 0; x < picture.width; x++)
		{
			const double dx = x + 0.5 - cx, dy = y + 0.5 - cy, d2 = dx * dx + dy * dy;
			if (d2 <= outer * outer && d2 > inner * inner)
				picture.at(x, y) = Shade(ramp, std::clamp(shade + static_cast<int>((dx + dy) * 2 / outer), 0, 14));
		}
}

// x1 and y1 are exclusive, so a box with x1 <= x0 or y1 <= y0 draws nothing.
void FillRect(IndexedPicture &picture, int x0, int y0, int x1, int y1, int16_t colour)
{
	for (int y = y0; y < y1; y++)
		for (int x = x0; x < x1; x++)
			Put(picture, x, y, colour);
}

// A triangle pointing dir (0 up, 1 down, 2 left, 3 right) filling the box.
void FillArrow(IndexedPicture &picture, int x0, int y0, int size, int dir, int16_t colour)
{
	for (int i = 0; i < size; i++)
		for (int j = 0; j < size; j++)
		{
			// along counts from the tip to the base and across runs along the base, which reduces
			// the four directions to one test. For size 5 the widths from the tip are 1, 1, 3, 3,
			// 5. An even size has no middle pixel, so its first two lines stay empty: size 10
			// gives 0, 0, 2, 2, 4, 4 and so on up to 8.
			const int along = dir == 0 ? i : dir == 1 ? size - 1 - i : dir == 2 ? j : size - 1 - j;
			const int across = dir <= 1 ? j : i;
			const int half = along / 2;
			if (std::abs(2 * across - (size - 1)) <= 2 * half)
				Put(picture, x0 + j, y0 + i, colour);
		}
}

// Every inked pixel gets a one-pixel outline of colour around it.
void Outline(IndexedPicture &picture, int16_t colour)
{
	// Neighbours are looked up in an unchanged copy. Reading the picture being written would treat
	// fresh edge pixels as ink and let the outline spread.
	const IndexedPicture before = picture;
	for (int y = 0; y < picture.height; y++)
		for (int x = 0; x < picture.width; x++)
		{
			if (before.at(x, y) >= 0)
				continue;
			for (int dy = -1; dy <= 1; dy++)
				for (int dx = -1; dx <= 1; dx++)
				{
					const int nx = x + dx, ny = y + dy;
					// Ink that already has the outline's colour gets no edge, so a second call
					// with the same colour adds nothing. An edge that falls outside the picture is
					// lost, which is why callers leave a margin.
					if (nx >= 0 && ny >= 0 && nx < picture.width && ny < picture.height && before.at(nx, ny) >= 0 &&
						before.at(nx, ny) != colour)
						picture.at(x, y) = colour;
				}
		}
}

// The arrows of the fonts' control codes 26 to 29: up, down, left, right.
bool ArrowGlyph(int c, int scale, IndexedPicture *glyph)
{
	// The codes map onto FillArrow's directions by subtracting 26. Unlike a letter, an arrow uses
	// the full 5 * scale box with no blank columns of its own.
	if (c < 26 || c > 29)
		return false;
	*glyph = Blank(5 * scale, 5 * scale);
	FillArrow(*glyph, 0, 0, 5 * scale, c - 26, kWhite);
	return true;
}

} // namespace

// Each character takes four columns, three of ink and one of gap, and the gap after the last is
// dropped: three characters at scale 2 need 24 - 2 = 22. The empty text is handled apart because
// the formula would give -scale.
int StampWidth(const std::string &text, int scale)
{
	return text.empty() ? 0 : static_cast<int>(text.size()) * 4 * scale - scale;
}

void Stamp(IndexedPicture &picture, int x, int y, const std::string &text, int scale, int16_t colour)
{
	for (char c : text)
	{
		IndexedPicture glyph;
		// A character known to neither function, such as a space or a lower-case letter, draws
		// nothing but still advances x, so StampWidth stays right for it. The cast makes sure
		// codes above 127 do not arrive as negative numbers.
		if (AlphabetGlyph(c, scale, &glyph) || ArrowGlyph(static_cast<unsigned char>(c), scale, &glyph))
			for (int gy = 0; gy < glyph.height; gy++)
				for (int gx = 0; gx < glyph.width; gx++)
					if (glyph.at(gx, gy) >= 0)
						Put(picture, x + gx, y + gy, colour);
		x += 4 * scale;
	}
}

std::string ButtonSymbol(char letter)
{
	// Letters J to M give the control codes for up, down, right and left, in that order, which
	// Stamp turns into arrows. N to S repeat the symbols of A to F. A letter missing here shows a
	// question mark.
	static const std::map<char, std::string> kSymbols = {{'A', "A"}, {'B', "B"}, {'C', "C"}, {'D', "X"}, {'E', "Y"},
		{'F', "Z"}, {'G', "S"}, {'H', "L"}, {'I', "R"}, {'J', "\x1A"}, {'K', "\x1B"}, {'L', "\x1D"}, {'M', "\x1C"},
		{'N', "A"}, {'O', "B"}, {'P', "C"}, {'Q', "X"}, {'R', "Y"}, {'S', "Z"}, {'T', "+"}};
	const auto found = kSymbols.find(letter);
	return found == kSymbols.end() ? "?" : found->second;
}

IndexedPicture ButtonGlyph(char letter, bool pressed)
{
	// Each face its own colour, so that a glance tells them apart.
	static const std::map<char, int> kRamps = {{'A', 5}, {'B', 2}, {'C', 10}, {'D', 9}, {'E', 3}, {'F', 12}, {'N', 5},
		{'O', 2}, {'P', 10}, {'Q', 9}, {'R', 3}, {'S', 12}};
	// Letters without a colour of their own, such as the arrows, get ramp 14.
	const auto found = kRamps.find(letter);
	const int ramp = found == kRamps.end() ? 14 : found->second;
	IndexedPicture glyph = Blank(13, 13);
	const int drop = pressed ? 1 : 0;
	// The dark disc is painted first and the coloured face over it, half a pixel higher and one
	// smaller in radius, so that a dark rim shows, thickest below. Pressing moves disc, face and
	// symbol down together by one pixel and darkens the face by three shades.
	FillDisc(glyph, 6.5, 6.5 + drop, 6.0, 0, 13);
	FillDisc(glyph, 6.5, 6.0 + drop, 5.0, ramp, pressed ? 7 : 4);
	const std::string symbol = ButtonSymbol(letter);
	Stamp(glyph, (13 - StampWidth(symbol, 1)) / 2, 4 + drop, symbol, 1, kWhite);
	return glyph;
}

namespace
{

// What a word sign reads, by lump name. The speedometer's labels follow its setting: percent, then
// kilometres and miles an hour, then fracunits.
const std::map<std::string, std::string> &SignWords()
{
	// ReadablePicture looks here before it tries the patterns, so names that would also fit one,
	// such as K_ITX or K_CNTGOA, take their word from this list. An empty word gives a plain
	// plate.
	static const std::map<std::string, std::string> kWords = {{"K_POINTS", "PTS"}, {"K_POINT4", "PTS"},
		{"K_BWIN", "WIN"}, {"K_BCOOL", "COOL"}, {"K_BLOSE", "LOSE"}, {"K_BWAIT", "WAIT"}, {"K_BINFO", "INFO"},
		{"K_WANTED", "WANTED"}, {"4PWANTED", "WANTED"}, {"K_CPU", "CPU"}, {"K_COOL1", "COOL"}, {"K_COOL2", "COOL"},
		{"YOUGOTEM", "GOT EM"}, {"K_ITX", "X"}, {"K_FAULTA", "FAULT"}, {"K_FAULTB", "FAULT"}, {"K_SMFLTA", "FAULT"},
		{"K_SMFLTB", "FAULT"}, {"K_2PFLTA", "FAULT"}, {"K_2PFLTB", "FAULT"}, {"K_FINA", "FINISH"}, {"K_FINB", "FINISH"},
		{"K_SMFINA", "FINISH"}, {"K_SMFINB", "FINISH"}, {"K_2PFINA", "FINISH"}, {"K_2PFINB", "FINISH"},
		{"K_DUEL1", "DUEL"}, {"K_DUEL2", "DUEL"}, {"K_SDUEL1", "DUEL"}, {"K_SDUEL2", "DUEL"}, {"K_CNTGOA", "GO!"},
		{"K_CNTGOB", "GO!"}, {"K_SMCGOA", "GO!"}, {"K_SMCGOB", "GO!"}, {"K_SPDML1", "%"}, {"K_SPDML2", "KMH"},
		{"K_SPDML3", "MPH"}, {"K_SPDML4", "FU"}, {"R_GTHRO", "GOT THROUGH"}, {"R_GTHR4", "GOT THROUGH"},
		{"RANKCONT", "CONT"}, {"RANKRING", "RING"}, {"RANKLAPS", "LAPS"}, {"BESTTIME", "BEST TIME"},
		{"4PSTART", "START"}, {"4PREADY", "READY"}, {"K_ITIMER", ""}, {"K_PL_P", "P"}, {"K_PL_O", "O"}, {"K_PL_S", "S"},
		{"K_PL_I", "I"}, {"K_PL_T", "T"}, {"K_PL_N", "N"}, {"K_PL_EX", "!"}, {"K_SPL_P", "P"}, {"K_SPL_O", "O"},
		{"K_SPL_S", "S"}, {"K_SPL_I", "I"}, {"K_SPL_T", "T"}, {"K_SPL_N", "N"}, {"K_SPL_EX", "!"}};
	return kWords;
}

// A plate with word centred on it, scaled as large as fits, in colour (white)
// with an edge of another (black).
IndexedPicture WordPlate(int width, int height, int ramp, const std::string &word, int16_t colour = kWhite,
	int16_t edge = kBlack)
{
	IndexedPicture picture = Plate(width, height, ramp, 6);
	int scale = 1;
	// Grows the letters while a margin of one pixel remains on each side for the edge. PAUSE on
	// 320 x 32 reaches scale 6: 19 * 6 + 2 = 116 columns and 5 * 6 + 2 = 32 rows, and scale 7
	// would need 37 rows. A word too long even for scale 1 is still drawn and cut off at the
	// plate's sides.
	while (StampWidth(word, scale + 1) + 2 <= width && 5 * (scale + 1) + 2 <= height)
		scale++;
	// The word is drawn on a transparent sheet of its own, because Outline fills only transparent
	// pixels and the plate has none.
	IndexedPicture ink = Blank(width, height);
	Stamp(ink, (width - StampWidth(word, scale)) / 2, (height - 5 * scale) / 2, word, scale, colour);
	Outline(ink, edge);
	// Sheet and plate have the same size, so pixel i is the same place in both.
	for (std::size_t i = 0; i < ink.pixels.size(); i++)
		if (ink.pixels[i] >= 0)
			picture.pixels[i] = ink.pixels[i];
	return picture;
}

// A digit in white (fill) or black grown by a pixel (outline), scale times
// the alphabet's size; both share their top-left corner on screen.
IndexedPicture Digit(const std::string &digits, int scale, bool outline)
{
	// Fill and outline use the same canvas, with a margin of one pixel round the digits; the
	// offset of 1 below cancels that margin.
	IndexedPicture picture = Blank(StampWidth(digits, scale) + 2, 5 * scale + 2);
	Stamp(picture, 1, 1, digits, scale, outline ? kBlack : kWhite);
	if (outline)
		Outline(picture, kBlack);
	picture.leftoffset = picture.topoffset = 1;
	return picture;
}

bool EndsWithDigits(const std::string &name, std::size_t stem, std::string *digits)
{
	// An empty tail has to fail here: all_of accepts an empty range, and callers pass the digits
	// on to std::stoi, which throws on an empty string. Only the length of the stem is used, so
	// the caller checks the stem itself first. *digits is also overwritten when the tail turns out
	// not to be numeric.
	if (name.size() <= stem)
		return false;
	*digits = name.substr(stem);
	return std::all_of(digits->begin(), digits->end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool StartsWith(const std::string &name, const char *stem)
{
	// Searching backwards from position 0 can match only at the start of the name.
	return name.rfind(stem, 0) == 0;
}

// A grade letter in a box of the ramp (the screens recolour it by the grade).
IndexedPicture GradeLetter(char letter, int width, int height, int ramp)
{
	return WordPlate(width, height, ramp, std::string(1, letter));
}

} // namespace

std::string ItemCode(int kind)
{
	// The position in this list is the item's number, so inserting a code in the middle renumbers
	// those after it. Kind 3 gives INV1; negative kinds and those from 24 on give SAD.
	static const char *const kCodes[] = {"SAD", "SHOE", "RSHE", "INV1", "BANA", "BLZM", "ORB1", "RIDU", "MINE", "LNDM",
		"BHOG", "SPB", "GROW", "SHRK", "THNS", "BUBS", "FLMS", "HYUD", "POGO", "RING", "SINK", "DTRG", "GTOP", "GBOM"};
	return kind >= 0 && kind < static_cast<int>(std::size(kCodes)) ? kCodes[kind] : "SAD";
}

IndexedPicture ItemIcon(const std::string &code, int size)
{
	IndexedPicture icon = Blank(size, size);
	// A radius of 0.42 of the size leaves room for the black outline: at size 37 the disc reaches
	// 15.5 from a centre at 18.5.
	const double c = size / 2.0, r = size * 0.42;
	// The thickness of small details, never below one pixel: 1 up to size 25, 2 from size 26.
	const int unit = std::max(1, size / 13);
	bool lettered = false;
	if (code == "SHOE" || code == "RSHE")
	{
		// A sneaker seen from its side: sole, body and a toe cap, laces in white.
		FillRect(icon, size / 6, size * 5 / 8, size * 5 / 6, size * 3 / 4, Shade(0, 2));
		FillRect(icon, size / 6, size * 3 / 8, size / 2, size * 5 / 8, Shade(2, 3));
		FillDisc(icon, size * 0.6, size * 0.58, size * 0.2, 2, 3);
		for (int i = 0; i < 3; i++)
			FillRect(icon, size / 4 + i * 2 * unit, size * 3 / 8 + unit, size / 4 + i * 2 * unit + unit,
				size * 3 / 8 + 2 * unit, kWhite);
		// The two shoes share the drawing, and the yellow arrow at the left edge sets RSHE apart.
		if (code == "RSHE")
			FillArrow(icon, 0, size * 3 / 8, size / 4, 2, Shade(3, 1));
	}
	else if (code == "BANA")
	{
		// A crescent: a yellow disc with a bite of a second disc taken.
		FillDisc(icon, c, c, r, 3, 2);
		// The bite is a disc moved up and to the right, with a radius of about 0.89 r. It writes
		// -1 and not a colour, so the outline at the end follows the inner curve too.
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++)
			{
				const double dx = x + 0.5 - c - r * 0.45, dy = y + 0.5 - c + r * 0.45;
				if (dx * dx + dy * dy <= r * r * 0.8)
					icon.at(x, y) = -1;
			}
	}
	else if (StartsWith(code, "ORB"))
	{
		// The Zederovo: one to four blue orbs round a centre.
		const int count = code.size() == 4 && code[3] >= '1' && code[3] <= '4' ? code[3] - '0' : 1;
		for (int i = 0; i < count; i++)
		{
			// Angles begin at the top, a quarter turn back from the x axis. A single orb sits in
			// the centre at full size, while two or more are spread evenly at half the radius.
			const double a = 6.2831853 * i / count - 1.5707963;
			const double d = count == 1 ? 0 : r * 0.5;
			FillDisc(icon, c + d * std::cos(a), c + d * std::sin(a), count == 1 ? r : r * 0.45, 10, 2);
		}
	}
	else if (StartsWith(code, "INV"))
	{
		// Invincibility: a star whose colour runs round the frames.
		const int frame = code.size() == 4 ? code[3] - '1' : 0;
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++)
			{
				const double dx = x + 0.5 - c, dy = y + 0.5 - c;
				// The quarter turn puts one point of the star straight up. The cosine of 2.5 times
				// the angle peaks in absolute value five times per turn, so the edge swings
				// between 0.55 r and r with five points.
				const double a = std::atan2(dy, dx) + 1.5707963, d = std::sqrt(dx * dx + dy * dy);
				const double edge = r * (0.55 + 0.45 * std::pow(std::abs(std::cos(a * 2.5)), 3));
				// The colour comes from the distance in thirds of r plus the frame, wrapped over
				// ramps 2 to 13. The next frame therefore moves each colour one band inward.
				if (d <= edge)
					icon.at(x, y) = Shade(2 + (frame + static_cast<int>(d * 3 / r)) % 12, 2);
			}
	}
	else if (code == "MINE" || code == "GBOM" || code == "BHOG")
	{
		// A round bomb with a white glint: a mine has spikes, the derurize a fuse.
		const int ramp = code == "BHOG" ? 11 : 0;
		// The body lies one unit below the centre. Spikes and fuse follow, and the glint comes
		// last so that nothing covers it.
		FillDisc(icon, c, c + unit, r * 0.8, ramp, code == "BHOG" ? 3 : 11);
		if (code == "MINE")
			for (int i = 0; i < 8; i++)
			{
				const double a = 6.2831853 * i / 8;
				FillDisc(icon, c + r * 0.9 * std::cos(a), c + unit + r * 0.9 * std::sin(a), unit * 1.2, 0, 8);
			}
		if (code == "GBOM")
			FillRect(icon, static_cast<int>(c) - unit / 2, size / 12, static_cast<int>(c) + unit, size / 4,
				Shade(3, 1));
		FillDisc(icon, c - r * 0.3, c - r * 0.25, unit * 1.2, 0, 0);
	}
	else if (code == "LNDM" || code == "DTRG")
	{
		// Rings round a centre: the landmine's red light, the drop target's bull's eye.
		FillDisc(icon, c, c, r, code == "LNDM" ? 0 : 2, code == "LNDM" ? 9 : 3);
		FillRing(icon, c, c, r * 0.7, r * 0.45, 0, 1);
		FillDisc(icon, c, c, r * 0.3, 2, 2);
	}
	else if (code == "GROW" || code == "SHRK")
	{
		// A big arrow up or down.
		FillArrow(icon, size / 8, size / 8, size * 3 / 4, code == "GROW" ? 0 : 1, Shade(code == "GROW" ? 2 : 9, 3));
	}
	else if (code == "THNS" || code == "BUBS" || code == "FLMS")
	{
		// The shields: a ring of the element round its mark.
		const int ramp = code == "THNS" ? 3 : code == "BUBS" ? 8 : 2;
		FillRing(icon, c, c, r, r * 0.75, ramp, 2);
		if (code == "THNS")
			for (int y = size / 4; y < size * 3 / 4; y++)
			{
				// The bolt jumps from one side of the centre to the other every eighth of the
				// size. The lower limit of 1 avoids a division by zero for icons smaller than 8.
				const int x = static_cast<int>(c) + ((y / std::max(1, size / 8)) % 2 ? unit : -unit);
				FillRect(icon, x - unit, y, x + unit, y + 1, Shade(3, 0));
			}
		else if (code == "BUBS")
			FillDisc(icon, c - r * 0.3, c - r * 0.3, r * 0.2, 0, 0);
		else
			for (int y = size / 4; y < size * 3 / 4; y++)
			{
				const int half = (size * 3 / 4 - y) / 3;
				FillRect(icon, static_cast<int>(c) - half, y, static_cast<int>(c) + half + 1, y + 1,
					Shade(y < size / 2 ? 3 : 2, 1));
			}
	}
	else if (code == "HYUD")
	{
		// A ghost: a white dome with a wavy hem and two eyes.
		FillDisc(icon, c, c - unit, r * 0.75, 0, 1);
		FillRect(icon, static_cast<int>(c - r * 0.75), static_cast<int>(c - unit), static_cast<int>(c + r * 0.75),
			static_cast<int>(c + r * 0.7), Shade(0, 3));
		FillRect(icon, static_cast<int>(c - r * 0.4), static_cast<int>(c - r * 0.3), static_cast<int>(c - r * 0.15),
			static_cast<int>(c), kBlack);
		FillRect(icon, static_cast<int>(c + r * 0.15), static_cast<int>(c - r * 0.3), static_cast<int>(c + r * 0.4),
			static_cast<int>(c), kBlack);
	}
	else if (code == "RING")
		FillRing(icon, c, c, r, r * 0.6, 3, 1);
	else if (code == "POGO")
		for (int i = 0; i < 4; i++)
			FillRect(icon, size / 4 + (i % 2) * unit, size / 4 + i * size / 8, size * 3 / 4 + (i % 2) * unit,
				size / 4 + i * size / 8 + unit + 1, Shade(2, 2 + i));
	else if (code == "SINK")
	{
		// The basin comes first, then the lighter inside over its upper half, then the tap
		// standing on top.
		FillRect(icon, size / 8, size * 3 / 8, size * 7 / 8, size * 3 / 4, Shade(0, 8));
		FillRect(icon, size / 4, size * 3 / 8, size * 3 / 4, size / 2, Shade(0, 3));
		FillRect(icon, static_cast<int>(c) - unit, size / 8, static_cast<int>(c) + unit, size * 3 / 8, Shade(0, 5));
	}
	else if (code == "GTOP")
	{
		FillArrow(icon, size / 6, size / 3, size * 2 / 3, 1, Shade(4, 3));
		FillRect(icon, static_cast<int>(c) - unit, size / 8, static_cast<int>(c) + unit, size / 3, Shade(14, 3));
	}
	else if (code == "SAD")
	{
		FillDisc(icon, c, c, r * 0.8, 0, 8);
		FillRect(icon, static_cast<int>(c - r * 0.4), static_cast<int>(c - r * 0.3), static_cast<int>(c - r * 0.2),
			static_cast<int>(c - r * 0.05), kBlack);
		FillRect(icon, static_cast<int>(c + r * 0.2), static_cast<int>(c - r * 0.3), static_cast<int>(c + r * 0.4),
			static_cast<int>(c - r * 0.05), kBlack);
		FillRing(icon, c, c + r * 0.6, r * 0.4, r * 0.4 - unit - 0.5, 0, 13);
	}
	else
	{
		// The rest wear their name's first letter on a disc of their own colour.
		int ramp = 2;
		// Mixes the code's characters into a ramp from 2 to 14, so a code keeps its colour from
		// run to run. SPB goes from 2 to 8, 8 and 7, and is drawn in ramp 7. A result of 11 is
		// replaced by 12 below.
		for (char ch : code)
			ramp = 2 + (ramp * 7 + ch) % 13;
		FillDisc(icon, c, c, r, ramp == 11 ? 12 : ramp, 3);
		lettered = true;
	}
	// Every icon is framed in black so it reads on any backdrop.
	Outline(icon, kBlack);
	// The letter goes on after the outline. It is 10 * unit high, which the centring uses: at size
	// 37 the unit is 2, so a letter 12 wide and 20 high starts at (12, 8).
	if (lettered)
		Stamp(icon, (size - StampWidth(code.substr(0, 1), unit * 2)) / 2, (size - 10 * unit) / 2, code.substr(0, 1),
			unit * 2, kWhite);
	return icon;
}

// The first rule that fits the name wins, so exact names and narrow patterns stand before the item
// icons. On false, *picture has not been touched. Width, height and ramp come from the caller, but
// some rules ignore them: a button is 13 x 13 whatever was asked for, and the digit pictures take
// their size from their text.
bool ReadablePicture(const std::string &name, int width, int height, int ramp, IndexedPicture *picture)
{
	std::string digits;
	// The fifth character is the button's letter for ButtonGlyph, and a B after it selects the
	// pressed state.
	if (StartsWith(name, "TLB_") && (name.size() == 5 || (name.size() == 6 && name[5] == 'B')))
	{
		*picture = ButtonGlyph(name[4], name.size() == 6);
		return true;
	}
	if (const auto word = SignWords().find(name); word != SignWords().end())
	{
		*picture = WordPlate(width, height, ramp, word->second);
		return true;
	}
	// The character grid's backing: the speed and weight blocks of three by three cells, open around them so the
	// prompts above show.
	if (name == "STATGRPH" || name == "PR_STGRPH")
	{
		*picture = Blank(width, height);
		for (int bx = 0; bx < 3; bx++)
			for (int by = 0; by < 3; by++)
			{
				// Cells are 48 wide and start every 52 pixels, so with their one-pixel border two
				// columns stay clear between neighbours. The last row ends at y = 172, above the
				// label at 180.
				const int x0 = 79 + bx * 52, y0 = 20 + by * 52;
				FillRect(*picture, x0 - 1, y0 - 1, x0 + 49, y0 + 49, Shade(0, 10));
				FillRect(*picture, x0, y0, x0 + 48, y0 + 48, Shade(0, 13 - (bx + by) % 2));
			}
		Stamp(*picture, 79, 180, "SPEED", 1, Shade(0, 4));
		Stamp(*picture, 60, 20, "W", 1, Shade(0, 4));
		return true;
	}
	// The start lights: a lamp in a dark housing, lit red, then yellow, then green as the frames go.
	if ((StartsWith(name, "K_BULB") || StartsWith(name, "K_SBLB")) && EndsWithDigits(name, 6, &digits))
	{
		const int frame = std::stoi(digits);
		*picture = Plate(width, height, 0, 12);
		// Frames up to 5 are unlit, 6 to 10 red, 11 to 13 yellow and later ones green. Ramp 0
		// marks the unlit lamp, which is why it gets the dark shade 10 below.
		const int lamp = frame <= 5 ? 0 : frame <= 10 ? 2 : frame <= 13 ? 3 : 5;
		FillDisc(*picture, width / 2.0, height / 2.0, std::min(width, height) * 0.4, lamp, lamp == 0 ? 10 : 1);
		return true;
	}
	// The position digits: big or small, fill or outline layer.
	if (StartsWith(name, "KRNK") && name.size() == 7)
	{
		*picture = Digit(name.substr(6), name[4] == 'B' ? 4 : 2, name[5] == 'B');
		return true;
	}
	// The rank numbers beside the faces, which the speedometer also counts with.
	if (StartsWith(name, "OPPRNK") && EndsWithDigits(name, 6, &digits))
	{
		*picture = Digit(std::to_string(std::stoi(digits)), 1, false);
		// The number went through stoi and to_string, so OPPRNK07 shows a plain 7. Digit leaves a
		// margin of one pixel, and this edge fills it.
		Outline(*picture, kBlack);
		return true;
	}
	// The digits are shown as written in the name, leading zeros included, on a plate 2 wider and
	// 4 higher than the size passed in.
	if (StartsWith(name, "K_BLZN") && EndsWithDigits(name, 6, &digits))
	{
		*picture = WordPlate(width + 2, height + 4, ramp, digits);
		return true;
	}
	// The countdown's 3, 2, 1 and the lap animation's digits.
	if ((StartsWith(name, "K_CNT") || StartsWith(name, "K_SMC")) && name.size() == 7 && name[5] >= '1' &&
		name[5] <= '3')
	{
		// Pink on the sign's teal, edged in dark blue: no grey, which the view behind it would take for debris.
		*picture = WordPlate(width, height * 2, ramp, name.substr(5, 1), Shade(13, 0), Shade(10, 12));
		return true;
	}
	if (StartsWith(name, "K_LAPN") && name.size() == 8)
	{
		*picture = WordPlate(width / 2, height, ramp, name.substr(6, 1));
		return true;
	}
	// For a name with an F in sixth place the first test fails on that letter and the second
	// accepts it: K_LAPF02 reads FINAL and K_LAP02 reads LAP.
	if ((StartsWith(name, "K_LAP") && EndsWithDigits(name, 5, &digits)) ||
		(StartsWith(name, "K_LAPF") && EndsWithDigits(name, 6, &digits)))
	{
		*picture = WordPlate(width, height, ramp, name[5] == 'F' ? "FINAL" : "LAP");
		return true;
	}
	// The grades: the standings', the tally's and the cup results'.
	for (const char *stem : {"R_INRNK", "R_FINRN", "R_FINRS", "R_CUPRN"})
		if (StartsWith(name, stem) && name.size() == 8 && name[7] >= 'A' && name[7] <= 'S')
		{
			*picture = GradeLetter(name[7], std::max(width, 10), std::max(height, 12), ramp);
			return true;
		}
	// The item icons of the roulette and the HUD at their three sizes.
	for (const auto &[stem, size] : {std::pair{"K_IT", 50}, std::pair{"K_IS", 26}, std::pair{"ISPY", 14}})
		if (StartsWith(name, stem) && name.size() > 4 && width == size)
		{
			const std::string code = name.substr(4);
			// These names share the item prefix but are not item codes. Returning false leaves
			// them to the caller; without this they would get a disc with their first letter.
			if (code == "BG" || code == "BGD" || code == "MUL" || code == "IMER" || code == "X")
				return false;
			*picture = ItemIcon(code == "ORBN" ? "ORB1" : code, size * 3 / 4);
			// The icon is three quarters of the box, and the negative offsets push it right and
			// down into the middle: for a box of 50 the icon is 37 and both offsets are -6.
			picture->leftoffset = picture->topoffset = -(size - picture->width) / 2;
			return true;
		}
	return false;
}

namespace
{

using yrvo::fixtures::PatchLump;
using yrvo::fixtures::Pk3Builder;

void Add(Pk3Builder &pk3, uint16_t method, const std::string &name, const IndexedPicture &picture)
{
	// The folder is added here, so callers pass the bare lump name. The method goes to the archive
	// builder as it came.
	pk3.File("Graphics/" + name, PatchLump(picture), method);
}

// The fonts the alphabet also makes, and the arrows every text font carries
// in its codes 26 to 29.
void AddFonts(Pk3Builder &pk3, uint16_t method)
{
	struct Font
	{
		const char *prefix;
		int scale;
		// Both ends are included. A font that starts at 33 gets no arrows, since their codes lie
		// below it.
		int first, last;
		bool made_elsewhere; // its letters come from the generator's own loop
	};
	const Font fonts[] = {{"STCFN", 2, 26, 126, true}, {"MNUFN", 1, 26, 126, true}, {"TNYFN", 1, 26, 126, true},
		{"FILEF", 1, 26, 126, true}, {"GAMEM", 2, 26, 126, true}, {"MDFN", 2, 26, 126, false},
		{"LTFNT", 3, 33, 126, false}, {"CRFNT", 2, 33, 90, false}, {"THIFN", 3, 26, 126, false},
		{"TLWFN", 3, 26, 126, false}};
	for (const Font &font : fonts)
		for (int c = font.first; c <= font.last; c++)
		{
			IndexedPicture glyph;
			// The arrow is tried first. For a font whose letters are made elsewhere the test below
			// then stops before AlphabetGlyph, so only its four arrows are added here; for the
			// others, characters missing from the alphabet are skipped.
			const bool arrow = ArrowGlyph(c, font.scale, &glyph);
			if (!arrow && (font.made_elsewhere || !AlphabetGlyph(static_cast<char>(c), font.scale, &glyph)))
				continue;
			char name[16];
			std::snprintf(name, sizeof name, "%s%03d", font.prefix, c);
			Add(pk3, method, name, glyph);
		}
	// The four-view title card's letters: the full one's at half the size.
	for (int c = 33; c <= 126; c++)
	{
		IndexedPicture glyph;
		if (!AlphabetGlyph(static_cast<char>(c), 2, &glyph))
			continue;
		char name[16];
		std::snprintf(name, sizeof name, "4GTFN%03d", c);
		Add(pk3, method, name, glyph);
		// The same method as TitleCardGlyph's outline: 3 x 3 blocks on a canvas two pixels larger,
		// with offset 1 to line it up with the letter.
		IndexedPicture outline = Blank(glyph.width + 2, glyph.height + 2);
		for (int y = 0; y < glyph.height; y++)
			for (int x = 0; x < glyph.width; x++)
				if (glyph.at(x, y) >= 0)
					FillRect(outline, x, y, x + 3, y + 3, Shade(0, 15));
		outline.leftoffset = outline.topoffset = 1;
		std::snprintf(name, sizeof name, "4GTOL%03d", c);
		Add(pk3, method, name, outline);
	}
	// The number fonts: the status numbers, the night and profile digits, the roulette's counts.
	const struct
	{
		const char *prefix;
		// first is added to the digit for the name only. STTNUM counts from 0 to 9, while ROLNUM
		// and RO4NUM use the character code, so digit 3 is ROLNUM051.
		int scale, first;
		const char *format;
	} numbers[] = {{"STTNUM", 2, 0, "%s%d"}, {"NGTNUM", 2, 0, "%s%d"}, {"PRFN", 1, 0, "%s%d"},
		{"ROLNUM", 2, 48, "%s%03d"}, {"RO4NUM", 1, 48, "%s%03d"}};
	for (const auto &font : numbers)
		for (int d = 0; d <= 9; d++)
		{
			IndexedPicture glyph;
			// The result needs no check, because the alphabet has all ten digits.
			AlphabetGlyph(static_cast<char>('0' + d), font.scale, &glyph);
			char name[16];
			std::snprintf(name, sizeof name, font.format, font.prefix, font.first + d);
			Add(pk3, method, name, glyph);
		}
}

// The input display's controller: a body, its pad and its buttons, each a
// picture of its own drawn over the body at the same place (offsets carry
// each part to its spot). Style '_' is the menu's, '2' to '5' the HUD's.
void AddInputDisplay(Pk3Builder &pk3, uint16_t method)
{
	const struct
	{
		char letter;
		// The spot of the button's top-left corner on the body. L and R begin at -4, above the
		// body's top edge.
		int x, y;
	} buttons[] = {{'A', 52, 20}, {'B', 60, 12}, {'C', 68, 20}, {'X', 44, 12}, {'Y', 52, 4}, {'Z', 60, 28},
		{'L', 6, -4}, {'R', 60, -4}, {'S', 33, 14}};
	for (char style : std::string("_2345"))
	{
		const std::string prefix = std::string("PR") + style;
		IndexedPicture body = Blank(80, 40);
		FillDisc(body, 16, 22, 16, 0, 10);
		FillDisc(body, 64, 22, 16, 0, 10);
		FillRect(body, 16, 8, 64, 36, Shade(0, 9));
		Add(pk3, method, prefix + "CONT", body);
		for (const char *pad : {"N", "U", "D", "L", "R", "UL", "UR", "DL", "DR"})
		{
			IndexedPicture cross = Blank(80, 40);
			FillRect(cross, 10, 18, 26, 24, Shade(0, 14));
			FillRect(cross, 15, 13, 21, 29, Shade(0, 14));
			const std::string dirs = pad;
			// Each letter of the pad's name lights one arm, so UL lights two. N matches none and
			// leaves the cross dark.
			for (char d : dirs)
			{
				if (d == 'U')
					FillRect(cross, 15, 13, 21, 18, Shade(8, 1));
				if (d == 'D')
					FillRect(cross, 15, 24, 21, 29, Shade(8, 1));
				if (d == 'L')
					FillRect(cross, 10, 18, 15, 24, Shade(8, 1));
				if (d == 'R')
					FillRect(cross, 21, 18, 26, 24, Shade(8, 1));
			}
			Add(pk3, method, prefix + "PAD" + pad, cross);
		}
		for (const auto &button : buttons)
			for (bool pressed : {false, true})
			{
				// Eight rows more than the body, so that buttons starting above it fit. The rows
				// are added to y when copying and taken back by the top offset: L begins in row 4
				// of the picture and shows at -4.
				IndexedPicture picture = Blank(80, 48);
				const IndexedPicture glyph = ButtonGlyph(button.letter == 'X' ? 'D'
						: button.letter == 'Y'                                ? 'E'
						: button.letter == 'Z'                                ? 'F'
						: button.letter == 'L'                                ? 'H'
						: button.letter == 'R'                                ? 'I'
						: button.letter == 'S'                                ? 'G'
																			  : button.letter,
					pressed);
				for (int y = 0; y < glyph.height; y++)
					for (int x = 0; x < glyph.width; x++)
						if (glyph.at(x, y) >= 0)
							Put(picture, button.x + x, button.y + 8 + y, glyph.at(x, y));
				picture.topoffset = 8;
				// The released picture has the bare name and the pressed one a B after it, such as
				// PR_BTA and PR_BTAB.
				Add(pk3, method, prefix + "BT" + button.letter + (pressed ? "B" : ""), picture);
			}
	}
	for (const char *stick : {"JOY1", "JOY2"})
	{
		IndexedPicture picture = Blank(80, 40);
		// The last character separates the two: JOY1 is a dark disc of radius 7, JOY2 a lighter
		// one of radius 4. Both are drawn once and stored under every style.
		FillDisc(picture, 30, 30, stick[3] == '1' ? 7 : 4, 0, stick[3] == '1' ? 12 : 4);
		for (char style : std::string("_2345"))
			Add(pk3, method, std::string("PR") + style + stick, picture);
	}
}

// A square icon of ramp with a symbol: the replay bar's and the menus'.
IndexedPicture Icon(int size, int ramp, const std::string &symbol)
{
	// Symbol names are in lower case and labels in upper case, so the two cannot clash. A symbol
	// name missing from the chain below is treated as a label, and since the alphabet has no
	// lower-case letters it leaves the plate empty.
	IndexedPicture icon = Plate(size, size, ramp, 5);
	// s is the symbol's box, half the icon, and o its margin: 8 and 4 for an icon of 16.
	const int s = size / 2, o = (size - s) / 2;
	if (symbol == "play")
		FillArrow(icon, o, o, s, 3, kWhite);
	else if (symbol == "pause")
	{
		FillRect(icon, o, o, o + s / 3, o + s, kWhite);
		FillRect(icon, o + s - s / 3, o, o + s, o + s, kWhite);
	}
	else if (symbol == "ffwd" || symbol == "rewind" || symbol == "fadv")
	{
		const int dir = symbol == "rewind" ? 2 : 3;
		// The two arrows together are wider than the symbol's box, so the first starts a quarter
		// of s before it.
		FillArrow(icon, o - s / 4, o, s * 3 / 4, dir, kWhite);
		FillArrow(icon, o + s / 2, o, s * 3 / 4, dir, kWhite);
		if (symbol == "fadv")
			FillRect(icon, o + s, o, o + s + s / 6 + 1, o + s * 3 / 4, kWhite);
	}
	else if (symbol == "restart")
	{
		FillRect(icon, o, o, o + s / 5 + 1, o + s, kWhite);
		FillArrow(icon, o + s / 4, o, s, 2, kWhite);
	}
	else if (symbol == "exit")
		for (int i = 0; i < s; i++)
		{
			// Two diagonals drawn row by row, each two pixels wide, cross in the middle.
			FillRect(icon, o + i, o + i, o + i + 2, o + i + 1, kWhite);
			FillRect(icon, o + s - 1 - i, o + i, o + s + 1 - i, o + i + 1, kWhite);
		}
	else if (symbol == "eye" || symbol == "hide")
	{
		FillDisc(icon, size / 2.0, size / 2.0, s * 0.6, 0, 0);
		FillDisc(icon, size / 2.0, size / 2.0, s * 0.3, 0, 15);
		// hide is the eye with a red stroke across it, so the stroke has to come after the discs.
		if (symbol == "hide")
			for (int i = 0; i < size - 4; i++)
				Put(icon, 2 + i, 2 + i, Shade(2, 2));
	}
	else
		Stamp(icon, (size - StampWidth(symbol, size >= 24 ? 2 : 1)) / 2, (size - 5 * (size >= 24 ? 2 : 1)) / 2, symbol,
			size >= 24 ? 2 : 1, kWhite);
	return icon;
}

// The menus' named pictures the plate lists lack, each drawn as a labelled
// plate or an icon of its size.
void AddMenuPictures(Pk3Builder &pk3, uint16_t method)
{
	// The replay bar's buttons and the pause menu's icons.
	const std::pair<const char *, const char *> icons[] = {{"M_PPAUSE", "pause"}, {"M_PRESUM", "play"},
		{"M_PFFWD", "ffwd"}, {"M_PFADV", "fadv"}, {"M_PRSTRT", "restart"}, {"M_PEXIT", "exit"}, {"M_PHIDE", "hide"},
		{"M_PNVIEW", "eye"}, {"M_PVIEWS", "eye"}, {"M_ICOADD", "+"}, {"M_ICOADM", "ADM"}, {"M_ICOCHR", "CHR"},
		{"M_ICOCHT", "CHT"}, {"M_ICODIS", "DIS"}, {"M_ICOEXT", "EXT"}, {"M_ICOGAM", "GAM"}, {"M_ICOGUP", "GUP"},
		{"M_ICOMAP", "MAP"}, {"M_ICOOPT", "OPT"}, {"M_ICORE", "RE"}, {"M_ICOSPC", "SPC"}, {"M_ICOSTM", "STM"},
		{"M_ICOUNP", "UNP"}, {"M_ICOVOT", "VOT"}};
	for (const auto &[name, symbol] : icons)
		Add(pk3, method, name, Icon(16, 9, symbol));
	for (int i = 0; i < 16; i++)
	{
		char name[16];
		for (char size : {'A', 'B'})
		{
			// Both sizes show the same number; A is 16 pixels and B is 32, which also doubles the
			// letters in Icon.
			std::snprintf(name, sizeof name, "UN_IC%02d%c", i, size);
			// Icon 11, the director's camera, is the replay bar's.
			Add(pk3, method, name, Icon(size == 'A' ? 16 : 32, 11, i == 11 ? "eye" : std::to_string(i)));
		}
	}
	// The add-ons browser's file icons.
	for (const char *name : {"M_FFLDR", "M_FBACK", "M_FNOPE", "M_FTXT", "M_FCFG", "M_FWAD", "M_FDUNV", "M_FPK3",
			 "M_FSAVE", "M_FSEL", "M_FSRCH", "M_FUNKN", "M_FVDL", "M_FLUA", "M_FLOAD"})
		Add(pk3, method, name, Icon(16, 14, std::string(name + 3).substr(0, 3)));
	// Plates with the word they stand for.
	const struct
	{
		const char *name;
		int width, height, ramp;
		// An empty word asks for a bare plate. The loop below tests the first character through
		// the pointer, so this must not be null.
		const char *word;
	} plates[] = {{"M_PAUSET", 320, 32, 10, "PAUSE"}, {"M_STRIPU", 320, 16, 9, ""},
		{"M_NOLVL", 320, 200, 0, "NO LEVEL"}, {"BLANKLVL", 320, 200, 0, "?"}, {"M_NORANK", 16, 16, 0, "?"},
		{"M_NOWANT", 32, 32, 0, "?"}, {"K_SONGCR", 160, 10, 0, ""}, {"CONTINS", 16, 16, 3, "C"},
		{"BGUNLSC", 320, 200, 11, ""}, {"TITLEBG1", 64, 40, 9, ""}, {"TITLEBG2", 64, 40, 10, ""},
		{"TTCHECK", 40, 40, 0, ""}, {"TTKBANNR", 304, 100, 2, "WRONG WARP"}, {"TTKART", 304, 100, 9, "KART"},
		{"UN_ZOP00", 24, 24, 3, "KEY"}, {"GOTITA", 16, 16, 3, "!"}, {"GOTCAN", 16, 16, 12, "C"},
		{"GOTMEL", 16, 16, 5, "M"}, {"BLZASTLA", 32, 32, 9, "ON"}, {"WEIRDRES", 320, 200, 0, "ODD SCREEN SIZE"},
		{"K_TEASR2", 160, 32, 4, "?"}, {"K_TEASR3", 160, 32, 4, "?"}, {"K_TEASR4", 160, 32, 4, "?"},
		{"K_FINB01", 96, 24, 3, "FINISH"}, {"K_FINB04", 96, 24, 3, "FINISH"}, {"K_FINB05", 96, 24, 3, "FINISH"},
		{"K_FING01", 96, 24, 5, "GOAL"}, {"K_ITFREE", 50, 50, 5, "FREE"}, {"K_ITTOGL", 50, 50, 7, ""},
		{"K_ISTOGL", 26, 26, 7, ""}, {"K_ITSTRK", 50, 50, 2, "X"}, {"K_ISSTRK", 26, 26, 2, "X"},
		{"PINGD", 8, 8, 0, "D"}, {"PINGMS", 12, 8, 0, "MS"}, {"PINGGFXL", 10, 8, 5, "L"}, {"MPINGL", 6, 6, 5, ""},
		{"FRAMER", 40, 8, 0, "FPS"}, {"TUTDIAGA", 320, 56, 0, ""}, {"TUTDIAGB", 24, 24, 0, ""},
		{"TUTDIAGC", 24, 24, 0, ""}, {"TUTDIAGD", 24, 24, 0, ""}, {"TUTDIAGE", 24, 24, 0, ""},
		{"TUTDIAGF", 24, 24, 0, ""}, {"TUTDIAG2", 12, 12, 5, ""}, {"QVMAKER", 196, 64, 8, ""},
		{"QVMKLINE", 196, 4, 0, ""}, {"RH_BAR", 268, 12, 9, ""}, {"RHETSCB1", 320, 200, 1, ""},
		{"RHETSCB2", 320, 200, 1, ""}, {"MPSPLIT1", 160, 200, 9, ""}, {"MP_SCR1", 16, 200, 10, ""},
		{"MP_SCR2", 16, 200, 10, ""}, {"MP_B1", 150, 40, 9, "HOST"}, {"MP_B12", 150, 40, 9, "HOST"},
		{"MP_B2", 150, 40, 10, "JOIN"}, {"MP_B22", 150, 40, 10, "JOIN"}, {"BG_MPS1", 320, 200, 7, ""},
		{"BG_MPS2", 320, 200, 8, ""}, {"BG_MPS21", 320, 200, 7, ""}, {"BG_MPS22", 320, 200, 8, ""},
		{"M_BLZACH", 64, 32, 9, ""}, {"M_BUTTGO", 40, 16, 5, "GO"}, {"M_PLAT2", 64, 16, 9, ""},
		{"M_TYPEB", 32, 12, 9, ""}, {"STER_DOT", 320, 200, 0, ""}, {"EMRCA0", 32, 32, 6, ""}, {"SEMRA0", 32, 32, 6, ""},
		{"TLBWE0", 8, 8, 0, ""}, {"TLBXE0", 8, 8, 5, ""}};
	for (const auto &plate : plates)
		Add(pk3, method, plate.name,
			*plate.word ? WordPlate(plate.width, plate.height, plate.ramp, plate.word)
						: Plate(plate.width, plate.height, plate.ramp, 6));
	for (int i = 1; i <= 5; i++)
	{
		// The ping meters: one to five bars, fewer the worse.
		IndexedPicture meter = Blank(10, 8), small = Blank(6, 6);
		// Meter i has 6 - i bars, five for 1 and one for 5. In the larger meter the bars stand two
		// columns apart and rise from 3 rows to 7; in the small one they touch and rise from 1 row
		// to 5. Meters 1 and 2 are green, 3 is yellow, and 4 and 5 are red.
		for (int bar = 0; bar < 6 - i; bar++)
		{
			FillRect(meter, bar * 2, 7 - bar - 2, bar * 2 + 1, 8, Shade(i <= 2 ? 5 : i <= 3 ? 3 : 2, 2));
			FillRect(small, bar, 5 - bar, bar + 1, 6, Shade(i <= 2 ? 5 : i <= 3 ? 3 : 2, 2));
		}
		Add(pk3, method, "PINGGFX" + std::to_string(i), meter);
		Add(pk3, method, "MPING" + std::to_string(i), small);
	}
	for (int i = 1; i <= 4; i++)
		Add(pk3, method, "PREVST0" + std::to_string(i), WordPlate(160, 100, 0, "?"));
	for (char end : std::string("ABCDEFG"))
	{
		Add(pk3, method, std::string("TLSB") + end + "0", Plate(8, 8, 9, 4));
		Add(pk3, method, std::string("TLBW") + end + "0", Plate(8, 8, 0, 8));
		Add(pk3, method, std::string("TLBX") + end + "0", Plate(8, 8, 5, 3));
	}
	for (char state : std::string("ABCD"))
		for (int frame = 1; frame <= 9; frame++)
			Add(pk3, method, std::string("PR_BIN") + state + std::to_string(frame), Icon(24, 0, "BIN"));
	for (char kind : {'H', 'V'})
		for (char type = '1'; type <= '4'; type++)
			Add(pk3, method, std::string("M_SER") + kind + type, Plate(240, 12, kind == 'H' ? 9 : 1, 5));
	for (char gear = '1'; gear <= '9'; gear++)
		Add(pk3, method, std::string("M_SGEAR") + gear, Icon(12, 0, std::string(1, gear)));
	for (char tier = '0'; tier <= '9'; tier++)
		Add(pk3, method, std::string("UN_MDL") + tier, Icon(16, 3, std::string(1, tier)));
	for (int page = 0; page <= 12; page++)
	{
		char name[16];
		// File numbers count from 0 and the printed ones from 1, so MANUAL00 reads PAGE 1.
		std::snprintf(name, sizeof name, "MANUAL%02d", page);
		Add(pk3, method, name, WordPlate(320, 200, 1, "PAGE " + std::to_string(page + 1)));
	}
	Add(pk3, method, "MANUAL99", WordPlate(320, 200, 1, "END"));
	// The evaluation's finish banners, the locked cup monitors, the medals big and small.
	for (const char *name : {"K_FINB02", "K_FINB03"})
		Add(pk3, method, name, WordPlate(96, 24, 3, "FINISH"));
	for (char icon : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
		Add(pk3, method, std::string("CUPMON") + icon + "C", WordPlate(32, 28, 0, "?"));
	for (char letter = 'A'; letter <= 'Z'; letter++)
	{
		Add(pk3, method, std::string("EMBM") + letter + "0", MedalPicture(letter));
		// A is left out because the plate list above already makes GOTITA, with an exclamation
		// mark.
		if (letter != 'A')
			Add(pk3, method, std::string("GOTIT") + letter, Icon(16, 3, std::string(1, letter)));
	}
	// The intro's notice: the maker's name brightening frame by frame over its backdrop.
	for (int frame = 1; frame <= 40; frame++)
	{
		char name[16];
		IndexedPicture notice = Blank(320, 200);
		// The grey gets one shade lighter every two frames: frame 1 has shade 15, frame 30 reaches
		// 0, and the maximum holds it at white up to frame 40. Ten letters at scale 4 are 156
		// wide, so the text starts at x = 82.
		Stamp(notice, (320 - StampWidth("QUELVARINE", 4)) / 2, 90, "QUELVARINE", 4,
			Shade(0, std::max(0, 15 - frame / 2)));
		std::snprintf(name, sizeof name, "QVNOTA%02d", frame);
		Add(pk3, method, name, notice);
		std::snprintf(name, sizeof name, "QVNOTB%02d", frame);
		// The backdrop is the same for every frame, but is stored once per frame under its own
		// number.
		Add(pk3, method, name, Plate(320, 200, 10, 12));
	}
}

} // namespace

IndexedPicture MedalPicture(char letter)
{
	// At 32 pixels Icon sets its letter at scale 2.
	return Icon(32, 3, std::string(1, letter));
}

void AddReadablePictures(Pk3Builder &pk3, uint16_t method)
{
	// The three steps share nothing but the archive; their order decides only the order in which
	// the files are added.
	AddFonts(pk3, method);
	AddInputDisplay(pk3, method);
	AddMenuPictures(pk3, method);
}

Bytes EndText()
{
	constexpr int kColumns = 80, kRows = 25;
	// Two bytes per cell, the character and then its colour attribute, 4000 bytes in all.
	Bytes cells(kColumns * kRows * 2);
	const std::string lines[] = {"", "", "", "", "", "", "", "", "", "", "               QUELVARINE", "",
		"               Thanks for racing. See you on the track!"};
	for (int row = 0; row < kRows; row++)
		for (int column = 0; column < kColumns; column++)
		{
			// Rows past the end of the list fall back to its first line, which therefore has to
			// stay empty. Columns past the end of a line become spaces.
			const std::string &line = row < static_cast<int>(std::size(lines)) ? lines[row] : lines[0];
			const char c = column < static_cast<int>(line.size()) ? line[column] : ' ';
			const std::size_t at = static_cast<std::size_t>(row * kColumns + column) * 2;
			cells[at] = static_cast<uint8_t>(c);
			// The low half of the attribute is the text colour and the high half the background,
			// which is the same for both values. Row 10 is the name's place in the list above, so
			// moving the name means changing this number too.
			cells[at + 1] = static_cast<uint8_t>(row == 10 ? 0x1E : 0x17); // yellow or grey on blue
		}
	return cells;
}

} // namespace basedata
