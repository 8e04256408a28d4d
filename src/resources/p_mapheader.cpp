#include "resources/p_mapheader.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "core/z_zone.h"
#include "info/info_followers.h"
#include "info/info_unlocks.h"
#include "resources/r_patch.h"
#include "sdl/i_system.h"
#include "state/g_state.h"

mapheader_t **mapheaderinfo = nullptr;
int32_t nummapheaders = 0;
int32_t basenummapheaders = 0;
int32_t mapallocsize = 0;
unloaded_mapheader_t *unloadedmapheaders = nullptr;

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
			looked_up &= audience[i] >= 0;
		}
	}
	return audience;
}

constexpr maplighting_t kDefaultLighting = {16, 0, 0, 0};

// Map names by hash: open addressing with linear probing over slots that
// hold the hash, the header's index and where its name sits in a copy of all
// names, so a lookup touches two small arrays and never the headers. Headers
// are named in index order, so along a probe sequence the first slot of a name
// is the first header of that name.
class map_name_index
{
public:
	void Add(uint32_t hash, int32_t index, const char *name)
	{
		if ((used_ + 1) * 2 > slots_.size())
			Grow();
		const uint32_t offset = static_cast<uint32_t>(names_.size());
		const std::size_t length = std::strlen(name);
		for (std::size_t i = 0; i <= length; i++)
			names_.push_back(Fold(name[i]));
		entries_.push_back({hash, index, offset, static_cast<uint32_t>(length)});
		Place(entries_.back());
		used_++;
	}

	void Clear()
	{
		slots_.clear();
		entries_.clear();
		names_.clear();
		used_ = 0;
	}

	// The index of the first header of that name, or -1.
	int32_t Find(const char *name) const
	{
		// The name folded to lower case while its hash is taken.
		char folded[65];
		uint32_t hash = 5381;
		std::size_t length = 0;
		for (; name[length] && length < 64; length++)
		{
			folded[length] = Fold(name[length]);
			hash = (hash * 33) ^ static_cast<uint8_t>(folded[length]);
		}
		folded[length] = '\0';
		const bool longer = name[length] != '\0';
		if (slots_.empty())
			return -1;
		const std::size_t mask = slots_.size() - 1;
		for (std::size_t i = Spread(hash) & mask;; i = (i + 1) & mask)
		{
			const slot &s = slots_[i];
			if (s.index < 0)
				return -1;
			if (s.hash != hash)
				continue;
			const char *stored = &names_[s.offset];
			if (longer ? SameName(stored, name) : s.length == length && !std::memcmp(stored, folded, length))
				return s.index;
		}
	}

private:
	struct slot
	{
		uint32_t hash;
		int32_t index;   // -1: a free slot
		uint32_t offset; // of the lower-cased name in names_
		uint32_t length;
	};

	static char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

	static bool SameName(const char *a, const char *b)
	{
		for (; *a && Fold(*a) == Fold(*b); a++, b++)
		{
		}
		return Fold(*a) == Fold(*b);
	}

	// Names that differ only in their last characters have hashes that differ
	// only in a few bits; multiplying spreads them over the table.
	static std::size_t Spread(uint32_t hash)
	{
		const uint64_t mixed = hash * 0x9E3779B97F4A7C15ull;
		return static_cast<std::size_t>(mixed >> 32);
	}

	void Place(const slot &entry)
	{
		const std::size_t mask = slots_.size() - 1;
		std::size_t i = Spread(entry.hash) & mask;
		while (slots_[i].index >= 0)
			i = (i + 1) & mask;
		slots_[i] = entry;
	}

	// Doubles the table, placing the names again in the order they came.
	void Grow()
	{
		slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, slot{0, -1, 0, 0});
		for (const slot &entry : entries_)
			Place(entry);
	}

	std::vector<slot> slots_;
	std::vector<slot> entries_; // in the order they were added
	std::vector<char> names_;
	std::size_t used_ = 0;
};

map_name_index &MapNameIndex()
{
	static map_name_index index;
	return index;
}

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
		const int32_t size = mapallocsize ? mapallocsize * 2 : 16;
		auto *table = static_cast<mapheader_t **>(
			Z_Realloc(mapheaderinfo, size * sizeof(mapheader_t *), ZT_STATIC, nullptr));
		if (!table)
			I_Error("P_AllocMapHeader: Not enough memory to realloc mapheaderinfo (size %d)", size);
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
		header->lumpname = unloaded->lumpname;
		*link = unloaded->next;
		Z_Free(unloaded);
		MapNameIndex().Add(header->namehash, index, header->lumpname);
		return;
	}
	header->lumpname = Z_StrDup(name);
	MapNameIndex().Add(header->namehash, index, header->lumpname);
}

void P_SetDefaultHeaderFollowers(int32_t index)
{
	mapheader_t *header = mapheaderinfo[index];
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

void P_ClearMapNameIndex()
{
	MapNameIndex().Clear();
}

int32_t P_FindMapName(const char *name)
{
	return MapNameIndex().Find(name);
}

void P_ResetMapHeaders()
{
	for (int32_t i = nummapheaders - 1; i >= 0; i--)
		P_FreeMapHeader(i);
	nummapheaders = basenummapheaders = 0;
	P_ClearMapNameIndex();
	P_FreeUnloadedMapHeaders();
	Z_Free(mapheaderinfo);
	mapheaderinfo = nullptr;
	mapallocsize = 0;
	std::fill(std::begin(audience), std::end(audience), 0);
	looked_up = false;
}
