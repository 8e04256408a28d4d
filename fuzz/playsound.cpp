// The payload of net command 33, which plays a sound on every machine. First
// byte: the sending player, and bit 7 this machine is a client; the rest is
// the payload as a peer's block would carry it.
#include <cstddef>
#include <cstdint>

#include "audio/s_sound.h"
#include "fuzz_support.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	S_RegisterSoundCommands();
	server = !(data[0] & 0x80);
	serverplayer = 0;
	const int32_t sender = (data[0] & 0x7F) % MAXPLAYERS;
	const uint8_t *p = data + 1;
	const uint8_t *end = data + size;
	netxcmd_receivers[XD_PLAYSOUND](&p, end, sender);
	if (p < data + 1 || p > end)
		__builtin_trap();
	D_ResetNetState();
	return 0;
}
