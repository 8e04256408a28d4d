#include "support/sent_netxcmds.h"

#include <algorithm>
#include <cstring>

#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd_cheat.h"

namespace yrvo::test
{
namespace
{
constexpr std::size_t kKeyLength = 32, kAvailabilityLength = 32, kMapRoundQueue = 16;

// Reads a payload as its receiver does, never past the block's end; a short payload fails the reader.
class PayloadWalk
{
public:
	PayloadWalk(const uint8_t *bytes, std::size_t left) : bytes_(bytes), left_(left) {}
	std::size_t used() const { return ok_ ? used_ : left_; }
	uint8_t u8() { return used_ < left_ ? bytes_[used_++] : Fail(); }
	void skip(std::size_t n)
	{
		if (left_ - used_ < n)
			Fail();
		else
			used_ += n;
	}
	// A text and its terminator; a text that fills its bound has none.
	void text(std::size_t bound = SIZE_MAX)
	{
		const uint8_t *from = bytes_ + used_;
		const std::size_t room = std::min(left_ - used_, bound);
		const auto *zero = static_cast<const uint8_t *>(std::memchr(from, 0, room));
		if (zero)
			used_ += static_cast<std::size_t>(zero - from) + 1;
		else if (room == bound)
			used_ += room;
		else
			Fail();
	}

private:
	uint8_t Fail()
	{
		ok_ = false;
		used_ = left_;
		return 0;
	}
	const uint8_t *bytes_;
	std::size_t left_, used_ = 0;
	bool ok_ = true;
};

std::size_t PayloadLength(uint8_t id, const uint8_t *bytes, std::size_t left)
{
	PayloadWalk in(bytes, left);
	switch (id)
	{
	case XD_EXITLEVEL:
	case XD_CLEARSCORES:
	case XD_ACCEPTPARTYINVITE:
	case XD_LEAVEPARTY:
	case XD_SCHEDULECLEAR:
	case XD_SETZVOTE: break;
	case XD_VERIFIED:
	case XD_DEMOTED:
	case XD_LUAFILE:
	case XD_PARTYINVITE:
	case XD_CANCELPARTYINVITE: in.skip(1); break;
	case XD_WEAPONPREF:
	case XD_PAUSE:
	case XD_TEAMCHANGE:
	case XD_MODIFYVOTE:
	case XD_PICKVOTE:
	case XD_REMOVEPLAYER: in.skip(2); break;
	case XD_DISCORD: in.skip(3); break;
	case XD_RANDOMSEED:
	case XD_ADDBOT:
	case XD_PLAYSOUND:
	case XD_MAPQUEUE: in.skip(4); break;
	case XD_REQMAPQUEUE:
	case XD_CALLZVOTE: in.skip(5); break;
	case XD_SETUPVOTE: in.skip(12); break;
	case XD_NAMEANDCOLOR:
		in.text(MAXPLAYERNAME);
		in.skip(7);
		break;
	case XD_KICK:
	{
		in.skip(1);
		const uint8_t reason = in.u8();
		if (reason == KICKREASON_CUSTOMKICK || reason == KICKREASON_CUSTOMBAN)
			in.text();
		break;
	}
	case XD_NETVAR:
		in.skip(2);
		in.text();
		in.skip(1);
		break;
	case XD_SAY:
		in.skip(3);
		in.text();
		break;
	case XD_MAP:
		if (in.u8() & kMapRoundQueue)
			in.skip(3);
		in.skip(netgame ? 8 : 4);
		break;
	case XD_ADDFILE:
	case XD_REQADDFILE:
		in.text();
		in.skip(16);
		break;
	case XD_ADDPLAYER:
		in.skip(2);
		in.text(MAXPLAYERNAME);
		in.skip(kKeyLength + 4 + 2 + kAvailabilityLength);
		break;
	case XD_RUNVDL:
	case XD_SETMOTD: in.text(); break;
	case XD_LUACMD:
		for (uint8_t count = in.u8(); count; count--)
			in.text();
		break;
	case XD_CHEAT:
	{
		in.skip(1);
		std::size_t width = 0;
		for (uint8_t argument : D_CheatArgumentWidths(in.u8()))
			width += argument;
		in.skip(width);
		break;
	}
	case XD_SCHEDULETASK:
		in.skip(2);
		in.text();
		break;
	case XD_AUTOMATE:
		in.skip(1);
		in.text();
		break;
	default: return left; // no receiver reads it: the block ends here
	}
	return in.used();
}
} // namespace

std::vector<sentnetxcmd_t> SplitNetXCmds(const uint8_t *bytes, std::size_t length, uint8_t localplayer)
{
	std::vector<sentnetxcmd_t> commands;
	for (std::size_t at = 0; at < length;)
	{
		const uint8_t id = bytes[at++];
		const std::size_t payload = PayloadLength(id, bytes + at, length - at);
		commands.push_back(
			{localplayer, static_cast<netxcmd_t>(id), std::vector<uint8_t>(bytes + at, bytes + at + payload)});
		at += payload;
	}
	return commands;
}

namespace
{
using Commands = std::vector<sentnetxcmd_t>;

// What ForgetSentNetXCmds left behind: the tic the reading starts from; for each local player, how many commands
// the tics already carried from it on, what its queue held, and what DropQueuedNetXCmds took from the queue since.
struct forgotten_t
{
	uint32_t fromtic = 0;
	std::size_t placed[4] = {};
	Commands queued[4], dropped[4];
};
forgotten_t forgotten;

// The local player whose commands a tic block of the slot carries, or -1 for another machine's player.
int32_t LocalIndexOf(int32_t slot)
{
	for (int32_t local = 0; local <= splitscreen && local < 4; local++)
		if (g_localplayers[local] == slot)
			return local;
	return dedicated && slot == serverplayer ? 0 : -1;
}

// What the loop-back node put into the tics for one local player, from the tic on, oldest first.
Commands Placed(uint8_t local, uint32_t fromtic)
{
	Commands commands;
	const uint32_t last = std::max(gametic, maketic);
	const uint32_t first = std::min(fromtic, last); // a tic runner reset starts the tics again
	for (uint32_t tic = first; tic <= last && tic - first < 512; tic++)
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		{
			uint16_t length = 0;
			const uint8_t *bytes = D_TextcmdBlock(tic, slot, &length);
			if (length && LocalIndexOf(slot) == local)
			{
				Commands block = SplitNetXCmds(bytes, length, local);
				commands.insert(commands.end(), block.begin(), block.end());
			}
		}
	return commands;
}

Commands Queued(uint8_t local)
{
	uint16_t length = 0;
	const uint8_t *bytes = D_LocalTextcmd(local, &length);
	return SplitNetXCmds(bytes, length, local);
}

// What went into the tics since the forgetting.
Commands PlacedSince(uint8_t local)
{
	Commands placed = Placed(local, forgotten.fromtic);
	const std::size_t seen = std::min(forgotten.placed[local], placed.size());
	placed.erase(placed.begin(), placed.begin() + static_cast<std::ptrdiff_t>(seen));
	return placed;
}

// Takes the commands off the front when they are there.
bool TakePrefix(Commands &from, const Commands &prefix)
{
	if (prefix.empty() || from.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), from.begin()))
		return false;
	from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(prefix.size()));
	return true;
}

// The local player's commands sent since the forgetting and not dropped: the queue held then either went into the
// tics or still waits.
Commands UnreadQueued(uint8_t local, Commands &placed)
{
	Commands queue = Queued(local);
	if (!TakePrefix(placed, forgotten.queued[local]))
		TakePrefix(queue, forgotten.queued[local]);
	return queue;
}
} // namespace

std::vector<sentnetxcmd_t> SentNetXCmds()
{
	Commands commands;
	for (uint8_t local = 0; local < 4; local++)
	{
		Commands placed = PlacedSince(local);
		const Commands queue = UnreadQueued(local, placed);
		commands.insert(commands.end(), placed.begin(), placed.end());
		commands.insert(commands.end(), forgotten.dropped[local].begin(), forgotten.dropped[local].end());
		commands.insert(commands.end(), queue.begin(), queue.end());
	}
	return commands;
}

void ForgetSentNetXCmds()
{
	forgotten = {};
	forgotten.fromtic = gametic;
	for (uint8_t local = 0; local < 4; local++)
	{
		forgotten.placed[local] = Placed(local, gametic).size();
		forgotten.queued[local] = Queued(local);
	}
}

void DropQueuedNetXCmds()
{
	for (uint8_t local = 0; local < 4; local++)
	{
		Commands placed = PlacedSince(local);
		Commands queue = Queued(local);
		if (TakePrefix(placed, forgotten.queued[local]))
			forgotten.placed[local] += forgotten.queued[local].size();
		else
			TakePrefix(queue, forgotten.queued[local]);
		forgotten.dropped[local].insert(forgotten.dropped[local].end(), queue.begin(), queue.end());
		forgotten.queued[local].clear();
		D_ClearLocalTextcmd(local);
	}
}

void ResetSentNetXCmds()
{
	forgotten = {};
}

} // namespace yrvo::test
