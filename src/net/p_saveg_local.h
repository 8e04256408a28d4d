// What the blocks of the network save share inside the module: block codes
// checked with their names, object numbers written and resolved once every
// block is read, and the list of extra colormaps the level blocks refer to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/p_saveg.h"

struct savebuffer_t;
struct mobj_t;
struct customcolormap_t;
struct thinker_t;

namespace netsave
{
inline constexpr uint32_t ARCHIVEBLOCK_WORLD = 0x7F8C08C0, ARCHIVEBLOCK_POBJS = 0x7F928546,
						  ARCHIVEBLOCK_THINKERS = 0x7F37037C, ARCHIVEBLOCK_SPECIALS = 0x7F228378,
						  ARCHIVEBLOCK_WAYPOINTS = 0x7F46498F;

// Reads a block's code; a wrong one or a short save fails the load with the block's name.
bool ExpectBlock(savebuffer_t *save, uint32_t code, const char *name);
// True, with the block's message, when the buffer has failed.
bool BlockFailed(savebuffer_t *save, const char *name);
// Fails the load with a message of its own.
bool Refuse(savebuffer_t *save, const char *message);

// False for the object types that are never written.
bool TypeIsNetSynced(int32_t type);
// The object's number in the save; 0 for none, a removed object or one left out.
uint32_t MobjRef(const mobj_t *mo);
void WriteMobjRef(savebuffer_t *save, const mobj_t *mo);
// A reference of neither a player nor an object (the round-win camera's):
// the log names it alone when it is not found.
inline constexpr int32_t kNoPlayerRef = -2;
// Clears the counted slot and keeps the number read to resolve once the
// objects are back; player is the slot it belongs to (-1: an object's).
void PendMobj(mobj_t **slot, uint32_t number, const char *name, int32_t player);
void ReadMobjRef(savebuffer_t *save, mobj_t **slot, const char *name);
// Every pending reference resolved through one map of the live objects' numbers (counted), with what it cannot find
// told in the game-logic debug messages.
void Relink();

// Ten arguments and two texts, as sectors, lines, map things and objects hold
// them; a text is its length and bytes, none and an empty text alike. A text
// read over a held one frees it unless the spawn copy holds it too (spawned:
// the spawn copy's texts, or none).
inline constexpr int32_t kNumArgs = 10;
bool SameText(const char *a, const char *b);
bool SameTexts(char *const *a, char *const *b);
void WriteTexts(savebuffer_t *save, char *const *texts);
bool ReadTexts(savebuffer_t *save, char **texts, char *const *spawned);
void WriteArgs(savebuffer_t *save, const int32_t *args);
void ReadArgs(savebuffer_t *save, int32_t *args);
bool SameArgs(const int32_t *a, const int32_t *b);

// The extra colormaps of one save, in the order they were first referred to.
// Writing: the position of a colormap with equal values, appended when new.
uint32_t ColormapPosition(const customcolormap_t *colormap);
// Reading: the slot takes the colormap at that position once the Specials
// block brings the values; false for a position past the bound.
bool PendColormap(customcolormap_t **slot, uint32_t position);
extern std::vector<netcolormap_t> colormaps;
struct pendingcolormap_t
{
	customcolormap_t **slot;
	uint32_t position;
};
extern std::vector<pendingcolormap_t> pendingcolormaps;

// The fixed records of the special thinkers: each kind's code, think routine,
// record size and fields in their order.
// How a field of a record travels: as its value, or a pointer as the number
// of what it points at.
enum class fieldkind_t : uint8_t
{
	value,
	sector,   // i32 index, -1 none
	line,     // i32 index, -1 none
	player,   // i32 slot, -1 none
	mobj,     // object number, 0 none (counted)
	slope,    // i32 id, -1 none
	colormap, // u32 position in the save's colormap list
	skip,     // rebuilt by the kind's own set-up
};

struct field_t
{
	uint16_t offset;
	uint8_t held; // bytes of the field
	uint8_t wire; // bytes in the save
	fieldkind_t kind;
};

// What a kind sets up after its fields.
enum class setup_t : uint8_t
{
	none,
	polyobject, // takes charge of its polyobject again
	fakefloor,  // finds its 3D floor and fades it again
};

struct thinkerkind_t
{
	uint8_t code;
	void (*function)(thinker_t *);
	std::size_t size;
	std::span<const field_t> fields;
	uint8_t slots;
	uint16_t sectorfield; // the field that names the slots' sector
	setup_t setup;
};
std::span<const thinkerkind_t> SpecialKinds();

// The level blocks, in their order.
void ArchiveWorld(savebuffer_t *save);
bool UnArchiveWorld(savebuffer_t *save);
void ArchivePolyobjs(savebuffer_t *save);
bool UnArchivePolyobjs(savebuffer_t *save);
void ArchiveThinkers(savebuffer_t *save);
bool UnArchiveThinkers(savebuffer_t *save);
void ArchiveSpecials(savebuffer_t *save);
bool UnArchiveSpecials(savebuffer_t *save);
void ArchiveWaypoints(savebuffer_t *save);
bool UnArchiveWaypoints(savebuffer_t *save);
// What a load left pending, forgotten.
void ClearLevelPending();
} // namespace netsave
