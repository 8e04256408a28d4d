#include "net/d_netfil.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>

#include <strings.h>

#include "console/cvar_table.h"
#include "core/md5.h"
#include "game/d_main.h"
#include "console/console.h"
#include "console/m_argv.h"
#include "core/m_misc.h"
#include "core/i_time.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_packet.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "sdl/i_services.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_setup.h"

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

// The needed-file list -----------------------------------------------------------

fileneeded_t fileneeded[MAXFILENEEDED];
int32_t fileneedednum = 0;
uint32_t totalfilesrequestednum = 0, downloadcompletednum = 0;
uint64_t totalfilesrequestedsize = 0, downloadcompletedsize = 0;

namespace
{
std::string downloadfolder;

bool SameName(const char *a, const char *b)
{
	return strcasecmp(a + std::strlen(a) - nameonlylength(a), b + std::strlen(b) - nameonlylength(b)) == 0;
}

bool IsBaseArchiveName(const char *name)
{
	for (uint16_t i = 0; i <= mainwads && i < numwadfiles; i++)
		if (wadfiles[i] && SameName(wadfiles[i]->filename.c_str(), name))
			return true;
	return false;
}

bool Missing(const fileneeded_t &f)
{
	return f.status == FS_NOTFOUND || f.status == FS_MD5SUMBAD || f.status == FS_HTTPFAILED;
}

void ResetRecord(fileneeded_t &f)
{
	if (f.file)
		std::fclose(f.file);
	f = fileneeded_t{};
}
} // namespace

const char *CL_DownloadFolder()
{
	downloadfolder = downloaddir[0] ? std::string(downloaddir) : std::string(yrvohome) + "/addons/downloads";
	return downloadfolder.c_str();
}

bool D_ParseFileneeded(int32_t count, const uint8_t *list, std::size_t length, int32_t first)
{
	if (count < 0 || first < 0 || first + count > MAXFILENEEDED)
		return false;
	std::vector<fileneeded_t> parsed(static_cast<std::size_t>(count));
	ByteReader in(list, length);
	for (fileneeded_t &f : parsed)
	{
		f.willsend = static_cast<uint8_t>(in.u8() >> 4);
		f.totalsize = in.u32();
		const std::size_t at = in.pos();
		if (!in.ok() || at >= length)
			return false;
		const void *end = std::memchr(list + at, 0, std::min<std::size_t>(length - at, sizeof f.filename));
		if (!end)
			return false;
		const std::size_t namelength = static_cast<const uint8_t *>(end) - (list + at);
		std::memcpy(f.filename, list + at, namelength);
		in.skip(namelength + 1);
		if (const uint8_t *md5 = in.take(sizeof f.md5sum))
			std::memcpy(f.md5sum, md5, sizeof f.md5sum);
		f.listed = true;
		if (!in.ok() || !M_IsPlainFileName(f.filename) || IsBaseArchiveName(f.filename))
			return false;
	}
	for (int32_t i = 0; i < count; i++)
	{
		ResetRecord(fileneeded[first + i]);
		fileneeded[first + i] = std::move(parsed[i]);
	}
	fileneedednum = first + count;
	return true;
}

int32_t CL_CheckFiles()
{
	if (modifiedgame)
	{
		DEBFILE("game is modified; only doing basic checks\n");
		int32_t j = 0;
		for (uint16_t i = static_cast<uint16_t>(mainwads + 1); i < numwadfiles; i++)
		{
			if (!wadfiles[i] || !wadfiles[i]->gameplay)
				continue;
			if (j >= fileneedednum || std::memcmp(wadfiles[i]->md5sum, fileneeded[j].md5sum, MD5_DIGEST_SIZE) != 0)
				return 2;
			DEBFILE("'%s' accounted for\n", fileneeded[j].filename);
			fileneeded[j++].status = FS_OPEN;
		}
		return j == fileneedednum ? 1 : 2;
	}
	bool missing = false;
	int32_t notopen = 0;
	for (int32_t i = 0; i < fileneedednum; i++)
	{
		fileneeded_t &f = fileneeded[i];
		missing = missing || Missing(f);
		notopen += f.status != FS_OPEN;
		if (f.status != FS_UNCHECKED)
			continue;
		DEBFILE("searching for '%s' ", f.filename);
		for (uint16_t w = static_cast<uint16_t>(mainwads + 1); w < numwadfiles; w++)
			if (wadfiles[w] && SameName(wadfiles[w]->filename.c_str(), f.filename) &&
				std::memcmp(wadfiles[w]->md5sum, f.md5sum, MD5_DIGEST_SIZE) == 0)
			{
				DEBFILE("already loaded\n");
				f.status = FS_OPEN;
				return 4;
			}
		f.status = findfile(f.filename, f.md5sum, true);
		DEBFILE("found %d\n", f.status);
		return 4;
	}
	if (notopen + numwadfiles > MAX_WADFILES)
		return 3;
	return missing ? 0 : 1;
}

bool CL_CheckDownloadable()
{
	int32_t reason = 0;
	for (int32_t i = 0; i < fileneedednum; i++)
		if (fileneeded[i].status != FS_FOUND && fileneeded[i].status != FS_OPEN && fileneeded[i].willsend != 1)
			reason = fileneeded[i].willsend == 0 ? 1 : 2;
	if (!reason)
	{
		if (!M_CheckParm("-nodownload"))
			return true;
		reason = 3;
	}
	std::string text = "You need additional files to connect to this server:\n";
	for (int32_t i = 0; i < fileneedednum; i++)
	{
		const fileneeded_t &f = fileneeded[i];
		if (f.status == FS_FOUND || f.status == FS_OPEN)
			continue;
		char line[700];
		std::snprintf(line, sizeof line, " * \"%s\" (%uK)%s", f.filename, f.totalsize / 1024,
			f.status == FS_MD5SUMBAD ? " wrong version, md5: " : " not found, md5: ");
		text += line;
		for (const uint8_t byte : f.md5sum)
		{
			std::snprintf(line, sizeof line, "%02x", byte);
			text += line;
		}
		text += "\n";
	}
	static constexpr const char *reasons[] = {"", "Some files are larger than the server is willing to send.\n",
		"The server is not allowing download requests.\n",
		"All files downloadable, but you have chosen to disable downloading locally.\n"};
	text += reasons[reason];
	CONS_Printf("%s", text.c_str());
	return false;
}

bool CL_SendFileRequest()
{
	uint64_t needed = 0;
	for (int32_t i = 0; i < fileneedednum; i++)
		if (Missing(fileneeded[i]))
			needed += fileneeded[i].totalsize;
	int64_t freespace = 0;
	I_GetDiskFreeSpace(&freespace);
	if (static_cast<int64_t>(needed) > freespace)
	{
		CONS_Printf("Direct download -\n To play on this server you must download %s KB,\n but you have only %s KB "
					"free space on this drive\n",
			std::to_string(needed / 1024).c_str(), std::to_string(freespace / 1024).c_str());
		return false;
	}
	const char *folder = CL_DownloadFolder();
	const std::string parent(folder, std::strlen(folder) - nameonlylength(folder));
	I_mkdir(parent.c_str(), 0755);
	I_mkdir(folder, 0755);
	for (int32_t i = 0; i < fileneedednum;)
	{
		uint8_t payload[512];
		ByteWriter out(payload, sizeof payload - 1);
		for (; i < fileneedednum; i++)
		{
			fileneeded_t &f = fileneeded[i];
			if (!Missing(f))
				continue;
			nameonly(f.filename);
			const std::size_t namelength = std::strlen(f.filename) + 1;
			uint8_t *entry = out.put(1 + namelength);
			if (!entry)
				break;
			entry[0] = static_cast<uint8_t>(i);
			std::memcpy(entry + 1, f.filename, namelength);
			char path[sizeof f.filename];
			if (std::snprintf(path, sizeof path, "%s/%s", folder, f.filename) >= static_cast<int>(sizeof path))
			{
				CONS_Printf("Direct download - the path for %s is too long.\n", f.filename);
				return false;
			}
			std::memcpy(f.filename, path, sizeof path);
			f.status = FS_REQUESTED;
			totalfilesrequestednum++;
			totalfilesrequestedsize += f.totalsize;
		}
		const std::size_t used = out.pos();
		if (used == 0)
			break;
		payload[used] = 0xFF;
		netbuffer->packettype = PT_REQUESTFILE;
		std::memcpy(netbuffer->payload, payload, used + 1);
		if (!HSendPacket(servernode, true, 0, static_cast<int32_t>(used + 1)))
		{
			CONS_Printf("Direct download - unable to send packet.\n");
			return false;
		}
	}
	return true;
}

bool CL_LoadServerFiles()
{
	for (int32_t i = 0; i < fileneedednum; i++)
	{
		fileneeded_t &f = fileneeded[i];
		CONS_Printf("    %s\n", f.filename);
		if (f.status == FS_OPEN)
			continue;
		if (f.status == FS_FOUND && P_PartialAddWadFile(f.filename))
		{
			modifiedgame = true;
			f.status = FS_OPEN;
			return false;
		}
		// Never reached by a connection that checked its files; a file that won't load ends the attempt.
		CONS_Alert(ALERT_ERROR, f.status == FS_MD5SUMBAD ? "Wrong version of file %s\n" : "Can't load file %s\n",
			f.filename);
		cl_mode = CL_ABORTED;
		return false;
	}
	return true;
}

// Memory blocks and files in fragments ----------------------------------------------

namespace
{
constexpr std::size_t FRAGMENTHEADER = 12; // file id, size, iteration, position, fragment size
constexpr std::size_t MAXACKSEGMENTS = 64;
constexpr uint32_t PASSPAUSE = 17; // tics between passes while acknowledgements lag
constexpr uint32_t RESCANSTEP = 2048;
// No transfer of unknown size this program takes is larger than a packed game state.
constexpr uint32_t LARGESTDOWNLOAD = 786432 + 4;

uint32_t FragmentSize()
{
	return static_cast<uint32_t>(std::max(software_MAXPACKETLENGTH, 64) - PACKETHEADERLENGTH) - FRAGMENTHEADER;
}

struct sendelement_t
{
	std::vector<uint8_t> block;
	std::string path; // a file read from disk as it leaves; else the block
	std::unique_ptr<std::FILE, int (*)(std::FILE *)> file{nullptr, std::fclose};
	uint32_t size = 0;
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

// False when the file can't be opened or is too large to describe.
bool Open(sendelement_t &e)
{
	if (!e.path.empty())
	{
		e.file.reset(std::fopen(e.path.c_str(), "rb"));
		if (!e.file || std::fseek(e.file.get(), 0, SEEK_END) != 0)
			return false;
		const long size = std::ftell(e.file.get());
		if (size < 0 || static_cast<unsigned long>(size) >= UINT32_MAX)
			return false;
		e.size = static_cast<uint32_t>(size);
	}
	else
		e.size = static_cast<uint32_t>(e.block.size());
	e.opened = true;
	e.iteration = 1;
	e.ackediteration = 0;
	e.position = 0;
	e.fragmentsize = FragmentSize();
	e.acked.assign(std::max<std::size_t>(1, (e.size + e.fragmentsize - 1) / e.fragmentsize), false);
	e.ackedcount = 0;
	e.dontsendbefore = 0;
	return true;
}

void NewPass(sendelement_t &e, uint32_t now)
{
	if (e.ackediteration < e.iteration)
		e.dontsendbefore = now + PASSPAUSE;
	e.position = 0;
	e.iteration++;
}

enum sendresult_t
{
	SEND_DONE,
	SEND_FULL,   // the transport has no room now
	SEND_FAILED, // the file can't be read
};

sendresult_t SendFragment(int32_t node, sendelement_t &e)
{
	const uint32_t length = std::min(e.fragmentsize, e.size - e.position);
	ByteWriter out(netbuffer->payload, FRAGMENTHEADER);
	out.u8(e.fileid);
	out.u32(e.size);
	out.u8(e.iteration);
	out.u32(e.position);
	out.u16(static_cast<uint16_t>(e.fragmentsize));
	uint8_t *data = netbuffer->payload + FRAGMENTHEADER;
	if (!e.file)
		std::memcpy(data, e.block.data() + e.position, length);
	else if (std::fseek(e.file.get(), static_cast<long>(e.position), SEEK_SET) != 0 ||
		std::fread(data, 1, length, e.file.get()) != length)
		return SEND_FAILED;
	netbuffer->packettype = PT_FILEFRAGMENT;
	if (!HSendPacket(node, false, 0, static_cast<int32_t>(FRAGMENTHEADER + length)))
		return SEND_FULL;
	e.position += length;
	return SEND_DONE;
}

// One step of the node's first transfer.
sendresult_t SendStep(int32_t node, uint32_t now)
{
	sendelement_t &e = sendqueue[node].front();
	if (!e.opened && !Open(e))
		return SEND_FAILED;
	if (now < e.dontsendbefore)
		return SEND_DONE;
	if (e.position >= e.size && e.size > 0)
		NewPass(e, now);
	while (e.acked[e.position / e.fragmentsize])
	{
		e.position += e.fragmentsize;
		if (e.position >= e.size)
		{
			NewPass(e, now);
			return SEND_DONE;
		}
	}
	const sendresult_t result = SendFragment(node, e);
	if (result == SEND_DONE && e.position >= e.size)
		NewPass(e, now);
	return result;
}

// The receiver's side -----------------------------------------------------------

struct acksegment_t
{
	uint32_t first, bits;
};

std::vector<acksegment_t> ackpackets[MAXFILENEEDED];

// An add-on download cut short, kept to be resumed.
struct pauseddownload_t
{
	std::string filename;
	uint8_t md5sum[MD5_DIGEST_SIZE];
	std::vector<bool> receivedfragments;
	uint32_t fragmentsize, currentsize;
};
std::unique_ptr<pauseddownload_t> pauseddownload;

void SendAcks(uint8_t fileid)
{
	fileneeded_t &f = fileneeded[fileid];
	std::vector<acksegment_t> &acks = ackpackets[fileid];
	ByteWriter out(netbuffer->payload, 3 + MAXACKSEGMENTS * 8);
	out.u8(fileid);
	out.u8(f.iteration);
	out.u8(static_cast<uint8_t>(acks.size()));
	for (const acksegment_t &a : acks)
	{
		out.u32(a.first);
		out.u32(a.bits);
	}
	acks.clear();
	netbuffer->packettype = PT_FILEACK;
	HSendPacket(servernode, false, 0, static_cast<int32_t>(out.pos()));
}

void AddFragmentToAckPacket(uint8_t fileid, uint32_t fragment)
{
	std::vector<acksegment_t> &acks = ackpackets[fileid];
	if (!acks.empty() && acks.back().first <= fragment && fragment < acks.back().first + 32)
	{
		acks.back().bits |= 1u << (fragment - acks.back().first);
		return;
	}
	if (acks.size() == MAXACKSEGMENTS)
		SendAcks(fileid);
	acks.push_back({fragment, 1});
}

// Whether the record is an add-on from the server's list, whose size is known.
bool Listed(const fileneeded_t &f)
{
	return f.listed;
}

bool AllZero(const uint8_t *bytes, std::size_t length)
{
	return std::all_of(bytes, bytes + length, [](uint8_t b) { return b == 0; });
}

void CloseDownload(fileneeded_t &f, bool removefile)
{
	if (f.file)
		std::fclose(f.file);
	f.file = nullptr;
	if (removefile)
		std::remove(f.filename);
	f.receivedfragments.clear();
	ackpackets[&f - fileneeded].clear();
}

// A server that sends what no download asked for ends the downloads and the connection attempt.
void AbortDownloads(const char *why, const char *name)
{
	CONS_Alert(ALERT_ERROR, "%s \"%s\"; the connection is ended.\n", why, name);
	for (int32_t i = 0; i < fileneedednum; i++)
		if (fileneeded[i].status == FS_DOWNLOADING || fileneeded[i].status == FS_REQUESTED)
		{
			CloseDownload(fileneeded[i], fileneeded[i].status == FS_DOWNLOADING);
			fileneeded[i].status = FS_NOTFOUND;
		}
	if (cl_mode != CL_CONNECTED)
		cl_mode = CL_ABORTED;
}

bool ResumePaused(fileneeded_t &f)
{
	if (!pauseddownload)
		return false;
	const pauseddownload_t &p = *pauseddownload;
	const bool same = p.filename == f.filename && std::memcmp(p.md5sum, f.md5sum, MD5_DIGEST_SIZE) == 0 &&
		p.fragmentsize == f.fragmentsize;
	if (same)
		f.file = std::fopen(f.filename, "r+b");
	if (!f.file)
	{
		std::remove(p.filename.c_str());
		pauseddownload.reset();
		return false;
	}
	CONS_Printf("\r%s...\n", f.filename);
	CONS_Printf("Resuming download...\n");
	f.currentsize = p.currentsize;
	f.receivedfragments = p.receivedfragments;
	f.ackresendposition = 0;
	pauseddownload.reset();
	return true;
}

// The first fragment fixes the transfer's size and fragment size; false when they don't fit the record.
bool StartDownload(fileneeded_t &f, uint32_t total, uint32_t fragmentsize)
{
	if (Listed(f) ? total != f.totalsize : total == 0 || total > LARGESTDOWNLOAD)
		return false;
	if (fragmentsize == 0 || fragmentsize > FragmentSize())
		return false;
	f.status = FS_DOWNLOADING;
	f.fragmentsize = fragmentsize;
	f.iteration = 0;
	f.totalsize = total;
	f.ackresendposition = -1;
	if (!ResumePaused(f))
	{
		f.file = std::fopen(f.filename, "wb");
		if (!f.file)
		{
			CONS_Alert(ALERT_ERROR, "Can't create file %s: %s\n", f.filename, std::strerror(errno));
			return false;
		}
		CONS_Printf("\r%s...\n", f.filename);
		f.currentsize = 0;
		f.receivedfragments.assign(total / fragmentsize + 1, false);
	}
	f.firsttic = I_GetTime();
	return true;
}

// The whole file arrived: a listed one must carry its listed digest.
void FinishDownload(uint8_t fileid)
{
	fileneeded_t &f = fileneeded[fileid];
	CloseDownload(f, false);
	f.justdownloaded = true;
	if (checkfilemd5(f.filename, AllZero(f.md5sum, MD5_DIGEST_SIZE) ? nullptr : f.md5sum) != FS_FOUND)
	{
		std::remove(f.filename);
		f.status = FS_MD5SUMBAD;
		AbortDownloads("The server sent a damaged copy of", f.filename);
		return;
	}
	f.status = FS_FOUND;
	CONS_Printf("Downloading %s...(done)\n", f.filename);
	netbuffer->packettype = PT_FILERECEIVED;
	netbuffer->payload[0] = fileid;
	HSendPacket(servernode, true, 0, 1);
	if (CL_IsLuaFileDownload(f.filename))
	{
		netbuffer->packettype = PT_HASLUAFILE;
		HSendPacket(servernode, true, 0, 0);
	}
	downloadcompletednum++;
	downloadcompletedsize += f.totalsize;
}

const char *StatusName(filestatus_t status)
{
	switch (status)
	{
	case FS_NOTFOUND: return "FS_NOTFOUND";
	case FS_FOUND: return "FS_FOUND";
	case FS_OPEN: return "FS_OPEN";
	case FS_MD5SUMBAD: return "FS_MD5SUMBAD";
	default: return "unknown";
	}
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

void AddFileToSendQueue(int32_t node, const char *path, uint8_t fileid)
{
	if (node <= 0 || node >= MAXNETNODES)
		return;
	DEBFILE("Sending file %s (id=%u) to %d\n", path, fileid, node);
	sendelement_t e;
	e.path = path;
	e.fileid = fileid;
	sendqueue[node].push_back(std::move(e));
}

void FileSendTicker()
{
	LuaFileTicker();
	const uint32_t now = I_GetTime();
	for (int32_t step = 0; step < std::max(cv_downloadspeed.value, 1); step++)
	{
		const int32_t node = NextSendNode();
		if (node < 0)
			return;
		const sendresult_t result = SendStep(node, now);
		if (result == SEND_FULL)
			return;
		if (result == SEND_FAILED)
		{
			// An add-on removed or cut short while it is sent costs only this node's transfers.
			CONS_Alert(ALERT_WARNING, "Can't read %s for node %d: %s; its file transfers are stopped.\n",
				sendqueue[node].front().path.c_str(), node, std::strerror(errno));
			SV_AbortSendFiles(node);
		}
	}
}

bool SF_SendingTo(int32_t node)
{
	return node >= 0 && node < MAXNETNODES && !sendqueue[node].empty();
}

void SV_EndFileSend(int32_t node)
{
	if (!SF_SendingTo(node))
		return;
	const sendelement_t &e = sendqueue[node].front();
	if (!e.path.empty() && cv_noticedownload.value)
		CONS_Printf("Ending file transfer (id %d) for node %d\n", e.fileid, node);
	sendqueue[node].pop_front();
}

void SV_AbortSendFiles(int32_t node)
{
	if (node >= 0 && node < MAXNETNODES)
		sendqueue[node].clear();
}

bool PT_RequestFile(int32_t node, const uint8_t *payload, std::size_t length)
{
	const uint32_t maxsend = static_cast<uint32_t>(std::max(cv_maxsend.value, 0)) * 1024u;
	std::size_t at = 0;
	bool bad = false;
	while (!bad && at < length && payload[at] != 0xFF)
	{
		const uint8_t id = payload[at++];
		const void *end = std::memchr(payload + at, 0, std::min<std::size_t>(length - at, 512));
		if (!end)
		{
			bad = true;
			break;
		}
		const char *name = reinterpret_cast<const char *>(payload + at);
		at = static_cast<const uint8_t *>(end) - payload + 1;
		if (cv_noticedownload.value)
			CONS_Printf("Sending file \"%s\" (id %d) to node %d (%s)\n", name, id, node,
				I_GetNodeAddress ? I_GetNodeAddress(node) : "");
		const resourcefile_t *found = nullptr;
		// Only the add-ons this server lists are sent, never its base archives.
		for (uint16_t i = static_cast<uint16_t>(mainwads + 1); i < numwadfiles && !found; i++)
			if (wadfiles[i] && wadfiles[i]->gameplay && SameName(wadfiles[i]->filename.c_str(), name))
				found = wadfiles[i];
		if (!found)
		{
			DEBFILE("Client %d request %s: not found\n", node, name);
			bad = true;
		}
		else if (found->filesize > maxsend)
		{
			DEBFILE("Client %d request %s: file too big, not sending\n", node, name);
			bad = true;
		}
		else if (node > 0 && node < MAXNETNODES && sendqueue[node].size() >= MAXFILENEEDED)
			bad = true; // more than the list could ever ask for
		else
			AddFileToSendQueue(node, found->filename.c_str(), id);
	}
	if (!bad)
		return true;
	if (cv_noticedownload.value)
		CONS_Printf("Bad PT_REQUESTFILE from node %d!\n", node);
	SV_AbortSendFiles(node);
	return false;
}

void SV_AnswerFileListRequest(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (length < 4)
		return;
	ByteReader in(payload, length);
	const uint16_t first = static_cast<uint16_t>(in.u32());
	constexpr std::size_t header = 6;
	std::size_t used = 0;
	bool more = false;
	const uint8_t count = PutFileNeeded(first, netbuffer->payload + header, 909 - header, &used, &more);
	ByteWriter out(netbuffer->payload, header);
	out.u32(first);
	out.u8(count);
	out.u8(more ? 1 : 0);
	netbuffer->packettype = PT_FILELIST;
	HSendPacket(node, false, 0, static_cast<int32_t>(header + used));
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
	fileneeded_t &f = fileneeded[0];
	if (fileneedednum == 1 && !Listed(f) && f.status != FS_UNCHECKED && std::strcmp(f.filename, path) == 0)
		return;
	for (int32_t i = 0; i < fileneedednum; i++)
		CloseDownload(fileneeded[i], false);
	ResetRecord(f);
	fileneedednum = 1;
	f.status = FS_REQUESTED;
	std::snprintf(f.filename, sizeof f.filename, "%s", path);
}

bool CL_SaveGameDownloaded()
{
	return fileneedednum == 1 && !Listed(fileneeded[0]) && fileneeded[0].status == FS_FOUND;
}

uint32_t CL_SaveGameDownloadSize()
{
	const fileneeded_t &f = fileneeded[0];
	return fileneedednum == 1 && !Listed(f) && f.totalsize != UNKNOWNFILESIZE ? f.totalsize : 0;
}

uint32_t CL_SaveGameDownloadReceived()
{
	return fileneeded[0].currentsize;
}

void PT_FileFragment(const uint8_t *payload, std::size_t length)
{
	ByteReader in(payload, length);
	const uint8_t fileid = in.u8();
	const uint32_t total = in.u32();
	const uint8_t iteration = in.u8();
	const uint32_t position = in.u32();
	const uint16_t fragmentsize = in.u16();
	if (!in.ok())
		return;
	if (fileid >= fileneedednum)
	{
		DEBFILE("fileframent not needed %d>%d\n", fileid, fileneedednum);
		if (fileneedednum > 0 && Listed(fileneeded[0]))
			AbortDownloads("The server sent a file beyond its list after", fileneeded[0].filename);
		return;
	}
	fileneeded_t &f = fileneeded[fileid];
	if (IsBaseArchiveName(f.filename))
	{
		AbortDownloads("The server tried to send the base archive", f.filename);
		return;
	}
	if (f.status == FS_REQUESTED && !StartDownload(f, total, fragmentsize))
	{
		DEBFILE("transfer of %u bytes in %u-byte fragments refused\n", total, fragmentsize);
		if (Listed(f))
			AbortDownloads("The server sent a file of another size than it listed:", f.filename);
		else
			f.status = FS_REQUESTED;
		return;
	}
	if (f.status != FS_DOWNLOADING)
	{
		if (!f.justdownloaded && Listed(f))
		{
			CONS_Alert(ALERT_ERROR, "Received a file not requested (file id: %d, file status: %s)\n", fileid,
				StatusName(f.status));
			AbortDownloads("The server sent", f.filename);
		}
		return;
	}
	const std::size_t datalength = length - FRAGMENTHEADER;
	// The server is not trusted to stay within the transfer it announced. An empty file is one empty fragment.
	const bool inside = f.totalsize == 0 ? position == 0 && datalength == 0
										 : position < f.totalsize && datalength <= f.totalsize - position;
	if (total != f.totalsize || fragmentsize != f.fragmentsize || position % f.fragmentsize != 0 || !inside ||
		datalength > f.fragmentsize)
	{
		DEBFILE("Invalid file fragment\n");
		// A game state's late fragments of an earlier send may still be on the wire.
		if (Listed(f))
			AbortDownloads("The server sent a fragment outside", f.filename);
		return;
	}
	f.iteration = std::max(f.iteration, iteration);
	const uint32_t fragment = position / f.fragmentsize;
	if (!f.receivedfragments[fragment])
	{
		if (std::fseek(f.file, position, SEEK_SET) != 0 ||
			std::fwrite(payload + FRAGMENTHEADER, 1, datalength, f.file) != datalength)
		{
			CONS_Alert(ALERT_ERROR, "Can't write to %s: %s\n", f.filename, std::strerror(errno));
			AbortDownloads("Downloading stopped for", f.filename);
			return;
		}
		f.receivedfragments[fragment] = true;
		f.currentsize += static_cast<uint32_t>(datalength);
	}
	AddFragmentToAckPacket(fileid, fragment);
	if (f.currentsize == f.totalsize)
		FinishDownload(fileid);
}

void FileReceiveTicker()
{
	const uint32_t now = I_GetTime();
	for (int32_t i = 0; i < fileneedednum; i++)
	{
		fileneeded_t &f = fileneeded[i];
		if (f.status != FS_DOWNLOADING)
			continue;
		if (now > f.firsttic)
			SendAcks(static_cast<uint8_t>(i));
		if (f.ackresendposition < 0)
			continue;
		// After a resume the server learns again what arrived before.
		const uint32_t fragments = static_cast<uint32_t>(f.receivedfragments.size());
		uint32_t j = static_cast<uint32_t>(f.ackresendposition);
		for (const uint32_t end = std::min(fragments, j + RESCANSTEP); j < end; j++)
			if (f.receivedfragments[j])
				AddFragmentToAckPacket(static_cast<uint8_t>(i), j);
		f.ackresendposition = j >= fragments ? -1 : static_cast<int32_t>(j);
	}
}

void CloseNetFile()
{
	for (auto &queue : sendqueue)
		queue.clear();
	lastsendnode = 0;
	for (int32_t i = 0; i < fileneedednum; i++)
	{
		fileneeded_t &f = fileneeded[i];
		if (f.status == FS_DOWNLOADING && f.file)
		{
			// The game state (record 0 unlisted) and a first add-on share id 0, so record 0 is never kept.
			if (!pauseddownload && i != 0 && Listed(f))
			{
				std::fclose(f.file);
				f.file = nullptr;
				pauseddownload = std::make_unique<pauseddownload_t>(
					pauseddownload_t{f.filename, {}, f.receivedfragments, f.fragmentsize, f.currentsize});
				std::memcpy(pauseddownload->md5sum, f.md5sum, MD5_DIGEST_SIZE);
			}
			CloseDownload(f, f.file != nullptr);
		}
		ResetRecord(f);
	}
	fileneedednum = 0;
}

bool CL_HasPausedDownload()
{
	return pauseddownload != nullptr;
}

void CL_AbortDownloadResume()
{
	if (!pauseddownload)
		return;
	std::remove(pauseddownload->filename.c_str());
	pauseddownload.reset();
}

void Command_Downloads_f()
{
	for (int32_t node = 0; node < MAXNETNODES; node++)
	{
		if (sendqueue[node].empty() || sendqueue[node].front().path.empty())
			continue;
		const sendelement_t &e = sendqueue[node].front();
		const uint32_t acked = std::min<uint32_t>(e.ackedcount * e.fragmentsize, e.size);
		const uint32_t quarter = e.size ? (4u * acked - 4u) / e.size : 4;
		static constexpr char colours[] = {'\x85', '\x87', '\x82', '\x83'};
		const char colour = quarter < 4 ? colours[quarter] : '\x80';
		const char *name = e.path.c_str() + e.path.size() - nameonlylength(e.path.c_str());
		CONS_Printf("%2d  %c%s  \x80%uK\x84/\x80%uK \x80(%c%u%%\x80)  %s\n", node, colour, name, acked / 1024,
			e.size / 1024, colour, e.size ? static_cast<uint32_t>(100ull * acked / e.size) : 100,
			I_GetNodeAddress ? I_GetNodeAddress(node) : "");
	}
}

void D_ResetNetFiles()
{
	CloseNetFile();
	for (fileneeded_t &f : fileneeded)
		ResetRecord(f);
	fileneedednum = 0;
	totalfilesrequestednum = downloadcompletednum = 0;
	totalfilesrequestedsize = downloadcompletedsize = 0;
	CL_AbortDownloadResume();
	ClearLuaFileTransfers();
	downloadfolder.clear();
}
