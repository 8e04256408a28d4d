// What the programs of a network test leave: the per-tic lines of their debug
// files, the settings that keep a hosting program off the outside network, and
// the options of a windowed client that joins.
#pragma once

#include <cstdio>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "game/x_session.h"
#include "net/d_net.h"
#include "net/d_packet.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

struct debugtics_t
{
	std::map<uint32_t, uint32_t> consistency; // by tic, the last value written
	// The same from the client's last join on (a client that started
	// without -connect ran its title screen's tics before).
	std::map<uint32_t, uint32_t> sincejoin;
	uint32_t lastmaptic = 0;       // the tic that ran the last map command
	std::vector<uint32_t> maptics; // the tics that ran map commands (not queue ones), in order
	uint32_t firstexittic = 0;     // the tic that ran the first level exit (0: none)
	bool synchfailure = false;
	std::set<std::string> received; // the packet types that came in
};

inline debugtics_t ReadDebugFile(const std::string &path)
{
	debugtics_t tics;
	std::ifstream in(path);
	static const std::regex running(R"(^============ Running tic (\d+))");
	static const std::regex value(R"(TIC (\d+) Consistancy = (\d+))");
	static const std::regex got(R"(^GET .* : (\w+)$)");
	uint32_t current = 0;
	for (std::string line; std::getline(in, line);)
	{
		std::smatch m;
		if (std::regex_search(line, m, running))
			current = static_cast<uint32_t>(std::stoul(m[1]));
		else if (std::regex_search(line, m, value))
		{
			const auto tic = static_cast<uint32_t>(std::stoul(m[1]));
			tics.consistency[tic] = tics.sincejoin[tic] = static_cast<uint32_t>(std::stoul(m[2]));
		}
		else if (std::regex_search(line, m, got))
			tics.received.insert(m[1]);
		if (line.find("Synchronisation Finished") != std::string::npos)
			tics.sincejoin.clear();
		if (line.find("x_cmd MAP") != std::string::npos)
			tics.lastmaptic = current;
		if (line.find("x_cmd MAP ply") != std::string::npos)
			tics.maptics.push_back(current);
		if (line.find("x_cmd EXITLEVEL") != std::string::npos && tics.firstexittic == 0)
			tics.firstexittic = current;
		if (line.find("synch failure") != std::string::npos || line.find("Synch failure") != std::string::npos)
			tics.synchfailure = true;
	}
	return tics;
}

// How many times the line shows in what a program printed.
inline std::size_t CountOf(const std::string &text, const std::string &line)
{
	std::size_t n = 0;
	for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
		n++;
	return n;
}

// A datagram holding the marker (a chat line the client typed) goes on as a net-command packet of the client's first
// player carrying the command (its number and payload) instead: what a client forging a command sends. Whether it did.
inline bool ForgeNetCommand(std::vector<uint8_t> &bytes, const std::string &marker, std::vector<uint8_t> command)
{
	if (std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) == bytes.end())
		return false;
	bytes.resize(PACKETHEADERLENGTH);
	bytes[offsetof(netpacket_t, packettype)] = PT_TEXTCMD;
	bytes.push_back(static_cast<uint8_t>(command.size() & 0xFF)); // the block's length, then the command
	bytes.push_back(static_cast<uint8_t>(command.size() >> 8));
	bytes.insert(bytes.end(), command.begin(), command.end());
	return true;
}

// The tic in which the debug file ran the net command first, or last (0: never).
inline uint32_t TicOfCommand(const std::string &path, const std::string &command, bool last = false)
{
	std::ifstream in(path);
	static const std::regex running(R"(^============ Running tic (\d+))");
	uint32_t current = 0, found = 0;
	for (std::string line; std::getline(in, line);)
	{
		std::smatch m;
		if (std::regex_search(line, m, running))
			current = static_cast<uint32_t>(std::stoul(m[1]));
		else if (line.find("x_cmd " + command + " ") != std::string::npos)
		{
			found = current;
			if (!last)
				break;
		}
	}
	return found;
}

// Tics that both files hold: how many there are, and those whose consistency
// values differ.
struct ticagreement_t
{
	uint32_t compared = 0;
	std::vector<uint32_t> differing;
};

// The tics from the first given on that both files hold.
inline ticagreement_t CompareFrom(const debugtics_t &server, const debugtics_t &client, uint32_t first)
{
	ticagreement_t agreement;
	for (const auto &[tic, value] : client.consistency)
	{
		const auto there = server.consistency.find(tic);
		if (tic < first || there == server.consistency.end())
			continue;
		agreement.compared++;
		if (value != there->second)
			agreement.differing.push_back(tic);
	}
	return agreement;
}

inline ticagreement_t CompareAfterMap(const debugtics_t &server, const debugtics_t &client)
{
	return CompareFrom(server, client, server.lastmaptic + 1);
}

// Reads the program's output into the text until it holds the line, for at
// most the time given; whether it came.
inline bool ReadUntil(int fd, std::string &text, const std::string &line, std::chrono::steady_clock::duration limit)
{
	for (const auto end = std::chrono::steady_clock::now() + limit; text.find(line) == std::string::npos;)
	{
		const auto left =
			std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
		pollfd ready{fd, POLLIN, 0};
		if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0)
			return false;
		char buffer[4096];
		const ssize_t n = read(fd, buffer, sizeof buffer);
		if (n <= 0)
			return false;
		text.append(buffer, static_cast<std::size_t>(n));
	}
	return true;
}

// The public address and rendezvous servers left empty: nothing leaves this machine.
inline std::vector<std::string> Offline(std::vector<std::string> args)
{
	for (const char *a : {"+stunserver", "", "+holepunchserver", ""})
		args.push_back(a);
	return args;
}

// A server's patience with a client that sends nothing (six seconds, joining or
// playing), stretched as the tests' waits are: a sanitizer build's windowed
// client loads and draws for longer than that and was dropped ("Connection
// timeout"). Where the waits stretch, the delay limit is off as well (such a
// client "Broke delay limit"); a normal build keeps it. The settings come
// first, before the script's waits.
inline std::vector<std::string> PatientWithSlowClients(std::vector<std::string> args)
{
	const std::string tics = std::to_string(std::min(ScaledTics(210), 2100));
	args.insert(args.begin(), {"+nettimeout", tics, "+jointimeout", tics});
	if (TestTimeScale() > 1.0)
		args.insert(args.begin(), {"+maxdelay", "0"});
	return args;
}

// A network game whose clock runs slower by the tests' time scale. A client that
// falls 477 tics behind is dropped (the tic ring holds no more), and a sanitizer
// build's windowed client loads a level for longer than that: the server's game
// time then runs at the slower client's pace ("timescale", a cheat, reaches the
// clients as a net setting). Its tic-counted waits stretch with it, so they are
// written unscaled. A normal build keeps the normal clock and no cheats.
inline std::vector<std::string> WithTheClientsClock(std::vector<std::string> args)
{
	return OnTheTestsClock(std::move(args));
}

// A dedicated server of the home on the port of 127.0.0.1.
inline std::vector<std::string> DedicatedServerArgs(const TempDir &home, const std::string &port)
{
	return Offline(
		{"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port, "-bindaddr", "127.0.0.1"});
}

// A headless client of the home that joins 127.0.0.1:port.
inline std::vector<std::string> JoiningClientArgs(const TempDir &home, const std::string &port)
{
	return Offline(
		{"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + port, "-bindaddr", "127.0.0.1"});
}

// A windowed client of the home that joins 127.0.0.1:port, writing its tics to its debug file.
inline ProgramOptions WindowedClientOptions(const TempDir &home, const std::string &port)
{
	ProgramOptions options;
	options.args = Offline({"-nolog", "-home", home.path().string(), "-nosound", "-win", "-connect",
		"127.0.0.1:" + port, "-bindaddr", "127.0.0.1", "-debugfile"});
	options.home = home.path().string();
	options.display = true;
	return options;
}
