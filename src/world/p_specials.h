// Level specials: animated textures and flats, sector specials and their set-up.
#pragma once

#include <cstddef>
#include <cstdint>

// An ANIMDEFS definition while the lumps are read.
struct animdef_t
{
	uint8_t kind; // 1 texture animation, 255 end of list
	char endname[9];
	char startname[9];
	int32_t speed; // tics per picture
	uint16_t wad, lump; // where it was defined, for errors in archives added later
};

// A resolved animation: a run of consecutive textures.
struct anim_t
{
	uint8_t kind; // 1 texture animation, 255 end of list
	int32_t endtexture;
	int32_t starttexture;
	int32_t numpics; // at least 2
	int32_t speed;
	uint16_t wad, lump;
};

// The definitions, only while P_InitPicAnims reads them.
extern animdef_t *animdefs;
extern std::size_t maxanims;
// The resolved list; lastanim is its closing entry.
extern anim_t *anims;
extern anim_t *lastanim;

// Rebuilds the animations from every ANIMDEFS lump, newest file first; the
// first definition of a start name wins. Mistakes are fatal in archives loaded
// at start-up; in one added later they are reported and its lump dropped.
void P_InitPicAnims();
void P_ParseANIMDEFSLump(uint16_t wad, uint16_t lump);
// Reads one definition after its "TEXTURE" keyword from the running tokenizer.
void P_ParseAnimationDefintion();
// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();
// Shows each animated texture and level flat's picture for this tic.
void P_AnimatePics();

struct mobj_t;
struct vector3_t;

// An earthquake: shakes the local views while time counts down.
struct earthquake_t
{
	int32_t time;      // tics left
	int32_t startTime; // the duration it started with
	int32_t intensity; // shake strength in map units (16.16)
	int32_t radius;    // reach of the epicentre; 0 no distance falloff
	vector3_t *epicenter;
	mobj_t *mobj; // the object the epicentre follows; not a counted reference
	earthquake_t *next, *prev;
};

// The active quakes, newest first.
extern earthquake_t *g_quakes;

void P_StartQuake(int32_t tics, int32_t intensity, int32_t radius, const vector3_t *epicenter);
void P_StartQuakeFromMobj(int32_t tics, int32_t intensity, int32_t radius, mobj_t *mobj);
void P_FreeQuake(earthquake_t *quake);
// The tic step: ends finished quakes, counts the others down and moves
// epicentres with their objects.
void P_RunQuakes();
// Adds the shake of every quake to offset->z for local view view (0-3) seen
// from viewposition.
void P_DoQuakeOffset(uint8_t view, const vector3_t *viewposition, vector3_t *offset);
