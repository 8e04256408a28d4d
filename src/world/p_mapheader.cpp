/*
 * Keeps the table of map headers: it grows the table, fills a header with defaults, names it and
 * frees everything it owns. P_AllocMapHeader must come before P_NameMapHeader, because it clears
 * the records that naming may then restore from the list of unloaded headers. A header owns its
 * options, audience array, staff ghosts, pictures and name, and P_FreeMapHeader releases them.
 * P_ResetMapHeaders returns the whole state to empty, the remembered default audience included.
 */
#include "world/p_mapheader.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "resources/r_patch.h"
#include "sdl/i_system.h"

mapheader_t **mapheaderinfo = nullptr;
int32_t mapallocsize = 0;
unloaded_mapheader_t *unloadedmapheaders = nullptr;

// Folds ASCII capitals before mixing, so names that differ only in case hash alike: "A" and "a"
// both give (5381 * 33) ^ 97 = 177604. At most 64 characters count, so equal hashes still need a
// comparison of the names.
uint32_t P_MapNameHash(const char *name)
{
	uint32_t hash = 5381;
	for (std::size_t i = 0; i < 64 && name[i]; i++)
	{
		char c = name[i];
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
		hash = (hash * 33) ^ static_cast<uint8_t>(c);
	}
	return hash;
}

namespace
{
// The followers every map's audience shows unless its header names others;
// the base data set defines them.
constexpr const char *kDefaultAudienceNames[3] = {"Pebble", "Sprout", "Tuft"};

// Kept once all three are defined; a header made before a definition file
// names them looks them up again.
int16_t audience[3];
bool looked_up = false;

const int16_t *DefaultAudience()
{
	if (!looked_up)
	{
		looked_up = true;
		for (int i = 0; i < 3; i++)
		{
			audience[i] = static_cast<int16_t>(K_FollowerAvailable(kDefaultAudienceNames[i]));
			// One negative result leaves the flag false, so the next call looks up all three names
			// again: results 4, -1, 7 give false.
			looked_up &= audience[i] >= 0;
		}
	}
	return audience;
}

constexpr maplighting_t kDefaultLighting = {16, 0, 0, 0};

void FreeStaffGhosts(mapheader_t *header)
{
	for (uint32_t i = 0; i < header->staffghostcount; i++)
		Z_Free(header->staffghosts[i]);
	if (header->staffghosts)
		Z_Free(header->staffghosts);
	header->staffghosts = nullptr;
	header->staffghostcount = 0;
	header->staffghostcapacity = 0;
}

// Expects customoptions to be null or an owned block, which holds for a new header because it
// comes zeroed. The lump name, hash and pictures are left alone, so a header made again keeps
// them.
void SetDefaults(mapheader_t *h)
{
	h->automedaltimes[0] = 1;
	h->automedaltimes[1] = 2;
	h->automedaltimes[2] = 3;
	h->automedaltimes[3] = 4;
	h->records = {};
	h->playcooldown = 0;
	h->unpickedvotes = 0;
	h->lvlttl[0] = h->menuttl[0] = h->zonttl[0] = '\0';
	h->actnum = 0;
	h->keywords[0] = '\0';
	h->levelselect = 0;
	h->menuflags = 0;
	h->lobbysize = 16;
	h->levelflags = 0;
	h->typeoflevel = 0;
	h->numlaps = 3;
	h->lapspersection = 1;
	h->gravity = 52428;
	h->relevantskin[0] = '\0';
	h->musname[0][0] = h->encoremusname[0][0] = h->associatedmus[0][0] = '\0';
	h->musiclockcache[0] = h->musiclockcache[1] = MAXUNLOCKABLES;
	h->positionmusic[0] = '\0';
	h->musname_size = h->encoremusname_size = h->associatedmus_size = 0;
	h->mustrack = 0;
	h->muspos = 0;
	h->weather = 0;
	std::snprintf(h->skytexture, sizeof h->skytexture, "SKY1");
	h->skybox_scalex = h->skybox_scaley = h->skybox_scalez = 16;
	h->darkness = FRACUNIT;
	h->mobj_scale = FRACUNIT;
	h->waypointradius = 0;
	h->palette = h->encorepal = 65535;
	h->lighting = h->encorelighting = kDefaultLighting;
	h->useencorelighting = false;
	std::snprintf(h->runvdl, sizeof h->runvdl, "#");
	std::snprintf(h->scriptname, sizeof h->scriptname, "#");
	h->precutscenenum = h->cutscenenum = 0;
	h->challengedestructiblecount = 0;
	h->spraycancache = 65535;
	h->maplockcache = MAXUNLOCKABLES;
	// Options are owned by the header; a header made again keeps none.
	if (h->customoptions)
		Z_Free(h->customoptions);
	h->customoptions = nullptr;
	h->customoptioncount = 0;
}
} // namespace

// Returns null when the id may be used. With 5 headers, ids 0 to 4 reset an existing one, 5 adds
// one and 6 is refused. The numbered messages share one static buffer, so the next such error
// overwrites the text.
const char *P_MapHeaderAllocError(int32_t id)
{
	static char message[96];
	if (id > nummapheaders)
	{
		std::snprintf(message, sizeof message, "P_AllocMapHeader: Called on %d, should be %d", id, nummapheaders);
		return message;
	}
	if (id >= MAXMAPS)
		return "P_AllocMapHeader: Too many maps!";
	if (id < 0)
	{
		std::snprintf(message, sizeof message, "P_AllocMapHeader: Called on %d, should be %d", id, nummapheaders);
		return message;
	}
	return nullptr;
}

void P_AllocMapHeader(int16_t id)
{
	if (const char *error = P_MapHeaderAllocError(id))
		I_Error("%s", error);
	if (id >= mapallocsize)
	{
		// One doubling is enough, since the id is at most nummapheaders and so at most the old
		// size: id 16 with 16 slots gives 32.
		const int32_t size = mapallocsize ? mapallocsize * 2 : 16;
		auto *table = static_cast<mapheader_t **>(
			Z_Realloc(mapheaderinfo, size * sizeof(mapheader_t *), ZT_STATIC, nullptr));
		if (!table)
			I_Error("P_AllocMapHeader: Not enough memory to realloc mapheaderinfo (size %d)", size);
		// The new slots must be null, because that is how a header not yet made is recognised
		// below.
		for (int32_t i = mapallocsize; i < size; i++)
			table[i] = nullptr;
		mapheaderinfo = table;
		mapallocsize = size;
	}
	mapheader_t *&header = mapheaderinfo[id];
	if (!header)
	{
		header = static_cast<mapheader_t *>(Z_Calloc(sizeof(mapheader_t), ZT_STATIC, nullptr));
		if (!header)
			I_Error("P_AllocMapHeader: Not enough memory to allocate new mapheader (ID %d)", id);
		header->maplump = -1;
		nummapheaders++;
	}
	SetDefaults(header);
	P_SetDefaultHeaderFollowers(id);
	FreeStaffGhosts(header);
}

void P_FreeUnloadedMapHeaders()
{
	while (unloaded_mapheader_t *unloaded = unloadedmapheaders)
	{
		// The head moves on before the node is freed, since next can't be read afterwards.
		unloadedmapheaders = unloaded->next;
		Z_Free(unloaded->lumpname);
		Z_Free(unloaded);
	}
}

void P_NameMapHeader(int32_t index, const char *name)
{
	mapheader_t *header = mapheaderinfo[index];
	header->namehash = P_MapNameHash(name);
	for (unloaded_mapheader_t **link = &unloadedmapheaders; *link; link = &(*link)->next)
	{
		unloaded_mapheader_t *unloaded = *link;
		if (unloaded->lumpnamehash != header->namehash || strcasecmp(unloaded->lumpname, name))
			continue;
		header->records = unloaded->records;
		header->records.mapvisited &= MV_MAX;
		// The header takes over the name's memory, so only the list node is freed below.
		header->lumpname = unloaded->lumpname;
		*link = unloaded->next;
		Z_Free(unloaded);
		G_IndexMapName(index);
		return;
	}
	header->lumpname = Z_StrDup(name);
	G_IndexMapName(index);
}

void P_SetDefaultHeaderFollowers(int32_t index)
{
	mapheader_t *header = mapheaderinfo[index];
	// Each header gets its own copy, which P_DeleteHeaderFollowers can free without touching the
	// shared defaults.
	header->audience = static_cast<int16_t *>(Z_Realloc(header->audience, 3 * sizeof(int16_t), ZT_STATIC, nullptr));
	std::memcpy(header->audience, DefaultAudience(), 3 * sizeof(int16_t));
	header->audiencecount = 3;
}

void P_DeleteHeaderFollowers(int32_t index)
{
	mapheader_t *header = mapheaderinfo[index];
	if (header->audience)
		Z_Free(header->audience);
	header->audience = nullptr;
	header->audiencecount = 0;
}

void P_FreeMapHeader(int32_t index)
{
	mapheader_t *header = mapheaderinfo[index];
	if (!header)
		return;
	if (header->customoptions)
		Z_Free(header->customoptions);
	P_DeleteHeaderFollowers(index);
	FreeStaffGhosts(header);
	Patch_Free(header->picture);
	Patch_Free(header->minimap);
	if (header->lumpname)
		Z_Free(header->lumpname);
	Z_Free(header);
	mapheaderinfo[index] = nullptr;
}

void P_ResetMapHeaders()
{
	// The headers go first, while the count and the table that lead to them still stand.
	for (int32_t i = nummapheaders - 1; i >= 0; i--)
		P_FreeMapHeader(i);
	nummapheaders = basenummapheaders = 0;
	G_ClearMapNameIndex();
	P_FreeUnloadedMapHeaders();
	Z_Free(mapheaderinfo);
	mapheaderinfo = nullptr;
	mapallocsize = 0;
	std::fill(std::begin(audience), std::end(audience), int16_t{0});
	looked_up = false;
}
