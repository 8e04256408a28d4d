#include "lua/lua_files.h"

#include <cstdio>
#include <map>
#include <string>

#include "net/d_netfil.h"
#include "net/d_netxcmd.h"

namespace
{
std::map<uint32_t, lua_filecallback_t> callbacks;
} // namespace

void LUA_SetFileCallback(uint32_t id, lua_filecallback_t callback)
{
	callbacks[id] = std::move(callback);
}

// Stand-in (scripts): runs the callback registered for the request in C++; the real one calls the script's
// function kept in the script registry for it, with the file as a file-library handle.
void Got_LuaFile(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	const bool readable = *p < end && *(*p)++ != 0;
	const luafiletransfer_t *t = LuaFileTransfer();
	if (playernum != serverplayer || !t)
		return;
	std::FILE *file = readable ? std::fopen(t->realfilename.c_str(), "rb") : nullptr;
	const auto callback = callbacks.find(t->id);
	if (callback != callbacks.end())
	{
		callback->second(file, t->filename.c_str());
		callbacks.erase(callback);
	}
	if (file)
		std::fclose(file);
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

void LUA_ResetFileCallbacks()
{
	callbacks.clear();
}
