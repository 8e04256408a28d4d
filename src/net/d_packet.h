// The packet types of the game protocol and the payloads the tic exchange
// builds and reads. Every payload is little-endian; decoders read through the
// bounded reader and refuse anything shorter than its type's fixed part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/bytereader.h"
#include "playsim/d_ticcmd.h"

enum packettype_t : uint8_t
{
	PT_NOTHING,
	PT_SERVERCFG,
	PT_CLIENTCMD,
	PT_CLIENTMIS,
	PT_CLIENT2CMD,
	PT_CLIENT2MIS,
	PT_NODEKEEPALIVE,
	PT_NODEKEEPALIVEMIS,
	PT_SERVERTICS,
	PT_SERVERREFUSE,
	PT_SERVERSHUTDOWN,
	PT_CLIENTQUIT,
	PT_ASKINFO,
	PT_SERVERINFO,
	PT_PLAYERINFO,
	PT_REQUESTFILE,
	PT_ASKINFOVIAMS,
	PT_WILLRESENDGAMESTATE,
	PT_CANRECEIVEGAMESTATE,
	PT_RECEIVEDGAMESTATE,
	PT_SENDINGLUAFILE,
	PT_ASKLUAFILE,
	PT_HASLUAFILE,
	PT_CLIENT3CMD,
	PT_CLIENT3MIS,
	PT_CLIENT4CMD,
	PT_CLIENT4MIS,
	PT_BASICKEEPALIVE,
	// From here on a packet may fail: it is dropped rather than queued when the
	// driver refuses it, and it leaves the last free acknowledgement slots alone.
	PT_FILEFRAGMENT,
	PT_CANFAIL = PT_FILEFRAGMENT,
	PT_FILEACK,
	PT_FILERECEIVED,
	PT_TEXTCMD,
	PT_TEXTCMD2,
	PT_TEXTCMD3,
	PT_TEXTCMD4,
	PT_CLIENTJOIN,
	PT_NODETIMEOUT,
	PT_ASKFILELIST,
	PT_FILELIST,
	PT_LOGIN,
	PT_PING,
	PT_CLIENTKEY,
	PT_SERVERCHALLENGE,
	PT_CHALLENGEALL,
	PT_RESPONSEALL,
	PT_RESULTSALL,
	PT_SAY,
	NUMPACKETTYPE
};
static_assert(NUMPACKETTYPE == 47);

// Each type's name without its prefix, for the debug file; "?" out of range.
const char *packettypename(uint8_t type);
// The fixed payload size below which a packet of the type is refused
// (0 where the type has no fixed part).
std::size_t PacketMinimumLength(uint8_t type);

// Tic commands travel field by field, 16 bytes each.
constexpr std::size_t TICCMD_WIRE_SIZE = 16;
void WriteTiccmd(ByteWriter &out, const ticcmd_t &cmd);
// n commands in a row, as fast as the host allows.
void WriteTiccmds(ByteWriter &out, const ticcmd_t *cmds, std::size_t n);
ticcmd_t ReadTiccmd(ByteReader &in);

// Client command (types 2-7 and 23-26) --------------------------------------

constexpr int32_t MAXLOCALPLAYERS = 4;
struct clientcmd_t
{
	uint8_t client_tic;  // low byte of the client's gametic
	uint8_t resendfrom;  // low byte of the first tic it lacks
	int16_t consistancy; // of its gametic
	int32_t numcmds;     // 0 for a keep-alive
	ticcmd_t cmds[MAXLOCALPLAYERS];
};
// The command type for a party of localplayers (1-4), with the missing bit.
packettype_t ClientCmdType(int32_t localplayers, bool missed);
bool IsClientCmdType(uint8_t type);
bool IsKeepAliveType(uint8_t type);
bool IsMissedType(uint8_t type);
// The local players a command type carries (0 for a keep-alive).
int32_t ClientCmdPlayers(uint8_t type);
// Writes the payload of a type; the length written, 0 when it does not fit.
std::size_t EncodeClientCmd(uint8_t type, const clientcmd_t &cmd, uint8_t *payload, std::size_t room);
bool DecodeClientCmd(uint8_t type, const uint8_t *payload, std::size_t length, clientcmd_t &out);

// Server tics (type 8) ---------------------------------------------------------

constexpr int32_t SERVERTICS_MAXSLOTS = 16;
// The net-command blocks of one player in one tic never exceed this.
constexpr std::size_t MAXTEXTCMD = 512;
struct servertics_header_t
{
	uint8_t firsttic; // low byte of the first tic
	uint8_t numtics;
	uint8_t numslots;
};
// Walks a server-tics payload: the header, then tic by tic the commands of
// each slot and the net-command blocks. Anything out of bounds (over 16 slots,
// a count past the payload, a block over 512 bytes) fails the whole packet.
class ServerTicsReader
{
public:
	ServerTicsReader(const uint8_t *payload, std::size_t length);
	bool ok() const { return ok_; }
	const servertics_header_t &header() const { return header_; }
	// The commands of tic i (0-based) of the packet, numslots of them.
	ticcmd_t command(int32_t tic, int32_t slot) const;
	// The net-command blocks of tic i: calls f(player, bytes, length) per block.
	template <typename F>
	void blocks(int32_t tic, F &&f) const
	{
		ByteReader in(data_, size_, blockstart_[tic]);
		const uint8_t count = in.u8();
		for (uint8_t k = 0; k < count; k++)
		{
			const uint8_t player = in.u8();
			const uint16_t length = in.u16();
			f(player, in.take(length), length);
		}
	}

private:
	const uint8_t *data_;
	std::size_t size_;
	servertics_header_t header_{};
	std::size_t blockstart_[256] = {};
	bool ok_ = false;
};

// Text command (types 31-34): u16 length, then the bytes.
std::size_t EncodeTextCmd(const uint8_t *bytes, uint16_t length, uint8_t *payload, std::size_t room);

// Ping table (type 40, 204 bytes) ------------------------------------------

struct pingtable_t
{
	uint32_t ping[16];
	uint32_t maxping;
	uint32_t packetloss[16];
	uint32_t delay[16];
};
constexpr std::size_t PINGTABLE_SIZE = 204;
std::size_t EncodePingTable(const pingtable_t &table, uint8_t *payload, std::size_t room);
bool DecodePingTable(const uint8_t *payload, std::size_t length, pingtable_t &out);

// Chat message (type 46, 226 bytes).
struct saypacket_t
{
	char text[223]; // always terminated once decoded
	int8_t target;
	uint8_t flags;
	uint8_t source;
};
constexpr std::size_t SAYPACKET_SIZE = 226;
std::size_t EncodeSay(const saypacket_t &say, uint8_t *payload, std::size_t room);
bool DecodeSay(const uint8_t *payload, std::size_t length, saypacket_t &out);
