/*
 * Keeps the weather table: seven built-in rows copied from a constant master, then empty slots up
 * to MAXPRECIP, with precip_freeslot marking where additions go.
 */
#include "info/info_precip.h"

#include <algorithm>
#include <iterator>

#include "info/info.h"

namespace
{
constexpr precipprops_t kBuiltinPrecip[PRECIP_FIRSTFREESLOT] = {
	{"NONE", MT_NULL, 0},
	{"RAIN", MT_RAIN, 0},
	{"SNOW", MT_SNOWFLAKE, 0},
	{"BLIZZARD", MT_BLIZZARDSNOW, 0},
	{"STORM", MT_RAIN, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NORAIN", MT_NULL, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NOSTRIKES", MT_RAIN, PRECIPFX_THUNDER},
};
} // namespace

precipprops_t precipprops[MAXPRECIP] = {
	kBuiltinPrecip[0],
	kBuiltinPrecip[1],
	kBuiltinPrecip[2],
	kBuiltinPrecip[3],
	kBuiltinPrecip[4],
	kBuiltinPrecip[5],
	kBuiltinPrecip[6],
};
int32_t precip_freeslot = PRECIP_FIRSTFREESLOT;

void P_ResetPrecipTypes()
{
	// Restores rows 0 to 6 even if they were edited, then empties rows 7 to 70, so no added name
	// outlives the counter's return to 7.
	std::copy(std::begin(kBuiltinPrecip), std::end(kBuiltinPrecip), precipprops);
	std::fill(precipprops + PRECIP_FIRSTFREESLOT, std::end(precipprops), precipprops_t{});
	precip_freeslot = PRECIP_FIRSTFREESLOT;
}
