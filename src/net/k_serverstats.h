// The server's statistics of the players it has seen, by public key, kept in "srvstats.dat" in the home folder.
#pragma once

#include <cstddef>
#include <cstdint>

// The record the host keeps for one key.
struct statsrecord_t
{
	uint8_t key[32];
	uint32_t lastseen;       // seconds since the epoch, truncated
	uint16_t powerlevels[2]; // race, battle
	uint32_t matchesplayed;
	uint32_t keyhash; // quickncasehash of the key; not in the file
};

constexpr const char *SERVERSTATSFILE = "srvstats.dat";

// The key's hash: djb2 with XOR over its bytes up to the first zero, lower-cased.
uint32_t quickncasehash(const uint8_t *key);

// The record of the key (32 bytes), or, for a key the host has never counted, a fresh one that is not kept (1000 for
// both power levels, 0 for the guest key): a lookup never grows the table.
const statsrecord_t &SV_GetStatsByKey(const uint8_t *key);
const statsrecord_t &SV_GetStatsByPlayerIndex(int32_t slot);
// The records in table order.
std::size_t SV_NumTrackedStats();
const statsrecord_t *SV_TrackedStats();
// No records, nothing read.
void SV_ResetStats();
// The seconds clock the records use; tests replace it.
extern int64_t (*statsclock)();
