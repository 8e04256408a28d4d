// A test world of maps made from a definition text: each named map gets a
// small map lump, so its header counts as a found map.
#pragma once

#include <string>
#include <vector>

#include "core/z_zone.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/g_game.h"
#include "resources/w_wad.h"
#include "support/test_world.h"
#include "world/p_setup.h"

// An archive of the definition text and a small map lump for each named map.
inline yrvo::fixtures::Bytes MapsArchive(const std::string &vdl, const std::vector<std::string> &maps)
{
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("VDL/levels.txt", vdl);
	const yrvo::fixtures::LevelPk3 room;
	for (const std::string &map : maps)
		pk3.File("maps/" + map + ".wad",
			yrvo::fixtures::MapWad(map,
				{{"TEXTMAP", yrvo::fixtures::ToBytes(room.text.Text())}, {"ZNODES", room.nodes.Build()}}));
	return pk3.Build();
}

// Loads the archive as an add-on (a header may lack its map) and scans its maps; the printed text.
inline std::string LoadMapsArchive(const std::string &path)
{
	return yrvo::test::Captured([&] {
		W_InitFile(path.c_str(), false, true);
		P_InitMapData();
	});
}

class MapFlowWorld : public TestWorld
{
protected:
	void LoadMaps(const std::string &vdl, const std::vector<std::string> &maps)
	{
		log = LoadMapsArchive(Write("maps.pk3", MapsArchive(vdl, maps)));
	}

	// The 0-based number of a map by its lump name.
	static int16_t Map(const char *name) { return static_cast<int16_t>(G_MapNumber(name)); }

	static std::string Title(int32_t map1)
	{
		char *title = G_BuildMapTitle(map1);
		const std::string text = title ? title : "(none)";
		Z_Free(title);
		return text;
	}
};
