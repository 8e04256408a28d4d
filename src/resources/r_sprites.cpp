// Sprite definitions: the frames and direction pictures of every sprite,
// read from the sprite lumps of each loaded file.
#include "resources/r_sprites.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "math/tables.h"
#include "info/info.h"
#include "resources/r_patchrotation.h"
#include "resources/r_picformats.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

// Null before R_InitSpriteDefs and after R_ResetSpriteDefs; R_AddSpriteDefs does nothing while it
// is null.
spritedefinition_t *sprites;
std::size_t numsprites;
// Frames hold indexes into this block instead of pointers, because the block may move when
// NewCacheEntry grows it.
spritecachedinfo_t *spritecachedinfo;
std::size_t numspritelumps, max_spritelumps;

namespace
{
constexpr int32_t MAXFRAMES = 64;
constexpr int32_t ROT_LEFT = 17, ROT_RIGHT = 18;
// Matches the 0xFF fill in SpriteReader::At, so a freshly set up frame has no picture in any slot.
constexpr uint32_t NOPICTURE = 0xFFFFFFFF;

// The sprite being read: its frames so far, the highest frame and its name.
struct SpriteReader
{
	spriteframeinfo_t frames[MAXFRAMES];
	int32_t filled = 0; // frames below this one are set up (frames are large: set up on first use)

	// Frame i, with every frame up to it set up (all ones: no mode, no pictures).
	spriteframeinfo_t &At(int32_t i)
	{
		// Skipped frames are set up too. With filled at 2 and i at 4, frames 2, 3 and 4 are
		// filled; 2 and 3 keep ROTMODE_NONE until a lump names them, and CheckFrames refuses the
		// sprite if none does.
		if (i >= filled)
		{
			std::memset(&frames[filled], 0xFF, static_cast<std::size_t>(i + 1 - filled) * sizeof *frames);
			filled = i + 1;
		}
		return frames[i];
	}
	int32_t maxframe = -1;
	char name[5] = {};
};

// The rotation of a rotation character: 0-16, 17 left, 18 right; -1 for none.
int32_t RotationIndex(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'G')
		return c - 'A' + 10;
	if (c == 'L')
		return ROT_LEFT;
	if (c == 'R')
		return ROT_RIGHT;
	return -1;
}

// Holds for the numbered rotations 0 to 16 only, such as 12 to 'C'; 17 would come out as 'H', not
// 'L'.
char RotationCharacter(int32_t rotation)
{
	return static_cast<char>(rotation < 10 ? '0' + rotation : 'A' + rotation - 10);
}

void PutSlot(spriteframeinfo_t &frame, int32_t slot, uint32_t picture, uint64_t cacheindex, bool mirrored)
{
	frame.patchlump[slot] = picture;
	frame.cacheindex[slot] = cacheindex;
	// One bit per slot, so slot 7 is 0x0080. The bit is cleared as well as set, since a new frame
	// starts with all bits on and a replaced picture may have been mirrored.
	const uint32_t bit = 1u << slot;
	frame.mirrorbits = static_cast<uint16_t>(mirrored ? frame.mirrorbits | bit : frame.mirrorbits & ~bit);
}

// Works out only the mode; the caller puts the pictures in. Clashes with earlier rotations go to
// the debug log and the new picture still wins.
void InstallSides(SpriteReader &reader, spriteframeinfo_t &frame, int32_t frameindex, bool left)
{
	const char fc = R_SpriteFrameCharacter(frameindex);
	uint8_t mode = frame.rotationmode;
	if (mode == ROTMODE_SINGLE)
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has L/R rotations and a rot = 0 lump\n", reader.name,
			fc);
	else if (mode == ROTMODE_EIGHT)
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has both L/R and 1-8 rotations\n", reader.name, fc);
	else if (mode == ROTMODE_SIXTEEN)
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has both L/R and 1-G rotations\n", reader.name, fc);
	else if (mode == ROTMODE_NONE)
		mode = 0;
	else if (left && (mode & ROTMODE_LEFT))
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has multiple L rotations\n", reader.name, fc);
	else if (!left && (mode & ROTMODE_RIGHT))
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has multiple R rotations\n", reader.name, fc);
	// ROTMODE_NONE is 0 by now. Left at 255 it would already contain both side bits, and a single
	// L would pass for a full L/R pair.
	mode = static_cast<uint8_t>(mode | (left ? ROTMODE_LEFT : ROTMODE_RIGHT));
	// With both sides present the numbered bits are dropped: mode 5 (eight rotations plus left)
	// given an R becomes 13, then 12.
	if ((mode & ROTMODE_LEFTRIGHT) == ROTMODE_LEFTRIGHT)
		mode = ROTMODE_LEFTRIGHT;
	frame.rotationmode = mode;
}

// Rotation 0 fills all 16 slots, L or R fills eight, a number fills one. Later lumps overwrite
// earlier ones, so the order of the lumps decides which picture stays.
void R_InstallSpriteLump(SpriteReader &reader, uint16_t wadnum, uint16_t lump, uint64_t cacheindex, int32_t frameindex,
	int32_t rotation, bool mirrored)
{
	// File number in the upper 16 bits, lump number in the lower: lump 5 of file 2 is 0x00020005.
	const uint32_t picture = static_cast<uint32_t>(wadnum) << 16 | lump;
	const char fc = R_SpriteFrameCharacter(frameindex);
	spriteframeinfo_t &frame = reader.At(frameindex);
	reader.maxframe = std::max(reader.maxframe, frameindex);
	// Clears the ones of a new frame, or the pointers copied from the old definition. Nothing is
	// freed here, because the sprite may still be refused and its old definition goes on using
	// those copies; FreeReplacedRolls frees them later.
	std::memset(frame.rolledpatches, 0, sizeof frame.rolledpatches);
	if (rotation == 0)
	{
		if (frame.rotationmode == ROTMODE_SINGLE)
			CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has multiple rot = 0 lump\n", reader.name, fc);
		else if (frame.rotationmode != ROTMODE_NONE)
			CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has rotations and a rot = 0 lump\n", reader.name,
				fc);
		frame.rotationmode = ROTMODE_SINGLE;
		for (int32_t slot = 0; slot < 16; slot++)
			PutSlot(frame, slot, picture, cacheindex, mirrored);
		return;
	}
	if (rotation == ROT_LEFT || rotation == ROT_RIGHT)
	{
		const bool left = rotation == ROT_LEFT;
		InstallSides(reader, frame, frameindex, left);
		// L covers slots 0-3 and 8-11, R covers 4-7 and 12-15.
		for (int32_t slot = 0; slot < 16; slot++)
			if (((slot & 7) < 4) == left)
				PutSlot(frame, slot, picture, cacheindex, mirrored);
		return;
	}
	const int32_t slot = rotation - 1;
	uint8_t previous = frame.rotationmode;
	if (previous == ROTMODE_SINGLE)
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has 1-8/G rotations and a rot = 0 lump\n", reader.name,
			fc);
	else if (previous == ROTMODE_NONE)
		previous = 0;
	else if (previous & ROTMODE_LEFTRIGHT)
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s frame %c has both L/R and 1-8/G rotations\n", reader.name, fc);
	// A slot above 7 turns the frame to sixteen rotations, and numbered pictures in lower slots
	// then keep it so through the mask. A frame that was single or L/R gives 0 here and becomes
	// eight.
	uint8_t mode = slot > 7 ? ROTMODE_SIXTEEN : static_cast<uint8_t>(previous & 3);
	if (mode == 0)
		mode = ROTMODE_EIGHT;
	// A numbered picture drops the side bit of the half it lands in and keeps the other: over an
	// L/R frame (12), slot 1 gives 1 | 8 = 9. Slots 0 and 4 drop both.
	if (slot != 0 && slot != 4)
	{
		const bool leftside = (slot & 7) >= 4; // slots 4-7 and 12-15 keep the left bit
		mode = static_cast<uint8_t>(mode | (previous & (leftside ? ROTMODE_LEFT : ROTMODE_RIGHT)));
	}
	frame.rotationmode = mode;
	if (frame.patchlump[slot] != NOPICTURE)
		CONS_Debug(DBG_SETUP, "R_InitSprites: Sprite %s: %c%c has two lumps mapped to it\n", reader.name, fc,
			RotationCharacter(rotation));
	PutSlot(frame, slot, picture, cacheindex, mirrored);
}

// The fatal checks of a sprite: at start-up they end the program; for a file
// added while the game runs they are errors, and the sprite keeps its
// earlier definition.
bool Refuse(uint16_t wadnum, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Returns false so that a check can end in "return Refuse(...)". Messages over 255 characters are
// cut.
bool Refuse(uint16_t wadnum, const char *format, ...)
{
	char message[256];
	va_list args;
	va_start(args, format);
	std::vsnprintf(message, sizeof message, format, args);
	va_end(args);
	if (wadfiles[wadnum]->startup)
		I_Error("%s", message);
	CONS_Alert(ALERT_ERROR, "%s\n", message);
	return false;
}

// Width, height, left and top offsets of a picture lump; false when it has none.
bool PictureSize(uint16_t wadnum, uint16_t lump, int16_t size[4])
{
	uint8_t header[8];
	if (W_ReadLumpHeaderPwad(wadnum, lump, header, sizeof header, 0) < sizeof header)
		return false;
	const std::size_t length = W_LumpLengthPwad(wadnum, lump);
	// The signature is the first 8 bytes; the length tells a PNG too short to hold one.
	if (Picture_IsLumpPNG(header, length))
	{
		const auto *png = static_cast<const uint8_t *>(W_CacheLumpNumPwad(wadnum, lump, ZT_CACHE));
		int32_t width = 1, height = 1;
		int16_t top = 0, left = 0;
		if (wadfiles[wadnum]->startup)
			Picture_PNGDimensions(png, &width, &height, &top, &left, length);
		else if (!Picture_PNGDimensionsOrFalse(png, &width, &height, &top, &left, length))
			CONS_Alert(ALERT_WARNING, "%s: libpng could not read this picture; it is drawn as 1 x 1.\n",
				W_CheckNameForNumPwad(wadnum, lump));
		Z_Free(const_cast<uint8_t *>(png));
		size[0] = static_cast<int16_t>(width), size[1] = static_cast<int16_t>(height);
		size[2] = left, size[3] = top;
		return true;
	}
	// Signed 16-bit values, low byte first, built by hand so that the machine's byte order does
	// not matter: 0x40 0x01 is 320, 0xFF 0xFF is -1.
	for (int32_t i = 0; i < 4; i++)
		size[i] = static_cast<int16_t>(header[2 * i] | header[2 * i + 1] << 8);
	return true;
}

// Appends a size and returns its index. Entries of replaced pictures and refused sprites stay
// until R_ResetSpriteDefs, so the indexes held by frames remain valid.
uint64_t NewCacheEntry(const int16_t size[4])
{
	// Room doubles, from 8192 to 16384 and so on. The minimum covers the state after
	// R_ResetSpriteDefs, where doubling 0 would give 0.
	if (numspritelumps >= max_spritelumps)
	{
		max_spritelumps = std::max<std::size_t>(max_spritelumps * 2, 8192);
		spritecachedinfo = static_cast<spritecachedinfo_t *>(
			Z_Realloc(spritecachedinfo, max_spritelumps * sizeof *spritecachedinfo, ZT_STATIC, &spritecachedinfo));
	}
	spritecachedinfo_t &entry = spritecachedinfo[numspritelumps];
	entry.width = size[0] << FRACBITS;
	entry.height = size[1] << FRACBITS;
	entry.leftoffset = size[2] << FRACBITS;
	entry.topoffset = (size[3] + 4) << FRACBITS;
	return numspritelumps++;
}

// Installs one lump; false when it was passed over.
bool ReadSpriteLump(SpriteReader &reader, uint16_t wadnum, uint16_t lump)
{
	// Characters 0-3 name the sprite, 4 and 5 give frame and rotation, and 6 and 7, if present,
	// give a second, mirrored use of the picture. PLAYA2A8 goes plain into slot 1 and mirrored
	// into slot 7 of frame A.
	const char *lumpname = wadfiles[wadnum]->lumps[lump].name;
	const int32_t frame = R_SpriteFrameNumber(lumpname[4]);
	const int32_t rotation = RotationIndex(lumpname[5]);
	if (frame < 0 || rotation < 0)
	{
		CONS_Alert(ALERT_WARNING, "Bad sprite name: %s\n", lumpname);
		return false;
	}
	int16_t size[4];
	// Eight bytes are just the header of a patch, with nothing after it to draw, so such a lump is
	// passed over without a message.
	if (W_LumpLengthPwad(wadnum, lump) <= 8 || !PictureSize(wadnum, lump, size))
		return false;
	const uint64_t cacheindex = NewCacheEntry(size);
	R_InstallSpriteLump(reader, wadnum, lump, cacheindex, frame, rotation, false);
	// Both uses share one cache entry, since the size belongs to the lump. A bad second pair is
	// reported, but the lump still counts as installed.
	if (lumpname[6])
	{
		const int32_t frame2 = R_SpriteFrameNumber(lumpname[6]);
		const int32_t rotation2 = RotationIndex(lumpname[7]);
		if (frame2 < 0 || rotation2 < 0)
			CONS_Alert(ALERT_WARNING, "Bad sprite name: %s\n", lumpname);
		else
			R_InstallSpriteLump(reader, wadnum, lump, cacheindex, frame2, rotation2, true);
	}
	return true;
}

bool SlotsFilled(const spriteframeinfo_t &frame, int32_t count)
{
	return std::none_of(frame.patchlump, frame.patchlump + count, [](uint32_t p) { return p == NOPICTURE; });
}

// Runs before the definition is touched, so a refusal leaves it whole. Frames copied from an
// earlier file count too and can supply directions the new file lacks.
bool CheckFrames(const SpriteReader &reader, uint16_t wadnum)
{
	for (int32_t index = 0; index <= reader.maxframe; index++)
	{
		const spriteframeinfo_t &frame = reader.frames[index];
		const char fc = R_SpriteFrameCharacter(index);
		switch (frame.rotationmode)
		{
		case ROTMODE_NONE:
			return Refuse(wadnum, "R_AddSingleSpriteDef: No patches found for %.4s frame %c", reader.name, fc);
		case ROTMODE_SINGLE: break;
		case ROTMODE_LEFTRIGHT:
			// This mode is set only once both sides have come, and each fills its whole half, so
			// one slot per half stands for the rest.
			if (frame.patchlump[2] == NOPICTURE || frame.patchlump[6] == NOPICTURE)
				return Refuse(wadnum, "R_AddSingleSpriteDef: Sprite %.4s frame %c is missing rotations (L-R mode)",
					reader.name, fc);
			break;
		default:
		{
			// A mode with one side bit lands here too: a lone L in a new frame leaves slots 4-7
			// empty and is refused. A full set of eight that gains only slot 8 now needs all 16.
			const bool sixteen = frame.rotationmode & ROTMODE_SIXTEEN;
			if (!SlotsFilled(frame, sixteen ? 16 : 8))
				return Refuse(wadnum, "R_AddSingleSpriteDef: Sprite %.4s frame %c is missing rotations (1-%c mode)",
					reader.name, fc, sixteen ? 'G' : '8');
		}
		}
	}
	return true;
}

// A frame a lump of the new file replaced starts without rolled copies: the
// copies of the picture it had go now.
void FreeReplacedRolls(spritedefinition_t &definition, const SpriteReader &reader)
{
	const uint64_t kept = std::min<uint64_t>(definition.numframes, MAXFRAMES);
	for (uint64_t f = 0; f < kept; f++)
	{
		spriteframeinfo_t &frame = definition.framelist[f];
		// Untouched frames are byte copies and compare equal; a replaced frame has null pointers
		// and differs if the old one had copies. This must run while the definition still holds
		// its old list.
		if (std::memcmp(frame.rolledpatches, reader.frames[f].rolledpatches, sizeof frame.rolledpatches) != 0)
			Patch_FreeRotatedSprites(&frame);
	}
}

// Reads a sprite from the given lumps of one file (all named after it).
bool AddSpriteFromLumps(const char *name, spritedefinition_t *definition, uint16_t wadnum, const uint16_t *lumps,
	std::size_t count)
{
	if (count == 0)
		return false;
	// One shared buffer, so calls must not overlap. Resetting filled is enough to discard the last
	// sprite, as At sets each frame up again on first use.
	static SpriteReader reader;
	reader.filled = 0;
	reader.maxframe = -1;
	std::memcpy(reader.name, name, 4);
	// Starting from a copy lets a refused sprite keep its old frames. As maxframe begins at the
	// last kept frame, a file that brings only the first frame does not shorten the sprite.
	if (definition->numframes)
	{
		const std::size_t kept = std::min<std::size_t>(definition->numframes, MAXFRAMES);
		std::memcpy(reader.frames, definition->framelist, kept * sizeof *reader.frames);
		reader.maxframe = static_cast<int32_t>(kept) - 1;
		reader.filled = static_cast<int32_t>(kept);
	}
	int32_t installed = 0;
	for (std::size_t i = 0; i < count; i++)
		installed += ReadSpriteLump(reader, wadnum, lumps[i]);
	if (reader.maxframe < 0 || installed == 0 || !CheckFrames(reader, wadnum))
		return false;
	FreeReplacedRolls(*definition, reader);
	const uint64_t numframes = static_cast<uint64_t>(reader.maxframe) + 1;
	if (definition->numframes != numframes)
	{
		Z_Free(definition->framelist);
		definition->framelist = static_cast<spriteframeinfo_t *>(
			Z_Malloc(numframes * sizeof *reader.frames, ZT_STATIC, nullptr));
	}
	definition->numframes = numframes;
	// The pointers to rolled copies of untouched frames move along with the frames, so the
	// definition goes on owning them.
	std::memcpy(definition->framelist, reader.frames, numframes * sizeof *reader.frames);
	return true;
}

// Letter case counts. The value depends on the machine's byte order, which does no harm because
// both sides of the lookup use this function.
uint32_t NameKey(const char *name)
{
	uint32_t key;
	std::memcpy(&key, name, 4);
	return key;
}

} // namespace

bool R_AddSingleSpriteDef(const char *name, spritedefinition_t *definition, uint16_t wadnum, uint16_t startlump,
	uint16_t endlump)
{
	if (wadnum >= numwadfiles || !wadfiles[wadnum])
		return false;
	const uint16_t end = std::min(endlump, wadfiles[wadnum]->numlumps);
	std::vector<uint16_t> lumps;
	for (uint16_t lump = startlump; lump < end; lump++)
		if (std::memcmp(wadfiles[wadnum]->lumps[lump].name, name, 4) == 0)
			lumps.push_back(lump);
	return AddSpriteFromLumps(name, definition, wadnum, lumps.data(), lumps.size());
}

void R_FreeSpriteDef(spritedefinition_t *definition)
{
	// The rolled copies are reached through the frames, so they must go before the list does.
	for (uint64_t f = 0; f < definition->numframes; f++)
		Patch_FreeRotatedSprites(&definition->framelist[f]);
	Z_Free(definition->framelist);
	definition->framelist = nullptr;
	definition->numframes = 0;
}

namespace
{

// The sprite lumps of a file: false when it has none.
bool SpriteRange(uint16_t wadnum, uint16_t *start, uint16_t *end)
{
	const resourcefile_t *file = wadfiles[wadnum];
	if (file->type == RET_PK3)
	{
		*start = W_CheckNumForFolderStartPK3("Sprites/", wadnum, 0);
		*end = W_CheckNumForFolderEndPK3("Sprites/", wadnum, *start);
	}
	else if (file->type == RET_WAD)
	{
		*start = W_CheckNumForMarkerStartPwad("S_START", wadnum, 0);
		if (*start == INT16_MAX)
			*start = W_CheckNumForMarkerStartPwad("SS_START", wadnum, 0);
		if (*start == INT16_MAX)
		{
			// A file with an S_SKIN lump but no sprite markers is not reported as lacking sprites.
			if (W_CheckNumForNamePwad("S_SKIN", wadnum, 0) == INT16_MAX)
				CONS_Debug(DBG_SETUP, "no sprites in pwad %d\n", wadnum);
			return false;
		}
		*end = W_CheckNumForNamePwad("S_END", wadnum, *start);
		// Either end name is accepted after either start name. The search begins at the start
		// marker, so an end marker before it is not taken.
		if (*end == INT16_MAX)
			*end = W_CheckNumForNamePwad("SS_END", wadnum, *start);
	}
	else
		return false;
	if (*end == INT16_MAX || *end <= *start)
	{
		CONS_Debug(DBG_SETUP, "no sprites in pwad %d\n", wadnum);
		return false;
	}
	return true;
}

// The result points into path and lasts only as long as that string; "addons/x.wad" gives "x.wad".
const char *FileNameOnly(const std::string &path)
{
	const std::size_t slash = path.find_last_of("/\\");
	return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

// One pass over the file's lumps groups them by their first four letters, so
// each sprite reads only its own lumps.
void R_AddSpriteDefs(uint16_t wadnum)
{
	if (wadnum >= numwadfiles || !wadfiles[wadnum] || !sprites)
		return;
	uint16_t start = 0, end = 0;
	if (!SpriteRange(wadnum, &start, &end))
		return;
	end = std::min(end, wadfiles[wadnum]->numlumps);
	std::unordered_map<uint32_t, std::vector<uint16_t>> byname;
	for (uint16_t lump = start; lump < end; lump++)
		byname[NameKey(wadfiles[wadnum]->lumps[lump].name)].push_back(lump);
	int32_t added = 0;
	for (std::size_t i = 0; i < numsprites; i++)
	{
		spritedefinition_t *definition = &sprites[i];
		// The fifth byte of a name limits the files that may supply it: 0 sets no limit, 3 admits
		// files 0 to 2 and shuts out 3 and up.
		const uint8_t bound = static_cast<uint8_t>(sprnames[i][4]);
		if (bound && bound <= wadnum)
			continue;
		const auto found = byname.find(NameKey(sprnames[i]));
		if (found == byname.end() ||
			!AddSpriteFromLumps(sprnames[i], definition, wadnum, found->second.data(), found->second.size()))
			continue;
		added++;
		CONS_Debug(DBG_SETUP, "sprite %.4s set in pwad %d\n", sprnames[i], wadnum);
	}
	CONS_Printf("%s added %d frames in %s sprites\n", FileNameOnly(wadfiles[wadnum]->filename), end - start,
		sizeu1(static_cast<std::size_t>(added)));
}

void R_ResetSpriteDefs()
{
	for (std::size_t i = 0; sprites && i < numsprites; i++)
		R_FreeSpriteDef(&sprites[i]);
	Z_Free(sprites);
	sprites = nullptr;
	numsprites = 0;
	Z_Free(spritecachedinfo);
	spritecachedinfo = nullptr;
	numspritelumps = max_spritelumps = 0;
}

void R_InitSpriteDefs()
{
	max_spritelumps = 8192;
	spritecachedinfo = static_cast<spritecachedinfo_t *>(
		Z_Malloc(max_spritelumps * sizeof *spritecachedinfo, ZT_STATIC, &spritecachedinfo));
	// The count also serves as the end of the sprite numbers, so the used names must stand first,
	// with no empty entry between them.
	numsprites = static_cast<std::size_t>(
		std::count_if(std::begin(sprnames), std::begin(sprnames) + NUMSPRITES, [](const char *n) { return n[0]; }));
	if (numsprites == 0)
		I_Error("R_AddSpriteDefs: no sprites in namelist\n");
	// Zeroed memory is an empty definition, which AddSpriteFromLumps relies on to tell a new
	// sprite from one it must extend.
	sprites = static_cast<spritedefinition_t *>(Z_Calloc(numsprites * sizeof *sprites, ZT_STATIC, nullptr));
	for (uint16_t wadnum = 0; wadnum < numwadfiles; wadnum++)
		R_AddSpriteDefs(wadnum);
}
