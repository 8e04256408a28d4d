// Scheduled tasks and automation: console commands the server runs by itself on a timer or at game events. Every
// machine keeps the same list; only the server runs them. A remote admin's run only what a remote admin may type.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "io/bytereader.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"

// Keeps console commands that run on a countdown or at a game event, and queues them in the
// server's command buffer when they are due. The console commands here only check and send a net
// command; the Got_ receivers then check the sender again and change the stored state. Tasks are
// counted down on every machine but run on the server, while event commands are stored on the
// server alone. Each entry remembers whether a remote admin set it, and such an entry is checked
// against the list of permitted commands both on arrival and before each run.
const char *const automate_names[AEV__MAX] = {"RoundStart", "IntermissionStart", "VoteStart", "QueueStart", "QueueEnd"};

namespace
{
// Both payloads top out at 512 bytes: 2 for the seconds, 509 of text and the 0 byte, or 1 for the
// event, 510 of text and the 0 byte.
constexpr std::size_t kTaskText = 509, kAutomateText = 510;

std::vector<std::unique_ptr<scheduleTask_t>> schedule;

struct automation_t
{
	std::string command; // empty: none
	bool byadmin = false;
};
automation_t automate_commands[AEV__MAX];

// The commands a remote admin may type on a server: those that change the shared game through a net command.
constexpr const char *kRemoteAdminCommands[] = {"map", "randommap", "restartlevel", "queuemap", "exitlevel", "pause",
	"clearscores", "serverchangeteam", "kick", "motd", "runvdl", "say", "csay", "sayto", "echo"};

// Compares the whole word without regard to case: "MAP" passes, "maps" does not.
bool RemoteAdminCommand(const std::string &word)
{
	for (const char *name : kRemoteAdminCommands)
		if (!strcasecmp(word.c_str(), name))
			return true;
	return false;
}

// With no hook installed, changing the rules counts as allowed.
bool CanChangeRules()
{
	return !netxcmdhooks.can_change_rules || netxcmdhooks.can_change_rules(false);
}

// A command text of at most max characters and its 0 byte; without the byte the read fails (and the rest of the
// sender's block is skipped).
std::string ReadCommandText(ByteReader &in, std::size_t max)
{
	std::string text = in.ztext(max);
	// Exactly max characters means the 0 byte is still unread; reading it here also puts the
	// cursor at the start of whatever follows.
	if (text.size() == max && in.u8() != 0)
		in.fail();
	return text;
}

// The sender's own machine: one of its local players sent it.
bool SentFromHere(int32_t playernum)
{
	// splitscreen counts the extra views, so 0 still checks one local player.
	for (int32_t view = 0; view <= splitscreen; view++)
		if (g_localplayers[view] == playernum)
			return true;
	return false;
}

void RunOnServer(const std::string &command, bool byadmin, const char *what)
{
	// Checked again here because Schedule_Insert, Schedule_Add and Automate_Set store a command
	// without checking it.
	if (byadmin && !D_RemoteAdminMayRun(command.c_str()))
	{
		CONS_Alert(ALERT_WARNING, "%s \"%s\" was set by a remote admin and may not run that; skipped.\n", what,
			command.c_str());
		return;
	}
	COM_BufAddTextEx(command.c_str(), 0);
	// The newline ends the command, so text queued later does not run on from it.
	COM_BufAddTextEx("\n", 0);
}

bool ByRemoteAdmin(int32_t playernum)
{
	return playernum != serverplayer;
}

void Command_Schedule_Add()
{
	if (!D_CheckServerOrAdmin())
		return;
	if (COM_Argc() < 3)
	{
		CONS_Printf("schedule <seconds> <...>: runs the specified commands on a recurring timer\n");
		return;
	}
	const int16_t seconds = static_cast<int16_t>(std::atoi(COM_Argv(1)));
	if (seconds < 1)
	{
		CONS_Printf("Timer must be at least 1 second.\n");
		return;
	}
	uint8_t buf[MAXTEXTCMDBUFFER];
	ByteWriter out(buf, sizeof buf);
	out.u16(static_cast<uint16_t>(seconds));
	// Takes a single argument, so a command with spaces must be quoted. Longer text is cut to
	// leave room for the 0 byte that ReadCommandText insists on.
	const std::string text = std::string(COM_Argv(2)).substr(0, kTaskText);
	out.bytes(text.c_str(), text.size() + 1);
	SendNetXCmd(XD_SCHEDULETASK, buf, out.pos());
}

void Command_Schedule_Clear()
{
	if (D_CheckServerOrAdmin())
		SendNetXCmd(XD_SCHEDULECLEAR, nullptr, 0);
}

void Command_Schedule_List()
{
	if (!D_CheckServerOrAdmin())
		return;
	if (schedule.empty())
	{
		CONS_Printf("No tasks are scheduled.\n");
		return;
	}
	for (const auto &task : schedule)
		CONS_Printf("In \x82%d\x80 second%s: \x82%s\x80\n", task->timer, task->timer > 1 ? "s" : "",
			task->command.c_str());
}

void Command_Automate_Set()
{
	if (!D_CheckServerOrAdmin())
		return;
	if (COM_Argc() < 3)
	{
		CONS_Printf("automate_set <event> <command>: sets the command to run each time a event triggers\n");
		return;
	}
	int32_t event = -1;
	// The index of the matching name is the event number that gets sent, so automate_names must
	// stay in the order of the enum.
	for (int32_t i = 0; i < AEV__MAX; i++)
		if (!strcasecmp(COM_Argv(1), automate_names[i]))
			event = i;
	if (event < 0)
	{
		CONS_Printf("Unknown event type \"%s\".\n", COM_Argv(1));
		return;
	}
	uint8_t buf[MAXTEXTCMDBUFFER];
	ByteWriter out(buf, sizeof buf);
	out.u8(static_cast<uint8_t>(event));
	const std::string text = std::string(COM_Argv(2)).substr(0, kAutomateText);
	out.bytes(text.c_str(), text.size() + 1);
	SendNetXCmd(XD_AUTOMATE, buf, out.pos());
}
} // namespace

// Splits the text at semicolons and line ends and looks up the first word of each piece; arguments
// are not looked at, and blank pieces pass. Quotes do not protect a semicolon: say "a;b" splits
// into two pieces, and the second, b", is refused.
bool D_RemoteAdminMayRun(const char *text)
{
	std::string piece;
	for (const char *c = text;; c++)
	{
		if (*c && *c != ';' && *c != '\n' && *c != '\r')
		{
			if (!std::isprint(static_cast<unsigned char>(*c)))
				return false;
			piece += *c;
			continue;
		}
		const std::size_t start = piece.find_first_not_of(" \t");
		if (start != std::string::npos)
		{
			const std::size_t stop = piece.find_first_of(" \t", start);
			if (!RemoteAdminCommand(piece.substr(start, stop == std::string::npos ? stop : stop - start)))
				return false;
		}
		piece.clear();
		// Tested after the piece is checked, so the last command counts even without a separator
		// behind it.
		if (!*c)
			return true;
	}
}

std::size_t Schedule_Count()
{
	return schedule.size();
}

// Null past the end. The task stays owned by the list, and the pointer holds until Schedule_Clear,
// even when the list grows.
const scheduleTask_t *Schedule_Task(std::size_t index)
{
	return index < schedule.size() ? schedule[index].get() : nullptr;
}

// Copies the task with its current timer, so one that is partly counted down keeps its remaining
// time.
void Schedule_Insert(const scheduleTask_t &task)
{
	schedule.push_back(std::make_unique<scheduleTask_t>(task));
}

void Schedule_Add(int16_t basetime, int16_t timer, const char *command, bool byadmin)
{
	Schedule_Insert({static_cast<uint16_t>(basetime), static_cast<uint16_t>(timer), command, byadmin});
}

void Schedule_Clear()
{
	schedule.clear();
}

void Schedule_Run()
{
	// While any of these holds, the countdowns stand still rather than reset.
	if (schedule.empty() || !cv_schedule.value || !CanChangeRules())
		return;
	for (const auto &task : schedule)
	{
		// A timer of 3 goes to 2, then 1, and runs on the third call. Testing for 0 first keeps
		// the unsigned timer from wrapping to 65535; such a task runs at once.
		if (task->timer != 0 && --task->timer != 0)
			continue;
		task->timer = task->basetime;
		// Other machines restart the countdown too, which keeps their lists in step with the
		// server's.
		if (!server)
			continue;
		CONS_Printf("%d seconds elapsed, running \"\x82%s\x80\".\n", task->basetime, task->command.c_str());
		RunOnServer(task->command, task->byadmin, "The scheduled task");
	}
}

// Switched off, every task's countdown starts afresh: switched back on, each waits a whole interval again.
void Schedule_OnChange()
{
	if (cv_schedule.value)
		return;
	for (const auto &task : schedule)
		task->timer = task->basetime;
}

void Automate_Set(automateEvents_t event, const char *command, bool byadmin)
{
	if (!server || event >= AEV__MAX)
		return;
	// A null or empty command removes the event's entry.
	automate_commands[event] = {command ? command : "", byadmin};
}

void Automate_Run(automateEvents_t event)
{
	if (!server || event >= AEV__MAX || !CanChangeRules() || !cv_automate.value)
		return;
	const automation_t &automation = automate_commands[event];
	if (automation.command.empty())
		return;
	CONS_Printf("Running %s automate command \"\x82%s\x80\"...\n", automate_names[event], automation.command.c_str());
	RunOnServer(automation.command, automation.byadmin, "The automate command");
}

void D_RunRoundStartAutomation()
{
	// Position counts from 1, so this is the queue's first round; its command is queued ahead of
	// the RoundStart one. A queue of one round triggers both QueueStart and, at its intermission,
	// QueueEnd.
	if (roundqueue.size > 0 && roundqueue.position == 1)
		Automate_Run(AEV_QUEUESTART);
	Automate_Run(AEV_ROUNDSTART);
}

void D_RunIntermissionAutomation()
{
	if (roundqueue.size > 0 && roundqueue.position == roundqueue.size)
		Automate_Run(AEV_QUEUEEND);
	Automate_Run(AEV_INTERMISSIONSTART);
}

void Automate_Clear()
{
	for (int32_t i = 0; i < AEV__MAX; i++)
		Automate_Set(static_cast<automateEvents_t>(i), nullptr);
}

void Got_ScheduleTaskcmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	// Values above 32767 turn negative here, 40000 into -25536, and fail the seconds check below.
	const int16_t seconds = static_cast<int16_t>(in.u16());
	const std::string command = ReadCommandText(in, kTaskText);
	*p = in.cursor();
	// The cursor has already been handed back, so a refused command is still stepped over and the
	// next one is read from the right place.
	if (!in.ok() || !D_SentByServerOrAdmin(playernum) || seconds < 1)
	{
		D_IllegalSender(playernum, "Illegal schedule task received from %s\n");
		return;
	}
	const bool byadmin = ByRemoteAdmin(playernum);
	// Every machine applies the command, but only the server and the sender's own machine report
	// it.
	const bool tell = server || SentFromHere(playernum);
	if (byadmin && !D_RemoteAdminMayRun(command.c_str()))
	{
		if (tell)
			CONS_Alert(ALERT_WARNING, "The scheduled task \"%s\" of %s was refused: a remote admin may not run that.\n",
				command.c_str(), player_names[playernum]);
		return;
	}
	// Interval and countdown start equal, so the first run comes after one full interval.
	Schedule_Add(seconds, seconds, command.c_str(), byadmin);
	if (tell)
		CONS_Printf("OK! Running \"\x82%s\x80\" every \x82%d\x80 seconds.\n", command.c_str(), seconds);
}

void Got_ScheduleClearcmd(const uint8_t **, const uint8_t *, int32_t playernum)
{
	if (!D_SentByServerOrAdmin(playernum))
	{
		D_IllegalSender(playernum, "Illegal schedule clear received from %s\n");
		return;
	}
	Schedule_Clear();
	if (server || SentFromHere(playernum))
		CONS_Printf("All scheduled tasks have been cleared.\n");
}

void Got_Automatecmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t event = in.u8();
	const std::string command = ReadCommandText(in, kAutomateText);
	*p = in.cursor();
	// Also keeps the event within automate_names and automate_commands, both indexed with it
	// further down.
	if (!in.ok() || !D_SentByServerOrAdmin(playernum) || event >= AEV__MAX)
	{
		D_IllegalSender(playernum, "Illegal automate received from %s\n");
		return;
	}
	const bool byadmin = ByRemoteAdmin(playernum);
	const bool tell = server || SentFromHere(playernum);
	// An empty command has no pieces to refuse, so a remote admin can remove an entry.
	if (byadmin && !D_RemoteAdminMayRun(command.c_str()))
	{
		if (tell)
			CONS_Alert(ALERT_WARNING,
				"The %s automate command \"%s\" of %s was refused: a remote admin may not run "
				"that.\n",
				automate_names[event], command.c_str(), player_names[playernum]);
		return;
	}
	Automate_Set(static_cast<automateEvents_t>(event), command.c_str(), byadmin);
	if (!tell)
		return;
	if (command.empty())
		CONS_Printf("Removed the %s automate command.\n", automate_names[event]);
	else
		CONS_Printf("Set the %s automate command to \"\x82%s\x80\".\n", automate_names[event], command.c_str());
}

void D_RegisterScheduleCommands()
{
	COM_AddCommand("schedule_add", Command_Schedule_Add);
	COM_AddCommand("schedule_clear", Command_Schedule_Clear);
	COM_AddCommand("schedule_list", Command_Schedule_List);
	COM_AddCommand("automate_set", Command_Automate_Set);
}

void D_ResetSchedule()
{
	Schedule_Clear();
	// Written directly because Automate_Clear goes through Automate_Set, which does nothing when
	// this machine is not the server.
	for (automation_t &automation : automate_commands)
		automation = {};
}
