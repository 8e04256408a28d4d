// Map things become objects: start things recorded, gametype filters, the
// object type by editor number, the spawn height, and the object created with
// the thing's angle, scale, ID and arguments.
#include <algorithm>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "info/info.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "world/r_geometry.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// Turns a placed map thing into a live object in stages: its editor number is looked up through an
// index built on demand, the gametype filter may swap or drop the type, a height is worked out,
// and the object is created and given the thing's fields. P_SpawnMapThing drives that path, while
// P_SpawnMobjFromMapThing can be entered directly with a type and position already chosen. The
// hooks are optional and tested before each call, so with none set the filter works from a default
// game description.
mapthing_hooks_t mapthing_hooks;

namespace
{
// Marks a number without a type, so a real type index must stay below 0xFFFF.
constexpr uint16_t kNoIndex = 0xFFFF;

// Editor number to first object type; rebuilt when rows change their numbers.
struct mobjtype_index_t
{
	std::vector<uint16_t> types;
	// Must be tested before types is read, since the vector starts out empty.
	bool built = false;
};
mobjtype_index_t mobjtypeindex;

void BuildMobjtypeIndex()
{
	// One slot per 16-bit number lets P_GetMobjtype index with any uint16_t without a range check.
	mobjtypeindex.types.assign(65536, kNoIndex);
	// Runs backwards so the lowest type wins a shared number: if types 5 and 9 both use it, 9 is
	// written first and 5 replaces it. The forward scan in P_GetMobjtype gives the same answer.
	for (int32_t type = NUMMOBJTYPES - 1; type >= 0; type--)
	{
		const int32_t number = mobjinfo[type].doomednum;
		if (number >= 0 && number <= 0xFFFF)
			mobjtypeindex.types[static_cast<std::size_t>(number)] = static_cast<uint16_t>(type);
	}
	mobjtypeindex.built = true;
}

fixed16_t WrapNegate(fixed16_t value)
{
	// Negates through unsigned arithmetic, as negating INT32_MIN directly would overflow.
	return static_cast<fixed16_t>(0u - static_cast<uint32_t>(value));
}

bool IsAxisType(mobjtype_t type)
{
	return type == MT_AXIS || type == MT_AXISTRANSFER || type == MT_AXISTRANSFERLINE;
}

// The layer-th lowest 3D-floor top at (x, y) (flipped: the layer-th highest
// bottom); false when the sector has none.
bool LayerHeight(const sector_t *sector, fixed16_t x, fixed16_t y, uint8_t layer, bool flip, fixed16_t *height)
{
	// Sorted by height below, because the order of the sector's list need not follow height.
	// Layers count from 1 and are capped: with tops at 64 and 128, layer 1 gives 64 and layer 5
	// gives 128. Layer 0 would index before the start, so the caller must rule it out.
	std::vector<fixed16_t> heights;
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
		heights.push_back(flip ? P_GetFFloorBottomZAt(rover, x, y) : P_GetFFloorTopZAt(rover, x, y));
	if (heights.empty())
		return false;
	if (flip)
		std::sort(heights.begin(), heights.end(), std::greater<>());
	else
		std::sort(heights.begin(), heights.end());
	*height = heights[std::min<std::size_t>(layer, heights.size()) - 1];
	return true;
}

mapthing_game_t Game()
{
	return mapthing_hooks.game ? mapthing_hooks.game() : mapthing_game_t{};
}

// Start things go to the game's tables; these numbers and the pattern, hoop
// and map-code numbers spawn no object here.
bool IsStartOrSpecial(uint16_t type)
{
	return (type >= 1 && type <= 16) || (type >= 33 && type <= 36) || type == 750 || type == 777 || type == 778 ||
		(type >= 600 && type <= 611) || type == 1713;
}
} // namespace

// Call this when a row takes a number that a later row still holds: the lookup would otherwise
// accept the later row, whose number still matches, and skip its scan.
void P_InvalidateMobjtypeIndex()
{
	mobjtypeindex.built = false;
}

void P_ResetMobjtypeIndex()
{
	mobjtypeindex = {};
}

mobjtype_t P_GetMobjtype(uint16_t editornumber)
{
	if (!mobjtypeindex.built)
		BuildMobjtypeIndex();
	const uint16_t indexed = mobjtypeindex.types[editornumber];
	// The row is checked again, so an index entry whose row has since changed its number is not
	// returned.
	if (indexed != kNoIndex && mobjinfo[indexed].doomednum == editornumber)
		return indexed;
	// A miss, or rows changed their numbers since the index was built: the
	// rows decide, and a stale index is built again.
	for (mobjtype_t type = 0; type < NUMMOBJTYPES; type++)
		if (mobjinfo[type].doomednum == editornumber)
		{
			BuildMobjtypeIndex();
			return type;
		}
	// The index names a row that lost this number and no other row took it, so the stale entry is
	// cleared by a rebuild.
	if (indexed != kNoIndex)
		BuildMobjtypeIndex();
	return MT_UNKNOWN;
}

std::string P_MapThingName(const mapthing_t *mthing)
{
	// A thing outside the loaded array has no index and is named -1.
	const bool inmap = mapthings && mthing >= mapthings && mthing < mapthings + nummapthings;
	return std::to_string(inmap ? mthing - mapthings : -1);
}

bool P_IsValidMobjtype(mobjtype_t type)
{
	return type >= 0 && type < NUMMOBJTYPES;
}

fixed16_t P_GetMobjSpawnHeight(mobjtype_t type, fixed16_t x, fixed16_t y, fixed16_t dz, fixed16_t offset, uint8_t layer,
	bool flip, fixed16_t scale)
{
	const fixed16_t s = FixedMul(scale, mapobjectscale);
	const fixed16_t height = P_IsValidMobjtype(type) ? mobjinfo[type].height : 0;
	// The height marks the object's bottom, so a flipped object must also drop by its own height.
	// With a combined scale of 1, a height of 56, dz 0 and offset 24, d is -80 flipped and +24
	// upright. dz is taken as it is, while offset follows the scale.
	const fixed16_t d = flip ? FixedWrapAdd(WrapNegate(dz), WrapNegate(FixedMul(s, FixedWrapAdd(offset, height))))
							 : FixedWrapAdd(dz, FixedMul(s, offset));
	if (IsAxisType(type))
		return ONFLOORZ;
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	fixed16_t base = 0;
	// A sector without 3D floors falls back to its own floor or ceiling, whatever the layer.
	if (layer == 0 || !LayerHeight(sector, x, y, layer, flip, &base))
		base = flip ? P_GetSectorCeilingZAt(sector, x, y) : P_GetSectorFloorZAt(sector, x, y);
	return FixedWrapAdd(d, base);
}

fixed16_t P_GetMapThingSpawnHeight(mobjtype_t type, const mapthing_t *mthing, fixed16_t x, fixed16_t y)
{
	const fixed16_t offset = mthing->z * FRACUNIT;
	fixed16_t extra = 0;
	if (mthing->args[0] == 0)
	{
		if (type == MT_RING || type == MT_BLUESPHERE || type == MT_EMBLEM || type == MT_SPRAYCAN ||
			type == MT_SPIKEBALL)
			extra = 24 * FRACUNIT;
		else if (type == MT_YELLOWHORIZ || type == MT_REDHORIZ || type == MT_BLUEHORIZ)
			extra = 16 * FRACUNIT;
	}
	const bool ceiling = P_IsValidMobjtype(type) && (mobjinfo[type].flags & MF_SPAWNCEILING);
	// The two conditions cancel out: a ceiling type placed with the flip option is measured from
	// the floor.
	const bool flip = ((mthing->options & MTF_OBJECTFLIP) != 0) != ceiling;
	if (static_cast<int64_t>(offset) + extra == 0 && mthing->layer == 0)
		return flip ? ONCEILINGZ : ONFLOORZ;
	return P_GetMobjSpawnHeight(type, x, y, offset, extra, mthing->layer, flip, mthing->scale);
}

mobjtype_t P_FilterMapThingType(mobjtype_t type, const mapthing_t *mthing, const mapthing_game_t &game)
{
	// Has to come first, as the type indexes mobjinfo further down.
	if (!P_IsValidMobjtype(type))
		return type; // P_SpawnMobj refuses it
	if (type == MT_CHECKPOINT_END && !game.checkpoints)
		return MT_NULL;
	// Stands before the sphere swap, so a ring dropped here cannot come back as a blue sphere.
	if (type == MT_RING && (game.modeattacking & 4))
		return MT_NULL;
	if (mapthing_hooks.is_duel_item && mapthing_hooks.is_duel_item(type) && !game.induel && !game.gpbonus &&
		!(mapthing_hooks.duel_item_always_spawns && mapthing_hooks.duel_item_always_spawns(mthing)))
		return MT_NULL;
	if ((mobjinfo[type].flags & MF_BOSS) && !game.bosses)
		return MT_NULL;
	if (type == MT_RANDOMITEM && game.circuit && game.paperitems)
		return MT_PAPERITEMSPOT;
	if (type == MT_RING && game.spheres)
		return MT_BLUESPHERE;
	return type;
}

mobj_t *P_SpawnMapThing(mapthing_t *mthing)
{
	if (mthing->type == 0 || mthing->type == 3328)
		return nullptr;
	const mapthing_game_t game = Game();
	// Object placing skips both this test and the gametype filter, so start things become objects
	// too.
	if (!game.objectplacing && IsStartOrSpecial(mthing->type))
	{
		// Of the numbers that reach this point, 1 to 16 and 33 to 36 are recorded; the others,
		// such as 750, are dropped silently.
		if (mthing->type <= 36 && mapthing_hooks.record_start)
			mapthing_hooks.record_start(mthing);
		return nullptr;
	}
	mobjtype_t type = P_GetMobjtype(mthing->type);
	// The warning does not end the spawn; the thing goes on as MT_UNKNOWN.
	if (type == MT_UNKNOWN)
		CONS_Alert(ALERT_WARNING, "Unknown thing type %d placed at (%d, %d)\n", mthing->type, mthing->x, mthing->y);
	if (!game.objectplacing)
		type = P_FilterMapThingType(type, mthing, game);
	if (type == MT_NULL)
		return nullptr;
	const fixed16_t x = mthing->x * FRACUNIT;
	const fixed16_t y = mthing->y * FRACUNIT;
	// INT32_MAX stands for no absolute height; any other value bypasses layer, flip and offset.
	const fixed16_t z = mthing->absolutez != INT32_MAX ? mthing->absolutez
													   : P_GetMapThingSpawnHeight(type, mthing, x, y);
	return P_SpawnMobjFromMapThing(mthing, x, y, z, type);
}

mobj_t *P_SpawnMobjFromMapThing(mapthing_t *mthing, fixed16_t x, fixed16_t y, fixed16_t z, mobjtype_t type)
{
	mobj_t *mobj = P_SpawnMobj(x, y, z, type);
	if (!mobj)
		return nullptr;
	mobj->spawnpoint = mthing;
	mobj->angle = FixedAngle(mthing->angle * FRACUNIT);
	mobj->pitch = FixedAngle(mthing->pitch * FRACUNIT);
	mobj->roll = FixedAngle(mthing->roll * FRACUNIT);
	P_SetScale(mobj, FixedMul(mobj->scale, mthing->scale));
	// Scaled along with the current scale, or the object would drift back to its unscaled size.
	mobj->destscale = FixedMul(mobj->destscale, mthing->scale);
	mobj->spritexscale = mthing->spritexscale;
	mobj->spriteyscale = mthing->spriteyscale;
	P_SetThingTID(mobj, mthing->tid);
	P_CopyMapThingSpecialFieldsToMobj(mthing, mobj);
	// On false a surviving object is still returned, but the thing is not linked to it and the
	// flip flags and destructible hook are skipped.
	if (!P_SetupSpawnedMapThing(mthing, mobj))
		return P_MobjWasRemoved(mobj) ? nullptr : mobj;
	mthing->mobj = mobj;
	if (mthing->options & MTF_OBJECTFLIP)
	{
		mobj->eflags |= MFE_VERTICALFLIP;
		mobj->flags2 |= MF2_OBJECTFLIP;
	}
	if (mapthing_hooks.destructible_spawned)
		mapthing_hooks.destructible_spawned(mobj->type);
	return mobj;
}

namespace
{
// A level-lasting copy of text; none for a missing or empty text.
void CopyString(char **slot, const char *text)
{
	// The old text is freed before the new one is read, so text must not be the slot's own string.
	Z_Free(*slot);
	*slot = nullptr;
	if (!text || !*text)
		return;
	const std::size_t length = std::strlen(text);
	*slot = static_cast<char *>(Z_Malloc(length + 1, ZT_LEVEL, nullptr));
	std::memcpy(*slot, text, length + 1);
}
} // namespace

void P_CopyMapThingSpecialFieldsToMobj(const mapthing_t *mthing, mobj_t *mobj)
{
	mobj->special = mthing->special;
	// Copies by the thing's array length, so the object's array must be at least as long.
	std::copy(std::begin(mthing->args), std::end(mthing->args), mobj->args);
	std::copy(std::begin(mthing->specialargs), std::end(mthing->specialargs), mobj->script_args);
	for (int32_t i = 0; i < NUM_MOBJ_STRINGARGS; i++)
	{
		CopyString(&mobj->stringargs[i], mthing->stringargs[i]);
		CopyString(&mobj->script_stringargs[i], mthing->specialstringargs[i]);
	}
}
