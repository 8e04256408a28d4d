#include "net/d_serverinfo.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/version.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd_info.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{
// A text field: the text cut to the field, the rest zero.
void PutText(ByteWriter &out, const char *text, std::size_t field)
{
	uint8_t *at = out.put(field);
	if (!at)
		return;
	std::memset(at, 0, field);
	if (text)
		std::memcpy(at, text, strnlen(text, field));
}

uint8_t RefusalReason(int32_t node)
{
	if (node == 0)
		return 0;
	if (!cv_allownewplayer.value)
		return 1;
	return D_NumPlayers() >= cv_maxconnections.value ? 2 : 0;
}

// "Unknown" for a map without a title or one its header hides, else the
// title and the zone title when there is one and the header allows it.
std::string MapTitle(const mapheader_t *header)
{
	if (!header || !header->lvlttl[0] || (header->menuflags & LF2_HIDEINMENU))
		return "Unknown";
	std::string title = header->lvlttl;
	if (header->zonttl[0] && !(header->levelflags & LF_NOZONE))
		title += std::string(" ") + header->zonttl;
	return title;
}

const mapheader_t *CurrentMap()
{
	if (gamemap < 1 || gamemap > nummapheaders)
		return nullptr;
	return mapheaderinfo[gamemap - 1];
}

// The rated players' average of the kind in use, -1 when power levels are not in use.
int16_t AveragePowerLevel()
{
	if (!gameflowhooks.using_power_levels || gameflowhooks.using_power_levels() == -1 ||
		!gameflowhooks.power_level_average)
		return -1;
	return static_cast<int16_t>(std::min<uint16_t>(gameflowhooks.power_level_average(), 9999));
}

// The answers each source address had lately: the address and the second
// its count runs in.
struct infobucket_t
{
	std::string address;
	uint32_t second = 0;
	uint32_t answers = 0;
};
constexpr std::size_t INFOBUCKETS = 64;
infobucket_t infobuckets[INFOBUCKETS];

std::string SourceAddress(int32_t node)
{
	if (I_GetNodeAddress)
		if (const char *address = I_GetNodeAddress(node))
			return address;
	return "node " + std::to_string(node);
}

// Whether the address may have one more answer this second. A new address
// takes the bucket idle the longest.
bool TakeAnswer(const std::string &address)
{
	const uint32_t second = I_GetTime() / TICRATE;
	infobucket_t *bucket = nullptr;
	for (infobucket_t &b : infobuckets)
		if (b.address == address)
			bucket = &b;
	if (!bucket)
	{
		bucket = std::min_element(std::begin(infobuckets), std::end(infobuckets),
			[](const infobucket_t &a, const infobucket_t &b) { return a.second < b.second; });
		*bucket = {address, second, 0};
	}
	if (bucket->second != second)
		*bucket = {address, second, 0};
	if (bucket->answers >= INFOANSWERS_PER_SECOND)
		return false;
	bucket->answers++;
	return true;
}
} // namespace

std::size_t SV_WriteServerInfo(uint8_t *payload, std::size_t room, int32_t node, uint32_t askertime)
{
	ByteWriter out(payload, room);
	out.u8(255);
	out.u8(0);
	PutText(out, APPLICATION, 16);
	out.u8(NETVERSION);
	out.u8(NETSUBVERSION);
	if (uint8_t *revision = out.put(4))
		D_BuildRevisionBytes(revision);
	out.u8(static_cast<uint8_t>(D_NumPlayers()));
	out.u8(D_MaxPlayers());
	out.u8(RefusalReason(node));
	PutText(out, gametype >= 0 && gametype < numgametypes ? gametypes[gametype]->name : nullptr, 24);
	out.u8(modifiedgame);
	out.u8(CV_CheatsEnabled());
	uint8_t *flags = out.put(1);
	uint8_t *filecount = out.put(1);
	out.u32(askertime);
	out.u32(leveltime);
	PutText(out, connectedservername, 32);
	const mapheader_t *map = CurrentMap();
	PutText(out, MapTitle(map).c_str(), 33);
	out.bytes(mapmd5, 16);
	out.u8(map ? map->actnum : 0);
	out.u8(map && !(map->levelflags & LF_NOZONE) && !map->zonttl[0]);
	PutText(out, std::strlen(cv_httpsource.string) < 256 ? cv_httpsource.string : nullptr, 256);
	out.u16(static_cast<uint16_t>(AveragePowerLevel()));
	if (!out.ok())
		return 0;
	bool more = false;
	std::size_t used = 0;
	const uint8_t count = PutFileNeeded(0, payload + out.pos(), std::min<std::size_t>(room - out.pos(), 915), &used,
		&more);
	*flags = static_cast<uint8_t>(
		(gamespeed & SV_SPEEDMASK) | (more ? SV_LOTSOFADDONS : 0) | (dedicated ? SV_DEDICATED : 0));
	*filecount = count;
	return out.pos() + used;
}

bool CL_ReadServerInfo(const uint8_t *payload, std::size_t length, serverinfo_t &out)
{
	ByteReader in(payload, length);
	const uint8_t first = in.u8();
	in.u8(); // the packet version
	const uint8_t *application = in.take(16);
	if (!in.ok() || length < SERVERINFO_FIXEDLENGTH || first != 255 ||
		std::strncmp(reinterpret_cast<const char *>(application), APPLICATION, 16) != 0)
		return false;
	in.skip(2 + 4 + 2); // versions, revision, player counts
	out.refusal = in.u8();
	in.skip(24 + 2); // gametype name, modified and cheats flags
	out.flags = in.u8();
	out.filecount = in.u8();
	in.skip(8 + 32 + 33 + 16 + 2); // times, server name, map title and digest, act and zone
	const uint8_t *source = in.take(sizeof out.httpsource);
	in.u16(); // the average power level
	out.httpsource[0] = 0;
	if (std::memchr(source, 0, sizeof out.httpsource))
		std::memcpy(out.httpsource, source, sizeof out.httpsource);
	out.files = payload + in.pos();
	out.fileslength = length - in.pos();
	return in.ok();
}

std::size_t SV_WritePlayerInfo(uint8_t *payload, std::size_t room)
{
	if (room < PLAYERINFO_LENGTH)
		return 0;
	std::memset(payload, 0, PLAYERINFO_LENGTH);
	for (std::size_t i = 0; i < PLAYERINFO_ENTRIES; i++)
	{
		uint8_t *entry = payload + i * PLAYERINFO_ENTRYLENGTH;
		if (i >= MAXPLAYERS || !playeringame[i])
		{
			entry[0] = 255;
			continue;
		}
		const player_t &player = players[i];
		ByteWriter e(entry, PLAYERINFO_ENTRYLENGTH);
		e.u8(static_cast<uint8_t>(i));
		PutText(e, player_names[i], 21);
		e.u8(0);
		e.u32(0); // the address is not told
		if (G_GametypeHasTeams())
			e.u8(player.ctfteam ? static_cast<uint8_t>(player.ctfteam) : 255);
		else
			e.u8(player.spectator ? 255 : 0);
		e.u8(static_cast<uint8_t>(player.skin));
		e.u8(0);
		e.u32(player.score);
		e.u16(static_cast<uint16_t>(std::min<uint32_t>(player.jointime / TICRATE, UINT16_MAX)));
	}
	return PLAYERINFO_LENGTH;
}

bool SV_AnswerInfoRequest(int32_t node, const uint8_t *request, std::size_t length)
{
	ByteReader in(request, length);
	in.u8(); // the asker's version: any asker may see the server
	const uint32_t askertime = in.u32();
	if (!in.ok())
		return false;
	const std::string address = SourceAddress(node);
	if (!TakeAnswer(address))
	{
		DEBFILE("information request from %s dropped: too many\n", address.c_str());
		return false;
	}
	netbuffer->packettype = PT_SERVERINFO;
	const std::size_t infolength = SV_WriteServerInfo(netbuffer->payload, SERVERINFO_MAXLENGTH, node, askertime);
	HSendPacket(node, false, 0, static_cast<int32_t>(infolength));
	netbuffer->packettype = PT_PLAYERINFO;
	const std::size_t playerslength = SV_WritePlayerInfo(netbuffer->payload, MAXPACKETPAYLOAD);
	HSendPacket(node, false, 0, static_cast<int32_t>(playerslength));
	return true;
}

void SV_ResetInfoLimiter()
{
	std::fill(std::begin(infobuckets), std::end(infobuckets), infobucket_t{});
}
