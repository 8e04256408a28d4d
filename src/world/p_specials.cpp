// Level specials: the dispatcher of line specials.
#include "world/p_specials.h"

#include "world/p_setup.h"
#include "world/taglist.h"

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}

bool P_CanActivateSpecial(int16_t special)
{
	return (special >= 400 && special <= 499) || special == 2001 || (special >= 2003 && special <= 2005);
}

sector_t *P_FirstSectorOfTag(mtag_t tag)
{
	const int32_t index = Tag_Iterate_Sectors(tag, 0);
	return index < 0 ? nullptr : &sectors[index];
}

line_t *P_FirstLineOfTag(mtag_t tag)
{
	const int32_t index = Tag_Iterate_Lines(tag, 0);
	return index < 0 ? nullptr : &lines[index];
}

sector_t *P_SpecialSourceSector(const activator_t *activator, mtag_t tag)
{
	if (tag != 0)
		return P_FirstSectorOfTag(tag);
	if (!activator || !activator->line)
		return nullptr;
	return activator->line->frontsector;
}

bool P_ProcessSpecial(activator_t *activator, int16_t special, int32_t *args, char **stringargs)
{
	(void)activator;
	(void)args;
	(void)stringargs;
	switch (special)
	{
	// ---- sector planes and movers, lights, tags, flats, textures, line
	// arguments, gravity, colormaps, scrollers

	// ---- 3D floors and their fades

	// ---- objects, players, level state and scripts

	// ---- polyobject movers

	// ---- finish line

	default:
		// Numbers without a branch do nothing and succeed.
		return true;
	}
}
