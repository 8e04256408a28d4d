// The reader of TEXTMAP, the UDMF map text: a scan that counts the blocks and
// remembers where each starts, then one read per block kind. Both work on the
// text the tokenizer has open (M_TokenizerOpen).
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

// Blocks of one kind a map may hold: the size of each position table.
inline constexpr std::size_t MAXTEXTMAPBLOCKS = 65536;

// Counts the blocks into numvertexes, numsectors, numlines, numsides and
// nummapthings and reads the version. False, with an error message, when the
// text has no namespace, ends inside a block or holds too many blocks of a kind.
bool TextmapCount();
// Reads every block into the allocated tables: vertices, sectors, linedefs,
// sidedefs, things, each in text order. Missing required keys are fatal.
void P_LoadTextmap();
// Forgets the block positions and the sector scratch records of the last read.
void P_ResetTextmapReader();

struct sector_t;
struct line_t;
struct mapthing_t;

// The values a block starts from before its keys are read; a sector's
// scratch colour and plane records are reset too.
void TextmapSectorDefaults(sector_t *sec);
void TextmapLinedefDefaults(line_t *ld);
void TextmapThingDefaults(mapthing_t *mt);
// The run-time fields of a sector read, and its colormap, plane slopes and
// turned plane offsets made from the scratch records.
void TextmapFinishSector(sector_t *sec);

// Value conversions of the map text, shared with the writer's tests.
// Decimal: read independently of the locale, through single precision, then
// times 65536 truncated toward zero and held inside the 16.16 range (NaN 0).
fixed16_t TextmapDecimal(const char *text);
// Integer: decimal only, saturating at the 64-bit range; callers wrap into the field.
int64_t TextmapInteger(const char *text);
