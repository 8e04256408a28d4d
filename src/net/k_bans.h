// The server's bans: by address and by public key.
#pragma once

#include <cstdint>

struct banrecord_t
{
	const char *reason;
	int64_t expires;     // 0: never
	int64_t secondsleft; // until it expires
};
// The ban that holds the node's address, or the key; null when none.
const banrecord_t *SV_GetBanByAddress(int32_t node);
const banrecord_t *SV_GetBanByKey(const uint8_t *key);
