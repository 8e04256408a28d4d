#include "net/d_netfil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include "console/cvar_table.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "console/console.h"
#include "core/i_time.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_packet.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

filestatus_t checkfilemd5(const char *path, const uint8_t *wantedmd5sum)
{
	if (!wantedmd5sum)
		return FS_FOUND;
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path, "rb"), std::fclose);
	uint8_t digest[MD5_DIGEST_SIZE];
	if (!file || md5_stream(file.get(), digest) != 0)
		return FS_MD5SUMBAD;
	return std::memcmp(digest, wantedmd5sum, MD5_DIGEST_SIZE) == 0 ? FS_FOUND : FS_MD5SUMBAD;
}

filestatus_t findfile(char *filename, const uint8_t *wantedmd5sum, bool completepath)
{
	constexpr int kSearchDepth = 10;
	bool md5bad = false;
	for (const char *folder : {static_cast<const char *>(yrvohome), static_cast<const char *>(yrvopath), "."})
	{
		const filestatus_t status = filesearch(filename, folder, wantedmd5sum, completepath, kSearchDepth);
		if (status == FS_FOUND)
			return FS_FOUND;
		md5bad = md5bad || status == FS_MD5SUMBAD;
	}
	return md5bad ? FS_MD5SUMBAD : FS_NOTFOUND;
}

std::size_t nameonlylength(const char *path)
{
	const std::size_t length = std::strlen(path);
	std::size_t start = length;
	while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
		start--;
	return length - start;
}

void nameonly(char *path)
{
	const std::size_t length = std::strlen(path);
	const std::size_t namelength = nameonlylength(path);
	std::memmove(path, path + length - namelength, namelength + 1);
}

uint8_t PutFileNeeded(uint16_t firstfile, uint8_t *out, std::size_t room, std::size_t *used, bool *more)
{
	ByteWriter w(out, room);
	uint8_t count = 0;
	*more = false;
	uint16_t needed = 0;
	const uint32_t maxsend = static_cast<uint32_t>(std::max(cv_maxsend.value, 0)) * 1024u;
	for (uint16_t i = static_cast<uint16_t>(mainwads + 1); i < numwadfiles && count < UINT8_MAX; i++)
	{
		const resourcefile_t *file = wadfiles[i];
		if (!file || !file->gameplay || needed++ < firstfile)
			continue;
		const std::string &path = file->filename;
		std::size_t start = path.size();
		while (start > 0 && path[start - 1] != '/' && path[start - 1] != '\\' && path[start - 1] != ':')
			start--;
		const std::size_t namelength = std::min<std::size_t>(path.size() - start, 511);
		uint8_t *entry = w.put(1 + 4 + namelength + 1 + MD5_DIGEST_SIZE);
		if (!entry)
		{
			*more = true;
			break;
		}
		const bool toolarge = file->filesize > maxsend;
		const uint8_t sends = !cv_downloading.value ? 2 : toolarge ? 0 : 1;
		ByteWriter e(entry, 5);
		e.u8(static_cast<uint8_t>(sends << 4 | 1));
		e.u32(file->filesize);
		std::memcpy(entry + 5, path.data() + start, namelength);
		entry[5 + namelength] = 0;
		std::memcpy(entry + 6 + namelength, file->md5sum, MD5_DIGEST_SIZE);
		count++;
	}
	*used = w.pos();
	return count;
}

// Memory blocks in fragments ----------------------------------------------------

namespace
{
constexpr std::size_t FRAGMENTHEADER = 12; // file id, size, iteration, position, fragment size
constexpr std::size_t MAXACKSEGMENTS = 64;
constexpr uint32_t PASSPAUSE = 17; // tics between passes while acknowledgements lag
// No transfer this program takes is larger than a packed game state.
constexpr uint32_t LARGESTDOWNLOAD = 786432 + 4;

uint32_t FragmentSize()
{
	return static_cast<uint32_t>(std::max(software_MAXPACKETLENGTH, 64) - PACKETHEADERLENGTH) - FRAGMENTHEADER;
}

struct sendelement_t
{
	std::vector<uint8_t> block;
	uint8_t fileid = 0;
	bool opened = false;
	uint8_t iteration = 0, ackediteration = 0;
	uint32_t position = 0, fragmentsize = 0;
	std::vector<bool> acked;
	uint32_t ackedcount = 0;
	uint32_t dontsendbefore = 0;
	uint32_t Fragments() const { return static_cast<uint32_t>(acked.size()); }
};

std::deque<sendelement_t> sendqueue[MAXNETNODES];
int32_t lastsendnode = 0;

int32_t NextSendNode()
{
	for (int32_t i = 1; i <= MAXNETNODES; i++)
	{
		const int32_t node = (lastsendnode + i) % MAXNETNODES;
		if (!sendqueue[node].empty())
			return lastsendnode = node;
	}
	return -1;
}

void Open(sendelement_t &e)
{
	e.opened = true;
	e.iteration = 1;
	e.ackediteration = 0;
	e.position = 0;
	e.fragmentsize = FragmentSize();
	e.acked.assign(std::max<std::size_t>(1, (e.block.size() + e.fragmentsize - 1) / e.fragmentsize), false);
	e.ackedcount = 0;
	e.dontsendbefore = 0;
}

void NewPass(sendelement_t &e, uint32_t now)
{
	if (e.ackediteration < e.iteration)
		e.dontsendbefore = now + PASSPAUSE;
	e.position = 0;
	e.iteration++;
}

// False when the transport has no room for it now.
bool SendFragment(int32_t node, sendelement_t &e)
{
	const uint32_t length = std::min<uint32_t>(e.fragmentsize, static_cast<uint32_t>(e.block.size()) - e.position);
	ByteWriter out(netbuffer->payload, FRAGMENTHEADER);
	out.u8(e.fileid);
	out.u32(static_cast<uint32_t>(e.block.size()));
	out.u8(e.iteration);
	out.u32(e.position);
	out.u16(static_cast<uint16_t>(e.fragmentsize));
	std::memcpy(netbuffer->payload + FRAGMENTHEADER, e.block.data() + e.position, length);
	netbuffer->packettype = PT_FILEFRAGMENT;
	if (!HSendPacket(node, false, 0, static_cast<int32_t>(FRAGMENTHEADER + length)))
		return false;
	e.position += length;
	return true;
}

// One step of the node's first transfer; false when the transport is full.
bool SendStep(int32_t node, uint32_t now)
{
	sendelement_t &e = sendqueue[node].front();
	if (!e.opened)
		Open(e);
	if (now < e.dontsendbefore)
		return true;
	if (e.position >= e.block.size())
		NewPass(e, now);
	while (e.acked[e.position / e.fragmentsize])
	{
		e.position += e.fragmentsize;
		if (e.position >= e.block.size())
		{
			NewPass(e, now);
			return true;
		}
	}
	if (!SendFragment(node, e))
		return false;
	if (e.position >= e.block.size())
		NewPass(e, now);
	return true;
}

// The receiver's record of the game state ---------------------------------------

enum downloadstatus_t : uint8_t
{
	DL_NONE,
	DL_REQUESTED,
	DL_DOWNLOADING,
	DL_FOUND,
};

struct acksegment_t
{
	uint32_t first, bits;
};

struct download_t
{
	downloadstatus_t status = DL_NONE;
	std::string path;
	std::FILE *file = nullptr;
	uint32_t total = 0, received = 0, fragmentsize = 0;
	uint8_t iteration = 0;
	uint32_t firsttic = 0;
	std::vector<bool> got;
	std::vector<acksegment_t> acks;
};

download_t savegamedownload;

void SendAcks(download_t &d)
{
	uint8_t payload[3 + MAXACKSEGMENTS * 8];
	ByteWriter out(payload, sizeof payload);
	out.u8(0);
	out.u8(d.iteration);
	out.u8(static_cast<uint8_t>(d.acks.size()));
	for (const acksegment_t &a : d.acks)
	{
		out.u32(a.first);
		out.u32(a.bits);
	}
	d.acks.clear();
	netbuffer->packettype = PT_FILEACK;
	std::memcpy(netbuffer->payload, payload, out.pos());
	HSendPacket(servernode, false, 0, static_cast<int32_t>(out.pos()));
}

void AddFragmentToAckPacket(download_t &d, uint8_t iteration, uint32_t fragment)
{
	d.iteration = std::max(d.iteration, iteration);
	if (!d.acks.empty() && d.acks.back().first <= fragment && fragment < d.acks.back().first + 32)
	{
		d.acks.back().bits |= 1u << (fragment - d.acks.back().first);
		return;
	}
	if (d.acks.size() == MAXACKSEGMENTS)
		SendAcks(d);
	d.acks.push_back({fragment, 1});
}

void CloseDownload(download_t &d)
{
	if (d.file)
		std::fclose(d.file);
	d.file = nullptr;
	d.got.clear();
	d.acks.clear();
}

// The first fragment fixes the transfer's size and fragment size.
bool StartDownload(download_t &d, uint32_t total, uint32_t fragmentsize)
{
	if (total == 0 || total > LARGESTDOWNLOAD || fragmentsize == 0 || fragmentsize > FragmentSize())
		return false;
	d.file = std::fopen(d.path.c_str(), "wb");
	if (!d.file)
		I_Error("Can't create file %s: %s", d.path.c_str(), std::strerror(errno));
	CONS_Printf("\r%s...\n", d.path.c_str());
	d.status = DL_DOWNLOADING;
	d.total = total;
	d.fragmentsize = fragmentsize;
	d.received = 0;
	d.iteration = 0;
	d.got.assign(total / fragmentsize + 1, false);
	d.firsttic = I_GetTime();
	return true;
}
} // namespace

void AddRamToSendQueue(int32_t node, std::vector<uint8_t> block, uint8_t fileid)
{
	if (node <= 0 || node >= MAXNETNODES)
		return;
	DEBFILE("Sending ram %p(size:%zu) to %d (id=%u)\n", static_cast<const void *>(block.data()), block.size(), node,
		fileid);
	sendelement_t e;
	e.block = std::move(block);
	e.fileid = fileid;
	sendqueue[node].push_back(std::move(e));
}

// Stand-in (file transfer): only memory blocks travel; the real one also sends add-on files from disk.
void FileSendTicker()
{
	const uint32_t now = I_GetTime();
	for (int32_t step = 0; step < std::max(cv_downloadspeed.value, 1); step++)
	{
		const int32_t node = NextSendNode();
		if (node < 0 || !SendStep(node, now))
			return;
	}
}

bool SF_SendingTo(int32_t node)
{
	return node >= 0 && node < MAXNETNODES && !sendqueue[node].empty();
}

void SV_EndFileSend(int32_t node)
{
	if (SF_SendingTo(node))
		sendqueue[node].pop_front();
}

void SV_AbortSendFiles(int32_t node)
{
	if (node >= 0 && node < MAXNETNODES)
		sendqueue[node].clear();
}

void PT_FileAck(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (!SF_SendingTo(node) || length < 3)
		return;
	sendelement_t &e = sendqueue[node].front();
	ByteReader in(payload, length);
	const uint8_t fileid = in.u8(), iteration = in.u8(), count = in.u8();
	if (fileid != e.fileid || !e.opened)
		return;
	if (length != 8u * count + 3 || count > MAXACKSEGMENTS)
	{
		Net_CloseConnection(node);
		return;
	}
	if (iteration > e.ackediteration)
	{
		e.ackediteration = iteration;
		if (e.ackediteration + 1 >= e.iteration)
			e.dontsendbefore = 0;
	}
	for (uint8_t s = 0; s < count; s++)
	{
		const uint32_t first = in.u32(), bits = in.u32();
		for (uint32_t j = 0; j < 32; j++)
		{
			if (!(bits & 1u << j))
				continue;
			const uint64_t fragment = static_cast<uint64_t>(first) + j;
			if (fragment >= e.Fragments())
			{
				Net_CloseConnection(node);
				return;
			}
			if (!e.acked[fragment])
			{
				e.acked[fragment] = true;
				e.ackedcount++;
			}
		}
	}
	// Every fragment acknowledged ends it, whether or not the size is a whole number of fragments.
	if (e.ackedcount == e.Fragments())
		SV_EndFileSend(node);
}

void PT_FileReceived(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (SF_SendingTo(node) && length >= 1 && payload[0] == sendqueue[node].front().fileid)
		SV_EndFileSend(node);
}

void CL_PrepareDownloadSaveGame(const char *path)
{
	// A request asked again keeps what arrived: the server does not send acknowledged fragments twice.
	if (savegamedownload.status != DL_NONE && savegamedownload.path == path)
		return;
	CloseDownload(savegamedownload);
	savegamedownload = download_t{};
	savegamedownload.status = DL_REQUESTED;
	savegamedownload.path = path;
}

bool CL_SaveGameDownloaded()
{
	return savegamedownload.status == DL_FOUND;
}

uint32_t CL_SaveGameDownloadSize()
{
	return savegamedownload.total;
}

uint32_t CL_SaveGameDownloadReceived()
{
	return savegamedownload.received;
}

void PT_FileFragment(const uint8_t *payload, std::size_t length)
{
	download_t &d = savegamedownload;
	ByteReader in(payload, length);
	const uint8_t fileid = in.u8();
	const uint32_t total = in.u32();
	const uint8_t iteration = in.u8();
	const uint32_t position = in.u32();
	const uint16_t fragmentsize = in.u16();
	if (!in.ok())
		return;
	if (fileid != 0 || d.status == DL_NONE)
	{
		DEBFILE("fileframent not needed %d>%d\n", fileid, d.status == DL_NONE ? 0 : 1);
		return;
	}
	if (d.status == DL_FOUND)
		return; // a late copy of a fragment of the finished file
	if (d.status == DL_REQUESTED && !StartDownload(d, total, fragmentsize))
	{
		DEBFILE("game state transfer of %u bytes in %u-byte fragments refused\n", total, fragmentsize);
		return;
	}
	const std::size_t datalength = length - FRAGMENTHEADER;
	// The server is not trusted to stay within the transfer it announced.
	if (total != d.total || fragmentsize != d.fragmentsize || position % d.fragmentsize != 0 || position >= d.total ||
		datalength > d.fragmentsize || datalength > d.total - position)
	{
		DEBFILE("Invalid file fragment\n");
		return;
	}
	const uint32_t fragment = position / d.fragmentsize;
	if (!d.got[fragment])
	{
		if (std::fseek(d.file, position, SEEK_SET) != 0 ||
			std::fwrite(payload + FRAGMENTHEADER, 1, datalength, d.file) != datalength)
			I_Error("Can't write to %s: %s\n", d.path.c_str(), std::strerror(errno));
		d.got[fragment] = true;
		d.received += static_cast<uint32_t>(datalength);
	}
	AddFragmentToAckPacket(d, iteration, fragment);
	if (d.received != d.total)
		return;
	CloseDownload(d);
	d.status = DL_FOUND;
	CONS_Printf("Downloading %s...(done)\n", d.path.c_str());
	netbuffer->packettype = PT_FILERECEIVED;
	netbuffer->payload[0] = 0;
	HSendPacket(servernode, true, 0, 1);
}

void FileReceiveTicker()
{
	download_t &d = savegamedownload;
	if (d.status == DL_DOWNLOADING && I_GetTime() > d.firsttic)
		SendAcks(d);
}

void CloseNetFile()
{
	for (auto &queue : sendqueue)
		queue.clear();
	lastsendnode = 0;
	CloseDownload(savegamedownload);
	savegamedownload = download_t{};
}
