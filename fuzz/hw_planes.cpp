// Fuzz target: the legacy renderer's plane polygons cut along a made-up node
// tree of a fixed room map: the first byte's bit 0 turns T-junction repair on,
// the rest is an extended tree with its own vertices, segments and nodes. A
// tree the loader takes is cut into polygons; every segment outside a
// polyobject that a subsector lists must come out with both float vertices.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/cvar_table.h"
#include "console/cvars.h"
#include "fixtures/textmap_writer.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_glob.h"
#include "map_fuzz.h"
#include "world/p_setup.h"

namespace
{
using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

const char *const anyExtended[] = {"XGLN", "XGL3", "XNOD", nullptr};

// Every segment a subsector lists (outside a polyobject) has both float vertices.
void CheckResult()
{
	for (std::size_t s = 0; s < numsubsectors; s++)
	{
		const std::size_t end = std::min<std::size_t>(numsegs,
			std::size_t{subsectors[s].firstline} + subsectors[s].numlines);
		for (std::size_t k = subsectors[s].firstline; k < end; k++)
			if (!segs[k].polyowner && segs[k].v1 && segs[k].v2 && (!HWR_SegV1(&segs[k]) || !HWR_SegV2(&segs[k])))
				std::abort();
		if (const planepoly_t *poly = HWR_SubsectorPolygon(s); poly && poly->numpts < 0)
			std::abort();
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::string room = TextmapWriter::Room().Text();
	if (size < 1)
		return 0;
	cv_glsolvetjoin.value = data[0] & 1;
	try
	{
		if (!P_LoadTextmapMap(room.data(), room.size()))
			std::abort();
		P_LoadExtendedNodes(data + 1, size - 1, anyExtended);
		P_LinkMapData();
		HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
		CheckResult();
	}
	catch (const MapRefused &)
	{
	}
	HWR_FreeExtraSubsectors();
	FreeLevel();
	return 0;
}
