// The net commands this machine's players sent, read where they reach the loop-back node: each local player's
// queue and the blocks of the local players in the tics, split command by command as the receivers read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/d_netxcmd.h"

// One queued net command: the local player (0 to 3) whose queue holds it, its id and its payload.
struct sentnetxcmd_t
{
	uint8_t localplayer;
	netxcmd_t id;
	std::vector<uint8_t> payload;
	bool operator==(const sentnetxcmd_t &) const = default;
};

namespace yrvo::test
{

// The commands sent since the last ForgetSentNetXCmds, local player by local player, each in the order sent: those
// the tics carry from that tic on, then those still queued.
std::vector<sentnetxcmd_t> SentNetXCmds();
// What was sent so far is not read again; it is still delivered.
void ForgetSentNetXCmds();
// Empties the local queues, as though their commands were lost on the way: they are never run, and the unread ones
// are still read.
void DropQueuedNetXCmds();
// Nothing forgotten, as at the test world's start.
void ResetSentNetXCmds();
// Splits a block of commands (an id byte, then its payload) as the receivers read it; a payload its receiver
// would find short takes the rest of the block.
std::vector<sentnetxcmd_t> SplitNetXCmds(const uint8_t *bytes, std::size_t length, uint8_t localplayer);

} // namespace yrvo::test
