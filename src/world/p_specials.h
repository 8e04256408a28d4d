// Level specials: animated textures and flats, sector specials and their set-up.
#pragma once

#include <cstdint>

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

// Rebuilds the animated textures and flats from the ANIMDEFS lumps.
void P_InitPicAnims();
// Resets the special-sector state of a new level.
void P_InitSpecials();
// Spawns the map's line and sector specials.
void P_SpawnSpecials(bool fromnetsave);
// Spawns the specials that need map objects.
void P_SpawnSpecialsThatRequireObjects(bool fromnetsave);
// Empties the quake list.
void P_FreeQuakes();
// Empties every tube-waypoint sequence.
void P_ClearTubeWaypoints();
