/*
 * Turns a map, given as text or as binary lumps, into the level's global tables, and holds helpers
 * that work on those tables during play. P_LoadMapFromFile picks the route; both routes fill
 * vertices, sectors, sides and lines, derive line data, move the flat list to level memory, load
 * the BSP, link sectors to their lines and copy the result for later comparison or reset. The
 * steps share state through the globals below, so their order matters: sides need sectors, lines
 * need sides, and linking needs the segs. Bad references are either replaced by entry 0 or "none",
 * or end the load through I_Error. Lighting, flat precaching and ring reloading work on the
 * finished tables.
 */
#include "world/p_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "kart/k_terrain.h"
#include "math/m_bbox.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "resources/p_mapheader.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "core/i_time.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_binary.h"
#include "world/p_specials.h"
#include "world/p_udmf.h"

std::size_t numvertexes, numsegs, numsectors, numsubsectors, numnodes, numlines, numsides, nummapthings;
std::size_t num_orig_vertexes;
StampCounter<std::size_t> validcount;
vertex_t *vertexes;
seg_t *segs;
sector_t *sectors;
subsector_t *subsectors;
bspnode_t *nodes;
line_t *lines;
side_t *sides;
mapthing_t *mapthings;

bool udmf;
int32_t udmf_version;

// Counts the entries of foundflats while a map loads and those of levelflats once FinishLevelFlats
// has moved the list; both tables share this one counter.
std::size_t numlevelflats;
levelflat_t *levelflats;
levelflat_t *foundflats;
int32_t skyflatnum;

uint8_t mapmd5[16];
// Filled by P_MakeSpawnCopies once loading is done. They are separate arrays, so changes made to
// the live sectors, lines and sides do not show here.
sector_t *spawnsectors;
line_t *spawnlines;
side_t *spawnsides;
std::size_t flatmemory;

namespace
{

void SetFlatName(levelflat_t *flat, const char *name)
{
	// Stops at eight characters or the terminator, so the name field needs room for nine bytes.
	std::size_t i = 0;
	for (; i < 8 && name[i]; i++)
		flat->name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
	flat->name[i] = '\0';
}

void SetFlatPicture(levelflat_t *flat, const char *name)
{
	int32_t texture = R_CheckTextureNumForName(name);
	if (texture == -1)
		texture = R_CheckTextureNumForName("AASMELLY");
	// The fallback picture is tried first; the entry becomes LEVELFLAT_NONE only when that is
	// missing too. The entry still keeps the name that was asked for.
	flat->basetexturenum = -1;
	if (texture == -1)
	{
		flat->type = LEVELFLAT_NONE;
		return;
	}
	flat->type = LEVELFLAT_TEXTURE;
	flat->texturenum = flat->baselumpnum = texture;
}

std::size_t FindFlat(const levelflat_t *table, const char *name)
{
	// Compares at most eight characters and ignores case, so two longer names that differ from the
	// ninth character on share one entry. The table passed in must be the one numlevelflats
	// currently counts.
	for (std::size_t i = 0; i < numlevelflats; i++)
		if (strncasecmp(table[i].name, name, 8) == 0)
			return i;
	return SIZE_MAX;
}

} // namespace

namespace
{

// A side texture name the texture table lacks, and the fallback number the
// side got in its place.
struct GivenTextureName
{
	int32_t texture;
	char name[9];
};

// Keyed by side number × 3 + sidetexture_t; emptied when a map's tables are made.
std::unordered_map<std::size_t, GivenTextureName> g_giventexturenames;

} // namespace

int32_t P_SideTextureNumForName(std::size_t side, sidetexture_t which, const char *name)
{
	// Three keys per side: side 2 with slot 1 gives 7, and side 3 starts at 9. The slot must stay
	// within 0 to 2 or keys of neighbouring sides collide.
	const std::size_t key = side * 3 + which;
	const int32_t found = R_CheckTextureNumForName(name);
	if (found != -1)
	{
		// A name that resolves drops the record of an earlier failed one, which would otherwise
		// still be reported for this slot.
		g_giventexturenames.erase(key);
		return found;
	}
	GivenTextureName &given = g_giventexturenames[key];
	given.texture = R_TextureNumForName(name);
	std::snprintf(given.name, sizeof given.name, "%.8s", name);
	return given.texture;
}

const char *P_SideTextureGivenName(std::size_t side, sidetexture_t which, int32_t texture)
{
	// The caller passes the number the side has now. If it no longer equals the recorded fallback,
	// the texture was changed since and the old name no longer applies. The returned pointer lives
	// in the table and ends when the entry is erased or the table cleared.
	const auto given = g_giventexturenames.find(side * 3 + which);
	if (given == g_giventexturenames.end() || given->second.texture != texture)
		return nullptr;
	return given->second.name;
}

char *P_LevelString(const char *text)
{
	char *copy = Z_StrDup(text);
	Z_ChangeTag(copy, ZT_LEVEL);
	return copy;
}

void P_CheckMapCounts()
{
	// Entry 0 of these tables serves as the replacement for out-of-range references, so each needs
	// at least one entry. A map without things is accepted.
	if (numvertexes == 0)
		I_Error("Level has no vertices");
	if (numsectors == 0)
		I_Error("Level has no sectors");
	if (numsides == 0)
		I_Error("Level has no sidedefs");
	if (numlines == 0)
		I_Error("Level has no linedefs");
}

void P_AllocateMapData()
{
	// The counts must be final here, since each table is sized from them. This one keeps the
	// vertex count as it stood at allocation.
	num_orig_vertexes = numvertexes;
	vertexes = P_LevelTable<vertex_t>(numvertexes);
	sectors = P_LevelTable<sector_t>(numsectors);
	sides = P_LevelTable<side_t>(numsides);
	lines = P_LevelTable<line_t>(numlines);
	mapthings = P_LevelTable<mapthing_t>(nummapthings);
	g_giventexturenames.clear();

	// Ordinary heap memory, unlike the level tables, with a fixed size because the number of flats
	// is not known yet. FinishLevelFlats frees it, or P_ResetMapData after a load that broke off.
	foundflats = static_cast<levelflat_t *>(std::calloc(MAXLEVELFLATS, sizeof(levelflat_t)));
	if (!foundflats)
		I_Error("Ran out of memory while loading sectors\n");
	numlevelflats = 0;
}

void P_ResetMapData()
{
	// The level tables are only forgotten here, not freed. The digest is left alone too;
	// P_ResetMapDigest clears it separately.
	numvertexes = numsegs = numsectors = numsubsectors = numnodes = numlines = numsides = nummapthings = 0;
	num_orig_vertexes = 0;
	vertexes = nullptr;
	segs = nullptr;
	sectors = nullptr;
	subsectors = nullptr;
	nodes = nullptr;
	lines = nullptr;
	sides = nullptr;
	mapthings = nullptr;
	levelflats = nullptr;
	numlevelflats = 0;
	skyflatnum = 0;        // the sky flat goes with the level's flat list
	std::free(foundflats); // left by a load that stopped half-way
	foundflats = nullptr;
	spawnsectors = nullptr;
	spawnlines = nullptr;
	spawnsides = nullptr;
	udmf = false;
	udmf_version = 0;
	g_giventexturenames.clear();
	flatmemory = 0;
}

void P_ResetMapDigest()
{
	std::fill(std::begin(mapmd5), std::end(mapmd5), uint8_t{0});
}

namespace
{

// The sky flat joins the flats the sectors named; the table moves to the level's zone.
void FinishLevelFlats()
{
	// Added before the copy, so that numlevelflats already counts it. If a sector named this flat
	// already, its existing index comes back and nothing is added.
	skyflatnum = static_cast<int32_t>(P_AddLevelFlat("F_SKY1", foundflats));
	levelflats = P_LevelTable<levelflat_t>(numlevelflats);
	std::memcpy(levelflats, foundflats, numlevelflats * sizeof(levelflat_t));
	std::free(foundflats);
	foundflats = nullptr;
	P_SetupLevelFlatAnims();
}

const mapheader_t *CurrentMapHeader()
{
	// Map numbers start at 1 and the header table at 0. The entry found may itself be null, so
	// callers check the result in either case.
	if (gamemap < 1 || gamemap > nummapheaders)
		return nullptr;
	return mapheaderinfo[gamemap - 1];
}

bool IsTripwireTexture(int32_t texture)
{
	const terraindef_t *terrain = K_GetTerrainForTextureNum(texture);
	return terrain && (terrain->flags & TRF_TRIPWIRE);
}

// The target side shows the source's trip-wire texture so it reads the same from both sides.
void CopyTripwire(const line_t &line, const side_t &source, side_t &target)
{
	target.midtexture = source.midtexture;
	target.rowoffset = source.rowoffset;
	fixed16_t width = 0;
	// An unknown texture number counts as width 0 instead of indexing past the table.
	if (source.midtexture >= 0 && source.midtexture < numtextures)
		width = static_cast<fixed16_t>(static_cast<uint32_t>(textures[source.midtexture]->width) << FRACBITS);
	target.textureoffset = FixedWrapSub(FixedWrapSub(width, source.textureoffset), FixedHypot(line.dx, line.dy));
}

void SetTripwire(line_t &line)
{
	// The front index is used unchecked: P_InitializeLinedef has replaced a missing front side by
	// side 0. When both sides carry a trip-wire texture, the front one is the source.
	side_t *front = &sides[line.sidenum[0]];
	side_t *back = line.sidenum[1] != NO_SIDEDEF ? &sides[line.sidenum[1]] : nullptr;
	side_t *source = nullptr, *target = nullptr;
	if (IsTripwireTexture(front->midtexture))
	{
		source = front;
		target = back;
	}
	else if (back && IsTripwireTexture(back->midtexture))
	{
		source = back;
		target = front;
	}
	line.tripwire = source != nullptr;
	if (!source)
		return;
	if (target)
		CopyTripwire(line, *source, *target);
	const mapheader_t *header = CurrentMapHeader();
	// Reached for trip-wire lines only, so other lines keep the alpha and blend mode they were
	// loaded with.
	line.alpha = FRACUNIT;
	line.blendmode = header && (header->levelflags & LF_SUBTRACTNUM) ? 0 : AST_ADD;
}

void CheckSubsectorSeg(std::size_t i)
{
	// The checks follow the same chain P_LinkMapData reads next: seg, side, sector. Each one makes
	// the next read valid, which relies on CorruptMapError not returning.
	const subsector_t &ss = subsectors[i];
	char message[256];
	if (ss.firstline >= numsegs)
	{
		std::snprintf(message, sizeof message,
			"P_LinkMapData: ss->firstline invalid (subsector %s, firstline refers to %d of %s)", sizeu1(i),
			ss.firstline, sizeu2(numsegs));
		CorruptMapError(message);
	}
	const seg_t &seg = segs[ss.firstline];
	if (!seg.sidedef)
	{
		std::snprintf(message, sizeof message, "P_LinkMapData: seg->sidedef is NULL (subsector %s, firstline is %d)",
			sizeu1(i), ss.firstline);
		CorruptMapError(message);
	}
	const std::size_t sidenum = static_cast<std::size_t>(seg.sidedef - sides);
	if (seg.sidedef < sides || sidenum >= numsides)
	{
		std::snprintf(message, sizeof message,
			"P_LinkMapData: seg->sidedef refers to sidedef %s of %s (subsector %s, firstline is %d)", sizeu1(sidenum),
			sizeu2(numsides), sizeu3(i), ss.firstline);
		CorruptMapError(message);
	}
	if (!seg.sidedef->sector)
	{
		std::snprintf(message, sizeof message,
			"P_LinkMapData: seg->sidedef->sector is NULL (subsector %s, firstline is %d, sidedef is %s)", sizeu1(i),
			ss.firstline, sizeu2(sidenum));
		CorruptMapError(message);
	}
}

// Each line once for its front sector and once for a different back sector.
template <typename Visit>
void ForEachLineSector(Visit visit)
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t *line = &lines[i];
		// The front sector is passed on without a null test, and the visitors below write through
		// it, so sides must have their sectors before this runs.
		visit(line->frontsector, line);
		if (line->backsector && line->backsector != line->frontsector)
			visit(line->backsector, line);
	}
}

void PlaceSoundOrigin(sector_t *sector)
{
	// With no lines the box would keep its cleared extremes and have no meaningful centre, so the
	// origin falls back to 0, 0.
	if (!sector->linecount)
	{
		sector->soundorg.x = sector->soundorg.y = 0;
		sector->soundorg.z = sector->floorheight;
		return;
	}
	fixed16_t box[4];
	M_ClearBox(box);
	for (std::size_t k = 0; k < sector->linecount; k++)
	{
		const line_t *line = sector->lines[k];
		M_AddToBox(box, line->v1->x, line->v1->y);
		M_AddToBox(box, line->v2->x, line->v2->y);
	}
	// Averages whole map units in 64 bits, so the sum cannot overflow: edges at -64 and 192 give
	// 64. The fraction is dropped before the average.
	const int64_t x = ((static_cast<int64_t>(box[BOXLEFT] >> FRACBITS) + (box[BOXRIGHT] >> FRACBITS)) / 2);
	const int64_t y = ((static_cast<int64_t>(box[BOXBOTTOM] >> FRACBITS) + (box[BOXTOP] >> FRACBITS)) / 2);
	sector->soundorg.x = static_cast<fixed16_t>(static_cast<uint32_t>(x) << FRACBITS);
	sector->soundorg.y = static_cast<fixed16_t>(static_cast<uint32_t>(y) << FRACBITS);
	sector->soundorg.z = sector->floorheight;
}

template <typename T>
T *LevelCopy(const T *table, std::size_t count)
{
	// A byte copy: pointers inside the entries still refer to the same targets as in the source
	// table.
	T *copy = P_LevelTable<T>(count);
	if (count)
		std::memcpy(copy, table, count * sizeof(T));
	return copy;
}

void MakeMapDigest(const uint8_t *data, std::size_t size)
{
	CONS_Debug(DBG_SETUP, "Making MD5\n");
	const uint32_t start = I_GetTime();
	md5_buffer(reinterpret_cast<const char *>(data), size, mapmd5);
	// The time is in tics, 35 to the second, so 7 tics print as 0.2.
	CONS_Debug(DBG_SETUP, "MD5 calc took %f seconds\n", (I_GetTime() - start) / 35.0);
}

const vreslump_t *MapLump(const char *name)
{
	// Null means either that no map is open or that it has no such lump; callers treat both as a
	// missing lump.
	return curmapvirt ? vres_Find(curmapvirt, name) : nullptr;
}

void LoadBlockData()
{
	// A missing lump is handed on as null with size 0, so both loaders have to accept that.
	const vreslump_t *reject = MapLump("REJECT");
	P_LoadReject(reject ? reject->data : nullptr, reject ? reject->size : 0);
	const vreslump_t *blockmapdata = MapLump("BLOCKMAP");
	P_LoadBlockMap(blockmapdata ? blockmapdata->data : nullptr, blockmapdata ? blockmapdata->size : 0);
}

bool InTextmapWritingMode()
{
	return roundqueue.writetextmap == 1 && roundqueue.size;
}

// Read only to be written out as map text: the level start refuses to play it.
bool LoadBinaryMap()
{
	const BinaryMapLumps lumps = P_FindBinaryMapLumps();
	P_ReadBinaryMap(lumps);
	P_ProcessLinedefs();
	P_BinaryLinePass();
	R_ClearTextureNumCache(false);
	FinishLevelFlats();
	P_LoadMapBSP();
	LoadBlockData();
	P_LinkMapData();
	// The tags have to be on the sectors and lines before the global tag tables are built from
	// them.
	P_AddBinaryMapTags();
	Taglist_InitGlobalTables();
	P_ConvertBinaryMap();
	if (InTextmapWritingMode())
		P_WriteTextmap();
	// Taken after the conversion, so the copies match the converted tables and not the raw binary
	// data.
	P_MakeSpawnCopies();
	const uint32_t start = I_GetTime();
	P_BinaryMapDigest(lumps, mapmd5);
	CONS_Debug(DBG_SETUP, "MD5 calc took %f seconds\n", (I_GetTime() - start) / 35.0);
	return true;
}

void CheckSide(line_t *line, int side)
{
	// A reference, so the line itself is changed. P_InitializeLinedef then treats a bad number
	// like an absent side: the front gets side 0, the back stays missing.
	uint16_t &num = line->sidenum[side];
	if (num != NO_SIDEDEF && num >= numsides)
	{
		CONS_Debug(DBG_SETUP, "P_InitializeLinedef: Linedef %s has out-of-range sidedef number\n",
			sizeu1(line - lines));
		num = NO_SIDEDEF;
	}
}

} // namespace

std::size_t Ploadflat(levelflat_t *table, const char *name, bool runtime)
{
	// A known name returns its index before any slot is used, so repeated names cost nothing
	// against the limit.
	const std::size_t found = FindFlat(table, name);
	if (found != SIZE_MAX)
		return found;

	levelflat_t *flat;
	if (runtime)
	{
		// Growing may move the array, so pointers into levelflats must not be kept across a
		// runtime add; indices stay valid. The MAXLEVELFLATS limit below applies to the loading
		// table only.
		levelflats = static_cast<levelflat_t *>(
			Z_Realloc(levelflats, (numlevelflats + 1) * sizeof(levelflat_t), ZT_LEVEL, nullptr));
		flat = &levelflats[numlevelflats];
	}
	else
	{
		if (numlevelflats >= MAXLEVELFLATS)
			I_Error("Too many flats in level\n");
		flat = &table[numlevelflats];
	}
	*flat = levelflat_t{};
	SetFlatName(flat, name);
	SetFlatPicture(flat, name);
	flat->terrain = K_GetTerrainForTextureName(name);
	CONS_Debug(DBG_SETUP, "flat #%03d: %s\n", static_cast<int>(numlevelflats), flat->name);
	// Returns the old count, which is the new entry's index, and only then counts it.
	return numlevelflats++;
}

std::size_t P_AddLevelFlat(const char *name, levelflat_t *table)
{
	return Ploadflat(table, name, false);
}

std::size_t P_AddLevelFlatRuntime(const char *name)
{
	// For use once FinishLevelFlats has set levelflats; before that, numlevelflats describes
	// foundflats instead.
	return Ploadflat(levelflats, name, true);
}

std::size_t P_CheckLevelFlat(const char *name)
{
	// An unknown name gives 0, the same as the first flat, so the result cannot tell a caller that
	// the name is missing.
	const std::size_t found = FindFlat(levelflats, name);
	return found != SIZE_MAX ? found : 0;
}

void P_InitializeLinedef(line_t *line)
{
	// The vertices, side numbers, flags and special must be set already, and the sides table
	// allocated. The sector pointers are cleared here and filled later by P_ProcessLinedefs.
	const vertex_t *v1 = line->v1;
	const vertex_t *v2 = line->v2;
	line->dx = FixedWrapSub(v2->x, v1->x);
	line->dy = FixedWrapSub(v2->y, v1->y);
	line->angle = R_PointToAngle2(0, 0, line->dx, line->dy);

	line->bbox[BOXLEFT] = std::min(v1->x, v2->x);
	line->bbox[BOXRIGHT] = std::max(v1->x, v2->x);
	line->bbox[BOXBOTTOM] = std::min(v1->y, v2->y);
	line->bbox[BOXTOP] = std::max(v1->y, v2->y);

	// Equal signs mean a positive slope: dx 64 and dy -32 differ, so the line is ST_NEGATIVE. A
	// line of zero length ends up as ST_VERTICAL.
	if (line->dx == 0)
		line->slopetype = ST_VERTICAL;
	else if (line->dy == 0)
		line->slopetype = ST_HORIZONTAL;
	else if ((line->dx > 0) == (line->dy > 0))
		line->slopetype = ST_POSITIVE;
	else
		line->slopetype = ST_NEGATIVE;

	line->validcount = 0;
	line->polyobj = nullptr;
	line->frontsector = line->backsector = nullptr;
	line->tripwire = false;
	line->callcount = 0;

	CheckSide(line, 0);
	CheckSide(line, 1);
	if (line->sidenum[0] == NO_SIDEDEF)
	{
		CONS_Debug(DBG_SETUP, "P_InitializeLinedef: Linedef %s missing first sidedef\n", sizeu1(line - lines));
		// Later code indexes sides with this number without a test, and side 0 exists because
		// P_CheckMapCounts demands one side.
		line->sidenum[0] = 0;
	}
	if (line->sidenum[1] == NO_SIDEDEF && (line->flags & ML_TWOSIDED))
	{
		CONS_Debug(DBG_SETUP, "P_InitializeLinedef: Linedef %s has two-sided flag set, but no second sidedef\n",
			sizeu1(line - lines));
		// Keeps the flag and the data in step: code that sees ML_TWOSIDED may go on to read the
		// back side.
		line->flags &= ~ML_TWOSIDED;
	}
	for (uint16_t num : line->sidenum)
	{
		if (num == NO_SIDEDEF)
			continue;
		// A side used by several lines ends up with the special and pointer of the line
		// initialised last.
		sides[num].special = line->special;
		sides[num].line = line;
	}
}

void P_SetLinedefV1(std::size_t line, uint16_t vertexnum)
{
	// Vertex 0 stands in for a bad number and exists thanks to P_CheckMapCounts. The line index
	// itself is not tested and must be below numlines.
	if (vertexnum >= numvertexes)
	{
		CONS_Debug(DBG_SETUP, "P_SetLinedefV1: linedef %s has out-of-range v1 num %u\n", sizeu1(line), vertexnum);
		vertexnum = 0;
	}
	lines[line].v1 = &vertexes[vertexnum];
}

void P_SetLinedefV2(std::size_t line, uint16_t vertexnum)
{
	if (vertexnum >= numvertexes)
	{
		CONS_Debug(DBG_SETUP, "P_SetLinedefV2: linedef %s has out-of-range v2 num %u\n", sizeu1(line), vertexnum);
		vertexnum = 0;
	}
	lines[line].v2 = &vertexes[vertexnum];
}

void P_SetSidedefSector(std::size_t side, uint16_t sectornum)
{
	// A bad number puts the side in sector 0, so the side still has a sector when lines and
	// subsectors read it.
	if (sectornum >= numsectors)
	{
		CONS_Debug(DBG_SETUP, "P_SetSidedefSector: sidedef %s has out-of-range sector num %u\n", sizeu1(side),
			sectornum);
		sectornum = 0;
	}
	sides[side].sector = &sectors[sectornum];
}

bool P_LoadTextmapMap(const char *text, std::size_t length)
{
	udmf = true;
	udmf_version = 0;
	if (length > UINT32_MAX)
	{
		CONS_Alert(ALERT_ERROR, "Textmap lump is too large.\n");
		return false;
	}
	// The text is read twice: a first pass counts the entries, the tables are sized from that, and
	// P_LoadTextmap then fills them. Each way out after this point by return closes the tokenizer.
	M_TokenizerOpen(text, length);
	if (!TextmapCount())
	{
		M_TokenizerClose();
		return false;
	}
	P_CheckMapCounts();
	P_AllocateMapData();
	P_LoadTextmap();
	M_TokenizerClose();
	P_ProcessLinedefs();
	R_ClearTextureNumCache(false);
	FinishLevelFlats();
	return true;
}

bool P_LoadTextmapLump(int32_t lumpnum)
{
	// Builds the tables and flats only; the BSP, sector links, tag tables and spawn copies are not
	// made here. A lump that yields no text takes the normal path as an empty map.
	const std::size_t length = W_LumpLength(lumpnum);
	const char *text = static_cast<const char *>(W_CacheLumpNum(lumpnum, ZT_CACHE));
	if (!text)
		return P_LoadTextmapMap("", 0);
	return P_LoadTextmapMap(text, length);
}

void P_ProcessLinedefs()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		line_t &line = lines[i];
		line.frontsector = sides[line.sidenum[0]].sector;
		line.backsector = line.sidenum[1] != NO_SIDEDEF ? sides[line.sidenum[1]].sector : nullptr;
		// Runs after the line has been initialised, since the trip-wire offset needs its length.
		// It may also rewrite the middle texture of one of the two sides.
		SetTripwire(line);
	}
}

void P_LinkMapData()
{
	for (std::size_t i = 0; i < numsubsectors; i++)
	{
		CheckSubsectorSeg(i);
		// A subsector takes the sector of its first seg's side, so the BSP must be loaded by now.
		subsectors[i].sector = segs[subsectors[i].firstline].sidedef->sector;
	}
	for (std::size_t i = 0; i < numsectors; i++)
		sectors[i].linecount = 0;
	// First of two passes: count the lines, allocate exactly that many slots, then fill them. Both
	// passes go through ForEachLineSector, so they agree on which lines belong to a sector.
	ForEachLineSector([](sector_t *sector, line_t *) { sector->linecount++; });
	for (std::size_t i = 0; i < numsectors; i++)
	{
		sector_t *sector = &sectors[i];
		sector->lines = P_LevelTable<line_t *>(sector->linecount);
		if (!sector->lines)
			CONS_Debug(DBG_SETUP, "P_LinkMapData: sector %s has no lines\n", sizeu1(i));
		// The count now becomes the write position. A sector with 4 lines goes from 4 to 0 here
		// and climbs back to 4 as its list fills.
		sector->linecount = 0;
	}
	ForEachLineSector([](sector_t *sector, line_t *line) { sector->lines[sector->linecount++] = line; });
	for (std::size_t i = 0; i < numsectors; i++)
		PlaceSoundOrigin(&sectors[i]);
}

void P_MakeSpawnCopies()
{
	spawnsectors = LevelCopy(sectors, numsectors);
	spawnlines = LevelCopy(lines, numlines);
	spawnsides = LevelCopy(sides, numsides);
	for (std::size_t i = 0; i < numsectors; i++)
	{
		tagset_t &tags = spawnsectors[i].taglist;
		// The copied sector still shares its tag array with the live one; without an array of its
		// own, later edits to live tags would show in the copy.
		if (tags.count)
			tags.tags = LevelCopy(tags.tags, tags.count);
	}
}

void CorruptMapError(const char *message)
{
	char name[64];
	const mapheader_t *header = CurrentMapHeader();
	if (header && header->lumpname)
		std::snprintf(name, sizeof name, "%s", header->lumpname);
	else
		std::snprintf(name, sizeof name, "ID %d", gamemap - 1);
	// The details go to the log, and I_Error shows a general message. Without a header the number
	// printed counts from 0, so gamemap 5 reads "ID 4".
	std::string text = std::string("Map ") + name + " is corrupt: " + message + "\n";
	CON_LogMessage(text.c_str());
	I_Error("Invalid or corrupt map.\nLook in log file or text console for technical details.");
}

bool P_LoadMapFromFile()
{
	// The presence of this lump alone decides between the text and the binary route.
	const vreslump_t *textmap = MapLump("TEXTMAP");
	if (!textmap)
	{
		udmf = false;
		udmf_version = 0;
		return LoadBinaryMap();
	}
	if (!P_LoadTextmapMap(reinterpret_cast<const char *>(textmap->data), textmap->size))
		return false;
	P_LoadMapBSP();

	LoadBlockData();
	P_LinkMapData();
	Taglist_InitGlobalTables();
	if (InTextmapWritingMode())
		P_WriteTextmap();
	P_MakeSpawnCopies();
	// Covers the text only, so a change to the map's other lumps leaves the digest as it is.
	MakeMapDigest(textmap->data, textmap->size);
	return true;
}

void P_UpdateSegLightOffset(seg_t *seg)
{
	// Both branches produce a factor from 0 to 1, which is then stretched to the range from minus
	// to plus contrast.
	const fixed16_t contrast = static_cast<fixed16_t>(maplighting.contrast) << FRACBITS;
	const fixed16_t ndx = FixedWrapSub(seg->v1->x, seg->v2->x);
	const fixed16_t ndy = FixedWrapSub(seg->v1->y, seg->v2->y);
	fixed16_t factor;
	if (maplighting.directional)
	{
		// A seg running east has the delta (-64, 0), so its angle is 180 degrees and the normal
		// 90. Unsigned angles wrap, so the subtraction also holds for angles below 90.
		const binangle_t normal = R_PointToAngle2(0, 0, ndx, ndy) - ANGLE_90;
		const binangle_t light = maplighting.angle;
		const fixed16_t cosine = FixedMul(finecosine[normal >> ANGLETOFINESHIFT],
			finecosine[light >> ANGLETOFINESHIFT]);
		const fixed16_t sine = FixedMul(finesine[normal >> ANGLETOFINESHIFT], finesine[light >> ANGLETOFINESHIFT]);
		// The two products add up to the cosine of the angle between normal and light: equal
		// directions give 1, opposite ones 0, a right angle one half.
		factor = (cosine + sine + FRACUNIT) / 2;
	}
	else
	{
		// Absolute deltas fold each direction into the range 0 to 90 degrees, so a horizontal seg
		// gives 0 and a vertical one about 1.
		const binangle_t angle = R_PointToAngle2(0, 0, static_cast<fixed16_t>(FixedAbsU(ndx)),
			static_cast<fixed16_t>(FixedAbsU(ndy)));
		factor = FixedDiv2(static_cast<fixed16_t>(angle), static_cast<fixed16_t>(ANGLE_90));
	}
	// With contrast 16 a horizontal seg gets -16 and a vertical one about 16. The latter ends as a
	// coarse offset of 2 and a fine one of 16; the added half rounds to the nearest whole.
	const fixed16_t x = FixedMul(factor, contrast * 2) - contrast;
	seg->lightoffset = static_cast<int8_t>(FixedInt(x / 8 + FRACUNIT / 2));
	seg->finelightoffset = static_cast<int16_t>(FixedInt(x + FRACUNIT / 2));
}

bool P_SectorUsesDirectionalLighting(const sector_t *sector)
{
	if (!sector)
		return false;
	// The sector's own flags come before the sky test, and the directional flag wins if both are
	// set.
	if (sector->flags & MSF_DIRECTIONLIGHTING)
		return true;
	if (sector->flags & MSF_FLATLIGHTING)
		return false;
	return sector->ceilingpic == skyflatnum;
}

bool P_ApplyLightOffset(int32_t lightlevel, const sector_t *sector)
{
	// Only the low eight bits count, so 256 reads as 0 and gets no offset. A level of 200 fails
	// here but passes the fine test below.
	const int32_t level = lightlevel & 0xFF;
	return P_SectorUsesDirectionalLighting(sector) && level >= 1 && level <= 30;
}

bool P_ApplyLightOffsetFine(int32_t lightlevel, const sector_t *sector)
{
	const int32_t level = lightlevel & 0xFF;
	return P_SectorUsesDirectionalLighting(sector) && level >= 1 && level <= 254;
}

std::size_t P_PrecacheLevelFlats()
{
	// The total stays 0 unless devparm is set; the flats are loaded either way.
	flatmemory = 0;
	for (std::size_t i = 0; i < numlevelflats; i++)
	{
		const levelflat_t &flat = levelflats[i];
		if (flat.type != LEVELFLAT_FLAT)
			continue;
		R_GetFlat(static_cast<uint32_t>(flat.texturenum));
		if (devparm)
			flatmemory += W_LumpLength(flat.texturenum);
	}
	return flatmemory;
}

namespace
{
// Hoops beyond this count are neither removed nor listed, so they stay in the level and are not
// spawned a second time.
constexpr std::size_t kMaxReloadedHoops = 4096;
constexpr int32_t kHoopMark = 4242;

bool IsMarkedHoop(const mobj_t *mo)
{
	return mo->type == MT_HOOPCENTER && mo->threshold == kHoopMark;
}

// Removes the rings and, up to the limit, the marked hoops with their parts;
// the hoops' map things in the order found.
std::vector<mapthing_t *> RemoveRingsAndHoops()
{
	std::vector<mapthing_t *> hoops;
	// The walk goes on from an object after removing it, so it depends on P_RemoveMobj leaving the
	// next pointer usable.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (P_MobjWasRemoved(mo))
			continue;
		if (mo->type == MT_RING && !(mo->flags2 & MF2_VESPRAPULL))
			P_RemoveMobj(mo);
		else if (IsMarkedHoop(mo) && mo->spawnpoint && hoops.size() < kMaxReloadedHoops)
		{
			// Saved before the removal, as this is what P_SpawnHoop later rebuilds the hoop from.
			// A hoop without a spawn point is kept, since it could not be made again.
			hoops.push_back(mo->spawnpoint);
			P_RemoveMobj(mo);
		}
	}
	// Segments and collision objects go with their centre.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		// A second pass, because a part may come before its centre in the list. It reads the type
		// and mark of a centre already removed, so that memory must still be readable. Parts of
		// centres that stayed are kept.
		if (!P_MobjWasRemoved(mo) && (mo->type == MT_HOOP || mo->type == MT_HOOPCOLLIDE) && mo->target &&
			P_MobjWasRemoved(mo->target) && IsMarkedHoop(mo->target))
			P_RemoveMobj(mo);
	}
	return hoops;
}
} // namespace

void P_ReloadRings()
{
	// Everything old goes first, so the objects spawned below are not caught by the removal.
	const std::vector<mapthing_t *> hoops = RemoveRingsAndHoops();
	const int32_t ringnumber = mobjinfo[MT_RING].doomednum;
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t *mt = &mapthings[i];
		if (mt->type == ringnumber)
		{
			// The map thing may still point to the object just removed, so the link is cleared
			// before a new one is spawned.
			mt->mobj = nullptr;
			P_SpawnMapThing(mt);
		}
		else if (mt->type >= 600 && mt->type <= 611)
		{
			mt->mobj = nullptr;
			P_SpawnItemPattern(mt);
		}
	}
	for (mapthing_t *mt : hoops)
		P_SpawnHoop(mt);
}
