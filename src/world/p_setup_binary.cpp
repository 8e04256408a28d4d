// Binary-format maps: the classic map lumps read into the map model, with their
// binary meanings (sector types, thing fields, texture fields that carry
// text or colormaps, line flags) turned into the map-text vocabulary.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "resources/sounds.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "core/md5.h"
#include "core/z_zone.h"
#include "math/tables.h"
#include "info/info.h"
#include "render/r_data.h"
#include "world/r_geometry.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "world/p_binary.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"

namespace
{

// Reads the classic binary map lumps into the level tables, then rewrites their meanings in place.
// P_FindBinaryMapLumps finds the lumps, and P_ReadBinaryMap sizes the tables and fills vertices,
// sectors, lines, sides and things in that order, because lines refer to vertices and sides are
// read according to their line. The line pass, the tag pass and P_ConvertBinaryMap work on the
// filled tables; the first two test line specials by their binary numbers. P_BinaryMapDigest needs
// the lumps alone.
int16_t ReadS16(const uint8_t *p)
{
	return static_cast<int16_t>(p[0] | p[1] << 8);
}

// For fields that must not turn negative, such as tags and side numbers: the bytes FE FF give
// 65534 here and -2 through ReadS16.
uint16_t ReadU16(const uint8_t *p)
{
	return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Shifting the unsigned value avoids a signed shift of negative coordinates; -2 still becomes the
// fixed-point -2.0.
fixed16_t Units(int32_t value)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(value) << FRACBITS);
}

// An 8-character field, NUL-terminated.
struct Field
{
	// The constructor copies eight bytes, so the ninth stays zero and ends even a full-length
	// name.
	char text[9] = {};
	explicit Field(const uint8_t *p) { std::memcpy(text, p, 8); }
	// A lone "-" means no name, the same as a blank field.
	bool Empty() const { return text[0] == '\0' || std::strcmp(text, "-") == 0; }
};

void ReadVertices(const uint8_t *data)
{
	for (std::size_t i = 0; i < numvertexes; i++, data += 4)
	{
		vertex_t &v = vertexes[i];
		v = vertex_t{};
		v.x = Units(ReadS16(data));
		v.y = Units(ReadS16(data + 2));
	}
}

void ReadSectors(const uint8_t *data)
{
	for (std::size_t i = 0; i < numsectors; i++, data += 26)
	{
		sector_t *sec = &sectors[i];
		// Defaults go in first because the 26-byte record covers just some of the sector's fields;
		// the values read then replace them.
		TextmapSectorDefaults(sec);
		sec->floorheight = Units(ReadS16(data));
		sec->ceilingheight = Units(ReadS16(data + 2));
		sec->floorpic = static_cast<int32_t>(P_AddLevelFlat(Field(data + 4).text, foundflats));
		sec->ceilingpic = static_cast<int32_t>(P_AddLevelFlat(Field(data + 12).text, foundflats));
		sec->lightlevel = ReadS16(data + 20);
		sec->special = ReadS16(data + 22);
		Tag_FSet(&sec->taglist, static_cast<mtag_t>(ReadU16(data + 24)));
		TextmapFinishSector(sec);
	}
}

void ReadLines(const uint8_t *data)
{
	for (std::size_t i = 0; i < numlines; i++, data += 14)
	{
		line_t *ld = &lines[i];
		TextmapLinedefDefaults(ld);
		P_SetLinedefV1(i, ReadU16(data));
		P_SetLinedefV2(i, ReadU16(data + 2));
		// The 16 flag bits are sign-extended, so a record with 0x8000 set also sets all higher
		// bits of the 32-bit field.
		ld->flags = static_cast<uint32_t>(static_cast<int32_t>(ReadS16(data + 4)));
		ld->special = ReadS16(data + 6);
		Tag_FSet(&ld->taglist, static_cast<mtag_t>(ReadU16(data + 8)));
		ld->sidenum[0] = ReadU16(data + 10);
		ld->sidenum[1] = ReadU16(data + 12);
		// Comes last because it derives the geometry from the two vertices and ties the sides
		// named just above to this line. ReadSides relies on that tie.
		P_InitializeLinedef(ld);
	}
}

// True for specials whose texture name fields hold one piece of text instead of texture names.
bool IsTextSpecial(int16_t special)
{
	switch (special)
	{
	case 9:
	case 14:
	case 15:
	case 425:
	case 442:
	case 443:
	case 461:
	case 463: return true;
	default: return (special >= 331 && special <= 336) || (special >= 475 && special <= 478);
	}
}

// Upper, lower and middle fields joined, the upper one required.
void TextFromFields(side_t &side, std::size_t sidenum, const Field &upper, const Field &middle, const Field &lower)
{
	side.toptexture = side.midtexture = side.bottomtexture = 0;
	if (upper.Empty())
		return;
	// Holds three fields of eight characters and the terminator. "ABCDEFGH" above, "IJ" below and
	// "-" in the middle give "ABCDEFGHIJ".
	char text[25];
	std::snprintf(text, sizeof text, "%s%s%s", upper.text, lower.Empty() ? "" : lower.text,
		middle.Empty() ? "" : middle.text);
	line_t *line = side.line;
	// The front side's text goes to slot 0 and the back side's to slot 1; for some specials
	// JoinStringArguments merges them later.
	const int slot = line->sidenum[0] == sidenum ? 0 : 1;
	line->stringargs[slot] = P_LevelString(text);
}

// "#abc[d]": a number kept in the upper and lower texture numbers.
int32_t HashNumber(const char *text)
{
	// "#123" gives 100 + 20 + 3 + 1 = 124. The added 1 keeps "#000" apart from 0, which stands for
	// no texture elsewhere here.
	int32_t n = 100 * (text[1] - 48) + 10 * (text[2] - 48) + (text[3] - 48) + 1;
	if (text[4])
		n += 1000 * (text[4] - 48);
	return n;
}

bool IsUpperHexDigit(char c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// The side's special decides what the three name fields mean. The cases are tested in order, so
// for a text special even an upper field that starts with # is text.
void SetSideTextures(side_t &side, std::size_t sidenum, const uint8_t *record)
{
	const Field upper(record + 4), lower(record + 12), middle(record + 20);
	const auto texture = [sidenum](sidetexture_t which, const Field &field) {
		return P_SideTextureNumForName(sidenum, which, field.text);
	};
	const int16_t special = side.special;
	line_t *line = side.line;
	const bool front = line->sidenum[0] == sidenum;
	const bool triggers = special == 9 || special == 14 || special == 15;

	// MT_NULL in the upper field clears the textures and keeps the name from being stored as text.
	if (triggers && strncasecmp(upper.text, "MT_NULL", 7) == 0)
		side.toptexture = side.midtexture = side.bottomtexture = 0;
	else if (IsTextSpecial(special))
		TextFromFields(side, sidenum, upper, middle, lower);
	else if (special == 337 || special == 414)
	{
		side.toptexture = side.midtexture = side.bottomtexture = 0;
		// Just the front side's upper field carries text; a back side merely has its textures
		// cleared.
		if (front && !upper.Empty())
			line->stringargs[0] = P_LevelString(upper.text);
	}
	else if (special == 447 || special == 455 || special == 606)
	{
		side.toptexture = side.midtexture = side.bottomtexture = 0;
		side.colormap = R_CreateColormapFromLinedef(upper.text, middle.text, lower.text);
	}
	else if (special == 259 && !front)
	{
		// The first character alone is checked and must be a digit or an upper-case A to F. The
		// field is then read as hexadecimal: "1F" stores 31 in toptexture as a plain number.
		if (!IsUpperHexDigit(upper.text[0]))
			I_Error("Custom FOF (line id %s) needs a value in the linedef's back side upper texture field.",
				sizeu1(static_cast<std::size_t>(line - lines)));
		side.toptexture = static_cast<int32_t>(std::strtoul(upper.text, nullptr, 16));
		side.midtexture = texture(SIDETEX_MIDDLE, middle);
		side.bottomtexture = texture(SIDETEX_BOTTOM, lower);
	}
	else if (upper.text[0] == '#')
	{
		side.toptexture = side.bottomtexture = HashNumber(upper.text);
		side.midtexture = texture(SIDETEX_MIDDLE, middle);
	}
	else
	{
		side.toptexture = texture(SIDETEX_TOP, upper);
		side.midtexture = texture(SIDETEX_MIDDLE, middle);
		side.bottomtexture = texture(SIDETEX_BOTTOM, lower);
	}
}

void ReadSides(const uint8_t *data)
{
	for (std::size_t i = 0; i < numsides; i++, data += 30)
	{
		side_t &side = sides[i];
		side.textureoffset = side.rowoffset = 0;
		side.toptexture = side.midtexture = side.bottomtexture = 0;
		side.sector = nullptr;
		K_UserPropertiesClear(&side.user);
		if (!side.line)
		{
			CONS_Debug(DBG_SETUP, "P_LoadSidedefs: Sidedef %s is not used by any linedef\n", sizeu1(i));
			side.line = &lines[0];
			side.special = lines[0].special;
		}
		// Has to come before SetSideTextures, which may give the side a colormap.
		side.colormap = nullptr;

		int16_t xoffset = ReadS16(data);
		const line_t &line = *side.line;
		side.repeatcnt = 0;
		// On these lines the x offset is packed: the top four bits are the repeat count and the
		// low eleven the offset, so 0x3045 gives 3 repeats and offset 69. Specials 300 to 499 keep
		// the whole value as offset.
		if ((line.flags & ML_TWOSIDED) && (line.flags & ML_WRAPMIDTEX) && !(side.special >= 300 && side.special < 500))
		{
			side.repeatcnt = static_cast<int16_t>((static_cast<uint16_t>(xoffset) >> 12) & 0xF);
			xoffset = static_cast<int16_t>(xoffset & 0x7FF);
		}
		side.textureoffset = Units(xoffset);
		side.rowoffset = Units(ReadS16(data + 2));
		P_SetSidedefSector(i, ReadU16(data + 28));
		SetSideTextures(side, i, data);
	}
}

void ReadThings(const uint8_t *data)
{
	for (std::size_t i = 0; i < nummapthings; i++, data += 10)
	{
		mapthing_t *mt = &mapthings[i];
		TextmapThingDefaults(mt);
		mt->x = ReadS16(data);
		mt->y = ReadS16(data + 2);
		mt->angle = ReadS16(data + 4);
		// The low twelve bits are the type and the high four the extrainfo: 0x12EE is type 750
		// with extrainfo 1.
		const uint16_t type = ReadU16(data + 6);
		mt->type = type & 0xFFF;
		mt->extrainfo = static_cast<uint8_t>(type >> 12);
		mt->options = ReadU16(data + 8);
		// The height normally sits above the four low bits of the options, so 0x0801 gives z 128.
		// The types tested here use all 16 bits as height. The options field keeps the full word
		// either way.
		const bool wholeheight = mt->type == 1705 || (mt->type == 750 && mt->extrainfo);
		mt->z = static_cast<int16_t>(wholeheight ? mt->options : mt->options >> 4);
	}
}

// ------------------------------------------------------------------ line pass

void JoinStringArguments(line_t &line)
{
	// Appends the back side's text to the front side's. If either is missing nothing changes, and
	// an empty second text is just freed. The joined string is written before the first is freed,
	// since it is copied from it.
	char *&first = line.stringargs[0];
	char *&second = line.stringargs[1];
	if (!first || !second)
		return;
	if (second[0])
	{
		const std::size_t length = std::strlen(first) + std::strlen(second) + 1;
		char *joined = static_cast<char *>(Z_Malloc(length, ZT_LEVEL, nullptr));
		std::snprintf(joined, length, "%s%s", first, second);
		Z_Free(first);
		first = joined;
	}
	Z_Free(second);
	second = nullptr;
}

int32_t ClampAlpha(fixed16_t offset)
{
	// Whole units limited to -25 to 25: -30 gives -25.
	const int32_t units = FixedInt(offset);
	return units < -25 ? -25 : units > 25 ? 25 : units;
}

// Colormap lines with the lower-unpegged flag take their alphas from the offsets.
void SetColormapAlphas(line_t &line)
{
	// The colormap may be shared with other sides through the colormap list, so a copy is changed.
	// An x offset of -30 units is clamped to -25, sets bit 0x10 in args[2] and puts 25 in the top
	// byte of rgba; the y offset does the same for fadergba with 0x100.
	side_t &front = sides[line.sidenum[0]];
	customcolormap_t *copy = R_CopyColormap(front.colormap, false);
	int32_t light = ClampAlpha(front.textureoffset);
	int32_t fade = ClampAlpha(front.rowoffset);
	if (light < 0)
	{
		line.args[2] |= 0x10;
		light = -light;
	}
	if (fade < 0)
	{
		line.args[2] |= 0x100;
		fade = -fade;
	}
	copy->rgba = (copy->rgba & 0xFFFFFF) | static_cast<uint32_t>(light) << 24;
	copy->fadergba = (copy->fadergba & 0xFFFFFF) | static_cast<uint32_t>(fade) << 24;
	// An equal colormap already in the list replaces the copy, which is freed. Otherwise the copy
	// gets its light table and joins the list.
	if (customcolormap_t *listed = R_GetColormapFromList(copy))
	{
		Z_Free(copy);
		front.colormap = listed;
		return;
	}
	copy->lighttable = R_CreateLightTable(copy);
	R_AddColormapToList(copy);
	front.colormap = copy;
}

// ------------------------------------------------------------------ sector types

void ConvertSectorType(sector_t &sec)
{
	// The type holds four independent 4-bit groups, lowest first; the unsigned cast keeps the top
	// one from turning negative. 0x2034 gives 4, 3, 0 and 2: offroad 3.0, the third trigger entry,
	// nothing, and SSF_EXIT.
	const uint16_t special = static_cast<uint16_t>(sec.special);
	const int s1 = special & 0xF, s2 = (special >> 4) & 0xF, s3 = (special >> 8) & 0xF, s4 = special >> 12;
	switch (s1)
	{
	case 1:
	case 5: sec.damagetype = SD_GENERIC; break;
	case 2:
	case 3:
	case 4:
		sec.offroad = Units(s1 - 1);
		CONS_Alert(ALERT_WARNING, "Offroad specials will be deprecated soon. Use the TERRAIN effect!\n");
		break;
	case 6:
	case 7: sec.damagetype = SD_DEATHPIT; break;
	case 8: sec.damagetype = SD_INSTAKILL; break;
	case 11: sec.damagetype = SD_STUMBLE; break;
	case 12: sec.specialflags |= SSF_NOSTEPUP; break;
	case 13: sec.specialflags |= SSF_DOUBLESTEPUP; break;
	case 14: sec.specialflags |= SSF_NOSTEPDOWN; break;
	default: break;
	}

	struct Trigger
	{
		bool plane;
		uint8_t who;
	};
	static const Trigger triggers[] = {{true, TO_MOBJ}, {false, TO_ALLPLAYERS}, {true, TO_ALLPLAYERS},
		{false, TO_PLAYER}, {true, TO_PLAYER}};
	if (s2 >= 1 && s2 <= 5)
	{
		const Trigger &t = triggers[s2 - 1];
		// Takes the sector's first tag as it stands now, so the tags have to be in place before
		// the conversion.
		sec.triggertag = Tag_FGet(&sec.taglist);
		sec.flags = t.plane ? sec.flags | MSF_TRIGGERLINE_PLANE : sec.flags & ~MSF_TRIGGERLINE_PLANE;
		sec.triggerer = t.who;
	}
	else if (s2 == 8)
		sec.flags |= MSF_TRIGGERLINE_MOBJ;
	else if (s2 == 15)
		sec.flags |= MSF_INVERTENCORE;

	if (s3 == 1 || s3 == 3)
		CONS_Alert(ALERT_WARNING, "Trick Panel special is deprecated. Use the TERRAIN effect!\n");
	else if (s3 == 5)
		CONS_Alert(ALERT_WARNING, "Speed Pad special is deprecated. Use the TERRAIN effect!\n");

	switch (s4)
	{
	case 1: sec.specialflags |= SSF_CHEATCHECKACTIVATOR; break;
	case 2: sec.specialflags |= SSF_EXIT; break;
	case 5: sec.specialflags |= SSF_FAN; break;
	case 6: CONS_Alert(ALERT_WARNING, "Sneaker Panel special is deprecated. Use the TERRAIN effect!\n"); break;
	case 7: sec.specialflags |= SSF_DELETEITEMS; break;
	case 8: sec.specialflags |= SSF_ZOOMTUBESTART; break;
	case 9: sec.specialflags |= SSF_ZOOMTUBEEND; break;
	default: break;
	}
}

// ------------------------------------------------------------------ line flags

void ConvertLineFlags()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t &line = lines[i];
		// An exclusive or: a line with both flags loses ML_MIDPEG, and one with just
		// ML_DONTPEGBOTTOM gains it.
		if (line.flags & ML_DONTPEGBOTTOM)
			line.flags ^= ML_MIDPEG;
		if (line.special < 100 || line.special >= 300)
			continue;
		const uint32_t skew = (line.flags & ML_DONTPEGTOP) ? uint32_t{ML_SKEWTD} : 0u;
		// For specials 100 to 299 ML_SKEWTD ends up mirroring ML_DONTPEGTOP, whatever it held
		// before.
		line.flags = (line.flags & ~ML_SKEWTD) | skew;
		if (!(line.flags & ML_TFERLINE) || !line.frontsector)
			continue;
		// A transfer line applies the rule to every line of its front sector, including those with
		// specials outside 100 to 299. Each follows its own ML_DONTPEGTOP. The sector line lists
		// must have been built by now.
		const sector_t *sec = line.frontsector;
		for (std::size_t k = 0; k < sec->linecount; k++)
		{
			line_t *other = sec->lines[k];
			const uint32_t copy = (other->flags & ML_DONTPEGTOP) ? uint32_t{ML_SKEWTD} : 0u;
			other->flags = (other->flags & ~ML_SKEWTD) | copy;
		}
	}
}

// ------------------------------------------------------------------ tags

int32_t OffsetUnits(const side_t *side, bool x)
{
	return FixedInt(x ? side->textureoffset : side->rowoffset);
}

// Normally sectors with the line's tag receive the front sector's tag and up to four extra tags.
// Flag 0x400 reverses the search: sectors carrying the line's tag or an extra one receive just the
// front sector's tag.
void AddType96Tags(const line_t &line)
{
	const mtag_t t = Tag_FGet(&line.frontsector->taglist);
	const mtag_t l = Tag_FGet(&line.taglist);
	const side_t *front = &sides[line.sidenum[0]];
	const side_t *back = line.sidenum[1] != NO_SIDEDEF ? &sides[line.sidenum[1]] : nullptr;
	const bool useFront = line.flags & 0x2000, useBack = (line.flags & 0x8000) && back;
	// Flags 0x2000 and 0x8000 admit the front and back side's offsets as tags. A 0 means no tag
	// and is skipped below.
	const mtag_t extra[4] = {static_cast<mtag_t>(useFront ? OffsetUnits(front, true) : 0),
		static_cast<mtag_t>(useFront ? OffsetUnits(front, false) : 0),
		static_cast<mtag_t>(useBack ? OffsetUnits(back, true) : 0),
		static_cast<mtag_t>(useBack ? OffsetUnits(back, false) : 0)};
	const bool reverse = line.flags & 0x400;
	for (std::size_t s = 0; s < numsectors; s++)
	{
		tagset_t *set = &sectors[s].taglist;
		if (!reverse)
		{
			if (l == 0 || !Tag_Find(set, l))
				continue;
			Tag_Add(set, t);
			for (mtag_t e : extra)
				if (e)
					Tag_Add(set, e);
			continue;
		}
		bool carries = Tag_Find(set, l);
		for (mtag_t e : extra)
			carries = carries || (e && Tag_Find(set, e));
		if (carries)
			Tag_Add(set, t);
	}
}

void AddBinaryTags()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t &line = lines[i];
		if ((line.special == 97 || line.special == 99) && line.frontsector)
			P_AddBinaryMapTagsFromLine(line.frontsector, &line);
		if ((line.special == 98 || line.special == 99) && line.backsector)
			P_AddBinaryMapTagsFromLine(line.backsector, &line);
	}
	// A separate loop, because type 96 searches sectors by tag and must see all the tags added
	// above.
	for (std::size_t i = 0; i < numlines; i++)
		if (lines[i].special == 96)
			AddType96Tags(lines[i]);
	// clang-format off
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t &mt = mapthings[i];
		switch (mt.type)
		{
		case 290: case 292: case 294: case 780: case 2020: case 2021: mt.tid = mt.extrainfo; break;
		case 291: case 322: case 750: case 760: case 761: case 762: mt.tid = mt.angle; break;
		default: break;
		}
	}
	// clang-format on
}

// ------------------------------------------------------------------ digest

void AddDigest(uint8_t *sum, const vreslump_t *lump)
{
	uint8_t digest[16];
	// Each lump is hashed on its own and the digests are added byte by byte without carry: 200 +
	// 100 stores 44.
	md5_buffer(reinterpret_cast<const char *>(lump->data), lump->size, digest);
	for (int i = 0; i < 16; i++)
		sum[i] = static_cast<uint8_t>(sum[i] + digest[i]);
}

} // namespace

// Besides the line's first tag, side offsets serve as further tags: the front side's with flag
// 0x2000, the back side's with 0x8000. An x offset of 12 units adds tag 12, and an offset of 0
// adds none.
void P_AddBinaryMapTagsFromLine(sector_t *sector, line_t *line)
{
	Tag_Add(&sector->taglist, Tag_FGet(&line->taglist));
	const auto addSide = [&](uint16_t sidenum) {
		if (sidenum == NO_SIDEDEF)
			return;
		const side_t &side = sides[sidenum];
		if (side.textureoffset)
			Tag_Add(&sector->taglist, static_cast<mtag_t>(side.textureoffset / FRACUNIT));
		if (side.rowoffset)
			Tag_Add(&sector->taglist, static_cast<mtag_t>(side.rowoffset / FRACUNIT));
	};
	if (line->flags & 0x2000)
		addSide(line->sidenum[0]);
	if (line->flags & 0x8000)
		addSide(line->sidenum[1]);
}

bool P_ReadBinaryMap(const BinaryMapLumps &lumps)
{
	// Whole records count: a THINGS lump of 25 bytes gives 2 things and the rest is ignored. The
	// counts come first because the check and the allocation work from them.
	numvertexes = lumps.vertexes->size / 4;
	numsectors = lumps.sectors->size / 26;
	numsides = lumps.sidedefs->size / 30;
	numlines = lumps.linedefs->size / 14;
	nummapthings = lumps.things->size / 10;
	P_CheckMapCounts();
	P_AllocateMapData();
	ReadVertices(lumps.vertexes->data);
	ReadSectors(lumps.sectors->data);
	ReadLines(lumps.linedefs->data);
	ReadSides(lumps.sidedefs->data);
	ReadThings(lumps.things->data);
	return true;
}

void P_BinaryLinePass()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t &line = lines[i];
		// Other text specials, such as 442, keep their front and back texts apart.
		if (line.special == 331 || line.special == 332 || line.special == 333 || line.special == 443)
			JoinStringArguments(line);
		if ((line.special == 447 || line.special == 455) && (line.flags & ML_DONTPEGBOTTOM))
			SetColormapAlphas(line);
	}
}

void P_AddBinaryMapTags()
{
	AddBinaryTags();
}

void P_ConvertBinaryMap()
{
	// The line types go first, so ConvertLineFlags at the end tests the specials as this call left
	// them.
	P_ConvertBinaryLinedefTypes();
	for (std::size_t i = 0; i < numsectors; i++)
		ConvertSectorType(sectors[i]);
	P_ConvertBinaryThingTypes();
	ConvertLineFlags();
}

BinaryMapLumps P_FindBinaryMapLumps()
{
	BinaryMapLumps lumps;
	// With no current map every pointer is null and the THINGS test ends the program, so a caller
	// never receives a null lump.
	lumps.things = curmapvirt ? vres_Find(curmapvirt, "THINGS") : nullptr;
	lumps.vertexes = curmapvirt ? vres_Find(curmapvirt, "VERTEXES") : nullptr;
	lumps.sectors = curmapvirt ? vres_Find(curmapvirt, "SECTORS") : nullptr;
	lumps.sidedefs = curmapvirt ? vres_Find(curmapvirt, "SIDEDEFS") : nullptr;
	lumps.linedefs = curmapvirt ? vres_Find(curmapvirt, "LINEDEFS") : nullptr;
	if (!lumps.things)
		I_Error("THINGS lump not found");
	if (!lumps.vertexes)
		I_Error("VERTEXES lump not found");
	if (!lumps.sectors)
		I_Error("SECTORS lump not found");
	if (!lumps.sidedefs)
		I_Error("SIDEDEFS lump not found");
	if (!lumps.linedefs)
		I_Error("LINEDEFS lump not found");
	return lumps;
}

void P_BinaryMapDigest(const BinaryMapLumps &lumps, uint8_t *digest)
{
	CONS_Debug(DBG_SETUP, "Making MD5\n");
	// AddDigest adds to what is there, so the sum has to start at zero. The order of the lumps
	// does not affect it, and VERTEXES takes no part.
	std::memset(digest, 0, 16);
	for (const vreslump_t *lump : {lumps.linedefs, lumps.sectors, lumps.things, lumps.sidedefs})
		AddDigest(digest, lump);
}
