// A server's information as a server sends it to the browser (PT_SERVERINFO's payload).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/version.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"

namespace yrvo::test
{
// This game and version, the server's name, players, game type, add-ons and the tic it was asked at.
inline std::vector<uint8_t> Info(const char *name, uint8_t players, const char *gametypename, uint32_t asked,
	bool modified = false)
{
	std::vector<uint8_t> info(SERVERINFO_FIXEDLENGTH, 0);
	info[0] = 255;
	std::memcpy(info.data() + 2, APPLICATION, std::strlen(APPLICATION));
	info[18] = NETVERSION;
	info[19] = NETSUBVERSION;
	info[24] = players;
	info[25] = 16;
	std::memcpy(info.data() + 27, gametypename, std::min<std::size_t>(std::strlen(gametypename), 24));
	info[51] = modified;
	info[53] = 2; // the speed
	for (int i = 0; i < 4; i++)
		info[55 + i] = static_cast<uint8_t>(asked >> (8 * i));
	std::memcpy(info.data() + 63, name, std::min<std::size_t>(std::strlen(name), 32));
	info[402] = 0x34;
	info[403] = 0x12;
	return info;
}
} // namespace yrvo::test
