// Level specials: animated textures and flats, sector specials and their set-up.
#pragma once

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();
