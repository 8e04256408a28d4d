// The server's bans.
#include "net/k_bans.h"

// Stand-in (netplay): nobody is banned; the real one looks the node's address up in the ban list.
const banrecord_t *SV_GetBanByAddress(int32_t)
{
	return nullptr;
}

// Stand-in (netplay): nobody is banned; the real one looks the key up in the ban list.
const banrecord_t *SV_GetBanByKey(const uint8_t *)
{
	return nullptr;
}
