// The map model: the records of the level's global tables (vertices, sectors,
// sides, lines, things, the BSP and the level flats) and the vocabulary of
// their flag words. The tables themselves are globals of p_setup.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stamp_counter.h"
#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_tick.h"
#include "world/k_mapuser.h"
#include "world/taglist.h"

struct mobj_t;
struct msecnode_t;
struct mprecipsecnode_t;
struct precipobj_t;
struct sector_t;
struct ffloor_t;
struct lightlist_t;
struct pslope_t;
struct polyobj_t;
struct customcolormap_t;
struct terraindef_t;
struct line_t;

inline constexpr int NUM_SCRIPT_ARGS = 10;
inline constexpr int NUM_SCRIPT_STRINGARGS = 2;

// Line flags.
enum : uint32_t
{
	ML_IMPASSABLE = 0x1,
	ML_BLOCKPLAYERS = 0x2,
	ML_TWOSIDED = 0x4,
	ML_DONTPEGTOP = 0x8,
	ML_DONTPEGBOTTOM = 0x10,
	ML_SKEWTD = 0x20,
	ML_NOCLIMB = 0x40,
	ML_NOSKEW = 0x80,
	ML_MIDPEG = 0x100,
	ML_MIDSOLID = 0x200,
	ML_WRAPMIDTEX = 0x400,
	ML_NETONLY = 0x800,
	ML_NONET = 0x1000,
	ML_BLOCKMONSTERS = 0x2000,
	ML_NOTBOUNCY = 0x4000,
	ML_TFERLINE = 0x8000,
};

// What sets off a line special.
enum : uint32_t
{
	SPAC_REPEATSPECIAL = 0x1,
	SPAC_CROSS = 0x2,
	SPAC_CROSSMONSTER = 0x4,
	SPAC_CROSSMISSILE = 0x8,
	SPAC_PUSH = 0x10,
	SPAC_PUSHMONSTER = 0x20,
	SPAC_IMPACT = 0x40,
};

// What sets off a sector action: a trigger mode in the low four bits, then who and where.
enum : uint32_t
{
	SECSPAC_ONCESPECIAL = 0x0,
	SECSPAC_REPEATSPECIAL = 0x1,
	SECSPAC_CONTINUOUSSPECIAL = 0x2,
	SECSPAC_TRIGGERMASK = 0xF,
	SECSPAC_ENTER = 0x10,
	SECSPAC_FLOOR = 0x20,
	SECSPAC_CEILING = 0x40,
	SECSPAC_ENTERMONSTER = 0x80,
	SECSPAC_FLOORMONSTER = 0x100,
	SECSPAC_CEILINGMONSTER = 0x200,
	SECSPAC_ENTERMISSILE = 0x400,
	SECSPAC_FLOORMISSILE = 0x800,
	SECSPAC_CEILINGMISSILE = 0x1000,
};

// Sector flags.
enum : uint32_t
{
	MSF_FLIPSPECIAL_FLOOR = 0x1,
	MSF_FLIPSPECIAL_CEILING = 0x2,
	MSF_FLIPSPECIAL_BOTH = MSF_FLIPSPECIAL_FLOOR | MSF_FLIPSPECIAL_CEILING,
	MSF_TRIGGERSPECIAL_TOUCH = 0x4,
	MSF_TRIGGERSPECIAL_HEADBUMP = 0x8,
	MSF_TRIGGERLINE_PLANE = 0x10,
	MSF_TRIGGERLINE_MOBJ = 0x20,
	MSF_INVERTPRECIP = 0x40,
	MSF_GRAVITYFLIP = 0x80,
	MSF_HEATWAVE = 0x100,
	MSF_NOCLIPCAMERA = 0x200,
	MSF_RIPPLE_FLOOR = 0x400,
	MSF_RIPPLE_CEILING = 0x800,
	MSF_INVERTENCORE = 0x1000,
	MSF_FLATLIGHTING = 0x2000,
	MSF_DIRECTIONLIGHTING = 0x4000,
};

// Sector special flags.
enum : uint32_t
{
	SSF_NOSTEPUP = 0x1,
	SSF_DOUBLESTEPUP = 0x2,
	SSF_NOSTEPDOWN = 0x4,
	SSF_WINDCURRENT = 0x8,
	SSF_CONVEYOR = 0x10,
	SSF_CHEATCHECKACTIVATOR = 0x40,
	SSF_EXIT = 0x80,
	SSF_DELETEITEMS = 0x100,
	SSF_FAN = 0x1000,
	SSF_ZOOMTUBESTART = 0x8000,
	SSF_ZOOMTUBEEND = 0x10000,
};

enum sectordamage_t : uint8_t
{
	SD_NONE = 0,
	SD_GENERIC = 1,
	SD_LAVA = 2,
	SD_DEATHPIT = 3,
	SD_INSTAKILL = 4,
	SD_STUMBLE = 5,
};

enum triggerobject_t : uint8_t
{
	TO_PLAYER = 0,
	TO_ALLPLAYERS = 1,
	TO_MOBJ = 2,
};

// Thing options.
enum : uint16_t
{
	MTF_EXTRA = 0x1,
	MTF_OBJECTFLIP = 0x2,
	MTF_OBJECTSPECIAL = 0x4,
	MTF_AMBUSH = 0x8,
};

// Blend modes of a line's middle texture; 1 is never produced.
enum patchalphastyle_t : uint8_t
{
	AST_ALPHA = 0,
	AST_ADD = 2,
	AST_SUBTRACT = 3,
	AST_REVERSESUBTRACT = 4,
	AST_MODULATE = 5,
	AST_OVERLAY = 6,
	AST_FOG = 7,
};

enum slopetype_t : int32_t
{
	ST_HORIZONTAL = 0,
	ST_VERTICAL = 1,
	ST_POSITIVE = 2,
	ST_NEGATIVE = 3,
};

inline constexpr uint16_t NO_SIDEDEF = 0xFFFF;

struct vertex_t
{
	fixed16_t x, y;
	int32_t floorzset, ceilingzset;
	fixed16_t floorz, ceilingz;
};

// A sector's sound origin. It begins like an object (a thinker header, then
// the position), so sounds can treat it as one.
struct degenmobj_t
{
	thinker_t thinker;
	fixed16_t x, y, z;
};

// One object touching one sector: a link in both the object's list of the
// sectors it touches and the sector's list of the objects touching it.
struct msecnode_t
{
	sector_t *m_sector;
	mobj_t *m_thing;
	msecnode_t *m_sectorlist_prev, *m_sectorlist_next; // the object's list
	msecnode_t *m_thinglist_prev, *m_thinglist_next;   // the sector's list
	int32_t visited;
};

// The same link for a precipitation drop and the sectors its box reaches.
struct mprecipsecnode_t
{
	sector_t *m_sector;
	precipobj_t *m_thing;
	mprecipsecnode_t *m_sectorlist_prev, *m_sectorlist_next; // the drop's list
	mprecipsecnode_t *m_thinglist_prev, *m_thinglist_next;   // the sector's list
	int32_t visited;
};

// The visit mark of the map walks: each query raises it once, and a line or
// polyobject stamped with the current value was already visited.
extern StampCounter<std::size_t> validcount;

struct botcontroller_t
{
	uint8_t trick;
	uint32_t flags;
	binangle_t forceangle;
};

struct sector_t
{
	fixed16_t floorheight, ceilingheight;
	// Beside the heights: the drawn planes' interpolation writes both each frame.
	int32_t moved;
	int32_t floorpic, ceilingpic;
	int16_t lightlevel;
	int16_t special;
	tagset_t taglist;
	degenmobj_t soundorg;
	mobj_t *thinglist;
	msecnode_t *touching_thinglist;        // every object whose box reaches into the sector
	mprecipsecnode_t *touching_preciplist; // every drop whose box reaches into the sector

	thinker_t *floordata, *ceilingdata, *lightingdata, *fadecolormapdata;
	// Plane speeds of the movers, for the interpolation of drawn planes.
	fixed16_t floorspeed, ceilspeed;

	fixed16_t floorxoffset, flooryoffset, ceilingxoffset, ceilingyoffset;
	binangle_t floorangle, ceilingangle;

	int32_t heightsec, camsec;

	int16_t floorlightlevel, ceilinglightlevel;
	int32_t floorlightabsolute, ceilinglightabsolute;
	int32_t floorlightsector, ceilinglightsector;

	std::size_t linecount;
	line_t **lines;

	ffloor_t *ffloors;
	std::size_t *attached;
	int32_t *attachedsolid;
	std::size_t numattached;
	std::size_t maxattached;

	lightlist_t *lightlist;
	int32_t numlights;

	int32_t crumblestate; // of a crumbling 3D floor's control sector (CRUMBLE_ values)

	customcolormap_t *colormap;
	int32_t colormapprotected;

	fixed16_t gravity;
	sector_t *gravityptr;

	uint32_t flags;
	uint32_t specialflags;
	uint8_t damagetype;
	fixed16_t offroad;

	int16_t triggertag;
	uint8_t triggerer;

	fixed16_t friction;

	line_t *cullheight;

	pslope_t *f_slope, *c_slope;
	int32_t planeslopes;

	int16_t spawnlightlevel;
	customcolormap_t *spawncolormap;

	botcontroller_t botController;

	int16_t action;
	int32_t args[NUM_SCRIPT_ARGS];
	char *stringargs[NUM_SCRIPT_STRINGARGS];
	uint32_t activation;

	mapUserProperties_t user;
};

struct side_t
{
	fixed16_t textureoffset, rowoffset;
	int32_t toptexture, bottomtexture, midtexture;
	line_t *line;
	sector_t *sector;
	int16_t special;
	int16_t repeatcnt;
	customcolormap_t *colormap;
	mapUserProperties_t user;
	uint8_t scriptscrolled; // a script wrote an offset: the side has its scroll interpolator
};

struct line_t
{
	vertex_t *v1, *v2;
	fixed16_t dx, dy;
	binangle_t angle;

	uint32_t flags;
	uint32_t activation;
	int16_t special;
	tagset_t taglist;
	int32_t args[NUM_SCRIPT_ARGS];
	char *stringargs[NUM_SCRIPT_STRINGARGS];

	uint16_t sidenum[2];
	fixed16_t alpha;
	uint8_t blendmode;
	int32_t executordelay;

	fixed16_t bbox[4];
	int32_t slopetype;

	sector_t *frontsector, *backsector;

	std::size_t validcount;
	polyobj_t *polyobj;
	int32_t tripwire;
	int16_t callcount;

	mapUserProperties_t user;
};

struct seg_t
{
	vertex_t *v1, *v2;
	int32_t side;
	fixed16_t offset;
	binangle_t angle;
	side_t *sidedef;
	line_t *linedef;
	sector_t *frontsector, *backsector;
	fixed16_t length;
	void *rendererwords[2];
	float flength;
	polyobj_t *polyowner; // the polyobject the seg belongs to
	int32_t polyhidden;   // a polyobject's back-side seg, not drawn
	int32_t glseg;
	int32_t minisegment;
	int8_t lightoffset;
	int16_t finelightoffset;
};

struct subsector_t
{
	sector_t *sector;
	uint16_t numlines;
	uint16_t firstline;
	polyobj_t *polyList;
	std::size_t validcount;
};

// A child with this bit names a subsector (low 15 bits), otherwise a node.
inline constexpr uint16_t NF_SUBSECTOR = 0x8000;

struct bspnode_t
{
	fixed16_t x, y, dx, dy;
	fixed16_t bbox[2][4];
	uint16_t children[2];
};

struct mapthing_t
{
	int16_t x, y;
	int16_t angle, pitch, roll;
	uint16_t type;
	uint16_t options;
	int16_t z;
	uint8_t extrainfo;
	mtag_t tid;
	fixed16_t scale;
	fixed16_t spritexscale, spriteyscale;
	int32_t args[NUM_SCRIPT_ARGS];
	char *stringargs[NUM_SCRIPT_STRINGARGS];
	int16_t special;
	int32_t specialargs[NUM_SCRIPT_ARGS];
	char *specialstringargs[NUM_SCRIPT_STRINGARGS];
	uint8_t layer;
	mapUserProperties_t user;
	fixed16_t absolutez;
	mobj_t *mobj;
};

// Where a level flat's picture comes from.
enum levelflattype_t : uint8_t
{
	LEVELFLAT_NONE = 0,
	LEVELFLAT_FLAT = 1,
	LEVELFLAT_TEXTURE = 4,
};

// One band of a sector's light list: from its height down to the next entry's.
struct lightlist_t
{
	fixed16_t height;                  // at the sector's centre point
	int16_t *lightlevel;               // into a sector or 3D floor
	customcolormap_t **extra_colormap; // into a sector
	uint32_t flags;                    // the casting 3D floor's
	ffloor_t *caster;                  // null for the sector's own band
	pslope_t *slope;                   // of the casting plane
};

struct levelflat_t
{
	char name[9];
	uint8_t type;
	int32_t texturenum;
	int32_t baselumpnum;
	int32_t basetexturenum;
	void *rendererwords[2];
	terraindef_t *terrain;
	int32_t animseq;
	int32_t numpics;
	int32_t speed;
	void *picture;
	int32_t texture;
	uint16_t width, height;
	int32_t powerof2;
};
