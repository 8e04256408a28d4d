#include "net/stun.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "sdl/i_system.h"

// Fills the buffer from the system's random source. The socket driver's
// module will own this beside its STUN client.
void csprng(void *buffer, std::size_t length)
{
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
