/*
 * Carries net commands from the local players' queues into a ring of 512 tics and runs them one
 * tic at a time. SendNetXCmdForPlayer appends an id and payload to a queue, D_PlaceTextcmd moves
 * the queue into a player's block of a tic, and D_ExecuteTextcmds feeds the blocks to the
 * receivers set by RegisterNetXCmd. tictotal shadows the block lengths, so code that changes a
 * length has to change it too. A ring entry does not record its tic: tic 517 finds whatever tic 5
 * left unless D_FreeTextcmd ran in between.
 */
#include "net/d_netxcmd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netcmd_rules.h"
#include "net/k_serverstats.h"
#include "net/k_zvote.h"
#include "net/k_bans.h"

// Keep the order of netxcmd_t. The bound is MAXNETXCMD, so a name left out still compiles, shifts
// the later ones and leaves a null pointer at the end.
const char *const netxcmdnames[MAXNETXCMD] = {"NAMEANDCOLOR", "WEAPONPREF", "KICK", "NETVAR", "SAY", "MAP", "EXITLEVEL",
	"ADDFILE", "PAUSE", "ADDPLAYER", "TEAMCHANGE", "CLEARSCORES", "VERIFIED", "RANDOMSEED", "RUNVDL", "REQADDFILE",
	"SETMOTD", "DEMOTED", "LUACMD", "LUAVAR", "LUAFILE", "SETUPVOTE", "MODIFYVOTE", "PICKVOTE", "REMOVEPLAYER",
	"PARTYINVITE", "ACCEPTPARTYINVITE", "LEAVEPARTY", "CANCELPARTYINVITE", "CHEAT", "ADDBOT", "DISCORD", "PLAYSOUND",
	"SCHEDULETASK", "SCHEDULECLEAR", "AUTOMATE", "REQMAPQUEUE", "MAPQUEUE", "CALLZVOTE", "SETZVOTE"};

namespace
{
// A local player's queue: the used length, then the commands.
struct localtextcmd_t
{
	uint16_t used;
	// With the two bytes of used this makes 512, the total that SendNetXCmdForPlayer checks
	// against; the commands themselves get 510.
	uint8_t bytes[MAXTEXTCMDBUFFER - 2];
};
localtextcmd_t localtextcmd[4];

// Each player's net-command block of each tic, by tic mod 512.
constexpr uint32_t TEXTCMD_TICS = 512;
constexpr size_t TEXTCMD_BLOCK = 512;
struct tictextcmd_t
{
	uint16_t length[MAXPLAYERS];
	uint8_t bytes[MAXPLAYERS][TEXTCMD_BLOCK];
};
tictextcmd_t tictextcmds[TEXTCMD_TICS];
// Each tic's bytes over every player, apart from the blocks: most tics carry none.
uint32_t tictotal[TEXTCMD_TICS];

bool ValidPlayer(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS;
}
} // namespace

void D_ResetNetState()
{
	D_ResetSessionState();
	for (localtextcmd_t &pending : localtextcmd)
		pending.used = 0;
	for (uint32_t tic = 0; tic < TEXTCMD_TICS; tic++)
		D_FreeTextcmd(tic);
	D_ResetClientServer();
	D_ClearAdminPlayers();
	D_ResetAdmins();
	D_ResetIdentity();
	SV_ResetSpamCounts();
	SV_ResetBans();
	SV_ResetBanSources();
	D_ResetRules();
	K_ResetMidVote();
	SV_ResetStats();
}

const uint8_t *D_LocalTextcmd(uint8_t localplayer, uint16_t *length)
{
	if (localplayer >= std::size(localtextcmd))
	{
		*length = 0;
		return nullptr;
	}
	*length = localtextcmd[localplayer].used;
	return localtextcmd[localplayer].bytes;
}

void D_ClearLocalTextcmd(uint8_t localplayer)
{
	if (localplayer < std::size(localtextcmd))
		localtextcmd[localplayer].used = 0;
}

uint8_t GetFreeXCmdSize(uint8_t localplayer)
{
	if (localplayer >= std::size(localtextcmd))
		return 0;
	// One of the 510 bytes goes to the next command's id. With 400 used the answer is 109, and 400
	// + 109 + 3 = 512 just passes the check in SendNetXCmdForPlayer. An empty queue has 509 but
	// reports 255, the most a byte holds.
	return static_cast<uint8_t>(std::clamp(509 - static_cast<int32_t>(localtextcmd[localplayer].used), 0, 255));
}

void D_PlaceTextcmd(uint32_t tic, uint8_t localplayer, int32_t playernum)
{
	uint16_t length = 0;
	const uint8_t *bytes = D_LocalTextcmd(localplayer, &length);
	// The queue is emptied only once the block has taken all of it. When the block is too full the
	// commands stay queued for a later call, none of them cut in half.
	if (length && D_AppendTextcmd(tic, playernum, bytes, length))
		D_ClearLocalTextcmd(localplayer);
}

bool D_AppendTextcmd(uint32_t tic, int32_t playernum, const uint8_t *bytes, size_t length)
{
	if (!ValidPlayer(playernum))
		return false;
	tictextcmd_t &t = tictextcmds[tic % TEXTCMD_TICS];
	if (t.length[playernum] + length > TEXTCMD_BLOCK)
		return false;
	std::memcpy(t.bytes[playernum] + t.length[playernum], bytes, length);
	t.length[playernum] = static_cast<uint16_t>(t.length[playernum] + length);
	tictotal[tic % TEXTCMD_TICS] += static_cast<uint32_t>(length);
	return true;
}

bool D_SetTextcmd(uint32_t tic, int32_t playernum, const uint8_t *bytes, size_t length)
{
	if (!ValidPlayer(playernum) || length > TEXTCMD_BLOCK)
		return false;
	tictextcmd_t &t = tictextcmds[tic % TEXTCMD_TICS];
	// The old length leaves the total before it is zeroed, and D_AppendTextcmd adds the new one.
	// Replacing 40 bytes by 10 lowers the total by 30. The length was checked above, so the append
	// cannot refuse after the old block is gone.
	tictotal[tic % TEXTCMD_TICS] -= t.length[playernum];
	t.length[playernum] = 0;
	return D_AppendTextcmd(tic, playernum, bytes, length);
}

const uint8_t *D_TextcmdBlock(uint32_t tic, int32_t playernum, uint16_t *length)
{
	if (!ValidPlayer(playernum))
	{
		*length = 0;
		return nullptr;
	}
	const tictextcmd_t &t = tictextcmds[tic % TEXTCMD_TICS];
	*length = t.length[playernum];
	return t.bytes[playernum];
}

void D_FreeTextcmd(uint32_t tic)
{
	// A zero total means that every length is already zero, so the common empty tic costs one
	// test.
	if (!tictotal[tic % TEXTCMD_TICS])
		return;
	std::fill(std::begin(tictextcmds[tic % TEXTCMD_TICS].length), std::end(tictextcmds[tic % TEXTCMD_TICS].length),
		uint16_t{0});
	tictotal[tic % TEXTCMD_TICS] = 0;
}

namespace
{
// Walks one player's block: each id's receiver reads from the cursor and
// leaves it after its payload, never past the block's end.
bool ExecutePlayerBlock(const uint8_t *block, uint16_t length, int32_t player)
{
	bool ran = false;
	const uint8_t *p = block;
	const uint8_t *end = block + length;
	while (p < end)
	{
		const uint8_t id = *p++;
		// The range test also guards netxcmdnames[id - 1] below: id 0 would index before the table
		// and 41 past its end.
		const netxcmd_receiver_t receiver = id >= 1 && id <= MAXNETXCMD ? netxcmd_receivers[id] : nullptr;
		if (!receiver)
		{
			if (server)
			{
				DEBFILE("player %d kicked [gametic=%u] reason as follows:\n", player, gametic);
				SendKick(player, KICK_MSG_CON_FAIL);
			}
			CONS_Alert(ALERT_WARNING, "Got unknown net command [%td]=%d (max %d)\n", p - 1 - block, id,
				static_cast<uint8_t>(length));
			// Without a receiver the payload's length is unknown, so the next id can't be found
			// and the rest of the block is dropped. Commands already run keep their effect and are
			// reported in ran.
			return ran;
		}
		DEBFILE("executing x_cmd %s ply %d ", netxcmdnames[id - 1], player);
		const uint8_t *before = p;
		receiver(&p, end, player);
		DEBFILE("done\n");
		// A cursor moved backwards could run the same bytes forever, and one past the end would
		// read outside the block; either way the walk stops here.
		if (p < before || p > end)
			p = end;
		ran = true;
	}
	return ran;
}
} // namespace

bool D_ExecuteTextcmds(uint32_t tic)
{
	bool ran = false;
	if (!tictotal[tic % TEXTCMD_TICS])
		return false;
	for (int32_t player = 0; player < MAXPLAYERS; player++)
	{
		if (player != 0 && !playeringame[player])
			continue;
		uint16_t length = 0;
		const uint8_t *bytes = D_TextcmdBlock(tic, player, &length);
		if (!length)
			continue;
		// A receiver may clear tics or queue more commands: it walks a copy.
		uint8_t block[TEXTCMD_BLOCK];
		std::memcpy(block, bytes, length);
		ran |= ExecutePlayerBlock(block, length, player);
	}
	return ran;
}

// Every entry is spelled out, because an omitted one would be 0, which is a real player number.
int32_t adminplayers[MAXPLAYERS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

bool IsPlayerAdmin(int32_t playernum)
{
	// The range check matters for -1, which would otherwise match an empty entry and count as an
	// administrator.
	return ValidPlayer(playernum) &&
		std::find(std::begin(adminplayers), std::end(adminplayers), playernum) != std::end(adminplayers);
}

void SetAdminPlayer(int32_t playernum)
{
	if (!ValidPlayer(playernum) || IsPlayerAdmin(playernum))
		return;
	int32_t *free = std::find(std::begin(adminplayers), std::end(adminplayers), -1);
	if (free != std::end(adminplayers))
		*free = playernum;
}

void RemoveAdminPlayer(int32_t playernum)
{
	for (int32_t &entry : adminplayers)
		if (entry == playernum)
			entry = -1;
}

void D_ClearAdminPlayers()
{
	std::fill(std::begin(adminplayers), std::end(adminplayers), -1);
}

void SendNetXCmdForPlayer(uint8_t localplayer, netxcmd_t id, const void *payload, size_t length)
{
	if (localplayer >= std::size(localtextcmd))
		return;
	localtextcmd_t &queue = localtextcmd[localplayer];
	const uint8_t *bytes = static_cast<const uint8_t *>(payload);
	if (!bytes)
		length = 0;
	// The 3 stands for the two bytes of used and the command's id. The test comes before any
	// write, so a refused command leaves the queue unchanged.
	if (queue.used + length + 3 > MAXTEXTCMDBUFFER)
	{
		CONS_Alert(ALERT_ERROR, "NetXCmd buffer full, cannot add netcmd %d! (size: %d, needed: %zu)\n", id, queue.used,
			length);
		return;
	}
	queue.bytes[queue.used++] = id;
	if (length)
		std::memcpy(queue.bytes + queue.used, bytes, length);
	queue.used = static_cast<uint16_t>(queue.used + length);
}

netxcmd_receiver_t netxcmd_receivers[256];
netxcmdhooks_t netxcmdhooks;

void SendServerNotice(int32_t playernum, const char *text)
{
	if (!server || !netxcmdhooks.say_command)
		return;
	// The shift by one turns -1 into target 0, everyone, and player 3 into target 4. Flag 4 marks
	// a private notice.
	netxcmdhooks.say_command(text, static_cast<int8_t>(playernum + 1), 4, static_cast<uint8_t>(serverplayer));
}

void RegisterNetXCmd(netxcmd_t id, netxcmd_receiver_t receiver)
{
	netxcmd_receivers[id] = receiver;
}
