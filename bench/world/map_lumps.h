// A map of the fixture builder as the map loader reads it: its TEXTMAP and
// ZNODES lumps in a virtual resource (set curmapvirt to &vres). Built in
// place and never copied: the resource points into the text and node bytes.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/node_writer.h"
#include "resources/w_wad.h"

struct MapLumps
{
	explicit MapLumps(const yrvo::fixtures::RoomMap &rooms) : text(rooms.text.Text()), znodes(rooms.nodes.Build())
	{
		lumps.resize(2);
		Name(lumps[0], "TEXTMAP", reinterpret_cast<uint8_t *>(text.data()), text.size());
		Name(lumps[1], "ZNODES", znodes.data(), znodes.size());
		vres.numlumps = lumps.size();
		vres.lumps = lumps.data();
	}
	MapLumps(const MapLumps &) = delete;
	MapLumps &operator=(const MapLumps &) = delete;

	std::string text;
	yrvo::fixtures::Bytes znodes;
	std::vector<vreslump_t> lumps;
	vres_t vres{};

private:
	static void Name(vreslump_t &lump, const char *name, uint8_t *data, std::size_t size)
	{
		std::strcpy(lump.name, name);
		lump.data = data;
		lump.size = size;
	}
};
