// Shared by the map fuzz targets: fatal map errors become a MapRefused
// exception (the targets link with --wrap of I_Error's mangled name), and
// OneSubsector stands in for a missing node tree, FreeLevel closes a reading left half-way and resets the level between
// inputs.
#pragma once

#include <cstdlib>

#include "core/m_tokenizer.h"
#include "fatal_refused.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "world/p_setup.h"

namespace map_fuzz
{

using MapRefused = FatalRefused;

// A map read without its node tree: every point lies in one subsector of the
// first sector, which answers the point queries objects and thinkers make.
inline void OneSubsector()
{
	numsubsectors = 1;
	subsectors = P_LevelTable<subsector_t>(1);
	subsectors[0].sector = &sectors[0];
}

inline void FreeLevel()
{
	M_TokenizerClose();
	P_ResetLevelState();
}

} // namespace map_fuzz
