// Polyobjects: closed outlines of map lines that slide and turn as a whole,
// pushing objects in their way and carrying objects that ride on top.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "world/r_defs.h"

struct thinker_t;

enum : uint32_t
{
	POF_CLIPLINES = 0x1,  // solid against objects at its sides
	POF_CLIPPLANES = 0x2, // solid against objects at its top and bottom
	POF_SOLID = 0x3,      // pushes and carries objects only with one of these
	POF_TESTHEIGHT = 0x4, // touch tests check the height range too
	POF_RENDERSIDES = 0x8,
	POF_RENDERTOP = 0x10,
	POF_RENDERBOTTOM = 0x20,
	POF_RENDERPLANES = 0x30,
	POF_RENDERALL = 0x38,
	POF_INVERT = 0x40,
	POF_INVERTPLANES = 0x80,
	POF_INVERTPLANESONLY = 0x100,
	POF_PUSHABLESTOP = 0x200, // a pushable in the way blocks the motion
	POF_LDEXEC = 0x400,       // touching it runs its trigger
	POF_ONESIDE = 0x800,      // built from the front sides of its lines only
	POF_NOSPECIALS = 0x1000,
	POF_SPLAT = 0x2000,
};

struct polyorigin_t
{
	fixed16_t x, y, z; // z is never used
};

struct polyobj_t
{
	polyobj_t *subsecnext;
	polyobj_t **subsecprev; // the pointer that points at this polyobject

	int32_t id;
	int32_t hashfirst, hashnext; // indices into PolyObjects; numPolyObjects: none
	int32_t parent;              // -1: none

	std::size_t numsegs, segcap;
	seg_t **segs;

	std::size_t numvertices, vertexcap;
	vertex_t *restverts;  // offsets from origin at angle 0
	vertex_t *savedverts; // positions before a rotation; a waving flag's rest shape
	vertex_t **vertices;  // the map's own vertices

	std::size_t numlines, linecap;
	line_t **lines;

	polyorigin_t origin; // the centre of every rotation
	vertex_t centre;     // the vertices' average, as of the last relink
	fixed16_t viewdist;
	binangle_t angle;

	bool insubsector;
	int32_t blockcells[4]; // top row, bottom row, left column, right column
	bool inblockmap;
	std::size_t validcount;

	int32_t damage;
	fixed16_t thrust;
	uint32_t flags;
	thinker_t *thinker; // the mover in charge, or null
	bool broken;
	int32_t translucency; // 0 opaque to 10 invisible
	int16_t triggertag;
	uint32_t spawnflags;
	int32_t spawntranslucency;
};

// A node of a blockmap cell's polyobject list.
struct polymaplink_t
{
	polymaplink_t *next;
	polymaplink_t **prevlink;
	polyobj_t *po;
};

// Map numbers of the things that describe polyobjects.
inline constexpr int32_t POLYOBJ_ANCHOR_DOOMEDNUM = 760;
inline constexpr int32_t POLYOBJ_SPAWN_DOOMEDNUM = 761;
// The special of a polyobject's first line.
inline constexpr int16_t POLYOBJ_START_LINE = 20;

extern polyobj_t *PolyObjects;
extern int32_t numPolyObjects;
extern polymaplink_t *bmap_freelist;

// Builds every polyobject of the level from the spawned objects and the map.
void Polyobj_InitLevel();
// Forgets the level's polyobjects and the free list of their block links.
void Polyobj_ResetLevel();
// The polyobject with that number, or null (broken ones are never found).
polyobj_t *Polyobj_GetForNum(int32_t id);

bool Polyobj_moveXY(polyobj_t *po, fixed16_t dx, fixed16_t dy, bool checkmobjs);
bool Polyobj_rotate(polyobj_t *po, binangle_t delta, bool turnplayers, bool turnthings, bool checkmobjs);
// For a polyobject at its built place and angle 0: turns, then moves it to (x, y).
void Polyobj_MoveOnLoad(polyobj_t *po, binangle_t angle, fixed16_t x, fixed16_t y);
// Pushes the objects a line overlaps: bit 1 something was touched, bit 2 the motion is blocked.
int32_t Polyobj_clipThings(polyobj_t *po, line_t *line);

void Polyobj_linkToBlockmap(polyobj_t *po);
void Polyobj_removeFromBlockmap(polyobj_t *po);
void Polyobj_attachToSubsec(polyobj_t *po);
void Polyobj_addSeg(polyobj_t *po, seg_t *seg);
void Polyobj_addVertex(polyobj_t *po, vertex_t *vertex);

// The control sector (back sector of the first line), or null.
sector_t *Polyobj_ControlSector(const polyobj_t *po);
// Recomputes a line's direction, angle, slope type and box from its vertices.
void Polyobj_UpdateLineGeometry(line_t *line);
// Unlinks and links the polyobject again at its current place.
void Polyobj_Relink(polyobj_t *po);

// Geometric tests over the polyobject's lines; with no lines every point and
// box is inside and nothing touches.
bool P_PointInsidePolyobj(const polyobj_t *po, fixed16_t x, fixed16_t y);
bool P_MobjTouchingPolyobj(const polyobj_t *po, const mobj_t *mo);
bool P_MobjInsidePolyobj(const polyobj_t *po, const mobj_t *mo);
bool P_BBoxInsidePolyobj(const polyobj_t *po, const fixed16_t *box);
