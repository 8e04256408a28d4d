// Binary-format maps: the Doom lumps read for conversion to map text.
#include "console/console.h"
#include "world/p_setup.h"

// Stand-in: the real reader fills the tables from the VERTEXES, SECTORS,
// SIDEDEFS, LINEDEFS and THINGS records and converts their types; this build
// refuses such maps.
bool P_LoadBinaryMap()
{
	CONS_Alert(ALERT_ERROR, "This map has no TEXTMAP lump; binary-format maps cannot be loaded.\n");
	return false;
}
