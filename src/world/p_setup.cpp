#include "world/p_setup.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "kart/k_terrain.h"
#include "math/m_bbox.h"
#include "render/r_main.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"
#include "world/p_udmf.h"

std::size_t numvertexes, numsegs, numsectors, numsubsectors, numnodes, numlines, numsides, nummapthings;
std::size_t num_orig_vertexes;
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

std::size_t numlevelflats;
levelflat_t *levelflats;
levelflat_t *foundflats;
int32_t skyflatnum;

namespace
{

void SetFlatName(levelflat_t *flat, const char *name)
{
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
	for (std::size_t i = 0; i < numlevelflats; i++)
		if (strncasecmp(table[i].name, name, 8) == 0)
			return i;
	return SIZE_MAX;
}

template <typename T>
T *LevelTable(std::size_t count)
{
	return count ? static_cast<T *>(Z_Calloc(count * sizeof(T), ZT_LEVEL, nullptr)) : nullptr;
}

void CheckCounts()
{
	if (numvertexes == 0)
		I_Error("Level has no vertices");
	if (numsectors == 0)
		I_Error("Level has no sectors");
	if (numsides == 0)
		I_Error("Level has no sidedefs");
	if (numlines == 0)
		I_Error("Level has no linedefs");
}

void AllocateMapData()
{
	num_orig_vertexes = numvertexes;
	vertexes = LevelTable<vertex_t>(numvertexes);
	sectors = LevelTable<sector_t>(numsectors);
	sides = LevelTable<side_t>(numsides);
	lines = LevelTable<line_t>(numlines);
	mapthings = LevelTable<mapthing_t>(nummapthings);

	foundflats = static_cast<levelflat_t *>(std::calloc(MAXLEVELFLATS, sizeof(levelflat_t)));
	if (!foundflats)
		I_Error("Ran out of memory while loading sectors\n");
	numlevelflats = 0;
}

// The sky flat joins the flats the sectors named; the table moves to the level's zone.
void FinishLevelFlats()
{
	skyflatnum = static_cast<int32_t>(P_AddLevelFlat("F_SKY1", foundflats));
	levelflats = LevelTable<levelflat_t>(numlevelflats);
	std::memcpy(levelflats, foundflats, numlevelflats * sizeof(levelflat_t));
	std::free(foundflats);
	foundflats = nullptr;
}

void CheckSide(line_t *line, int side)
{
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
	const std::size_t found = FindFlat(table, name);
	if (found != SIZE_MAX)
		return found;

	levelflat_t *flat;
	if (runtime)
	{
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
	return numlevelflats++;
}

std::size_t P_AddLevelFlat(const char *name, levelflat_t *table)
{
	return Ploadflat(table, name, false);
}

std::size_t P_AddLevelFlatRuntime(const char *name)
{
	return Ploadflat(levelflats, name, true);
}

std::size_t P_CheckLevelFlat(const char *name)
{
	const std::size_t found = FindFlat(levelflats, name);
	return found != SIZE_MAX ? found : 0;
}

void P_InitializeLinedef(line_t *line)
{
	const vertex_t *v1 = line->v1;
	const vertex_t *v2 = line->v2;
	line->dx = FixedWrapSub(v2->x, v1->x);
	line->dy = FixedWrapSub(v2->y, v1->y);
	line->angle = R_PointToAngle2(0, 0, line->dx, line->dy);

	line->bbox[BOXLEFT] = std::min(v1->x, v2->x);
	line->bbox[BOXRIGHT] = std::max(v1->x, v2->x);
	line->bbox[BOXBOTTOM] = std::min(v1->y, v2->y);
	line->bbox[BOXTOP] = std::max(v1->y, v2->y);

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
		line->sidenum[0] = 0;
	}
	if (line->sidenum[1] == NO_SIDEDEF && (line->flags & ML_TWOSIDED))
	{
		CONS_Debug(DBG_SETUP, "P_InitializeLinedef: Linedef %s has two-sided flag set, but no second sidedef\n",
			sizeu1(line - lines));
		line->flags &= ~ML_TWOSIDED;
	}
	for (uint16_t num : line->sidenum)
	{
		if (num == NO_SIDEDEF)
			continue;
		sides[num].special = line->special;
		sides[num].line = line;
	}
}

void P_SetLinedefV1(std::size_t line, uint16_t vertexnum)
{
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
	M_TokenizerOpen(text, length);
	if (!TextmapCount())
	{
		M_TokenizerClose();
		return false;
	}
	CheckCounts();
	AllocateMapData();
	P_LoadTextmap();
	M_TokenizerClose();
	FinishLevelFlats();
	return true;
}

bool P_LoadTextmapLump(int32_t lumpnum)
{
	const std::size_t length = W_LumpLength(lumpnum);
	const char *text = static_cast<const char *>(W_CacheLumpNum(lumpnum, ZT_CACHE));
	if (!text)
		return P_LoadTextmapMap("", 0);
	return P_LoadTextmapMap(text, length);
}
