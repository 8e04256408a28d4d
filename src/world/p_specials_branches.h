// The branches of the special dispatcher, one function each (internal to the
// level-special files).
#pragma once

#include <cstdint>

#include "world/p_specials.h"

// Sector planes and movers.
bool P_SpecialSetPlanes(activator_t *activator, int32_t *args);           // 400
bool P_SpecialMovePlanesToSource(activator_t *activator, int32_t *args);  // 403
bool P_SpecialMovePlanesByDistance(int32_t *args);                        // 405
bool P_SpecialStopPlanes(int32_t *args);                                  // 411
bool P_SpecialCrushOnce(int32_t *args);                                   // 429

// Lights.
bool P_SpecialCopyLight(activator_t *activator, int32_t *args);           // 402
bool P_SpecialFlickerOrGlow(int16_t special, int32_t *args);              // 416, 417
bool P_SpecialStrobe(int32_t *args);                                      // 418
bool P_SpecialFadeLight(int32_t *args);                                   // 420
bool P_SpecialStopLighting(int32_t *args);                                // 421
bool P_SpecialSetLightLevel(int32_t *args);                               // 467

// Tags, flats, textures, line arguments, gravity.
bool P_SpecialCopyFlats(activator_t *activator, int32_t *args);           // 408
bool P_SpecialChangeSectorTags(int32_t *args);                            // 409
bool P_SpecialChangeFrontSectorTag(activator_t *activator, int32_t *args); // 410
bool P_SpecialCopyWallTextures(activator_t *activator, int32_t *args);    // 439
bool P_SpecialChangeLineArg(int32_t *args);                               // 468
bool P_SpecialChangeGravity(int32_t *args, char **stringargs);            // 469

// Colormaps.
bool P_SpecialChangeColormap(activator_t *activator, int32_t *args);      // 447
bool P_SpecialFadeColormap(activator_t *activator, int32_t *args);        // 455
bool P_SpecialStopColormapFade(int32_t *args);                            // 456

// Scrollers.
bool P_SpecialChangeScrollers(int32_t *args);                             // 435

// Finish line.
bool P_SpecialFinishLine(activator_t *activator, int32_t *args);          // 2001
