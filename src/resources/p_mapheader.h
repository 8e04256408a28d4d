// Map headers: one record per map the game knows, in the table mapheaderinfo.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct cupheader_t;
struct patch_t;

// Wall lighting of a map.
struct maplighting_t
{
	uint8_t contrast;
	int8_t backlight;
	int32_t directional; // false: light evenly distributed
	binangle_t angle;
};

// An option a script reads by name.
struct customoption_t
{
	char name[32]; // lower case
	char value[256];
};

// Summary of one staff-ghost replay.
struct staffbrief_t
{
	uint16_t wad;
	uint16_t lump;
	uint32_t time;
	uint32_t lap;  // 0xFFFFFFFF when the replay has no such slot (also time)
	char name[22]; // the staff player's name
};

constexpr int32_t MAXMAPS = 32760; // valid map indexes are 0 .. MAXMAPS - 1
constexpr int32_t MAXHEADERFOLLOWERS = 32;
constexpr int32_t MAXCUSTOMOPTIONS = 128;
constexpr int32_t MAXMUSNAMES = 3;
constexpr int32_t MAXDESTRUCTIBLES = 3;

// Visit flags of a map's record.
constexpr uint8_t MV_VISITED = 1, MV_BEATEN = 2, MV_ENCORE = 4, MV_SPBATTACK = 8, MV_MYSTICMELODY = 16, MV_MAX = 0x1F;
// Play-time counters of a map's record, in tics: total, netgame, then the five
// statistics categories from race on, then time attack and SPB attack.
constexpr uint8_t MAPTIME_TOTAL = 0, MAPTIME_NETGAME = 1, MAPTIME_RACE = 2, MAPTIME_TIMEATTACK = 7,
				  MAPTIME_SPBATTACK = 8, MAPTIME_MAX = 9;
// The progress file's record of a map: visits, attack records and play time.
struct maprecord_t
{
	uint8_t mapvisited; // MV_ flags
	uint32_t timeattack_besttime, timeattack_bestlap;
	uint32_t spbattack_besttime, spbattack_bestlap;
	uint32_t timeplayed[MAPTIME_MAX];
};

constexpr uint16_t LF_NOZONE = 2, LF_SECTIONRACE = 4, LF_SUBTRACTNUM = 8;
constexpr uint16_t LF2_HIDEINMENU = 1, LF2_NOTIMEATTACK = 2, LF2_NOVISITNEEDED = 4, LF2_FINISHNEEDED = 8;

struct mapheader_t
{
	char *lumpname;    // as first written; lookups ignore case
	uint32_t namehash; // P_MapNameHash(lumpname)
	int32_t maplump;   // all ones until the map-data scan finds it
	// What the map choosers test for every map, kept in one cache line.
	uint32_t typeoflevel;
	uint16_t menuflags;
	uint16_t levelflags;
	uint8_t lobbysize;
	uint8_t staffghostcount;
	uint16_t maplockcache; // in the padding before cup: the lock test reads it with the flags
	cupheader_t *cup;
	int64_t playcooldown;
	maprecord_t records; // kept by the progress file
	patch_t *picture;
	patch_t *minimap;
	uint32_t staffghostcapacity;
	staffbrief_t **staffghosts;
	uint32_t automedaltimes[4];
	uint64_t unpickedvotes;
	char lvlttl[22];
	char menuttl[22];
	char zonttl[22];
	uint8_t actnum;
	char keywords[33];
	uint8_t levelselect;
	uint8_t numlaps;
	uint8_t lapspersection;
	fixed16_t gravity;
	char relevantskin[17];
	char musname[MAXMUSNAMES][7];
	char encoremusname[MAXMUSNAMES][7];
	uint16_t musiclockcache[2];
	char associatedmus[MAXMUSNAMES][7];
	char positionmusic[7];
	uint8_t musname_size;
	uint8_t encoremusname_size;
	uint8_t associatedmus_size;
	uint16_t mustrack;
	uint32_t muspos;
	uint8_t weather;
	char skytexture[9];
	int16_t skybox_scalex, skybox_scaley, skybox_scalez;
	fixed16_t darkness;
	fixed16_t mobj_scale;
	fixed16_t waypointradius;
	uint16_t palette;
	uint16_t encorepal;
	maplighting_t lighting;
	maplighting_t encorelighting;
	int32_t useencorelighting;
	uint8_t audiencecount;
	int16_t *audience;   // follower numbers, -1 for a name no follower has
	char runvdl[33];     // "#..." means none
	char scriptname[33]; // "#" means none
	uint8_t precutscenenum;
	uint8_t cutscenenum;
	int32_t challengedestructibles[MAXDESTRUCTIBLES];
	uint8_t challengedestructiblecount;
	uint16_t spraycancache;
	uint8_t customoptioncount;
	customoption_t *customoptions;
};

// A map the progress file knows but no loaded archive has defined yet.
struct unloaded_mapheader_t
{
	char *lumpname;
	uint32_t lumpnamehash;
	maprecord_t records;
	unloaded_mapheader_t *next;
};

// Slot i holds the header of map number i + 1, or none.
extern mapheader_t **mapheaderinfo;
// Map headers: how many exist, and how many the base files made.
extern int32_t nummapheaders;
extern int32_t basenummapheaders;
extern int32_t mapallocsize;
extern unloaded_mapheader_t *unloadedmapheaders;

// Case-insensitive hash of at most the first 64 characters of a map name.
uint32_t P_MapNameHash(const char *name);

// Frees every map header, the table and the headers the progress file
// remembered: no maps, as at start-up.
void P_ResetMapHeaders();

// Creates (or resets) the header at index id, which must be nummapheaders or
// an existing one; grows the table when needed. Fatal for an index out of order
// or past the last valid one.
void P_AllocMapHeader(int16_t id);
// True when P_AllocMapHeader(id) would succeed; the error text otherwise.
const char *P_MapHeaderAllocError(int32_t id);

// Frees the remembered records of maps that are not loaded.
void P_FreeUnloadedMapHeaders();

// Gives a header without a name the name: it takes over the progress and the
// name text of an unloaded record of that name (any case), or a copy of name.
void P_NameMapHeader(int32_t index, const char *name);
// The index of the first header named name (any case, as named by
// P_NameMapHeader), or -1.
int32_t P_FindMapName(const char *name);
// Forgets every name P_NameMapHeader gave (all headers were deleted).
void P_ClearMapNameIndex();

// The default audience: three follower numbers, looked up once.
void P_SetDefaultHeaderFollowers(int32_t index);
void P_DeleteHeaderFollowers(int32_t index);

// Frees the header in slot index with everything it owns and empties the slot.
void P_FreeMapHeader(int32_t index);
