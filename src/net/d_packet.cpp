/*
 * Translates between packet payloads and the structures the network code works with, and answers
 * questions about packet types. Each encoder returns the number of bytes written, or 0 when its
 * writer reports a failure; each decoder checks the length before it reads. A reader and its
 * writer have to agree field by field, as nothing in the payload names the fields. For client
 * commands the packet type alone settles how many commands follow.
 */
#include "net/d_packet.h"

#include <bit>
#include <cstring>
#include <iterator>

namespace
{
// Indexed by packet type, as is kMinimumLength below, so a new type needs its entry at the same
// position in both tables.
constexpr const char *kTypeNames[NUMPACKETTYPE] = {
	"NOTHING",
	"SERVERCFG",
	"CLIENTCMD",
	"CLIENTMIS",
	"CLIENT2CMD",
	"CLIENT2MIS",
	"NODEKEEPALIVE",
	"NODEKEEPALIVEMIS",
	"SERVERTICS",
	"SERVERREFUSE",
	"SERVERSHUTDOWN",
	"CLIENTQUIT",
	"ASKINFO",
	"SERVERINFO",
	"PLAYERINFO",
	"REQUESTFILE",
	"ASKINFOVIAMS",
	"WILLRESENDGAMESTATE",
	"CANRECEIVEGAMESTATE",
	"RECEIVEDGAMESTATE",
	"SENDINGLUAFILE",
	"ASKLUAFILE",
	"HASLUAFILE",
	"CLIENT3CMD",
	"CLIENT3MIS",
	"CLIENT4CMD",
	"CLIENT4MIS",
	"BASICKEEPALIVE",
	"FILEFRAGMENT",
	"FILEACK",
	"FILERECEIVED",
	"TEXTCMD",
	"TEXTCMD2",
	"TEXTCMD3",
	"TEXTCMD4",
	"CLIENTJOIN",
	"NODETIMEOUT",
	"ASKFILELIST",
	"FILELIST",
	"LOGIN",
	"PING",
	"CLIENTKEY",
	"SERVERCHALLENGE",
	"CHALLENGEALL",
	"RESPONSEALL",
	"RESULTSALL",
	"SAY",
};

// The fixed part of each type's payload.
constexpr uint16_t kMinimumLength[NUMPACKETTYPE] = {
	96,                   // NOTHING: the acknowledgement list
	1085,                 // SERVERCFG
	20, 20, 36, 36, 2, 2, // keep-alives
	3,                    // SERVERTICS header
	0, 0, 0,
	5,                                                              // ASKINFO
	404, 1152, 0, 0, 0, 0, 0, 0, 0, 0, 52, 52, 68, 68, 0, 12, 3, 1, // file fragment, acknowledgement, received
	2, 2, 2, 2,                                                     // text commands
	394,                                                            // CLIENTJOIN
	1,                                                              // NODETIMEOUT
	4, 6,                                                           // file list request and part
	16,                                                             // LOGIN
	204,                                                            // PING
	128, 64, 64, 256, 1024,
	226, // SAY
};
} // namespace

const char *packettypename(uint8_t type)
{
	return type < NUMPACKETTYPE ? kTypeNames[type] : "?";
}

std::size_t PacketMinimumLength(uint8_t type)
{
	// An unknown type also yields 0, which any length satisfies, so this check can't replace a
	// check of the type.
	return type < NUMPACKETTYPE ? kMinimumLength[type] : 0;
}

void WriteTiccmd(ByteWriter &out, const ticcmd_t &cmd)
{
	// The fields add up to 16 bytes. That gives the minimum lengths above: two tic bytes, two of
	// consistancy and 16 per player make 20 for one player, 36 for two, 52 for three and 68 for
	// four.
	out.u8(static_cast<uint8_t>(cmd.forwardmove));
	out.u16(static_cast<uint16_t>(cmd.turning));
	out.u16(cmd.angle);
	out.u16(static_cast<uint16_t>(cmd.throwdir));
	out.u16(static_cast<uint16_t>(cmd.aiming));
	out.u16(cmd.buttons);
	out.u8(cmd.latency);
	out.u8(cmd.flags);
	out.u8(static_cast<uint8_t>(cmd.botturnstep));
	out.u8(static_cast<uint8_t>(cmd.botspindashstep));
	out.u8(cmd.botitemstep);
}

// On a little-endian host the packed command is its own wire form.
void WriteTiccmds(ByteWriter &out, const ticcmd_t *cmds, std::size_t n)
{
	// The direct copy is right only while ticcmd_t has no padding and keeps its members in the
	// order WriteTiccmd writes them, because ReadTiccmd decodes both forms.
	if constexpr (std::endian::native == std::endian::little)
		out.bytes(cmds, n * sizeof(ticcmd_t));
	else
		for (std::size_t i = 0; i < n; i++)
			WriteTiccmd(out, cmds[i]);
}

ticcmd_t ReadTiccmd(ByteReader &in)
{
	ticcmd_t cmd{};
	// Signed fields travel as their unsigned bit pattern and are cast back here: a turning of -300
	// is sent as 65236 and becomes -300 again.
	cmd.forwardmove = static_cast<int8_t>(in.u8());
	cmd.turning = static_cast<int16_t>(in.u16());
	cmd.angle = in.u16();
	cmd.throwdir = static_cast<int16_t>(in.u16());
	cmd.aiming = static_cast<int16_t>(in.u16());
	cmd.buttons = in.u16();
	cmd.latency = in.u8();
	cmd.flags = in.u8();
	cmd.botturnstep = static_cast<int8_t>(in.u8());
	cmd.botspindashstep = static_cast<int8_t>(in.u8());
	cmd.botitemstep = in.u8();
	return cmd;
}

packettype_t ClientCmdType(int32_t localplayers, bool missed)
{
	static constexpr packettype_t kTypes[MAXLOCALPLAYERS + 1] = {PT_NODEKEEPALIVE, PT_CLIENTCMD, PT_CLIENT2CMD,
		PT_CLIENT3CMD, PT_CLIENT4CMD};
	// Counts out of range are clamped, so -1 gives the keep-alive and 9 gives the type for
	// MAXLOCALPLAYERS.
	const packettype_t type = kTypes[localplayers < 0 ? 0
			: localplayers > MAXLOCALPLAYERS          ? MAXLOCALPLAYERS
													  : localplayers];
	// Relies on each missed type directly following its plain one in the enumeration;
	// PT_CLIENT3CMD plus 1 has to be PT_CLIENT3MIS.
	return static_cast<packettype_t>(type + (missed ? 1 : 0));
}

int32_t ClientCmdPlayers(uint8_t type)
{
	switch (type)
	{
	case PT_CLIENTCMD:
	case PT_CLIENTMIS: return 1;
	case PT_CLIENT2CMD:
	case PT_CLIENT2MIS: return 2;
	case PT_CLIENT3CMD:
	case PT_CLIENT3MIS: return 3;
	case PT_CLIENT4CMD:
	case PT_CLIENT4MIS: return 4;
	// Keep-alives land here too, since they carry no commands; IsClientCmdType therefore asks for
	// them separately.
	default: return 0;
	}
}

bool IsKeepAliveType(uint8_t type)
{
	return type == PT_NODEKEEPALIVE || type == PT_NODEKEEPALIVEMIS;
}

bool IsClientCmdType(uint8_t type)
{
	return ClientCmdPlayers(type) > 0 || IsKeepAliveType(type);
}

bool IsMissedType(uint8_t type)
{
	return type == PT_CLIENTMIS || type == PT_CLIENT2MIS || type == PT_CLIENT3MIS || type == PT_CLIENT4MIS ||
		type == PT_NODEKEEPALIVEMIS;
}

std::size_t EncodeClientCmd(uint8_t type, const clientcmd_t &cmd, uint8_t *payload, std::size_t room)
{
	ByteWriter out(payload, room);
	out.u8(cmd.client_tic);
	out.u8(cmd.resendfrom);
	if (!IsKeepAliveType(type))
	{
		out.u16(static_cast<uint16_t>(cmd.consistancy));
		// The count comes from the type, not from cmd.numcmds, so the caller has to fill that many
		// commands.
		for (int32_t i = 0; i < ClientCmdPlayers(type); i++)
			WriteTiccmd(out, cmd.cmds[i]);
	}
	return out.ok() ? out.pos() : 0;
}

bool DecodeClientCmd(uint8_t type, const uint8_t *payload, std::size_t length, clientcmd_t &out)
{
	// A refused packet leaves out untouched. Bytes beyond the minimum are accepted and ignored.
	if (!IsClientCmdType(type) || length < PacketMinimumLength(type))
		return false;
	ByteReader in(payload, length);
	out = clientcmd_t{};
	out.client_tic = in.u8();
	out.resendfrom = in.u8();
	if (!IsKeepAliveType(type))
	{
		out.consistancy = static_cast<int16_t>(in.u16());
		out.numcmds = ClientCmdPlayers(type);
		for (int32_t i = 0; i < out.numcmds; i++)
			out.cmds[i] = ReadTiccmd(in);
	}
	return in.ok();
}

// Walks the whole payload once and sets ok_ only when every part fits; each early return leaves it
// unset. After the three header bytes come the commands of all tics, then one text block per tic:
// a count, and for each entry one byte, a two-byte length and that many bytes. With 2 tics of 8
// slots the commands take 256 bytes, so the first text block starts at offset 259.
ServerTicsReader::ServerTicsReader(const uint8_t *payload, std::size_t length) : data_(payload), size_(length)
{
	ByteReader in(payload, length);
	header_.firsttic = in.u8();
	header_.numtics = in.u8();
	header_.numslots = in.u8();
	if (!in.ok() || header_.numslots > SERVERTICS_MAXSLOTS)
		return;
	if (!in.skip(std::size_t{header_.numtics} * header_.numslots * TICCMD_WIRE_SIZE))
		return;
	for (int32_t tic = 0; tic < header_.numtics; tic++)
	{
		// Points at the count byte, so a block can be read later without walking the earlier ones
		// again.
		blockstart_[tic] = in.pos();
		const uint8_t count = in.u8();
		for (uint8_t k = 0; k < count && in.ok(); k++)
		{
			in.u8();
			const uint16_t blocklength = in.u16();
			if (blocklength > MAXTEXTCMD)
				return;
			in.skip(blocklength);
		}
		if (!in.ok())
			return;
	}
	ok_ = true;
}

ticcmd_t ServerTicsReader::command(int32_t tic, int32_t slot) const
{
	// Commands lie tic by tic, slot by slot: with 8 slots, tic 1 and slot 3 start at 3 + 11 * 16 =
	// 179. Both indices have to be below the header's counts, for a slot of 8 would read the next
	// tic's first command.
	ByteReader in(data_, size_, 3 + (static_cast<std::size_t>(tic) * header_.numslots + slot) * TICCMD_WIRE_SIZE);
	return ReadTiccmd(in);
}

std::size_t EncodeTextCmd(const uint8_t *bytes, uint16_t length, uint8_t *payload, std::size_t room)
{
	ByteWriter out(payload, room);
	// The length field makes even an empty text two bytes long, which keeps it apart from the 0 of
	// a failure.
	out.u16(length);
	out.bytes(bytes, length);
	return out.ok() ? out.pos() : 0;
}

std::size_t EncodePingTable(const pingtable_t &table, uint8_t *payload, std::size_t room)
{
	ByteWriter out(payload, room);
	for (uint32_t ping : table.ping)
		out.u32(ping);
	out.u32(table.maxping);
	for (uint32_t loss : table.packetloss)
		out.u32(loss);
	// A zero word holds this place between the loss and delay tables; DecodePingTable skips the
	// same four bytes, and without them every delay would shift by one entry.
	out.u32(0);
	for (uint32_t delay : table.delay)
		out.u32(delay);
	out.u32(0); // the record's tail padding
	return out.ok() ? out.pos() : 0;
}

bool DecodePingTable(const uint8_t *payload, std::size_t length, pingtable_t &out)
{
	if (length < PINGTABLE_SIZE)
		return false;
	ByteReader in(payload, length);
	for (uint32_t &ping : out.ping)
		ping = in.u32();
	out.maxping = in.u32();
	for (uint32_t &loss : out.packetloss)
		loss = in.u32();
	in.skip(4);
	for (uint32_t &delay : out.delay)
		delay = in.u32();
	return in.ok();
}

std::size_t EncodeSay(const saypacket_t &say, uint8_t *payload, std::size_t room)
{
	ByteWriter out(payload, room);
	char text[sizeof say.text] = {};
	// Copying into a zeroed buffer keeps whatever follows the terminator in say.text off the wire.
	// At most size - 1 characters are taken, so the last byte is always zero and longer text is
	// cut.
	std::memcpy(text, say.text, strnlen(say.text, sizeof text - 1));
	out.bytes(text, sizeof text);
	out.u8(static_cast<uint8_t>(say.target));
	out.u8(say.flags);
	out.u8(say.source);
	return out.ok() ? out.pos() : 0;
}

bool DecodeSay(const uint8_t *payload, std::size_t length, saypacket_t &out)
{
	if (length < SAYPACKET_SIZE)
		return false;
	ByteReader in(payload, length);
	in.fixedtext(out.text, sizeof out.text - 1);
	// Steps over the text's last byte, which EncodeSay leaves zero, so that target is read from
	// where it was written.
	in.skip(1);
	out.target = static_cast<int8_t>(in.u8());
	out.flags = in.u8();
	out.source = in.u8();
	return in.ok();
}
