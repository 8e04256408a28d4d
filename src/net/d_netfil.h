// Files a networked game needs: finding them on disk and checking their digests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/filesrch.h"

// Looks for a file named filename (a buffer of at least 256 bytes) in the home
// folder, the data folder and the current folder, each 10 levels deep, with the
// wanted digest when one is given. FS_FOUND replaces the name with the path
// found (completepath) or the name as spelled on disk; else FS_MD5SUMBAD when
// some copy had another digest, or FS_NOTFOUND.
filestatus_t findfile(char *filename, const uint8_t *wantedmd5sum, bool completepath);
// FS_FOUND when no digest is wanted or the file has it, else FS_MD5SUMBAD
// (also for a file that can't be read).
filestatus_t checkfilemd5(const char *path, const uint8_t *wantedmd5sum);
// Removes the folders from a path in place; '/', '\\' and ':' separate them.
void nameonly(char *path);
// The length of the path's file-name part.
std::size_t nameonlylength(const char *path);

// Sends the next file fragments to the nodes receiving files; once per network update.
void FileSendTicker();
// Whether a file is being sent to the node.
bool SF_SendingTo(int32_t node);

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
// Stops every transfer both ways (leaving a network game) and forgets them.
void CloseNetFile();

// Writes the needed-file entries from the firstfile-th add-on on into out
// (room bytes): per entry the status (high four bits: 0 too large to send, 1
// sent on request, 2 downloads off; low four bits 1), u32 size, the name
// without folders and its terminator, the MD5. The first entry that does not
// fit ends the list and sets *more. Returns the count; *used the bytes.
uint8_t PutFileNeeded(uint16_t firstfile, uint8_t *out, std::size_t room, std::size_t *used, bool *more);
