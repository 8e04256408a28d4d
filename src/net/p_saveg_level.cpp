// The level blocks of the network save: what changed in the map since it was
// loaded (sectors, lines and sides against their spawn copies), the
// polyobjects, the item respawn queue, sky, weather, the extra colormaps the
// save refers to, the tube waypoints, and each track waypoint's object. The
// joining machine has loaded the same map, so only differences travel; every
// index read is checked against the map it loaded.
#include <cstring>
#include <string>
#include <utility>

#include "console/console.h"
#include "core/savebuffer.h"
#include "core/z_zone.h"
#include "net/p_saveg_local.h"
#include "playsim/p_mobj.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace netsave
{
// Shared by both directions. While saving, ColormapPosition collects the distinct values here
// until ArchiveSpecials writes them out and empties the list; while loading, ReadColormaps fills
// it for as long as it takes to settle the pending slots.
std::vector<netcolormap_t> colormaps;
// Slots that wait for a colormap. The sectors are read before the list of colormaps, so a position
// cannot be turned into a pointer at once; each slot must stay valid until ReadColormaps fills it.
std::vector<pendingcolormap_t> pendingcolormaps;

// Gives a colormap its place in the list that the save carries, adding it when its values are new.
// Whoever asks for a position must run before ArchiveSpecials writes the list, or the number
// written refers to nothing.
uint32_t ColormapPosition(const customcolormap_t *colormap)
{
	const netcolormap_t values = netsavehooks.colormap_values(colormap);
	// The comparison is by value, not by pointer, so two colormaps with equal values share one
	// position and the list holds no duplicates. The first one added gets 0, the next different
	// one 1.
	for (std::size_t i = 0; i < colormaps.size(); i++)
		if (colormaps[i] == values)
			return static_cast<uint32_t>(i);
	colormaps.push_back(values);
	return static_cast<uint32_t>(colormaps.size() - 1);
}

// A save refers to no more colormaps than the map has places for them.
uint32_t ColormapBound()
{
	std::size_t ffloors = 0;
	for (std::size_t i = 0; i < numsectors; i++)
		for (const ffloor_t *rover = sectors[i].ffloors; rover; rover = rover->next)
			ffloors++;
	// Used as an exclusive limit: with 100 sectors and 20 3D floors it is 320, so position 319
	// passes and 320 is refused.
	return static_cast<uint32_t>(3 * numsectors + ffloors);
}

// Texts and arguments of sectors, lines and objects -----------------------------------

bool SameText(const char *a, const char *b)
{
	// Null and the empty string count as the same text. WriteTexts saves both as length 0 and
	// ReadTexts brings both back as null, so a difference between them could not travel anyway.
	const bool hasa = a && *a, hasb = b && *b;
	return hasa == hasb && (!hasa || std::strcmp(a, b) == 0);
}

bool SameTexts(char *const *a, char *const *b)
{
	return SameText(a[0], b[0]) && SameText(a[1], b[1]);
}

// Each of the two texts goes as a 32-bit length and then its bytes without a terminator; ReadTexts
// puts the terminator back.
void WriteTexts(savebuffer_t *save, char *const *texts)
{
	for (int32_t i = 0; i < 2; i++)
	{
		const std::size_t length = texts[i] ? std::strlen(texts[i]) : 0;
		P_WriteU32(save, static_cast<uint32_t>(length));
		P_WriteBytes(save, texts[i], length);
	}
}

// Replaces both texts of the owner. Where the owner has a spawn copy, its texts are passed as
// spawned so that pointers shared with it are left alone; null means there is no such copy.
bool ReadTexts(savebuffer_t *save, char **texts, char *const *spawned)
{
	for (int32_t i = 0; i < 2; i++)
	{
		const uint32_t length = P_ReadU32(save);
		// Checked before anything is allocated, so a bad length can neither ask for a huge block
		// nor run past the save. The comma expression marks the save as failed and returns false.
		if (length > P_SaveBufferRemaining(save))
			return save->failed = true, false;
		// A live text may still be the very pointer the spawn copy holds. Freeing it would leave
		// the spawn copy dangling, and later comparisons against spawn read that copy.
		if (texts[i] && (!spawned || texts[i] != spawned[i]))
			Z_Free(texts[i]);
		// Cleared before the length test, so a saved empty text removes the old one instead of
		// leaving a freed pointer behind.
		texts[i] = nullptr;
		if (!length)
			continue;
		texts[i] = static_cast<char *>(Z_Malloc(length + 1, ZT_LEVEL, nullptr));
		P_ReadBytes(save, texts[i], length);
		texts[i][length] = '\0';
	}
	return !save->failed;
}

// The count is not written: both machines must agree on kNumArgs, or all that follows is read out
// of step.
void WriteArgs(savebuffer_t *save, const int32_t *args)
{
	for (int32_t i = 0; i < kNumArgs; i++)
		P_WriteI32(save, args[i]);
}

void ReadArgs(savebuffer_t *save, int32_t *args)
{
	for (int32_t i = 0; i < kNumArgs; i++)
		args[i] = P_ReadI32(save);
}

bool SameArgs(const int32_t *a, const int32_t *b)
{
	return std::memcmp(a, b, sizeof(int32_t) * kNumArgs) == 0;
}

// Notes that a slot wants the colormap at this position. It does not mark the save as failed when
// it refuses; the caller has to do that, as ReadSector does.
bool PendColormap(customcolormap_t **slot, uint32_t position)
{
	if (position >= ColormapBound())
	{
		CONS_Alert(ALERT_ERROR, "Colormap %u from server is too high for sectors %s\n", position,
			std::to_string(numsectors).c_str());
		return false;
	}
	pendingcolormaps.push_back({slot, position});
	return true;
}
} // namespace netsave

namespace
{
using namespace netsave;

// Ends the sector, line and 3D-floor records. It stands where the next index would, so 0xFFFF can
// never be the index of a real record.
constexpr uint16_t kEndOfRecords = 0xFFFF;
constexpr uint32_t kEndOfQueue = 0xFFFFFFFF;

// Sectors --------------------------------------------------------------------------

// The five difference bytes of a sector, chained by their top bits.
struct sectordiff_t
{
	// Zeroed at the start, since SectorDiff only ever sets bits in them.
	uint8_t d[5] = {};
};

// The same bit values are used again for each byte, so a constant means something only against its
// own byte: 0x01 is the floor height in d[0], the floor x offset in d[1] and the damage type in
// d[3].
enum : uint8_t
{
	SD_FLOORHT = 0x01,
	SD_CEILHT = 0x02,
	SD_FLOORPIC = 0x04,
	SD_CEILPIC = 0x08,
	SD_LIGHT = 0x10,
	SD_SPECIAL = 0x20,
	// The first byte chains with 0x40, because its top bit is taken by the 3D floors. The later
	// bytes chain with 0x80, which is why ReadSector treats the first step apart.
	SD_DIFF2 = 0x40,
	SD_FFLOORS = 0x80,
	// second byte
	SD_FXOFFS = 0x01,
	SD_FYOFFS = 0x02,
	SD_CXOFFS = 0x04,
	SD_CYOFFS = 0x08,
	SD_FLOORANG = 0x10,
	SD_CEILANG = 0x20,
	SD_TAGLIST = 0x40,
	SD_DIFF3 = 0x80,
	// third byte
	SD_COLORMAP = 0x02,
	SD_CRUMBLESTATE = 0x04,
	SD_FLOORLIGHT = 0x08,
	SD_CEILLIGHT = 0x10,
	SD_FLAG = 0x20,
	SD_SPECIALFLAG = 0x40,
	SD_DIFF4 = 0x80,
	// fourth byte
	SD_DAMAGETYPE = 0x01,
	SD_TRIGGERTAG = 0x02,
	SD_TRIGGERER = 0x04,
	SD_GRAVITY = 0x08,
	SD_ACTION = 0x10,
	SD_ARGS = 0x20,
	SD_STRINGARGS = 0x40,
	SD_DIFF5 = 0x80,
	// fifth byte
	SD_ACTIVATION = 0x01,
	SD_BOTCONTROLLER = 0x02,
};

bool SameTags(const tagset_t &a, const tagset_t &b)
{
	// The count is compared first, so memcmp never runs over the shorter array, and two empty sets
	// are equal whatever their pointers hold.
	return a.count == b.count && (!a.count || std::memcmp(a.tags, b.tags, sizeof(mtag_t) * a.count) == 0);
}

// A 3D floor carries its own spawn values, so it is compared with itself and not with the spawn
// copy of the sector.
bool FFloorChanged(const ffloor_t *rover)
{
	return rover->fofflags != rover->spawnflags || rover->alpha != rover->spawnalpha;
}

// Compares a live sector with its spawn copy and sets one bit for each field to send. WriteSector
// and ReadSector follow these bits, so a new field needs a bit here and a matching step, in the
// same place, in both.
sectordiff_t SectorDiff(const sector_t &ss, const sector_t &spawn)
{
	sectordiff_t diff;
	uint8_t *d = diff.d;
	d[0] |= ss.floorheight != spawn.floorheight ? SD_FLOORHT : 0;
	d[0] |= ss.ceilingheight != spawn.ceilingheight ? SD_CEILHT : 0;
	d[0] |= ss.floorpic != spawn.floorpic ? SD_FLOORPIC : 0;
	d[0] |= ss.ceilingpic != spawn.ceilingpic ? SD_CEILPIC : 0;
	d[0] |= ss.lightlevel != spawn.lightlevel ? SD_LIGHT : 0;
	d[0] |= ss.special != spawn.special ? SD_SPECIAL : 0;
	for (const ffloor_t *rover = ss.ffloors; rover; rover = rover->next)
		if (FFloorChanged(rover))
			d[0] |= SD_FFLOORS;
	d[1] |= ss.floorxoffset != spawn.floorxoffset ? SD_FXOFFS : 0;
	d[1] |= ss.flooryoffset != spawn.flooryoffset ? SD_FYOFFS : 0;
	d[1] |= ss.ceilingxoffset != spawn.ceilingxoffset ? SD_CXOFFS : 0;
	d[1] |= ss.ceilingyoffset != spawn.ceilingyoffset ? SD_CYOFFS : 0;
	d[1] |= ss.floorangle != spawn.floorangle ? SD_FLOORANG : 0;
	d[1] |= ss.ceilingangle != spawn.ceilingangle ? SD_CEILANG : 0;
	d[1] |= !SameTags(ss.taglist, spawn.taglist) ? SD_TAGLIST : 0;
	d[2] |= ss.colormap != spawn.colormap ? SD_COLORMAP : 0;
	// Tested against zero rather than the spawn copy: any crumble state that is not zero is sent.
	d[2] |= ss.crumblestate ? SD_CRUMBLESTATE : 0;
	d[2] |= ss.floorlightlevel != spawn.floorlightlevel || ss.floorlightabsolute != spawn.floorlightabsolute
		? SD_FLOORLIGHT
		: 0;
	d[2] |= ss.ceilinglightlevel != spawn.ceilinglightlevel || ss.ceilinglightabsolute != spawn.ceilinglightabsolute
		? SD_CEILLIGHT
		: 0;
	d[2] |= ss.flags != spawn.flags ? SD_FLAG : 0;
	d[2] |= ss.specialflags != spawn.specialflags ? SD_SPECIALFLAG : 0;
	d[3] |= ss.damagetype != spawn.damagetype ? SD_DAMAGETYPE : 0;
	d[3] |= ss.triggertag != spawn.triggertag ? SD_TRIGGERTAG : 0;
	d[3] |= ss.triggerer != spawn.triggerer ? SD_TRIGGERER : 0;
	d[3] |= ss.gravity != spawn.gravity ? SD_GRAVITY : 0;
	d[3] |= ss.action != spawn.action ? SD_ACTION : 0;
	d[3] |= !SameArgs(ss.args, spawn.args) ? SD_ARGS : 0;
	d[3] |= !SameTexts(ss.stringargs, spawn.stringargs) ? SD_STRINGARGS : 0;
	d[4] |= ss.activation != spawn.activation ? SD_ACTIVATION : 0;
	const botcontroller_t &bc = ss.botController, &sbc = spawn.botController;
	d[4] |= bc.trick != sbc.trick || bc.flags != sbc.flags || bc.forceangle != sbc.forceangle ? SD_BOTCONTROLLER : 0;
	// The chaining bits say that the next byte is there.
	d[3] |= d[4] ? SD_DIFF5 : 0;
	// The chaining runs from the last byte to the first, so that a change in a late byte pulls in
	// all those before it. If only the activation changed, d[4] is 0x01, d[3], d[2] and d[1]
	// become 0x80 and d[0] becomes 0x40. In the other order the early bytes would miss it.
	d[2] |= d[3] ? SD_DIFF4 : 0;
	d[1] |= d[2] ? SD_DIFF3 : 0;
	d[0] |= d[1] ? SD_DIFF2 : 0;
	return diff;
}

// Flats travel by name, since the index is a place in this machine's levelflats table. The name
// takes a fixed eight bytes padded with zeros; an index outside the table sends eight zero bytes.
void WriteFlat(savebuffer_t *save, int32_t pic)
{
	char name[8] = {};
	// strnlen stops at eight, because a name that fills the whole field need not have a terminator
	// within it.
	if (pic >= 0 && static_cast<std::size_t>(pic) < numlevelflats)
		std::memcpy(name, levelflats[pic].name, strnlen(levelflats[pic].name, sizeof name));
	P_WriteBytes(save, name, sizeof name);
}

int32_t ReadFlat(savebuffer_t *save)
{
	// One byte more than is read, so that a name of full length is still terminated.
	char name[9] = {};
	P_ReadBytes(save, name, 8);
	return static_cast<int32_t>(P_AddLevelFlatRuntime(name));
}

void WriteFFloors(savebuffer_t *save, const sector_t &ss)
{
	// Counts every 3D floor of the list, the unchanged ones too, so that the reader can find the
	// floor by walking. If only the third of four changed, the block is index 2, its difference
	// byte, the changed fields and the end mark.
	uint16_t index = 0;
	for (const ffloor_t *rover = ss.ffloors; rover; rover = rover->next, index++)
	{
		if (!FFloorChanged(rover))
			continue;
		const uint8_t fdiff = (rover->fofflags != rover->spawnflags ? 1 : 0) |
			(rover->alpha != rover->spawnalpha ? 2 : 0);
		P_WriteU16(save, index);
		P_WriteU8(save, fdiff);
		if (fdiff & 1)
			P_WriteU32(save, rover->fofflags);
		if (fdiff & 2)
			P_WriteI16(save, static_cast<int16_t>(rover->alpha));
	}
	P_WriteU16(save, kEndOfRecords);
}

// Writes the index, the difference bytes in use and then the fields in a fixed order. ReadSector
// reads them in the same order with nothing in between to tell them apart, so moving a field here
// means moving it there as well.
void WriteSector(savebuffer_t *save, std::size_t index, const sector_t &ss, const sectordiff_t &diff)
{
	const uint8_t *d = diff.d;
	P_WriteU16(save, static_cast<uint16_t>(index));
	P_WriteU8(save, d[0]);
	// Stopping at the first zero byte is enough: through the chaining, a zero byte means that
	// those after it are zero too.
	for (int32_t i = 1; i < 5 && d[i]; i++)
		P_WriteU8(save, d[i]);
	if (d[0] & SD_FLOORHT)
		P_WriteI32(save, ss.floorheight);
	if (d[0] & SD_CEILHT)
		P_WriteI32(save, ss.ceilingheight);
	if (d[0] & SD_FLOORPIC)
		WriteFlat(save, ss.floorpic);
	if (d[0] & SD_CEILPIC)
		WriteFlat(save, ss.ceilingpic);
	if (d[0] & SD_LIGHT)
		P_WriteI16(save, ss.lightlevel);
	if (d[0] & SD_SPECIAL)
		P_WriteI16(save, ss.special);
	if (d[1] & SD_FXOFFS)
		P_WriteI32(save, ss.floorxoffset);
	if (d[1] & SD_FYOFFS)
		P_WriteI32(save, ss.flooryoffset);
	if (d[1] & SD_CXOFFS)
		P_WriteI32(save, ss.ceilingxoffset);
	if (d[1] & SD_CYOFFS)
		P_WriteI32(save, ss.ceilingyoffset);
	if (d[1] & SD_FLOORANG)
		P_WriteU32(save, ss.floorangle);
	if (d[1] & SD_CEILANG)
		P_WriteU32(save, ss.ceilingangle);
	if (d[1] & SD_TAGLIST)
	{
		// The count goes out as 32 bits although it is held in 16; ReadTags refuses one that does
		// not fit back.
		P_WriteU32(save, ss.taglist.count);
		for (uint16_t i = 0; i < ss.taglist.count; i++)
			P_WriteI16(save, ss.taglist.tags[i]);
	}
	if (d[2] & SD_COLORMAP)
		P_WriteU32(save, ColormapPosition(ss.colormap));
	if (d[2] & SD_CRUMBLESTATE)
		P_WriteI32(save, ss.crumblestate);
	if (d[2] & SD_FLOORLIGHT)
	{
		P_WriteI16(save, ss.floorlightlevel);
		P_WriteU8(save, static_cast<uint8_t>(ss.floorlightabsolute));
	}
	if (d[2] & SD_CEILLIGHT)
	{
		P_WriteI16(save, ss.ceilinglightlevel);
		P_WriteU8(save, static_cast<uint8_t>(ss.ceilinglightabsolute));
	}
	if (d[2] & SD_FLAG)
		P_WriteU32(save, ss.flags);
	if (d[2] & SD_SPECIALFLAG)
		P_WriteU32(save, ss.specialflags);
	if (d[3] & SD_DAMAGETYPE)
		P_WriteU8(save, ss.damagetype);
	if (d[3] & SD_TRIGGERTAG)
		P_WriteI16(save, ss.triggertag);
	if (d[3] & SD_TRIGGERER)
		P_WriteU8(save, ss.triggerer);
	if (d[3] & SD_GRAVITY)
		P_WriteI32(save, ss.gravity);
	if (d[3] & SD_ACTION)
		P_WriteI16(save, ss.action);
	if (d[3] & SD_ARGS)
		WriteArgs(save, ss.args);
	if (d[3] & SD_STRINGARGS)
		WriteTexts(save, ss.stringargs);
	if (d[4] & SD_ACTIVATION)
		P_WriteU32(save, ss.activation);
	if (d[4] & SD_BOTCONTROLLER)
	{
		P_WriteU8(save, ss.botController.trick);
		P_WriteU32(save, ss.botController.flags);
		P_WriteU32(save, ss.botController.forceangle);
	}
	// The 3D floors come last although their bit is in the first byte. ReadSector keeps to the
	// same place.
	if (d[0] & SD_FFLOORS)
		WriteFFloors(save, ss);
}

// The sector's tags replaced, and its tag groups with them.
bool ReadTags(savebuffer_t *save, std::size_t index, sector_t &ss)
{
	const uint32_t count = P_ReadU32(save);
	// Each tag takes two bytes in the save, so 3 tags need 6 bytes to be left. Widening the count
	// before the product keeps it from wrapping where size_t is 64 bits.
	if (count > UINT16_MAX || std::size_t{count} * 2 > P_SaveBufferRemaining(save))
		return save->failed = true, false;
	// The old tags must leave their groups while the old array and count are still there;
	// afterwards nothing would tell which groups hold this sector.
	for (uint16_t i = 0; i < ss.taglist.count; i++)
		Taggroup_Remove(tags_sectors, ss.taglist.tags[i], index);
	if (count != ss.taglist.count)
	{
		// The spawn copy holds its own array; the live one is the sector's.
		ss.taglist.tags = count ? static_cast<mtag_t *>(Z_Malloc(sizeof(mtag_t) * count, ZT_LEVEL, nullptr)) : nullptr;
		ss.taglist.count = static_cast<uint16_t>(count);
	}
	for (uint16_t i = 0; i < ss.taglist.count; i++)
	{
		ss.taglist.tags[i] = P_ReadI16(save);
		Taggroup_Add(tags_sectors, ss.taglist.tags[i], index);
	}
	return !save->failed;
}

// 3D-floor records: indices increasing along the sector's list, never past its end.
bool ReadFFloors(savebuffer_t *save, sector_t &ss)
{
	if (!ss.ffloors)
		return Refuse(save, "Sector does not have any ffloors!\n");
	ffloor_t *rover = ss.ffloors;
	// Kept across the records together with rover, so the whole list is walked only once.
	uint16_t at = 0;
	for (uint16_t index = P_ReadU16(save); index != kEndOfRecords && !save->failed; index = P_ReadU16(save))
	{
		while (rover && at < index)
			rover = rover->next, at++;
		// With three floors, index 3 runs off the list and leaves rover null. Index 1 after index
		// 2 finds at already past it. Both refuse the save.
		if (!rover || at != index)
			return Refuse(save, "Bad $$$.sav: 3D floor index out of range\n");
		const uint8_t fdiff = P_ReadU8(save);
		if (fdiff & 1)
			rover->fofflags = P_ReadU32(save);
		if (fdiff & 2)
			rover->alpha = P_ReadI16(save);
	}
	return !save->failed;
}

// Applies one sector record to the live sector. A field without its bit keeps the value it has,
// and a record refused halfway leaves the earlier fields changed, so the caller must give up the
// load on false.
bool ReadSector(savebuffer_t *save, std::size_t index)
{
	sector_t &ss = sectors[index];
	const sector_t &spawn = spawnsectors[index];
	// Bytes that are not in the save stay zero, so all the tests on them below fail and nothing is
	// read for them.
	uint8_t d[5] = {P_ReadU8(save)};
	if (d[0] & SD_DIFF2)
		d[1] = P_ReadU8(save);
	// Goes on only while the byte before has its top bit set. A d[1] that was never read is zero
	// and stops the loop at once.
	for (int32_t i = 2; i < 5 && (d[i - 1] & 0x80); i++)
		d[i] = P_ReadU8(save);
	if (d[0] & SD_FLOORHT)
		ss.floorheight = P_ReadI32(save);
	if (d[0] & SD_CEILHT)
		ss.ceilingheight = P_ReadI32(save);
	if (d[0] & SD_FLOORPIC)
		ss.floorpic = ReadFlat(save);
	if (d[0] & SD_CEILPIC)
		ss.ceilingpic = ReadFlat(save);
	if (d[0] & SD_LIGHT)
		ss.lightlevel = P_ReadI16(save);
	if (d[0] & SD_SPECIAL)
		ss.special = P_ReadI16(save);
	if (d[1] & SD_FXOFFS)
		ss.floorxoffset = P_ReadI32(save);
	if (d[1] & SD_FYOFFS)
		ss.flooryoffset = P_ReadI32(save);
	if (d[1] & SD_CXOFFS)
		ss.ceilingxoffset = P_ReadI32(save);
	if (d[1] & SD_CYOFFS)
		ss.ceilingyoffset = P_ReadI32(save);
	if (d[1] & SD_FLOORANG)
		ss.floorangle = P_ReadU32(save);
	if (d[1] & SD_CEILANG)
		ss.ceilingangle = P_ReadU32(save);
	if ((d[1] & SD_TAGLIST) && !ReadTags(save, index, ss))
		return false;
	// Only the position is known here; ss.colormap keeps its old value until ReadColormaps has the
	// list.
	if ((d[2] & SD_COLORMAP) && !PendColormap(&ss.colormap, P_ReadU32(save)))
		return save->failed = true, false;
	if (d[2] & SD_CRUMBLESTATE)
		ss.crumblestate = P_ReadI32(save);
	if (d[2] & SD_FLOORLIGHT)
	{
		ss.floorlightlevel = P_ReadI16(save);
		ss.floorlightabsolute = P_ReadU8(save);
	}
	if (d[2] & SD_CEILLIGHT)
	{
		ss.ceilinglightlevel = P_ReadI16(save);
		ss.ceilinglightabsolute = P_ReadU8(save);
	}
	if (d[2] & SD_FLAG)
		ss.flags = P_ReadU32(save);
	if (d[2] & SD_SPECIALFLAG)
		ss.specialflags = P_ReadU32(save);
	if (d[3] & SD_DAMAGETYPE)
		ss.damagetype = P_ReadU8(save);
	if (d[3] & SD_TRIGGERTAG)
		ss.triggertag = P_ReadI16(save);
	if (d[3] & SD_TRIGGERER)
		ss.triggerer = P_ReadU8(save);
	if (d[3] & SD_GRAVITY)
		ss.gravity = P_ReadI32(save);
	if (d[3] & SD_ACTION)
		ss.action = P_ReadI16(save);
	if (d[3] & SD_ARGS)
		ReadArgs(save, ss.args);
	// The spawn texts go along so that a pointer shared with the spawn copy is not freed.
	if ((d[3] & SD_STRINGARGS) && !ReadTexts(save, ss.stringargs, spawn.stringargs))
		return false;
	if (d[4] & SD_ACTIVATION)
		ss.activation = P_ReadU32(save);
	if (d[4] & SD_BOTCONTROLLER)
	{
		ss.botController.trick = P_ReadU8(save);
		ss.botController.flags = P_ReadU32(save);
		ss.botController.forceangle = P_ReadU32(save);
	}
	if ((d[0] & SD_FFLOORS) && !ReadFFloors(save, ss))
		return false;
	return !save->failed;
}

// Lines and sides ------------------------------------------------------------------

enum : uint8_t
{
	// As with the sectors, a bit belongs to its own byte. Here all chaining uses the top bit, as
	// the first byte has it free.
	LD_FLAG = 0x01,
	LD_SPECIAL = 0x02,
	LD_CLLCOUNT = 0x04,
	LD_S1TEXOFF = 0x08,
	LD_S1TOPTEX = 0x10,
	LD_S1BOTTEX = 0x20,
	LD_S1MIDTEX = 0x40,
	LD_DIFF2 = 0x80,
	// second byte
	LD_S2TEXOFF = 0x01,
	LD_S2TOPTEX = 0x02,
	LD_S2BOTTEX = 0x04,
	LD_S2MIDTEX = 0x08,
	LD_ARGS = 0x10,
	LD_STRINGARGS = 0x20,
	LD_EXECUTORDELAY = 0x40,
	LD_DIFF3 = 0x80,
	// third byte
	LD_ACTIVATION = 0x01,
	LD_ALPHA = 0x02, // scripts change a line's blending
	LD_BLENDMODE = 0x04,
	LD_S1ROWOFF = 0x08, // and the sides' row offsets
	LD_S2ROWOFF = 0x10,
};
// A line's side number with this value means that it has no side there.
constexpr uint16_t kNoSide = 0xFFFF;

// The side of a line by its side number, none where the map has none.
side_t *SideOf(const line_t &line, int32_t which)
{
	// A number beyond the map's sides is treated like a missing side, so callers have only null to
	// check.
	const uint16_t number = line.sidenum[which];
	return number != kNoSide && number < numsides ? &sides[number] : nullptr;
}

// Serves both sides of a line: the caller passes the bits, since those of side one lie in the
// first byte and those of side two in the second. A missing side has no changes, and its spawn
// pointer, null as well, is not touched.
uint8_t SideDiff(const side_t *side, const side_t *spawn, uint8_t offset, uint8_t top, uint8_t bottom, uint8_t mid)
{
	if (!side)
		return 0;
	return (side->textureoffset != spawn->textureoffset ? offset : 0) |
		(side->toptexture != spawn->toptexture ? top : 0) | (side->bottomtexture != spawn->bottomtexture ? bottom : 0) |
		(side->midtexture != spawn->midtexture ? mid : 0);
}

uint8_t RowOffsetDiff(const side_t *side, const side_t *spawn, uint8_t bit)
{
	return side && side->rowoffset != spawn->rowoffset ? bit : 0;
}

const side_t *SpawnSide(const line_t &line, int32_t which)
{
	const side_t *side = SideOf(line, which);
	// The spawn sides lie in the same order as the live ones, so the place in one array serves for
	// the other.
	return side ? &spawnsides[side - sides] : nullptr;
}

void WriteSideFields(savebuffer_t *save, const side_t *side, uint8_t diff, uint8_t offset, uint8_t top, uint8_t bottom,
	uint8_t mid)
{
	if (diff & offset)
		P_WriteI32(save, side->textureoffset);
	if (diff & top)
		P_WriteI32(save, side->toptexture);
	if (diff & bottom)
		P_WriteI32(save, side->bottomtexture);
	if (diff & mid)
		P_WriteI32(save, side->midtexture);
}

// A side bit for a side this map does not have refuses the save.
bool ReadSideFields(savebuffer_t *save, side_t *side, uint8_t diff, uint8_t offset, uint8_t top, uint8_t bottom,
	uint8_t mid)
{
	// The other bits of the byte belong to the line itself and must not demand a side. A one-sided
	// line with only LD_ARGS set in its second byte passes here.
	if (!(diff & (offset | top | bottom | mid)))
		return true;
	if (!side)
		return Refuse(save, "Bad $$$.sav: a changed side the line does not have\n");
	if (diff & offset)
		side->textureoffset = P_ReadI32(save);
	if (diff & top)
		side->toptexture = P_ReadI32(save);
	if (diff & bottom)
		side->bottomtexture = P_ReadI32(save);
	if (diff & mid)
		side->midtexture = P_ReadI32(save);
	return true;
}

// The executor specials that count their calls.
bool CountsCalls(int16_t special)
{
	return special == 321 || special == 322;
}

// Unlike a sector, a line is compared and written in one go, and it writes nothing at all if it
// has no difference.
void WriteLine(savebuffer_t *save, std::size_t index)
{
	const line_t &li = lines[index];
	const line_t &spawn = spawnlines[index];
	uint8_t d[3] = {};
	d[0] |= li.flags != spawn.flags ? LD_FLAG : 0;
	d[0] |= li.special != spawn.special ? LD_SPECIAL : 0;
	// Not a comparison: such a line always gets a record with its call count. The spawn special
	// decides, so the count still travels after the special has changed. The reader needs only the
	// bit.
	d[0] |= CountsCalls(spawn.special) ? LD_CLLCOUNT : 0;
	d[0] |= SideDiff(SideOf(li, 0), SpawnSide(li, 0), LD_S1TEXOFF, LD_S1TOPTEX, LD_S1BOTTEX, LD_S1MIDTEX);
	d[1] |= SideDiff(SideOf(li, 1), SpawnSide(li, 1), LD_S2TEXOFF, LD_S2TOPTEX, LD_S2BOTTEX, LD_S2MIDTEX);
	d[1] |= !SameArgs(li.args, spawn.args) ? LD_ARGS : 0;
	d[1] |= !SameTexts(li.stringargs, spawn.stringargs) ? LD_STRINGARGS : 0;
	d[1] |= li.executordelay != spawn.executordelay ? LD_EXECUTORDELAY : 0;
	d[2] |= li.activation != spawn.activation ? LD_ACTIVATION : 0;
	d[2] |= li.alpha != spawn.alpha ? LD_ALPHA : 0;
	d[2] |= li.blendmode != spawn.blendmode ? LD_BLENDMODE : 0;
	d[2] |= RowOffsetDiff(SideOf(li, 0), SpawnSide(li, 0), LD_S1ROWOFF);
	d[2] |= RowOffsetDiff(SideOf(li, 1), SpawnSide(li, 1), LD_S2ROWOFF);
	// The third byte must be folded into the second before the second is folded into the first;
	// then d[0] alone tells whether there is anything to write.
	d[1] |= d[2] ? LD_DIFF3 : 0;
	d[0] |= d[1] ? LD_DIFF2 : 0;
	if (!d[0])
		return;
	P_WriteU16(save, static_cast<uint16_t>(index));
	P_WriteU8(save, d[0]);
	if (d[0] & LD_DIFF2)
		P_WriteU8(save, d[1]);
	if (d[1] & LD_DIFF3)
		P_WriteU8(save, d[2]);
	if (d[0] & LD_FLAG)
		P_WriteU32(save, li.flags);
	if (d[0] & LD_SPECIAL)
		P_WriteI16(save, li.special);
	if (d[0] & LD_CLLCOUNT)
		P_WriteI16(save, li.callcount);
	WriteSideFields(save, SideOf(li, 0), d[0], LD_S1TEXOFF, LD_S1TOPTEX, LD_S1BOTTEX, LD_S1MIDTEX);
	WriteSideFields(save, SideOf(li, 1), d[1], LD_S2TEXOFF, LD_S2TOPTEX, LD_S2BOTTEX, LD_S2MIDTEX);
	if (d[1] & LD_ARGS)
		WriteArgs(save, li.args);
	if (d[1] & LD_STRINGARGS)
		WriteTexts(save, li.stringargs);
	if (d[1] & LD_EXECUTORDELAY)
		P_WriteI32(save, li.executordelay);
	if (d[2] & LD_ACTIVATION)
		P_WriteU32(save, li.activation);
	if (d[2] & LD_ALPHA)
		P_WriteI32(save, li.alpha);
	if (d[2] & LD_BLENDMODE)
		P_WriteU8(save, li.blendmode);
	// The bit is set only when SideOf found a side, so the pointer is not null here.
	if (d[2] & LD_S1ROWOFF)
		P_WriteI32(save, SideOf(li, 0)->rowoffset);
	if (d[2] & LD_S2ROWOFF)
		P_WriteI32(save, SideOf(li, 1)->rowoffset);
}

bool ReadLine(savebuffer_t *save, std::size_t index)
{
	line_t &li = lines[index];
	uint8_t d[3] = {P_ReadU8(save)};
	if (d[0] & LD_DIFF2)
		d[1] = P_ReadU8(save);
	if (d[1] & LD_DIFF3)
		d[2] = P_ReadU8(save);
	if (d[0] & LD_FLAG)
		li.flags = P_ReadU32(save);
	if (d[0] & LD_SPECIAL)
		li.special = P_ReadI16(save);
	if (d[0] & LD_CLLCOUNT)
		li.callcount = P_ReadI16(save);
	if (!ReadSideFields(save, SideOf(li, 0), d[0], LD_S1TEXOFF, LD_S1TOPTEX, LD_S1BOTTEX, LD_S1MIDTEX) ||
		!ReadSideFields(save, SideOf(li, 1), d[1], LD_S2TEXOFF, LD_S2TOPTEX, LD_S2BOTTEX, LD_S2MIDTEX))
		return false;
	if (d[1] & LD_ARGS)
		ReadArgs(save, li.args);
	if ((d[1] & LD_STRINGARGS) && !ReadTexts(save, li.stringargs, spawnlines[index].stringargs))
		return false;
	if (d[1] & LD_EXECUTORDELAY)
		li.executordelay = P_ReadI32(save);
	if (d[2] & LD_ACTIVATION)
		li.activation = P_ReadU32(save);
	if (d[2] & LD_ALPHA)
		li.alpha = P_ReadI32(save);
	if (d[2] & LD_BLENDMODE)
		li.blendmode = P_ReadU8(save);
	// Side one before side two, in the order WriteLine puts them.
	for (const auto &[bit, which] : {std::pair{LD_S1ROWOFF, 0}, std::pair{LD_S2ROWOFF, 1}})
	{
		if (!(d[2] & bit))
			continue;
		side_t *side = SideOf(li, which);
		if (!side)
			return Refuse(save, "Bad $$$.sav: a changed side the line does not have\n");
		side->rowoffset = P_ReadI32(save);
	}
	return !save->failed;
}
} // namespace

namespace netsave
{
// Writes the changed sectors, an end mark, the changed lines and a second end mark. It also
// collects the sectors' colormaps, so it has to run before ArchiveSpecials.
void ArchiveWorld(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_WORLD);
	for (std::size_t i = 0; i < numsectors; i++)
	{
		const sectordiff_t diff = SectorDiff(sectors[i], spawnsectors[i]);
		if (diff.d[0])
			WriteSector(save, i, sectors[i], diff);
	}
	P_WriteU16(save, kEndOfRecords);
	for (std::size_t i = 0; i < numlines; i++)
		WriteLine(save, i);
	P_WriteU16(save, kEndOfRecords);
}

// Reads the two lists of records back, each up to its end mark. An index is checked against the
// map before it is used, and the first bad record ends the load.
bool UnArchiveWorld(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_WORLD, "World"))
		return false;
	for (uint16_t index = P_ReadU16(save); index != kEndOfRecords; index = P_ReadU16(save))
	{
		if (save->failed)
			return BlockFailed(save, "World"), false;
		if (index >= numsectors)
		{
			CONS_Alert(ALERT_ERROR, "Invalid sector number %u from server (expected end at %s)\n", index,
				std::to_string(numsectors).c_str());
			return save->failed = true, false;
		}
		if (!ReadSector(save, index))
			return BlockFailed(save, "World"), false;
	}
	for (uint16_t index = P_ReadU16(save); index != kEndOfRecords; index = P_ReadU16(save))
	{
		if (save->failed)
			return BlockFailed(save, "World"), false;
		if (index >= numlines)
		{
			CONS_Alert(ALERT_ERROR, "Invalid line number %u from server\n", index);
			return save->failed = true, false;
		}
		if (!ReadLine(save, index))
			return BlockFailed(save, "World"), false;
	}
	return !BlockFailed(save, "World");
}

// Polyobjects ----------------------------------------------------------------------

void ArchivePolyobjs(savebuffer_t *save)
{
	// Polyobjects are all written, changed or not, in array order; only flags and translucency
	// depend on a difference.
	P_WriteU32(save, ARCHIVEBLOCK_POBJS);
	P_WriteI32(save, numPolyObjects);
	for (int32_t i = 0; i < numPolyObjects; i++)
	{
		const polyobj_t &po = PolyObjects[i];
		P_WriteI32(save, po.id);
		P_WriteU32(save, po.angle);
		P_WriteI32(save, po.origin.x);
		P_WriteI32(save, po.origin.y);
		const uint8_t pdiff = (po.flags != po.spawnflags ? 1 : 0) | (po.translucency != po.spawntranslucency ? 2 : 0);
		P_WriteU8(save, pdiff);
		if (pdiff & 1)
			P_WriteI32(save, static_cast<int32_t>(po.flags));
		if (pdiff & 2)
			P_WriteI32(save, po.translucency);
	}
}

bool UnArchivePolyobjs(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_POBJS, "Pobjs"))
		return false;
	// The records carry no array index, so they can only be matched one to one when both sides
	// have the same number.
	if (P_ReadI32(save) != numPolyObjects)
		return Refuse(save, "P_UnArchivePolyObjects: polyobj count inconsistency\n");
	for (int32_t i = 0; i < numPolyObjects && !save->failed; i++)
	{
		polyobj_t &po = PolyObjects[i];
		po.thinker = nullptr; // the movers read later take it again
		// The fields are taken into locals first. A broken polyobject is not moved, but its record
		// must still be read in full or the next one would start at the wrong byte.
		const int32_t id = P_ReadI32(save);
		const binangle_t angle = P_ReadU32(save);
		const fixed16_t x = P_ReadI32(save), y = P_ReadI32(save);
		const uint8_t pdiff = P_ReadU8(save);
		if (pdiff & 1)
			po.flags = P_ReadU32(save);
		if (pdiff & 2)
			po.translucency = P_ReadI32(save);
		// The saved id must lead back to this very polyobject; otherwise the position belongs to
		// another one and is not applied.
		if (!save->failed && !po.broken && Polyobj_GetForNum(id) == &po)
			Polyobj_MoveOnLoad(&po, angle, x, y);
	}
	return !BlockFailed(save, "Pobjs");
}

// Specials -------------------------------------------------------------------------

void ArchiveSpecials(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_SPECIALS);
	// The queue is a ring: the mask takes the index from the last slot back to 0, which works only
	// while ITEMQUESIZE is a power of two. Equal head and tail mean that it is empty.
	for (int32_t i = iquetail; i != iquehead; i = (i + 1) & (ITEMQUESIZE - 1))
	{
		// An entry that names no map thing of the level brings nothing back: it is left out.
		const mapthing_t *mthing = itemrespawnque[i];
		if (!mthing || mthing < mapthings || mthing >= mapthings + nummapthings)
			continue;
		P_WriteU32(save, static_cast<uint32_t>(mthing - mapthings));
		P_WriteU32(save, itemrespawntime[i]);
	}
	P_WriteU32(save, kEndOfQueue);
	P_WriteStringN(save, netsavehooks.level_sky(), 9);
	P_WriteU8(save, globalweather);
	P_WriteU32(save, static_cast<uint32_t>(colormaps.size()));
	for (const netcolormap_t &c : colormaps)
	{
		P_WriteU8(save, c.fadestart);
		P_WriteU8(save, c.fadeend);
		P_WriteU8(save, c.flags);
		P_WriteU32(save, c.rgba);
		P_WriteU32(save, c.fadergba);
	}
	// The positions given out so far are now settled. Emptying the list lets the next save start
	// again from 0.
	colormaps.clear();
	for (int32_t s = 0; s < NUMTUBEWAYPOINTSEQUENCES; s++)
	{
		P_WriteU16(save, numtubewaypoints[s]);
		for (int32_t n = 0; n < numtubewaypoints[s]; n++)
			WriteMobjRef(save, tubewaypoints[s][n]);
	}
}

namespace
{
// The respawn queue from slot 0; an entry naming no map thing of this map refuses the save.
bool ReadRespawnQueue(savebuffer_t *save)
{
	iquehead = iquetail = 0;
	for (uint32_t index = P_ReadU32(save); index != kEndOfQueue; index = P_ReadU32(save))
	{
		// The ring is full at ITEMQUESIZE - 1 entries, since one more would make head equal tail
		// and look empty. The test comes before the store, so the last slot that can be filled is
		// ITEMQUESIZE - 2.
		if (save->failed || index >= nummapthings || iquehead >= ITEMQUESIZE - 1)
			return save->failed = true, false;
		itemrespawnque[iquehead] = &mapthings[index];
		itemrespawntime[iquehead++] = P_ReadU32(save);
	}
	return !save->failed;
}

void ReadWeather(uint8_t weather)
{
	// No weather before and none now: there is nothing to switch.
	if (!weather && !curWeather)
		return;
	if (weather && curWeather == weather)
		curWeather = 0; // so that the switch starts it again
	globalweather = weather;
	P_SwitchWeather(weather);
}

// Reads the list and then settles every pending slot with it, which is why the sectors must have
// been read before.
bool ReadColormaps(savebuffer_t *save)
{
	const uint32_t count = P_ReadU32(save);
	// An entry takes 11 bytes: three single bytes and two of four. The check keeps a bad count
	// from resizing the list beyond what the save can fill.
	if (std::size_t{count} * 11 > P_SaveBufferRemaining(save))
		return save->failed = true, false;
	colormaps.resize(count);
	for (netcolormap_t &c : colormaps)
	{
		c.fadestart = P_ReadU8(save);
		c.fadeend = P_ReadU8(save);
		c.flags = P_ReadU8(save);
		c.rgba = P_ReadU32(save);
		c.fadergba = P_ReadU32(save);
	}
	// A position the list does not reach stands for the default colormap.
	const netcolormap_t standard = netsavehooks.colormap_values(nullptr);
	for (const pendingcolormap_t &pending : pendingcolormaps)
		*pending.slot = netsavehooks.colormap_with(
			pending.position < colormaps.size() ? colormaps[pending.position] : standard);
	// The slots are filled, so they must not be written again by a later load.
	pendingcolormaps.clear();
	colormaps.clear();
	return !save->failed;
}

bool ReadTubeWaypoints(savebuffer_t *save)
{
	for (int32_t s = 0; s < NUMTUBEWAYPOINTSEQUENCES && !save->failed; s++)
	{
		const uint16_t count = P_ReadU16(save);
		// Refused before the loops below, which would otherwise write past the end of the
		// sequence.
		if (count > TUBEWAYPOINTSPERSEQUENCE)
			return save->failed = true, false;
		// Clears the whole sequence and not just the first count places, so that no pointer to an
		// object already gone stays in the rest.
		for (int32_t n = 0; n < TUBEWAYPOINTSPERSEQUENCE; n++)
			tubewaypoints[s][n] = nullptr; // the level's own went with its objects
		numtubewaypoints[s] = count;
		for (int32_t n = 0; n < count; n++)
			ReadMobjRef(save, &tubewaypoints[s][n], "tubewaypoint");
	}
	return !save->failed;
}
} // namespace

bool UnArchiveSpecials(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_SPECIALS, "Specials"))
		return false;
	if (!ReadRespawnQueue(save))
		return BlockFailed(save, "Specials"), false;
	// Nine characters at most and the terminator. Sky and weather are held back until the rest of
	// the block has been read, so a bad block does not switch them.
	char sky[10] = {};
	P_ReadStringN(save, sky, sizeof sky, 9);
	const uint8_t weather = P_ReadU8(save);
	if (save->failed || !ReadColormaps(save) || !ReadTubeWaypoints(save))
		return BlockFailed(save, "Specials"), false;
	// The sky is set up again only if its name differs from the one the level already has.
	if (std::strcmp(sky, netsavehooks.level_sky()) != 0)
		P_SetupLevelSky(sky, true);
	ReadWeather(weather);
	return true;
}

// Waypoints ------------------------------------------------------------------------

namespace
{
std::size_t WaypointCount()
{
	// The hooks give no count, so the waypoints are asked for one by one until the first null.
	std::size_t count = 0;
	while (netsavehooks.waypoint_at(count))
		count++;
	return count;
}
} // namespace

void ArchiveWaypoints(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_WAYPOINTS);
	const std::size_t count = WaypointCount();
	P_WriteU32(save, static_cast<uint32_t>(count));
	// Only the object references are saved. The waypoints themselves come from the map, in the
	// same order on both machines.
	for (std::size_t i = 0; i < count; i++)
		WriteMobjRef(save, *netsavehooks.waypoint_mobj(netsavehooks.waypoint_at(i)));
}

bool UnArchiveWaypoints(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_WAYPOINTS, "Waypoints!"))
		return false;
	const std::size_t count = WaypointCount();
	// The counts must be equal: with fewer or more, the references would land on the wrong
	// waypoints or be read out of step.
	if (P_ReadU32(save) != count)
		return Refuse(save, "Bad $$$.sav: More saved waypoints than created!\n");
	for (std::size_t i = 0; i < count; i++)
	{
		mobj_t **slot = netsavehooks.waypoint_mobj(netsavehooks.waypoint_at(i));
		*slot = nullptr; // its object went with the others
		ReadMobjRef(save, slot, "waypoint");
	}
	return !BlockFailed(save, "Waypoints!");
}

// Both lists outlive a single save or load. One that stopped early can leave colormaps, which
// would shift the next positions, or slots that point into a level since unloaded.
void ClearLevelPending()
{
	colormaps.clear();
	pendingcolormaps.clear();
}
} // namespace netsave
