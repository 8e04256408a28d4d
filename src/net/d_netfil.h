// Files a networked game needs: finding them on disk and checking their digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "net/d_net.h"
#include "resources/filesrch.h"

// The files a client must have to join: the server's add-ons, the incoming game
// state (record 0 alone) or a file a script opens (record 0 alone). The index
// is the file id the server sends the file by.
constexpr int32_t MAXFILENEEDED = 255;
constexpr uint32_t UNKNOWNFILESIZE = UINT32_MAX;

struct fileneeded_t
{
	uint8_t willsend = 0;    // 0 larger than the server sends, 1 sent on request, 2 its downloads are off
	char filename[512] = {}; // the name as listed; the path once found or requested
	uint8_t md5sum[16] = {}; // all zero: not checked
	bool listed = false;     // an add-on of the server's list, of known size
	filestatus_t status = FS_UNCHECKED;
	bool justdownloaded = false; // late fragments of a finished download are ignored
	std::FILE *file = nullptr;
	std::vector<bool> receivedfragments;
	uint32_t fragmentsize = 0;
	uint8_t iteration = 0;
	uint32_t currentsize = 0;
	uint32_t totalsize = UNKNOWNFILESIZE; // unknown before a game state's or script file's first fragment
	int32_t ackresendposition = -1;       // the next fragment to acknowledge again after a resume; -1 none
	uint32_t firsttic = 0;
};

extern fileneeded_t fileneeded[MAXFILENEEDED];
extern int32_t fileneedednum;
extern uint32_t totalfilesrequestednum, downloadcompletednum;
extern uint64_t totalfilesrequestedsize, downloadcompletedsize;

// The client's copy of the server's list: count wire entries (as PutFileNeeded
// writes them) in length bytes become records first .. first + count - 1 and
// fileneedednum first + count. False, keeping nothing new, for a list cut
// short, more than 255 records, or a name that is not a plain file name or is
// a base archive's.
bool D_ParseFileneeded(int32_t count, const uint8_t *list, std::size_t length, int32_t first);
// One step of matching the list against what is loaded and on disk: 0 files
// missing, 1 all there, 2 other add-ons loaded, 3 too many archives, 4 still
// looking (one record a call).
int32_t CL_CheckFiles();
// Whether every missing file can come from the server; else prints what is
// missing and why.
bool CL_CheckDownloadable();
// Asks the server for the missing files, to be written in "downloads" in the
// home folder; false when the space or the transport fails.
bool CL_SendFileRequest();
// The server's receipt of a request: each named add-on is queued for the node
// as the requested file id. False for a bad request, which drops the node's
// transfers (the caller closes its connection).
bool PT_RequestFile(int32_t node, const uint8_t *payload, std::size_t length);
// Loads the next found file; true once every record is loaded. A record that
// can't be loaded ends the connection attempt with a message.
bool CL_LoadServerFiles();
// The server's answer to a client that asks for the rest of a long list.
void SV_AnswerFileListRequest(int32_t node, const uint8_t *payload, std::size_t length);
// The folder downloads go to, in the home folder.
const char *CL_DownloadFolder();

// Sends the next file fragments to the nodes receiving files; once per network update.
void FileSendTicker();
// Whether a file is being sent to the node.
bool SF_SendingTo(int32_t node);

// Queues the file at path for the node as file fileid; read from disk as it
// leaves. A file that can't be read aborts the node's transfers with a warning.
void AddFileToSendQueue(int32_t node, const char *path, uint8_t fileid);
// Queues a memory block for the node as file fileid (the game state is file 0);
// it leaves in unreliable fragments, passes repeated until they are acknowledged.
void AddRamToSendQueue(int32_t node, std::vector<uint8_t> block, uint8_t fileid);
// The server's receipt of a client's fragment acknowledgements and of its
// whole-file receipt; a malformed acknowledgement closes the node's connection.
void PT_FileAck(int32_t node, const uint8_t *payload, std::size_t length);
void PT_FileReceived(int32_t node, const uint8_t *payload, std::size_t length);
// Ends the node's first transfer; all of its transfers.
void SV_EndFileSend(int32_t node);
void SV_AbortSendFiles(int32_t node);

// The game state's download: file 0 written to path, nothing received yet.
void CL_PrepareDownloadSaveGame(const char *path);
// Whether the game state has arrived whole.
bool CL_SaveGameDownloaded();
// The received game state's size and the bytes received so far, for the connection screen.
uint32_t CL_SaveGameDownloadSize();
uint32_t CL_SaveGameDownloadReceived();
// The client's receipt of a fragment from its server; fragments that do not
// fit the transfer are dropped.
void PT_FileFragment(const uint8_t *payload, std::size_t length);
// Sends the gathered acknowledgements of a download under way; once per update.
void FileReceiveTicker();
// Stops every transfer both ways (leaving a network game) and forgets them. An
// add-on download cut short is kept to be resumed by the next download of the
// same file in the same fragment size.
void CloseNetFile();
// Every transfer stopped and every record, count and paused download forgotten.
void D_ResetNetFiles();
// Whether a cut download waits to be resumed.
bool CL_HasPausedDownload();
// "downloads": the files being sent, node by node, with their progress.
void Command_Downloads_f();

// Writes the needed-file entries from the firstfile-th add-on on into out
// (room bytes): per entry the status (high four bits: 0 too large to send, 1
// sent on request, 2 downloads off; low four bits 1), u32 size, the name
// without folders and its terminator, the MD5. The first entry that does not
// fit ends the list and sets *more. Returns the count; *used the bytes.
uint8_t PutFileNeeded(uint16_t firstfile, uint8_t *out, std::size_t room, std::size_t *used, bool *more);

// Downloads from the web mirror the server names (its http_source), one file
// at a time: files that fail (FS_HTTPFAILED) are fetched directly instead.
extern char http_source[256];
extern int32_t curl_transfers;      // files still to fetch over HTTP
extern bool curl_running;           // a file is under way
extern bool curl_failedwebdownload; // some file failed over HTTP
// Starts fetching record index from base "/" its name into the downloads
// folder; false when it did not start (the record then keeps its status or
// failed).
bool CURLPrepareFile(const char *base, int32_t index);
// Polls the transfer under way (waiting up to a second for data) and finishes it.
void CURLGetFile();
// Ends any transfer and forgets the logins.
void CURL_Reset();
// "set_http_login <URL> [user:password]" and "list_http_logins" (user names only).
void Command_set_http_login();
void Command_list_http_logins();

// Files scripts open for every player, in request order; the first is handed
// from the server to each client in turn, then the LUAFILE net command runs
// its callback everywhere.
enum luafilenodestatus_t : uint8_t
{
	LFTNS_NONE,
	LFTNS_WAITING, // to be asked
	LFTNS_ASKED,
	LFTNS_SENDING,
	LFTNS_SENT,
};

struct luafiletransfer_t
{
	std::string filename;     // as the script named it, inside the script-file folder
	std::string realfilename; // the server's copy, or the client's temporary one
	std::string mode;
	uint32_t id = 0; // the callback's
	bool ongoing = false;
	uint8_t nodestatus[MAXNETNODES] = {};
	uint32_t nodetimeouts[MAXNETNODES] = {};
};

extern bool waitingforluafiletransfer, waitingforluafilecommand;

// The first request, or null.
const luafiletransfer_t *LuaFileTransfer();
// Whether any request names filename (ASCII letters compared without case).
bool LuaFileTransferPending(const char *filename);
// A script opens filename for everyone: the request's callback id goes to *id.
// False for a name that leaves the script-file folder.
bool AddLuaFileTransfer(const char *filename, const char *mode, uint32_t *id);
// Server: the first request's hand-over starts with the nodes in the game.
void SV_PrepareSendLuaFile();
// Server: PT_ASKLUAFILE from an asked node; PT_HASLUAFILE from a receiving one;
// a node's connection closed. Each moves the hand-over on.
void AddLuaFileToSendQueue(int32_t node);
void SV_HandleLuaFileSent(int32_t node);
void SV_AbortLuaFileTransfer(int32_t node);
// Server: nodes that neither ask nor finish within 30 seconds are timed out.
void SV_LuaFileTimeouts();
// Each network update: a request made before the game had a session starts once it has one; then the timeouts.
void LuaFileTicker();
// The session ends: the first request, if it had begun, begins again in the next one (its result, not yet run,
// went with the session's net commands).
void HoldLuaFileTransfers();
// Client: PT_SENDINGLUAFILE, or its own script's request after it.
void CL_PrepareDownloadLuaFile();
// Whether the download at path is the first request's file.
bool CL_IsLuaFileDownload(const char *path);
// Drops the first request (its callback has run); every request.
void RemoveLuaFileTransfer();
void ClearLuaFileTransfers();
