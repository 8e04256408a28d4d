// The branches of the special dispatcher, one function each (internal to the
// level-special files).
#pragma once

#include <cstdint>

#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

// Sector planes and movers.
bool P_SpecialSetPlanes(activator_t *activator, int32_t *args);          // 400
bool P_SpecialMovePlanesToSource(activator_t *activator, int32_t *args); // 403
// Without an activator parameter, the special has just its arguments to work from; the same holds
// for the other declarations here that lack one.
bool P_SpecialMovePlanesByDistance(int32_t *args);                       // 405
bool P_SpecialStopPlanes(int32_t *args);                                 // 411
bool P_SpecialCrushOnce(int32_t *args);                                  // 429

// Lights.
bool P_SpecialCopyLight(activator_t *activator, int32_t *args); // 402
// Two specials share this function, so the dispatcher has to pass the number that tells 416 from
// 417.
bool P_SpecialFlickerOrGlow(int16_t special, int32_t *args);    // 416, 417
bool P_SpecialStrobe(int32_t *args);                            // 418
bool P_SpecialFadeLight(int32_t *args);                         // 420
bool P_SpecialStopLighting(int32_t *args);                      // 421
bool P_SpecialSetLightLevel(int32_t *args);                     // 467

// Tags, flats, textures, line arguments, gravity.
bool P_SpecialCopyFlats(activator_t *activator, int32_t *args);            // 408
bool P_SpecialChangeSectorTags(int32_t *args);                             // 409
bool P_SpecialChangeFrontSectorTag(activator_t *activator, int32_t *args); // 410
bool P_SpecialCopyWallTextures(activator_t *activator, int32_t *args);     // 439
bool P_SpecialChangeLineArg(int32_t *args);                                // 468
// Takes text arguments beside the numeric ones, so the dispatcher must hand over both arrays.
bool P_SpecialChangeGravity(int32_t *args, char **stringargs);             // 469

// Colormaps.
bool P_SpecialChangeColormap(activator_t *activator, int32_t *args); // 447
bool P_SpecialFadeColormap(activator_t *activator, int32_t *args);   // 455
bool P_SpecialStopColormapFade(int32_t *args);                       // 456

// Scrollers.
bool P_SpecialChangeScrollers(int32_t *args); // 435

// Objects.
bool P_SpecialTeleport(activator_t *activator, int32_t *args);                         // 412
bool P_SpecialSetStateByTID(activator_t *activator, int32_t *args, char **stringargs); // 425
bool P_SpecialStopObject(activator_t *activator, int32_t *args);                       // 426
bool P_SpecialFlipGravity(activator_t *activator, int32_t *args);                      // 433
bool P_SpecialScale(activator_t *activator, int32_t *args);                            // 438
bool P_SpecialSetStateByType(int32_t *args, char **stringargs);                        // 442
bool P_SpecialAngleTracking(activator_t *activator, int32_t *args);                    // 457
bool P_SpecialStopAngleTracking(activator_t *activator);                               // 458
bool P_SpecialSpawnObject(int32_t *args, char **stringargs);                           // 461
// Receives text arguments and no numeric ones.
bool P_SpecialDye(activator_t *activator, char **stringargs);                          // 463
bool P_SpecialOpenCapsules(activator_t *activator, int32_t *args);                     // 464
bool P_SpecialWaypoints(int32_t *args);                                                // 499

// Players.
bool P_SpecialAltView(activator_t *activator, int32_t *args);       // 422
bool P_SpecialAddScore(activator_t *activator, int32_t *args);      // 427
bool P_SpecialControlLock(activator_t *activator, int32_t *args);   // 437
bool P_SpecialUnlockTrigger(activator_t *activator, int32_t *args); // 441
bool P_SpecialRings(activator_t *activator, int32_t *args);         // 460
bool P_SpecialFallLine(activator_t *activator, int32_t *args);      // 2003
bool P_SpecialDismount(activator_t *activator);                     // 2005

// Level state and sound.
bool P_SpecialPlaySound(activator_t *activator, int32_t *args, char **stringargs); // 414
bool P_SpecialSky(activator_t *activator, int32_t *args, char **stringargs);       // 423
bool P_SpecialWeather(activator_t *activator, int32_t *args);                      // 424
bool P_SpecialQuake(int32_t *args);                                                // 444
bool P_SpecialSkybox(activator_t *activator, int32_t *args);                       // 448
bool P_SpecialBossEnable(int32_t *args);                                           // 449
// The flag, not the special's number, separates the two specials served here.
bool P_SpecialRunTriggers(activator_t *activator, int32_t *args, bool random);     // 450, 451
bool P_SpecialStopClock();                                                         // 462
bool P_SpecialStageResult(int32_t *args);                                          // 466

// Scripts.
bool P_SpecialLuaHook(activator_t *activator, int32_t *args, char **stringargs);                    // 443
// One function covers four specials, distinguished by the number passed in.
bool P_SpecialRunScript(activator_t *activator, int16_t special, int32_t *args, char **stringargs); // 475-478

// Finish line.
bool P_SpecialFinishLine(activator_t *activator, int32_t *args); // 2001

// ------------------------------------------------------------------ walking tags

// Calls visit(sector) for every sector of tag, in ascending index order. The
// group is read once: visit must not change tags (409 walks on its own).
template <typename Visit>
void ForEachSectorOfTag(mtag_t tag, Visit visit)
{
	// Tag -1 stands for every sector and never reaches the group table.
	if (tag == -1)
	{
		for (std::size_t i = 0; i < numsectors; i++)
			visit(sectors[i]);
		return;
	}
	// The cast turns a negative tag into a valid upper index: -2 becomes 65534. A null group means
	// there is nothing to visit.
	const taggroup_t *group = tags_sectors[static_cast<uint16_t>(tag)];
	if (!group)
		return;
	// Pointer and count are taken before the first visit. If visit retagged a sector, the group
	// could change underneath and these copies would no longer describe it.
	const std::size_t *elements = group->elements;
	const std::size_t count = group->count;
	for (std::size_t n = 0; n < count; n++)
		visit(sectors[elements[n]]);
}

// Unlike the sector walk, this asks Tag_Iterate_Lines afresh for entry n each time until it
// returns a negative index. If visit takes the tag off the current line, later entries may move
// down and one could be passed over, so visit should leave line tags alone. Tag -1 gets no special
// treatment here; it is handed on like any other tag.
template <typename Visit>
void ForEachLineOfTag(mtag_t tag, Visit visit)
{
	for (std::size_t n = 0;; n++)
	{
		const int32_t index = Tag_Iterate_Lines(tag, n);
		if (index < 0)
			return;
		visit(lines[index]);
	}
}
