/*
 * Fills every entry with a captureless lambda, so a hook can be called without a null test; only
 * the name it returns is null, for every player number.
 */
#include "core/host_hooks.h"

hosthooks_t host_hooks = {
	.home = [] { return "."; },
	.data_folder = [] { return "."; },
	.dedicated = [] { return false; },
	.netgame = [] { return false; },
	.server = [] { return true; },
	.local_admin = [] { return false; },
	.server_player = [] { return int32_t{0}; },
	.is_admin = [](int32_t) { return false; },
	.player_name = [](int32_t) -> const char * { return nullptr; },
	.reject_sender = [](int32_t) {},
	.send_netvar = [](const void *, size_t) {},
	.replay_playing = [] { return false; },
	.legacy_texture_bytes = [] { return int32_t{-1}; },
};
