// Binary-format maps: reading the classic lumps and converting their binary
// meanings (line types, sector types, thing fields, tags, line flags) into the
// map-text model, so that the writer can print them as map text.
#pragma once

#include <cstdint>

struct vreslump_t;
struct sector_t;
struct line_t;

struct BinaryMapLumps
{
	const vreslump_t *things, *vertexes, *sectors, *sidedefs, *linedefs;
};

// The five lumps of curmapvirt; a missing one is fatal.
BinaryMapLumps P_FindBinaryMapLumps();
// Counts, allocates and reads the records (the level-flat table is open).
bool P_ReadBinaryMap(const BinaryMapLumps &lumps);
// The binary additions to the line pass: joined text arguments and colormap alphas.
void P_BinaryLinePass();
// Tags that lines of types 96 to 99 and thing fields carry; before the tag groups are built.
void P_AddBinaryMapTags();
// Adds the line's first tag, and with flag 0x2000 (front) or 0x8000 (back) its
// sides' non-zero offsets in whole units, to the sector's tags.
void P_AddBinaryMapTagsFromLine(sector_t *sector, line_t *line);
// After the tag groups: line types, then sector types, things and line flags.
void P_ConvertBinaryMap();
// Every line's binary special into its map-text special, arguments and flags.
void P_ConvertBinaryLinedefTypes();
// Every thing's binary fields into its arguments.
void P_ConvertBinaryThingTypes();
// The digest of a binary map: the MD5s of LINEDEFS, SECTORS, THINGS and SIDEDEFS added bytewise.
void P_BinaryMapDigest(const BinaryMapLumps &lumps, uint8_t *digest);
