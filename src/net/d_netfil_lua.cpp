// Files a script opens for every player: the server hands its copy to each
// client in turn over the direct transfer, then the LUAFILE net command runs
// the script's callback on every machine in the same tic.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>

#include "console/console.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "sdl/i_folderfile.h"
#include "sdl/i_services.h"
#include "state/g_state.h"

bool waitingforluafiletransfer = false, waitingforluafilecommand = false;

namespace
{
constexpr uint32_t kNodeTimeout = 30 * TICRATE;

std::deque<luafiletransfer_t> luafiletransfers;
uint32_t nextluafileid = 0;

std::string LuaFileFolder()
{
	return luafiledir[0] ? std::string(luafiledir) : std::string(yrvohome) + "/luafiles";
}

void SendLuaFileCommand(uint8_t readable)
{
	SendNetXCmd(XD_LUAFILE, &readable, 1);
}

// Asks the lowest waiting node to take the file; with none left, everyone runs the callback.
void AskNextNode()
{
	luafiletransfer_t &t = luafiletransfers.front();
	for (int32_t node = 1; node < MAXNETNODES; node++)
	{
		if (t.nodestatus[node] != LFTNS_WAITING)
			continue;
		netbuffer->packettype = PT_SENDINGLUAFILE;
		if (!HSendPacket(node, true, 0, 0))
		{
			t.nodestatus[node] = LFTNS_NONE; // the node can't be reached; it times out of the game
			continue;
		}
		t.nodestatus[node] = LFTNS_ASKED;
		t.nodetimeouts[node] = I_GetTime() + kNodeTimeout;
		return;
	}
	SendLuaFileCommand(1);
}

// The request's copy of the file on this machine: the server's own, or the client's download. Chosen when the
// request is first served, for a machine may only then know which of the two it is.
void ChooseLocalCopy(luafiletransfer_t &t)
{
	if (!t.realfilename.empty())
		return;
	if (server)
		t.realfilename = LuaFileFolder() + "/" + t.filename;
	else
		t.realfilename = LuaFileFolder() + "/client/$$$" + std::to_string(t.id) + ".tmp";
}

// Starts the first request once this machine's game can carry its result: a server's session runs, or a client
// is in a network game. A request made before (a start-up add-on's, before the game has a session) waits for it.
void ServeFirst()
{
	if (luafiletransfers.empty() || !luafiletransfers.front().realfilename.empty())
		return;
	if (server && serverrunning)
		SV_PrepareSendLuaFile();
	else if (!server && netgame)
	{
		ChooseLocalCopy(luafiletransfers.front());
		if (waitingforluafiletransfer)
		{
			waitingforluafiletransfer = false;
			CL_PrepareDownloadLuaFile();
		}
	}
}

bool SameNameFolded(const std::string &a, const char *b)
{
	const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
	std::size_t i = 0;
	for (; i < a.size() && b[i]; i++)
		if (lower(a[i]) != lower(b[i]))
			return false;
	return i == a.size() && !b[i];
}
} // namespace

bool LuaFileTransferPending(const char *filename)
{
	return std::any_of(luafiletransfers.begin(), luafiletransfers.end(),
		[&](const luafiletransfer_t &t) { return SameNameFolded(t.filename, filename); });
}

const luafiletransfer_t *LuaFileTransfer()
{
	return luafiletransfers.empty() ? nullptr : &luafiletransfers.front();
}

bool AddLuaFileTransfer(const char *filename, const char *mode, uint32_t *id)
{
	if (!M_IsPlainRelativePath(filename))
	{
		CONS_Alert(ALERT_WARNING, "A script asked for the file \"%s\", which is outside its folder.\n", filename);
		return false;
	}
	luafiletransfer_t t;
	t.filename = filename;
	t.mode = std::string(mode).substr(0, 3);
	t.id = nextluafileid++;
	*id = t.id;
	luafiletransfers.push_back(std::move(t));
	if (luafiletransfers.size() == 1)
		ServeFirst();
	return true;
}

void LuaFileTicker()
{
	ServeFirst();
	SV_LuaFileTimeouts();
}

void HoldLuaFileTransfers()
{
	waitingforluafiletransfer = waitingforluafilecommand = false;
	if (luafiletransfers.empty())
		return;
	luafiletransfer_t &t = luafiletransfers.front();
	t.realfilename.clear();
	t.ongoing = false;
	std::fill(std::begin(t.nodestatus), std::end(t.nodestatus), uint8_t{LFTNS_NONE});
	std::fill(std::begin(t.nodetimeouts), std::end(t.nodetimeouts), 0u);
}

void SV_PrepareSendLuaFile()
{
	if (luafiletransfers.empty())
		return;
	luafiletransfer_t &t = luafiletransfers.front();
	ChooseLocalCopy(t);
	t.ongoing = true;
	for (int32_t node = 0; node < MAXNETNODES; node++)
		t.nodestatus[node] = node > 0 && nodeingame[node] ? LFTNS_WAITING : LFTNS_NONE;
	// Text and binary reads are the same bytes on this platform, so the file goes as it is. A link in
	// the folder is not followed: every machine's callback then gets nil, the server's too.
	if (std::FILE *file = I_OpenInFolder(LuaFileFolder().c_str(), t.filename.c_str(), "rb", false))
		std::fclose(file);
	else
	{
		SendLuaFileCommand(0);
		return;
	}
	AskNextNode();
}

void AddLuaFileToSendQueue(int32_t node)
{
	if (luafiletransfers.empty() || node <= 0 || node >= MAXNETNODES)
		return;
	luafiletransfer_t &t = luafiletransfers.front();
	if (t.nodestatus[node] != LFTNS_ASKED)
		return;
	t.nodestatus[node] = LFTNS_SENDING;
	t.nodetimeouts[node] = I_GetTime() + kNodeTimeout;
	DEBFILE("Sending Lua file %s to %d\n", t.realfilename.c_str(), node);
	AddFileToSendQueue(node, t.realfilename.c_str(), 0);
}

void SV_HandleLuaFileSent(int32_t node)
{
	if (luafiletransfers.empty() || node <= 0 || node >= MAXNETNODES ||
		luafiletransfers.front().nodestatus[node] != LFTNS_SENDING)
		return;
	luafiletransfers.front().nodestatus[node] = LFTNS_SENT;
	AskNextNode();
}

void SV_AbortLuaFileTransfer(int32_t node)
{
	if (luafiletransfers.empty() || node <= 0 || node >= MAXNETNODES)
		return;
	luafiletransfer_t &t = luafiletransfers.front();
	const uint8_t was = t.nodestatus[node];
	t.nodestatus[node] = LFTNS_NONE;
	if (t.ongoing && (was == LFTNS_ASKED || was == LFTNS_SENDING))
		AskNextNode();
}

void SV_LuaFileTimeouts()
{
	if (luafiletransfers.empty())
		return;
	const luafiletransfer_t &t = luafiletransfers.front();
	const uint32_t now = I_GetTime();
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if ((t.nodestatus[node] == LFTNS_ASKED || t.nodestatus[node] == LFTNS_SENDING) && now > t.nodetimeouts[node])
			Net_ConnectionTimeout(node);
}

void CL_PrepareDownloadLuaFile()
{
	if (luafiletransfers.empty())
	{
		waitingforluafiletransfer = true;
		return;
	}
	luafiletransfer_t &t = luafiletransfers.front();
	ChooseLocalCopy(t);
	if (t.ongoing)
	{
		waitingforluafilecommand = true;
		return;
	}
	netbuffer->packettype = PT_ASKLUAFILE;
	HSendPacket(servernode, true, 0, 0);
	CL_PrepareDownloadSaveGame(t.realfilename.c_str());
	const std::string folder = LuaFileFolder();
	I_mkdir(folder.c_str(), 0755);
	I_mkdir((folder + "/client").c_str(), 0755);
	t.ongoing = true;
}

bool CL_IsLuaFileDownload(const char *path)
{
	return !server && !luafiletransfers.empty() && luafiletransfers.front().realfilename == path;
}

void RemoveLuaFileTransfer()
{
	if (!luafiletransfers.empty())
		luafiletransfers.pop_front();
}

void ClearLuaFileTransfers()
{
	luafiletransfers.clear();
	waitingforluafiletransfer = waitingforluafilecommand = false;
	nextluafileid = 0;
}
