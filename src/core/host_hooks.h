// What the foundation asks of the game that runs on it. The start-up owns the
// home and data folders and the dedicated flag, the network game owns the rest;
// the game installs its answers before anything else starts (D_InstallHooks in
// app/). Until then every answer is the default: a lone machine that runs its
// own game, not dedicated, outside any network game, home and data in the
// current folder.
#pragma once

#include <cstddef>
#include <cstdint>

struct hosthooks_t
{
	// The game's own folder ("<home>/quelvarine"): settings and lists are kept there.
	const char *(*home)();
	// The folder the base data was found in; the shipped lists are read there.
	const char *(*data_folder)();
	// True on a dedicated server: no window, no local players, no key bindings.
	bool (*dedicated)();
	// True while a network game is on.
	bool (*netgame)();
	// True when this machine runs the game (offline, or hosting).
	bool (*server)();
	// True when the local player has joined a game and is one of its administrators.
	bool (*local_admin)();
	// The server's own player number.
	int32_t (*server_player)();
	// True when the player is one of the game's administrators.
	bool (*is_admin)(int32_t playernum);
	// The player's name; nullptr when no such player number exists.
	const char *(*player_name)(int32_t playernum);
	// The server drops a player who sent a command only the server may send.
	void (*reject_sender)(int32_t playernum);
	// Sends a network-variable record (see CV_BuildNetVarPayload) for the first local player.
	void (*send_netvar)(const void *payload, size_t length);
	// True while a replay plays back.
	bool (*replay_playing)();
	// Bytes of texture memory the legacy OpenGL renderer holds, or -1 while it
	// is not the active renderer. Default: -1.
	int32_t (*legacy_texture_bytes)();
};

extern hosthooks_t host_hooks;
