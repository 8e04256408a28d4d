// The server's statistics of the players it has seen, by public key.
#pragma once

#include <cstdint>

// The record the host keeps for one key.
struct serverplayer_t
{
	uint8_t key[32];
	uint32_t lastseen;
	uint16_t powerlevels[2]; // race, battle
	uint32_t matchesplayed;
};

// The record of the key (32 bytes), made when the host has none.
const serverplayer_t &SV_GetStatsByKey(const uint8_t *key);
