#include "lua/lua_files.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "blua/lauxlib.h"
#include "blua/liolib.h"
#include "console/console.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "lua/lua_libs.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "sdl/i_folderfile.h"

namespace
{
// The script file folder, empty before start-up sets it.
std::string Folder()
{
	return luafiledir;
}

// The bytes of the regular files below the folder; links are not followed.
int64_t FolderBytes(const std::string &folder)
{
	namespace fs = std::filesystem;
	std::error_code error;
	int64_t bytes = 0;
	for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
		 !error && it != end; it.increment(error))
		if (it->symlink_status(error).type() == fs::file_type::regular)
			bytes += static_cast<int64_t>(it->file_size(error));
	return bytes;
}

int64_t FileBytes(const std::string &folder, const char *name)
{
	std::FILE *file = I_OpenInFolder(folder.c_str(), name, "r", false);
	if (!file)
		return 0;
	std::fseek(file, 0, SEEK_END);
	const long length = std::ftell(file);
	std::fclose(file);
	return length < 0 ? 0 : length;
}

// The folder's use is counted once a script state first writes, then kept
// up to date by the writes it makes (scripts cannot delete files); a file a
// mode empties gives its bytes back.
class ScriptFolder final : public FileHost
{
public:
	bool isServer() override { return server; }

	std::FILE *openLocal(const char *name, const char *mode) override
	{
		const std::string folder = Folder();
		if (folder.empty() || !M_IsPlainRelativePath(name))
		{
			errno = EACCES;
			return nullptr;
		}
		const int64_t emptied = mode[0] == 'w' ? FileBytes(folder, name) : 0;
		std::FILE *file = I_OpenInFolder(folder.c_str(), name, mode, true);
		if (file && used_ >= 0)
			used_ -= emptied;
		return file;
	}

	std::FILE *openTemporary() override
	{
		const std::string folder = Folder();
		if (folder.empty())
		{
			errno = ENOENT;
			return nullptr;
		}
		return I_TmpFileInFolder(folder.c_str());
	}

	bool isTransferring(const char *name) override { return LuaFileTransferPending(name); }

	bool requestShared(lua_State *L, const char *name, const char *mode, int callback) override
	{
		LUA_GuardHudAndCmd(L); // a request made on one machine only would put the queues out of step
		uint32_t id = 0;
		if (!AddLuaFileTransfer(name, mode, &id))
			return false;
		StoreLuaFileCallback(L, id, callback);
		return true;
	}

	bool reserve(int64_t bytes) override
	{
		if (used_ < 0)
			used_ = FolderBytes(Folder());
		if (used_ + bytes > kLuaFilesQuota)
			return false;
		used_ += bytes;
		return true;
	}

	void release(int64_t bytes) override
	{
		if (used_ >= 0)
			used_ -= bytes;
	}

	void reset() { used_ = -1; }

private:
	int64_t used_ = -1; // not counted yet
};

ScriptFolder script_folder;

std::string CallbackKey(uint32_t id)
{
	return "file_callback_" + std::to_string(id);
}

void IllegalLuaFile(int32_t playernum)
{
	CONS_Alert(ALERT_WARNING, "Illegal luafile command received from %s\n", player_names[playernum]);
	if (server && playernum != serverplayer)
		SendKick(playernum, KICK_MSG_CON_FAIL);
}

// The request's file in this machine's folder (the server's own copy or the
// downloaded one), opened for reading, or for update when the mode asks.
std::FILE *OpenDelivered(const luafiletransfer_t &t)
{
	const std::string folder = Folder();
	const char *mode = t.mode.find('+') != std::string::npos ? "r+" : "r";
	std::FILE *file = nullptr;
	if (!folder.empty() && t.realfilename.starts_with(folder + "/"))
		file = I_OpenInFolder(folder.c_str(), t.realfilename.c_str() + folder.size() + 1, mode, false);
	if (!file)
		CONS_Alert(ALERT_WARNING, "Can't open file \"%s\"\n", t.realfilename.c_str());
	return file;
}

// Runs the first request's callback with its file or nil; the file is
// closed afterwards, whatever the script kept of it.
void RunCallback(const luafiletransfer_t &t, bool readable)
{
	lua_settop(gL, 0);
	lua_pushcfunction(gL, LUA_GetErrorMessage);
	std::FILE *file = readable ? OpenDelivered(t) : nullptr;
	if (file)
		lua_pushfile(gL, file);
	else
		lua_pushnil(gL);
	lua_getfield(gL, LUA_REGISTRYINDEX, CallbackKey(t.id).c_str());
	lua_pushvalue(gL, 2);
	lua_pushstring(gL, t.filename.c_str());
	if (lua_isfunction(gL, -3))
		LUA_Call(gL, 2, 0, 1);
	lua_closefile(gL, 2);
	lua_settop(gL, 0);
}
} // namespace

FileHost *LUA_FileHost()
{
	return &script_folder;
}

void StoreLuaFileCallback(lua_State *L, uint32_t id, int idx)
{
	lua_pushvalue(L, idx);
	lua_setfield(L, LUA_REGISTRYINDEX, CallbackKey(id).c_str());
}

void RemoveLuaFileCallback(lua_State *L, uint32_t id)
{
	lua_pushnil(L);
	lua_setfield(L, LUA_REGISTRYINDEX, CallbackKey(id).c_str());
}

void Got_LuaFile(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	const luafiletransfer_t *t = LuaFileTransfer();
	if (*p >= end || playernum != serverplayer || !t)
		return IllegalLuaFile(playernum);
	const bool readable = *(*p)++ != 0;
	if (gL)
	{
		RunCallback(*t, readable);
		RemoveLuaFileCallback(gL, t->id);
	}
	if (!server)
		std::remove(t->realfilename.c_str());
	RemoveLuaFileTransfer();
	if (server && LuaFileTransfer())
		SV_PrepareSendLuaFile();
	else if (!server && waitingforluafilecommand)
	{
		waitingforluafilecommand = false;
		CL_PrepareDownloadLuaFile();
	}
}

void LUA_ResetScriptFiles()
{
	script_folder.reset();
}
