// Add-ons during a game: "addfile" and "runvdl" with ADDFILE, REQADDFILE and RUNVDL. Every machine finds the same
// file (name and digest) in its own folders; one that cannot leaves the game and the others go on.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "core/i_time.h"
#include "core/m_misc.h"
#include "core/md5.h"
#include "game/g_game.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

namespace
{
// ADDFILE's name field is 240 bytes and has a terminator only when the name is shorter. A
// five-letter name travels as 5 + 1 + 16 = 22 bytes with its digest, and a full one as 240 + 16 =
// 256.
constexpr std::size_t kAddfileName = 240, kVDLName = 255;

// The files this server sent by name while their path was outside the folders the name is searched in: its own
// ADDFILE then loads the file it typed.
struct sentfile_t
{
	// The name is the one sent to the other machines. The path is what was typed here and stays on
	// this machine.
	std::string name, path;
	uint8_t md5[16];
};
// AddOne appends an entry before it sends, TakeSentPath removes it when the command comes back,
// and D_ResetAddfile drops what is left.
std::vector<sentfile_t> sentfiles;
// Files the add-ons browser asked for, added at the next tic.
std::vector<std::string> pendingaddfiles;

// Both name and digest must match, since two files in different folders can share a name. On a
// miss the path buffer is left as it was, so the caller can still search by the bare name.
bool TakeSentPath(const char *name, const uint8_t md5[16], char *path, std::size_t size)
{
	for (auto it = sentfiles.begin(); it != sentfiles.end(); ++it)
		if (it->name == name && !std::memcmp(it->md5, md5, 16))
		{
			// The path is copied out first, because erasing the entry destroys its strings. The
			// loop must then end, as the iterator is no longer valid.
			std::snprintf(path, size, "%s", it->path.c_str());
			sentfiles.erase(it);
			return true;
		}
	return false;
}

// Printable, without a semicolon or a quote: nothing in it can reach a second console command.
bool IsCommandSafeName(const char *name)
{
	// The cast matters because isprint is undefined for negative values, which bytes from 0x80 up
	// can be where char is signed. An empty name passes.
	for (const char *c = name; *c; c++)
		if (!std::isprint(static_cast<unsigned char>(*c)) || *c == ';' || *c == '"')
			return false;
	return true;
}

// A name a peer sent: one file in a folder, safe as console text.
bool IsPlainPeerName(const char *name)
{
	// The colon is refused here too, since on Windows it can name a drive or a stream rather than
	// a plain file.
	return M_IsPlainFileName(name) && !std::strchr(name, ':') && IsCommandSafeName(name);
}

std::string NameOnly(const char *path)
{
	char name[512];
	std::snprintf(name, sizeof name, "%s", path);
	nameonly(name);
	return name;
}

bool DigestLoaded(const uint8_t md5[16])
{
	// Files are compared by content, so a copy under another name counts as loaded. Empty slots
	// are skipped.
	for (uint16_t i = 0; i < numwadfiles; i++)
		if (wadfiles[i] && !std::memcmp(wadfiles[i]->md5sum, md5, 16))
			return true;
	return false;
}

void LeaveWithBox(const char *text, const char *box)
{
	// The long text goes to the console before the game is left. The box is an optional hook, so
	// without it the console line is all the player gets.
	CONS_Printf("%s", text);
	Command_ExitGame_f();
	if (ticrunnerhooks.message_box)
		ticrunnerhooks.message_box("Server Connection Failure", box, "Return to Menu");
}

bool ComputeMD5(const char *path, uint8_t md5[16])
{
	// W_OpenWadFile takes the address of the pointer, so it gets a copy and path stays usable for
	// the debug lines.
	const char *opened = path;
	std::FILE *file = W_OpenWadFile(&opened, false);
	if (!file)
		return false;
	CONS_Debug(DBG_SETUP, "Making MD5 for %s\n", path);
	const uint32_t start = I_GetTime();
	// md5_stream returns 0 on success. The result is kept in ok so that the file is closed on
	// failure as well.
	const bool ok = md5_stream(file, md5) == 0;
	// I_GetTime counts tics, so the division turns them into seconds, and the double keeps the
	// fraction.
	CONS_Debug(DBG_SETUP, "MD5 calc for %s took %f second\n", path, (I_GetTime() - start) / double(TICRATE));
	std::fclose(file);
	return ok;
}

void SendAddfile(netxcmd_t id, const std::string &name, const uint8_t md5[16])
{
	// One byte of room more than is ever used: a name of 239 bytes needs 239 + 1 + 16, a name of
	// 240 needs 240 + 16.
	uint8_t buf[kAddfileName + 1 + 16];
	ByteWriter out(buf, sizeof buf);
	out.bytes(name.c_str(), std::min(name.size(), kAddfileName));
	if (name.size() < kAddfileName)
		out.u8(0);
	out.bytes(md5, 16);
	SendNetXCmd(id, buf, out.pos());
}

// The value tells the caller's loop whether to go on. A file that was refused still gives next;
// stop means that later files would meet the same limit.
enum class AddResult
{
	next,
	stop
};

// One argument of "addfile" (or a file a client asked for), its name recorded in handled.
AddResult AddOne(const std::string &path, std::vector<std::string> &handled)
{
	// The kind decides the route. 1 loads on this machine alone with no net command and no admin
	// check, -1 only records the name, and the rest counts as a change to the shared game.
	const int32_t kind = W_VerifyNMUSlumps(path.c_str(), false);
	if (kind == 1)
	{
		P_AddWadFile(path.c_str()); // sounds, music and pictures change nothing of the shared game
		handled.push_back(path);
		return AddResult::next;
	}
	if (kind == -1)
	{
		handled.push_back(path);
		return AddResult::next;
	}
	// Only in a network game must the player be the server or an admin. The path is not recorded,
	// so a repeat of it gets the same message and no "Already processed" warning.
	if (netgame && !server && !IsPlayerAdmin(consoleplayer))
	{
		CONS_Printf("Only the server or a remote admin can use this.\n");
		return AddResult::next;
	}
	G_SetGameModified(multiplayer, false);
	// With no session there are no other machines to keep in step, so the file loads at once
	// without a digest or a net command.
	if (!netgame && !multiplayer)
	{
		P_AddWadFile(path.c_str());
		handled.push_back(path);
		return AddResult::next;
	}
	const std::string name = NameOnly(path.c_str());
	if (numwadfiles >= MAX_WADFILES)
	{
		CONS_Alert(ALERT_ERROR, "Too many files loaded to add %s\n", name.c_str());
		return AddResult::stop;
	}
	uint8_t md5[16];
	if (!ComputeMD5(path.c_str(), md5))
		return AddResult::next;
	if (DigestLoaded(md5))
	{
		CONS_Alert(ALERT_ERROR, "%s is already loaded\n", name.c_str());
		return AddResult::next;
	}
	handled.push_back(path);
	// The server sends ADDFILE itself, while an admin on a client sends REQADDFILE for the server
	// to check. A client that is not an admin gets this far only outside a network game, and then
	// sends directly.
	const bool direct = server || !IsPlayerAdmin(consoleplayer);
	if (direct && server)
	{
		// This must be stored before the send, because this server's own Got_Addfilecmd looks the
		// path up when the command arrives. The file is not loaded here.
		sentfile_t sent{name, path, {}};
		std::memcpy(sent.md5, md5, 16);
		sentfiles.push_back(sent);
	}
	SendAddfile(direct ? XD_ADDFILE : XD_REQADDFILE, name, md5);
	return AddResult::next;
}
} // namespace

void D_ResetAddfile()
{
	// A record left from an earlier game could otherwise match a later ADDFILE with the same name
	// and digest.
	sentfiles.clear();
	pendingaddfiles.clear();
}

void Command_Addfile()
{
	const std::size_t argc = COM_Argc();
	if (argc < 2)
	{
		CONS_Printf("addfile <filename.pk3/wad/lua/vdl> [filename2...] [...]: Load add-ons\n");
		return;
	}
	std::vector<std::string> handled;
	for (std::size_t i = 1; i < argc; i++)
	{
		const std::string name = COM_Argv(i);
		// The typed text is compared, within this one command only. "addfile a.wad a.wad" handles
		// the first and warns about the second.
		if (std::find(handled.begin(), handled.end(), name) != handled.end())
		{
			CONS_Alert(ALERT_WARNING, "Already processed %s, skipping\n", name.c_str());
			continue;
		}
		// An unsafe name ends the whole command just as a full file list does. Files handled
		// before it stay handled.
		if (!IsCommandSafeName(name.c_str()) || AddOne(name, handled) == AddResult::stop)
			return;
	}
}

void D_AddFileLater(const char *path)
{
	// A null or empty path is ignored. The others wait for D_RunPendingAddfile, duplicates
	// included.
	if (path && *path)
		pendingaddfiles.emplace_back(path);
}

void D_RunPendingAddfile()
{
	std::vector<std::string> paths;
	// The list is emptied before any file is handled, so a path queued meanwhile waits for the
	// next call, and a stop drops the rest of this batch instead of retrying it.
	paths.swap(pendingaddfiles);
	std::vector<std::string> handled;
	for (const std::string &path : paths)
		if (std::find(handled.begin(), handled.end(), path) == handled.end() &&
			AddOne(path, handled) == AddResult::stop)
			return;
}

void Got_Addfilecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	// The caller's cursor is moved past the command before any check, so the commands behind it
	// are read from the right place even when this one is refused.
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	char name[512];
	std::snprintf(name, sizeof name, "%s", in.ztext(kAddfileName).c_str());
	const uint8_t *md5 = in.take(16);
	*p = in.cursor();
	if (!in.ok() || playernum != serverplayer)
	{
		D_IllegalSender(playernum, "Illegal addfile command received from %s\n");
		return;
	}
	char box[600]; // the message around a name of up to 511 bytes
	if (!IsPlainPeerName(name))
	{
		std::snprintf(box, sizeof box, "Unknown error trying to load a file\nthat the server added \n(%s).\n", name);
		LeaveWithBox("Unknown error finding wad file (a name with a folder) the server added.\n", box);
		return;
	}
	// TakeSentPath can overwrite name with a full path, so the messages use this copy of the name
	// that was received.
	const std::string shown = name;
	char text[512];
	// Only the server has recorded paths. A client, or a server without a matching record, falls
	// through to the search by name and digest.
	const bool own = server && TakeSentPath(shown.c_str(), md5, name, sizeof name);
	switch (own ? FS_FOUND : findfile(name, md5, true))
	{
	case FS_FOUND:
		// Success is the one way out of the switch that keeps the machine in the game. A false
		// result is reported as too many files and ends in LeaveWithBox below, like the other
		// failures.
		if (P_AddWadFile(name))
		{
			G_SetGameModified(true, false);
			return;
		}
		std::snprintf(text, sizeof text,
			"The server tried to add %s,\nbut you have too many files added.\nRestart the game to clear loaded "
			"files\nand play on this server.\n",
			shown.c_str());
		std::snprintf(box, sizeof box,
			"The server added a file \n(%s)\nbut you have too many files added.\nRestart the game to clear loaded "
			"files.\n",
			shown.c_str());
		break;
	case FS_MD5SUMBAD:
		std::snprintf(text, sizeof text,
			"Checksum mismatch while loading %s.\nMake sure you have the copy of\nthis file that the server has.\n",
			shown.c_str());
		std::snprintf(box, sizeof box,
			"Checksum mismatch while loading \n%s.\nThe server seems to have a\ndifferent version of this file.\n",
			shown.c_str());
		break;
	case FS_NOTFOUND:
		std::snprintf(text, sizeof text,
			"The server tried to add %s,\nbut you don't have this file.\nYou need to find it in order\nto play on "
			"this server.\n",
			shown.c_str());
		std::snprintf(box, sizeof box, "The server added a file \n(%s)\nthat you do not have.\n", shown.c_str());
		break;
	default:
		std::snprintf(text, sizeof text, "Unknown error finding wad file (%s) the server added.\n", shown.c_str());
		std::snprintf(box, sizeof box, "Unknown error trying to load a file\nthat the server added \n(%s).\n",
			shown.c_str());
		break;
	}
	LeaveWithBox(text, box);
}

bool SV_AddRequestedFile(const char *name, const uint8_t md5[16], std::string &answer)
{
	// The search gets a writable copy, and AddOne is then given what that buffer holds, while name
	// stays as sent for the answers.
	char found[512];
	std::snprintf(found, sizeof found, "%s", name);
	char text[300];
	if (numwadfiles >= MAX_WADFILES)
		std::snprintf(text, sizeof text, "Too many files loaded to add %s\n", name);
	else
		switch (findfile(found, md5, true))
		{
		case FS_FOUND:
		{
			// AddOne needs a list, but a single request has no use for it. True means that the
			// file was found and handed on; if AddOne then turns it down, as with one already
			// loaded, answer stays untouched.
			std::vector<std::string> handled;
			AddOne(found, handled);
			return true;
		}
		case FS_NOTFOUND: std::snprintf(text, sizeof text, "The server doesn't have %s\n", name); break;
		case FS_MD5SUMBAD: std::snprintf(text, sizeof text, "Checksum mismatch on %s\n", name); break;
		default: std::snprintf(text, sizeof text, "Unknown error finding wad file (%s)\n", name); break;
		}
	answer = text;
	return false;
}

void Got_RequestAddfilecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const std::string name = in.ztext(kAddfileName);
	const uint8_t *md5 = in.take(16);
	*p = in.cursor();
	// Clients receive the request too. They only step over it and wait for the ADDFILE that the
	// server may send.
	if (!server)
		return;
	// Admins may send this one, unlike ADDFILE, which is taken from the server's player alone.
	if (!in.ok() || !D_SentByServerOrAdmin(playernum) || !IsPlainPeerName(name.c_str()))
	{
		D_IllegalSender(playernum, "Illegal addfile command received from %s\n");
		return;
	}
	std::string answer;
	if (SV_AddRequestedFile(name.c_str(), md5, answer))
		return;
	CONS_Printf("%s", answer.c_str());
	// The refusal goes to every admin, not just the one who asked. Entries outside the player
	// range are passed over.
	for (int32_t admin : adminplayers)
		if (admin >= 0 && admin < MAXPLAYERS)
			SendServerNotice(admin, answer.c_str());
}

void Command_RunVDL()
{
	if (COM_Argc() != 2)
	{
		CONS_Printf("runvdl <vdlfile.vdl> or <lumpname>: run a vdl\n");
		return;
	}
	if (netgame && !D_CheckServerOrAdmin())
		return;
	// Outside a session the VDL runs at once, and the game counts as modified only if it was
	// found.
	if (!netgame && !multiplayer)
	{
		if (P_RunVDL(COM_Argv(1)))
			G_SetGameModified(multiplayer, false);
		else
			CONS_Printf("Could not find VDL.\n");
		return;
	}
	// Only the name is sent, without its folder, since each machine looks in its own folders. The
	// extra byte in the send is the terminator.
	std::string name = NameOnly(COM_Argv(1)).substr(0, kVDLName);
	SendNetXCmd(XD_RUNVDL, name.c_str(), name.size() + 1);
}

void Got_RunVDLcmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	char name[512];
	std::snprintf(name, sizeof name, "%s", in.ztext(kVDLName).c_str());
	*p = in.cursor();
	if (!in.ok() || !D_SentByServerOrAdmin(playernum) || !IsPlainPeerName(name))
	{
		D_IllegalSender(playernum, "Illegal runvdl command received from %s\n");
		return;
	}
	const std::string shown = name;
	// A name containing ".vdl" in any letter case is taken as a file and must be found first. Any
	// other is a lump name and goes straight to P_RunVDL.
	if (nongnu_strcasestr(name, ".vdl"))
	{
		// RUNVDL carries no digest, so the file is looked up by name alone.
		const filestatus_t status = findfile(name, nullptr, true);
		char text[512], box[512];
		if (status == FS_NOTFOUND)
		{
			std::snprintf(text, sizeof text,
				"The server tried to add %s,\nbut you don't have this file.\nYou need to find it in order\nto play "
				"on this server.\n",
				shown.c_str());
			std::snprintf(box, sizeof box, "The server added a file\n(%s)\nthat you do not have.\n", shown.c_str());
		}
		else
		{
			std::snprintf(text, sizeof text, "Unknown error finding vdl file (%s) the server added.\n", shown.c_str());
			std::snprintf(box, sizeof box, "Unknown error trying to load a file\nthat the server added\n(%s).\n",
				shown.c_str());
		}
		if (status != FS_FOUND)
			return LeaveWithBox(text, box);
	}
	P_RunVDL(name);
	G_SetGameModified(true, false);
}
