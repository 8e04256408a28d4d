// The master server's answers: the server list, the version line, the rules
// and the listing token. First byte: which reader and the room it is given;
// the rest is the answer's body.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "net/http_mserv.h"

namespace
{
// A field's text must end inside it.
void CheckTerminated(const char *field, std::size_t width)
{
	if (!std::memchr(field, '\0', width))
		__builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	const std::string_view body(reinterpret_cast<const char *>(data + 1), size - 1);
	const std::size_t room = 1 + data[0] / 4;
	switch (data[0] % 4)
	{
	case 0:
	{
		const std::size_t capacity = room % (MS_MAXSERVERS + 1);
		msg_server_t list[MS_MAXSERVERS + 1];
		const std::size_t filled = HMS_ParseServerList(body, list, capacity);
		if (filled > capacity || list[filled].valid)
			__builtin_trap();
		for (std::size_t i = 0; i < filled; i++)
		{
			CheckTerminated(list[i].ip, sizeof list[i].ip);
			CheckTerminated(list[i].port, sizeof list[i].port);
			CheckTerminated(list[i].name, sizeof list[i].name);
		}
		break;
	}
	case 1:
	{
		std::string buffer(room, '\x7F');
		if (HMS_ParseVersion(body, buffer.data(), room) == 1)
			CheckTerminated(buffer.data(), room);
		break;
	}
	case 2:
	{
		std::string buffer(room, '\x7F');
		if (HMS_ParseRules(body, buffer.data(), room))
			CheckTerminated(buffer.data(), room);
		break;
	}
	default:
	{
		std::string token;
		if (HMS_ParseToken(body, token) && (token.empty() || token.size() > 255))
			__builtin_trap();
	}
	}
	return 0;
}
