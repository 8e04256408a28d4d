// The host's ban list: bans by public key, by address (IPv4 subnets), or both, with an optional expiry, kept in
// "srvbans.json" in the home folder; the "listbans", "unban" and "banip" commands. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/i_tcp.h"

// The ban file's name in the home folder.
inline constexpr const char *BANFILE = "srvbans.json";

// One ban.
struct banrecord_t
{
	uint8_t public_key[32]; // all zero for a ban by address only
	mysockaddr_t address;   // port 0; family 0 (AF_UNSPEC) when there is no numeric address
	uint8_t subnet_mask;    // IPv4: leading bits that must match (1-31); 0, 32 and above: the whole address
	int64_t expires;        // seconds since the epoch; 0: never
	char username[65];      // at most 63 characters
	char reason[256];       // never empty ("N/A")
	uint32_t hash;          // SV_BanKeyHash of public_key
	bool deleted;           // removed: skipped by every lookup, never saved
	bool matchsearch;       // scratch flag of the last search
	std::string hostname;   // a host name the file gave instead of an address: kept and written back, never matched
};

// The wall clock's seconds, as bans expire by them (tests move it).
extern int64_t (*banclock)();
// The address of a node, as the socket driver has it (tests give nodes theirs).
extern mysockaddr_t (*bannodeaddress)(int32_t node);

// Every ban in the order they were added, deleted ones included.
const std::vector<banrecord_t> &SV_Bans();
// The list as at program start: empty, and no file read yet.
void SV_ResetBans();
// The wall clock and the socket driver's addresses as the lookups' sources again.
void SV_ResetBanSources();
// Whether the record is in force now: not deleted, and never expiring or expiring at or after now.
bool SV_BanActive(const banrecord_t &ban);
// Seconds until the ban expires (0 or less: expired); meaningless for a ban that never expires.
int64_t SV_BanSecondsLeft(const banrecord_t &ban);
// The hash of a 32-byte key: djb2 with XOR over the lowered bytes (sign-extended), stopping at a zero byte.
uint32_t SV_BanKeyHash(const uint8_t *key);

// At start-up, on the server: reads the file into the list. A missing file is an empty list; a file that cannot be
// read as a ban list is fatal, and the file is left as it is.
void SV_LoadBans();
// Writes the whole list (deleted bans left out) to the file, through a temporary file and a rename. Writes nothing
// until a load has read the file (or found none), so that a list never read never replaces it; a failure is fatal.
void SV_SaveBans();

// The first ban in force on the node's address (its port ignored), or on the address; null when none.
const banrecord_t *SV_GetBanByAddress(int32_t node);
const banrecord_t *SV_GetBanByAddr(const mysockaddr_t &address);
// The first ban in force on the 32-byte key; null when none (an address ban never matches).
const banrecord_t *SV_GetBanByKey(const uint8_t *key);

// Bans an in-game player by key and by its node's address for minutes (0: for ever), and saves.
void SV_BanPlayer(int32_t player, uint32_t minutes, const char *reason);
// Appends a ban and saves: a null or empty reason becomes "N/A", a null key zeros, a null name "[Direct IP ban]".
void SV_Ban(uint8_t subnet_mask, const uint8_t *key, int64_t expires, const char *username, const char *reason,
	const mysockaddr_t &address);
// Bans the numeric address text (host names are never looked up); false when it is not one.
bool SV_BanIP(const char *address, uint8_t subnet_mask, const uint8_t *key, int64_t expires, const char *username,
	const char *reason);
// The body of "listbans" (remove false) and "unban" (remove true) over the command's arguments.
void SV_BanSearch(bool remove);
// A numeric address text as a socket address with port 0; false when it is none.
bool SV_ParseBanAddress(const char *text, mysockaddr_t &out);

// Registers "listbans", "unban" and "banip".
void D_RegisterBanCommands();
