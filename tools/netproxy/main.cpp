// netproxy SERVERPORT [-loss N] [-duplicate N] [-swap N] [-delay N] [-delayms MS] [-seed S] [-seconds T]
// Forwards datagrams between the first client that writes to its port and
// SERVERPORT on 127.0.0.1, with the faults' shares in percent each way; prints
// its port, then after T seconds (default 60) what it did each way.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "netproxy/netproxy.h"

using namespace yrvo::netproxy;

namespace
{
void PrintCounts(const char *name, const ProxyCounts &c)
{
	std::printf("%s: received %u forwarded %u dropped %u duplicated %u swapped %u delayed %u rejected %u stun %u "
				"punch %u\n",
		name, c.received, c.forwarded, c.dropped, c.duplicated, c.swapped, c.delayed, c.rejected, c.stun, c.punch);
}
} // namespace

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		std::fprintf(stderr,
			"usage: netproxy SERVERPORT [-loss N] [-duplicate N] [-swap N] [-delay N] [-delayms MS] "
			"[-seed S] [-seconds T]\n");
		return 2;
	}
	const long serverport = std::strtol(argv[1], nullptr, 10);
	if (serverport <= 0 || serverport > 65535)
	{
		std::fprintf(stderr, "netproxy: %s is no port\n", argv[1]);
		return 2;
	}
	FaultPlan plan;
	long seconds = 60;
	for (int i = 2; i + 1 < argc; i += 2)
	{
		const std::string option = argv[i];
		const auto value = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
		if (option == "-loss")
			plan.loss = value;
		else if (option == "-duplicate")
			plan.duplicate = value;
		else if (option == "-swap")
			plan.swap = value;
		else if (option == "-delay")
			plan.delay = value;
		else if (option == "-delayms")
			plan.delay_ms = value;
		else if (option == "-seed")
			plan.seed = value;
		else if (option == "-seconds")
			seconds = static_cast<long>(value);
		else
		{
			std::fprintf(stderr, "netproxy: unknown option %s\n", argv[i]);
			return 2;
		}
	}
	FaultPlan back = plan;
	back.seed = plan.seed + 1;
	UdpProxy proxy(static_cast<uint16_t>(serverport), plan, back);
	std::printf("netproxy: port %u to 127.0.0.1:%ld\n", proxy.port(), serverport);
	std::fflush(stdout);
	std::this_thread::sleep_for(std::chrono::seconds(seconds));
	PrintCounts("to server", proxy.Counts(Direction::ToServer));
	PrintCounts("to client", proxy.Counts(Direction::ToClient));
	return 0;
}
