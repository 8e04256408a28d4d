// Level specials.
#include "world/p_specials.h"

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}

specialsectorcall_t lastspecialsectorcall;
int32_t specialsectorcalls;

// Stand-in: sector specials come with the sector actions; until then the
// call is recorded, for the callers' tests.
void P_ProcessSpecialSector(player_t *player, sector_t *sector, sector_t *roversector)
{
	lastspecialsectorcall = {player, sector, roversector};
	specialsectorcalls++;
}
