// Sprites as the software renderer projects and draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/p_renderflags.h"
#include "resources/r_sprites.h"

inline constexpr int32_t MAXSPRITEVIEWWIDTH = 1920;
struct portalwindow_t;

// What a sprite record is and how it is drawn.
enum : int32_t
{
	VSF_CUTTOP = 0x1,
	VSF_CUTBOTTOM = 0x2,
	VSF_PRECIP = 0x4,
	VSF_LINKED = 0x8,
	VSF_FULLBRIGHT = 0x10,
	VSF_FULLDARK = 0x20,
	VSF_VFLIP = 0x40,
	VSF_SCALED = 0x80,
	VSF_ROLLED = 0x100,
	VSF_SHADOW = 0x200,
	VSF_SHEAR = 0x400,
	VSF_SPLAT = 0x800,
	VSF_SEMIBRIGHT = 0x1000,
	VSF_BBOX = 0x2000,
	VSF_HIDDEN = 0x4000,
};

struct mobj_t;
struct patch_t;
struct sector_t;
struct customcolormap_t;

// One projected sprite, shadow, box or drop of the frame. Fixed-point values are 16.16.
struct vissprite_t
{
	vissprite_t *prev, *next;
	vissprite_t *linkedsprites;
	mobj_t *thing;
	int32_t startx, endx;
	fixed16_t worldx, worldy;
	fixed16_t picturebottom, picturetop;
	fixed16_t thingbottom, thingtop;
	fixed16_t firstcolumn;
	fixed16_t xscale, yscale;
	fixed16_t thingscale;
	fixed16_t sortscale, splatsortscale;
	fixed16_t scalestep;
	fixed16_t paperoffset, paperdistance;
	fixed16_t columnstep;
	binangle_t centerangle;
	fixed16_t viewpointx, viewpointy, viewpointz;
	binangle_t viewpointangle;
	fixed16_t sheartan;
	int32_t shearoffset;
	fixed16_t toprelz;
	patch_t *patch;
	patch_t *brightmap;
	const uint8_t *colormap;
	const uint8_t *blendmap;
	int32_t thingflags;
	int32_t heightsector;
	customcolormap_t *extracolormap;
	fixed16_t thingheight;
	sector_t *sector;
	int16_t screenbottom, screentop;
	int32_t drawflags;
	uint32_t renderflags;
	uint8_t rotationmode;
	fixed16_t spritexscale, spriteyscale, spritexoffset, spriteyoffset;
	uint8_t shadowcolor;
	int16_t clipbottom[MAXSPRITEVIEWWIDTH], cliptop[MAXSPRITEVIEWWIDTH];
	int32_t dispoffset;
	fixed16_t floorclip;
};

// The definition and frame an object is drawn with. An invalid frame shows
// the unknown-object picture (reported once per object); the object and its
// state stay as they are. False when there is nothing to draw.
struct spriteinfo_t;
struct spritechoice_t
{
	spriteframeinfo_t *frame;
	uint32_t frameindex;
	const spriteinfo_t *info;
};
bool R_ChooseSpriteFrame(const mobj_t *thing, spritechoice_t *choice);
// The direction slot of a frame seen at ang, and whether it is drawn mirrored.
int32_t R_SpriteDirectionSlot(const spriteframeinfo_t &frame, binangle_t ang, bool *mirror);
struct mobjdrawstate_t;
// The drawing state of an object: blended, shaken by hit-lag (momentum times
// hit-lag * shake), moved by its sprite offsets.
void R_PlaceObject(const mobj_t *thing, fixed16_t shake, mobjdrawstate_t *st);
// The fake-floor test of a height-transfer sector: true when it hides an
// object drawn from z up to top.
bool R_HiddenByHeightSector(const mobj_t *drawn, fixed16_t z, fixed16_t top);

// The frame's records: at most MAXVISSPRITES; the next one, or the overflow
// record (never drawn) once they are used up.
inline constexpr std::size_t MAXVISSPRITES = 2048;
extern std::size_t visspritecount;
vissprite_t *R_NewVisSprite();
// Record number i of the frame (i below visspritecount).
vissprite_t *R_VisSprite(std::size_t i);
// The frame's records forgotten (the level memory holding them went).
void R_ResetVisSprites();
// No record clipped yet (start of a view).
void R_ResetClippedSprites();
// Records the hitbox of a shown object, on its sprite (host) or alone.
void R_ProjectBoundingBox(mobj_t *thing, vissprite_t *host);

struct pslope_t;
// Drop shadows: the ground under an object, the skew of a shadow on a slope,
// and the shadow record of a sprite.
fixed16_t R_GetShadowZ(const mobj_t *thing, pslope_t **slope);
void R_SkewShadowSprite(const mobj_t *thing, const pslope_t *slope, fixed16_t groundz, int32_t spriteheight,
	fixed16_t *yscale, fixed16_t *sheartan);
void R_ProjectDropShadow(const mobj_t *thing, vissprite_t *vis, fixed16_t scale, fixed16_t tx, fixed16_t tz);

// The tests of an object's frame and render flags.
bool R_ThingHorizontallyFlipped(const mobj_t *thing);
bool R_ThingVerticallyFlipped(const mobj_t *thing);
bool R_ThingIsPaperSprite(const mobj_t *thing);
bool R_ThingIsFloorSprite(const mobj_t *thing);
bool R_ThingIsFullBright(const mobj_t *thing);
bool R_ThingIsFullDark(const mobj_t *thing);
bool R_ThingIsSemiBright(const mobj_t *thing);
bool R_ThingIsFlashing(const mobj_t *thing);
// False for the few objects whose models take no directional light.
bool R_ThingModelUsesDirectionalLighting(const mobj_t *thing);
// False for an object this view does not show (hidden, the view's own, ...).
bool R_ThingVisible(const mobj_t *thing);
bool R_ThingWithinDist(const mobj_t *thing, fixed16_t limit);
struct precipobj_t;
bool R_PrecipThingVisible(const precipobj_t *precip);
// The picture a drop is drawn with: frame slot 0 of its sprite; none, with a
// debug line, for a sprite or frame the game does not have.
const spriteframeinfo_t *R_PrecipitationFrame(const precipobj_t *precip);
// Hands each weather particle within the weather draw distance that is shown
// and still falls (its thinker runs here, once per tic) to project.
void R_ForEachShownPrecipitation(void (*project)(precipobj_t *));

struct player_t;
// The roll a viewer (none: the current view) sees of an object's pitch and
// roll; the object's own roll with a player's tilts; the two together, the
// angle its sprite is drawn rolled by.
binangle_t R_GetPitchRollAngle(const mobj_t *thing, const player_t *viewer);
binangle_t R_ModelRotationAngle(const mobj_t *thing, const player_t *viewer);
binangle_t R_SpriteRotationAngle(const mobj_t *thing, const player_t *viewer);

// The colour translation a sprite is drawn through, or null.
const uint8_t *R_GetSpriteTranslation(const vissprite_t *vis);
struct spriteinfo_t;
// The frame's brightmap picture (else the sprite's), or null.
patch_t *R_CacheSpriteBrightMap(const spriteinfo_t *info, uint32_t frame);

// Frees the pool of draw nodes and starts it empty (at start-up).
void R_InitDrawNodes();
// Clips the sprites projected since the last call against the pass's walls (and portal).
void R_ClipVisSprite(vissprite_t *vis, int32_t x1, int32_t x2, portalwindow_t *portal);
// Far to near: the smaller sort scale, then the smaller display offset.
bool R_SortedBefore(const vissprite_t *a, const vissprite_t *b);
// The records first..end - 1 that are drawn (not hidden), far to near, equal
// keys in record order; a linked record leaves the list for its host's chain.
std::vector<vissprite_t *> R_SortVisSprites(std::size_t first, std::size_t end);
// Draws one sprite record through its clip rows.
void R_DrawSprite(vissprite_t *vis);
struct drawcolumndata_t;
// Draws one picture column's posts through colfunc, rows up to cutrow (-1: no limit).
void R_DrawMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *brightcolumn, int32_t cutrow);
void R_DrawFlippedMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *brightcolumn,
	int32_t cutrow);
// The clip rows and scales the masked-column walk reads (shared with masked walls).
extern const int16_t *mfloorclip, *mceilingclip;
extern fixed16_t spryscale, sprtopscreen, sprbotscreen, windowtop, windowbottom;
extern int32_t lengthcol;
// The texture middle the next masked column's posts are drawn against.
void R_SetMaskedTextureMid(fixed16_t mid);

// Builds the sprite definitions of the loaded archives.
void R_InitSprites();
// Frees the definitions, the picture sizes, the frame's sprite records and
// draw nodes, and forgets the last column's clip rows and window.
void R_ResetSprites();
struct portalwindow_t;
struct maskcount_t;
// One view's sprite stages: empty the records, project a sector's objects
// (once per view), project the weather, clip, and draw back to front.
void R_ClearSprites();
void R_AddSprites(sector_t *sec, int32_t lightlevel);
void R_AddPrecipitationSprites();
void R_ClipSprites(std::size_t firstdrawseg, portalwindow_t *portal);
void R_DrawMasked(maskcount_t *masks, int32_t nummasks);
