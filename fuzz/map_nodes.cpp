// Fuzz target: the node tree, blockmap and reject readers on a fixed room
// map. The first byte picks the reader: 0 an extended tree (ZNODES), 1 the
// classic SSECTORS, NODES and SEGS lumps (each after a 16-bit length), 2 a
// BLOCKMAP lump, 3 a REJECT lump. A tree that loads is linked and walked.
// Fatal map errors become exceptions the target catches.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "fixtures/textmap_writer.h"
#include "map_fuzz.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "world/p_setup.h"
#include "world/taglist.h"

namespace
{
using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

const char *const anyExtended[] = {"XGLN", "XGL3", "XNOD", nullptr};

std::size_t Length16(const uint8_t *&data, std::size_t &size)
{
	if (size < 2)
		return 0;
	std::size_t length = data[0] | data[1] << 8;
	data += 2;
	size -= 2;
	return length < size ? length : size;
}

void ReadClassic(const uint8_t *data, std::size_t size)
{
	const uint8_t *parts[3];
	std::size_t lengths[3];
	for (int i = 0; i < 3; i++)
	{
		lengths[i] = Length16(data, size);
		parts[i] = data;
		data += lengths[i];
		size -= lengths[i];
	}
	P_LoadClassicBSP(parts[0], lengths[0], parts[1], lengths[1], parts[2], lengths[2]);
}

// Every point query ends in a subsector of the table.
void WalkTree()
{
	P_LinkMapData();
	for (int x = -64; x <= 192; x += 32)
		for (int y = -64; y <= 192; y += 32)
			if (R_PointInSubsector(x * FRACUNIT, y * FRACUNIT)->sector == nullptr)
				std::abort();
	fixed16_t box[4];
	P_GetMapBounds(box);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::string room = TextmapWriter::Room().Text();
	if (size < 1)
		return 0;
	try
	{
		if (!P_LoadTextmapMap(room.data(), room.size()))
			std::abort();
		switch (data[0] % 4)
		{
		case 0:
			P_LoadExtendedNodes(data + 1, size - 1, anyExtended);
			WalkTree();
			break;
		case 1:
			ReadClassic(data + 1, size - 1);
			WalkTree();
			break;
		case 2: P_LoadBlockMap(data + 1, size - 1); break;
		default: P_LoadReject(data + 1, size - 1); break;
		}
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	return 0;
}
