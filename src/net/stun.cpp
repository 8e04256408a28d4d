#include "net/stun.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "core/calltrace.h"
#include "sdl/i_system.h"

// Stand-in: the socket driver's module owns this beside its STUN client; this
// one reads the system's generator and notes the call.
void csprng(void *buffer, std::size_t length)
{
	CallTrace_Note("csprng", "%zu", length);
	auto *bytes = static_cast<uint8_t *>(buffer);
	while (length)
	{
		const ssize_t got = getrandom(bytes, length, 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			I_Error("csprng: the system's random source failed");
		bytes += got;
		length -= static_cast<std::size_t>(got);
	}
}
