// Joining a game: the signed challenges, the server's checks of a join
// request and its configuration answer, the client's side of the handshake
// and the connection loop.
#pragma once

#include <string>

#include <cstddef>
#include <cstdint>
#include <vector>

// Challenges -------------------------------------------------------------------

inline constexpr std::size_t CHALLENGELENGTH = 64, SIGNATURELENGTH = 64, PUBKEYLENGTH = 32;
// The wall clock's seconds, as challenges carry them.
extern int64_t (*joinclock)();
// Fills a challenge: the clock, this machine's public address, random bytes.
void GenerateChallenge(uint8_t out[CHALLENGELENGTH]);
// 0: sign it; 1: its time is more than 900 seconds off; 2: its address is not
// the server's as this machine reaches it.
int32_t ShouldSignChallenge(const uint8_t challenge[CHALLENGELENGTH]);
// The server's answer to a node's keys: a fresh challenge for it.
void PT_ClientKey(int32_t node, const uint8_t *payload, std::size_t length);
// The in-level exchange, once per level tic: the server challenges every node
// at 175, kicks the players that have not signed at 350 and sends every
// signature at 525; a client without those results by 700 leaves.
void UpdateChallenges();
// The exchange's packets: the server's challenge, a client's signatures (an
// invalid one kicks its player), the server's results (a bad one ends the game).
void CL_HandleChallengeAll(int32_t node, const uint8_t *payload, std::size_t length);
void SV_HandleResponseAll(int32_t node, const uint8_t *payload, std::size_t length);
void CL_HandleResultsAll(int32_t node, const uint8_t *payload, std::size_t length);
// A failed signature exchange: an error on the server, the client leaves.
void HandleSigfail(const char *reason);

// The join request -------------------------------------------------------------

inline constexpr std::size_t CLIENTJOIN_LENGTH = 394, SERVERCFG_LENGTH = 1085;
inline constexpr std::size_t JOINNAMELENGTH = 21;
struct clientjoin_t
{
	uint8_t localplayers;
	char names[4][JOINNAMELENGTH + 1]; // always terminated once decoded
	uint8_t availabilities[32];
	uint8_t signatures[4][SIGNATURELENGTH];
};
// False when the payload is short or is not this game's request of this
// protocol (the refusal text then names which, when there is one).
bool DecodeClientJoin(const uint8_t *payload, std::size_t length, clientjoin_t &out, const char **refusal);

// The server takes a join request from node.
void SV_HandleClientJoin(int32_t node, const uint8_t *payload, std::size_t length);

// The client's side: the server's configuration, refusal and challenge.
void CL_HandleServerConfig(int32_t node, const uint8_t *payload, std::size_t length);
void CL_HandleServerRefuse(int32_t node, const uint8_t *payload, std::size_t length);
void CL_HandleServerChallenge(int32_t node, const uint8_t *payload, std::size_t length);
// The server's information and the rest of a long add-on list, as a client in
// those states takes them: the add-ons it lacks are then fetched and loaded
// before its keys go. A list that cannot be read ends the attempt.
void CL_HandleServerInfo(int32_t node, const uint8_t *payload, std::size_t length);
void CL_HandleFileList(int32_t node, const uint8_t *payload, std::size_t length);

// The game state on the wire ----------------------------------------------------

// The largest network save, as sent and as received.
inline constexpr std::size_t SAVEGAMESIZE = 786432;
// The payload of a game state: a u32 header, then the body LZF-compressed
// (the header its length) or as it stands (header 0) when it does not shrink.
std::vector<uint8_t> SV_PackSaveGame(const uint8_t *body, std::size_t length);
// The body of a received payload; false for a short one, a header above the
// largest save, or a compressed body that does not give its length exactly.
bool CL_UnpackSaveGame(const uint8_t *payload, std::size_t length, std::vector<uint8_t> &body);
// The game state as this machine sends it to a joining node, packed: the
// level in progress, if any, with all its objects. Empty, with the reason
// printed, when the game does not fit the save's room.
std::vector<uint8_t> SV_MakeSaveGame(bool resending);
// What a joining node is told when the game state does not fit.
inline constexpr char SAVEGAMEOVERRUN[] = "Savegame buffer overrun";
// A client reloading the game state the server is resending.
extern bool cl_redownloadinggamestate;
// The game-state resend's packets: the server's notice, the client's readiness
// and its receipt.
void SV_HandleGameStatePacket(int32_t node, uint8_t type);
// Whether the node is being resent the game state or was a moment ago.
bool SV_ResendingSaveGame(int32_t node);
// Whether any node is being resent the game state.
bool SV_AnyResendingSaveGame();
// Tells a node that the game state comes again (it answers when it can take
// it) and notes it as being resent; false when the notice could not be queued.
bool SV_AnnounceGameStateResend(int32_t node);
// Whether the node is still being sent the game state (it has not said it received it).
bool SV_SendingSaveGame(int32_t node);
// The node's game-state send forgotten, as when it leaves.
void SV_ForgetSaveGameSend(int32_t node);

// The connection loop: runs until connected or aborted.
void CL_ConnectToServer();
// One step of the connection state machine (the loop's body, without the
// drawing and the input).
void CL_ConnectionStep();
// The answer of the download and full-server boxes: 1 (Continue) fetches what is missing, or loads the server's
// add-ons; anything else ends the attempt.
void M_ConfirmConnect(int32_t choice);
// Whether the server said it is full; the tic of the first attempt to reach it.
bool CL_ServerIsFull();
uint32_t CL_FirstConnectAttemptTime();
// The port of the server this client contacts, as given (the default when none was).
const char *CL_ServerPortName();
// The text of the download box for the needed files not found or damaged here.
std::string CL_DownloadBoxText();
// The "connect" command and its address form for the start-up options.
void Command_connect();
// True, with the reason printed, while this machine is in a game or joining one.
bool CL_ConnectRefused();
void CL_ConnectToAddress(const char *address, const char *port);
// "connect any": joins the first server of the local network that answers.
void CL_ConnectToAnyServer();
// "connect" with one address (its port after a ':'), for callers that hold it already, such as the menus: the
// address is kept and contacted at the next tic, where the command buffer runs (a caller may hold the menus' lock,
// which the connection screen takes), unless this machine is in a game or joining one by then.
void CL_ConnectLater(const char *address);
// Starts the connection kept by CL_ConnectLater, if any; the tic runner calls it beside the command buffer.
void CL_RunPendingConnect();
// The join state as at program start.
void D_ResetJoin();
// Registers "connect", "resendgamestate", "set_http_login" and "list_http_logins".
void D_RegisterJoinCommands();
