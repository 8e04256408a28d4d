/*
 * Sorts a console name into one of the game's commands, one of its settings, or neither, going by
 * a fixed table and not by what has been registered so far. The command table is tried first and
 * the media options are asked only when no command matches, so a name known to both counts as a
 * command. The same table is handed out as a span, so the lookup and a caller that walks the list
 * see the same entries.
 */
#include "app/d_gamenames.h"

#include <algorithm>
#include <iterator>
#include <strings.h>

#include "media/m_avrecorder_options.h"

namespace
{
// Every command the game registers, whichever machine it runs on. The scripts of a start-up add-on run before the
// game registers most of them; a command added to the game joins this list (a test holds the two equal).
constexpr const char *kGameCommands[] = {"acceptinvite", "add", "addfile", "alias", "angle", "assert", "automate_set",
	"ban", "banip", "bind", "cancelinvite", "cecho", "cechoduration", "cechoflags", "changeconfig", "changeteam",
	"changeteam2", "changeteam3", "changeteam4", "choose", "chooseweighted", "clearscores", "cls", "connect",
	"countmobjs", "csay", "cxdiag", "debugrender_highlight", "demote", "devmode", "displayplayer", "downloads", "echo",
	"eval", "exec", "exitgame", "exitlevel", "freeze", "gametype", "getplayernum", "give", "give2", "give3", "give4",
	"god", "goto", "goto_skybox", "gravflip", "grayscale", "help", "hurtme", "invite", "isgamemodified", "itemreel",
	"kick", "leaveparty", "list_http_logins", "listbans", "listmapthings", "listserv", "listunusedsprites", "listwad",
	"loadconfig", "login", "map", "mapmd5", "masterserver_update", "memdump", "memfree", "minigen", "mod_details",
	"motd", "musicdef", "noclip", "nodes", "numnodes", "numthinkers", "objectplace", "password", "pause", "ping",
	"playdemo", "playintro", "playsound", "promote", "queuemap", "quit", "randommap", "rejectinvite", "resendgamestate",
	"reset", "resetcamera", "respawnat", "restartaudio", "restartlevel", "retry", "rteleport", "runvdl",
	"savecheckpoint", "saveconfig", "say", "sayteam", "sayto", "scale", "schedule_add", "schedule_clear",
	"schedule_list", "screenshot", "serverchangeteam", "set_http_login", "setcontrol", "setcontrol2", "setcontrol3",
	"setcontrol4", "setlives", "setrings", "setscore", "setspheres", "setviews", "shout", "showmap", "showscores",
	"showtime", "skynum", "startlossless", "startmovie", "stopdemo", "stopmovie", "teleport", "timedemo", "toggle",
	"tunes", "unban", "version", "vid_info", "vid_mode", "vid_modelist", "vid_nummodes", "view", "view2", "view3",
	"view4", "wait", "weather", "writetextmap", "zvote_call"};
} // namespace

std::span<const char *const> D_GameCommands()
{
	// The span views the constant array itself, which lives as long as the program, so a caller
	// may keep it; its length follows the initializer.
	return kGameCommands;
}

congamename_t D_GameName(const char *name)
{
	// Whole names are compared without regard to letter case: "AddFile" matches "addfile", while
	// "addf" matches nothing. The name must not be null, since strcasecmp reads it.
	if (std::any_of(std::begin(kGameCommands), std::end(kGameCommands),
			[name](const char *command) { return strcasecmp(command, name) == 0; }))
		return CON_NAME_COMMAND;
	return yrvo::media::Options::is_pending(name) ? CON_NAME_SETTING : CON_NAME_NONE;
}
