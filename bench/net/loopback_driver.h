// Sockets of the benchmarks on 127.0.0.1: a plain one, an address on it, and
// the socket driver bound there as "-bindaddr" asks.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

#include "console/m_argv.h"
#include "net/d_net.h"
#include "net/i_tcp.h"

// A non-blocking UDP socket bound to a free port of 127.0.0.1, its port in *port.
inline int LoopbackSocket(uint16_t *port)
{
	const int s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
	socklen_t length = sizeof address;
	getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
	fcntl(s, F_SETFL, fcntl(s, F_GETFL, 0) | O_NONBLOCK);
	*port = ntohs(address.sin_port);
	return s;
}

inline sockaddr_in To(uint16_t port)
{
	sockaddr_in to{};
	to.sin_family = AF_INET;
	to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	to.sin_port = htons(port);
	return to;
}

inline void OpenLoopbackDriver()
{
	static char program[] = "bench", bindaddr[] = "-bindaddr", loopback[] = "127.0.0.1";
	static char *args[] = {program, bindaddr, loopback, nullptr};
	myargc = 3;
	myargv = args;
	D_ResetNet();
	SOCK_ResetDriver();
	SOCK_OpenSocket();
}
