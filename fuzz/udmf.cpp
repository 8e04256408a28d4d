// Fuzz target: a TEXTMAP lump loaded into the map model. Map loading ends the
// program for maps it cannot use; here such an end becomes an exception, so
// one run can go on with the next input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "render/r_data.h"
#include "world/p_setup.h"
#include "world/taglist.h"

#include "map_fuzz.h"

using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	try
	{
		if (P_LoadTextmapMap(reinterpret_cast<const char *>(data), size))
			Taglist_InitGlobalTables();
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	return 0;
}
