/*
 * Handles chat from the typed key to the drawn line. Keys edit w_chat while chat_on is set, and
 * Enter or a console command passes a message on with its target, flags and source. A received
 * message is checked, formatted for this machine's player and appended to two lists: a scrollable
 * log shown while typing, and a short list whose lines expire by timers. A target of 0 means
 * everyone, -1 the sender's team, and n + 1 player n. Drawing also keeps state: it caches the
 * wrapped text and sets the scroll limit that the arrow keys obey.
 */
#include "hud/hu_chat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <strings.h>

#include "console/command.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "kart/k_color.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_services.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

chatline_t chat_log[CHAT_LOG_LINES];
std::size_t chat_nummsg_log = 0;
chatline_t chat_mini[CHAT_MINI_LINES];
// Runs parallel to chat_mini: the two must be shifted and cleared together.
int32_t chat_timers[CHAT_MINI_LINES];
std::size_t chat_nummsg_min = 0;

std::string w_chat;
// The cursor, as an index into w_chat from 0 to its size.
std::size_t c_input = 0;
bool chat_on = false; // declared with the HUD for its readers outside the chat
bool teamtalk = false;
// chat_maxscroll is computed by DrawLog, so the key handler works with the limit of the last drawn
// frame.
int32_t chat_scroll = 0, chat_maxscroll = 0, chat_scrolltime = 0;

namespace
{
// Rows the typing box takes up. DrawChatBox sets it and DrawLog uses it to move the log up, so the
// box must be drawn first.
int16_t typelines = 1;
bool chat_scrollmedown = false, justscrolledup = false, justscrolleddown = false;
constexpr int32_t chatx = 13, chaty = 169;

const char *NameOf(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS ? player_names[playernum] : "?";
}

bool InGame(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS && playeringame[playernum];
}

bool LocalAuthority()
{
	return server || IsPlayerAdmin(consoleplayer);
}

// A mute does not bind the server or administrators.
bool Muted()
{
	return cv_mute.value && !LocalAuthority();
}

uint8_t PlayerChatCode(int32_t playernum)
{
	// A dye beyond the colour table counts as colour 0, which gives code 0x80.
	const uint16_t dye = players[playernum].dye;
	return HU_ChatColorCode(dye < MAXSKINCOLORS ? skincolors[dye].chatcolor : 0);
}

// The arguments from the first on, joined by blanks and cut to a say text.
std::string JoinedArguments(std::size_t first)
{
	std::string text;
	for (std::size_t i = first; i < COM_Argc(); i++)
	{
		if (i > first)
			text += ' ';
		text += COM_Argv(i);
	}
	if (text.size() > HU_MAXSAYTEXT)
		text.resize(HU_MAXSAYTEXT);
	return text;
}

void SayFromCommand(int8_t target, std::size_t first, uint8_t flags)
{
	DoSayPacket(target, flags, static_cast<uint8_t>(consoleplayer), JoinedArguments(first).c_str());
}

void Command_Say_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("say <message>: send a message\n");
		return;
	}
	SayFromCommand(0, 1, 0);
}

void Command_Sayto_f()
{
	if (COM_Argc() < 3)
	{
		CONS_Printf("sayto <playername|playernum> <message>: send a message to a player\n");
		return;
	}
	const int8_t target = nametonum(COM_Argv(1));
	if (target < 0)
	{
		CONS_Alert(ALERT_NOTICE, "No player with that name!\n");
		return;
	}
	// The player number is shifted by one, because 0 as a target already means everyone.
	SayFromCommand(static_cast<int8_t>(target + 1), 2, 0);
}

void Command_Sayteam_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("sayteam <message>: send a message to your team\n");
		return;
	}
	if (dedicated)
	{
		CONS_Alert(ALERT_NOTICE, "Dedicated servers can't send team messages. Use \"say\".\n");
		return;
	}
	// Without teams in the gametype the message goes to everyone.
	SayFromCommand(G_GametypeHasTeams() ? -1 : 0, 1, 0);
}

void Command_CSay_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("csay <message>: send a message to be shown in the middle of the screen\n");
		return;
	}
	if (!LocalAuthority())
	{
		CONS_Alert(ALERT_NOTICE, "Only servers and admins can use csay.\n");
		return;
	}
	SayFromCommand(0, 1, HU_CSAY);
}

void Command_Shout_f()
{
	if (COM_Argc() < 2)
	{
		CONS_Printf("shout <message>: send a message with special alert sound, name, and color\n");
		return;
	}
	if (!LocalAuthority())
	{
		CONS_Alert(ALERT_NOTICE, "Only servers and admins can use shout.\n");
		return;
	}
	SayFromCommand(0, 1, HU_SHOUT);
}

void StartSound(const char *name)
{
	if (hud_hooks.start_sound)
		hud_hooks.start_sound(name);
}

// The rank mark before a name: a tilde for the server, an at sign for an
// administrator, followed by the name colour; the name colour alone else.
std::string RankMark(int32_t source, char namecolour)
{
	std::string mark;
	if (source == serverplayer)
		mark = "\x82~\x83";
	else if (IsPlayerAdmin(source))
		mark = "\x82@\x83";
	return mark + namecolour;
}

void ShowCsay(const std::string &text)
{
	HU_SetCEchoDuration(5);
	I_OutputMsg("Server message: %s\n", text.c_str());
	HU_StartCEcho(text.c_str());
}

// What a received say command shows this machine's player: the line, or empty
// when the line is not for this player.
std::string FormatSayLine(std::string text, int8_t target, uint8_t flags, int32_t source)
{
	bool action = false;
	// An action needs at least one character after "/me " and works only in messages to everyone.
	if (target == 0 && text.size() >= 5 && !strncasecmp(text.c_str(), "/me ", 4))
	{
		action = true;
		text.erase(0, 4);
	}
	std::replace(text.begin(), text.end(), '\r', ' ');

	const bool shout = flags & HU_SHOUT;
	const std::string name = shout ? cv_shoutname.string : NameOf(source);

	const bool fromme = consoleplayer == source;
	const bool tome = target > 0 && consoleplayer == target - 1;
	// Sender and addressee pass in every case. Others see a team line only when on the sender's
	// team, and a private line not at all. Both players are indexed here, so the caller must have
	// checked source and consoleplayer.
	if (!fromme && !tome)
	{
		if (target == -1 && !ST_SameTeam(&players[consoleplayer], &players[source]))
			return {};
		if (target > 0)
			return {};
	}

	char namecolour, textcolour = '\x80';
	// A shout takes its colour from cv_shoutcolor, where 3 gives code 0x83, and a negative value
	// means the sender's own colour. The text shares the name's colour for shouts, spectators and
	// team lines; otherwise it stays at 0x80.
	if (shout)
		namecolour = textcolour = static_cast<char>(
			cv_shoutcolor.value >= 0 ? 0x80 + (cv_shoutcolor.value & 0x0F) : PlayerChatCode(source));
	else if (players[source].spectator)
		namecolour = textcolour = '\x86';
	else if (target == -1)
		namecolour = textcolour = players[source].ctfteam == 1 ? '\x85' : '\x84';
	else
		namecolour = static_cast<char>(PlayerChatCode(source));
	const std::string mark = RankMark(source, namecolour);
	const std::string colour(1, namecolour), tcolour(1, textcolour);

	char line[HU_CHATLINE];
	// The order of the tests matters: an action comes first, and a private line to oneself counts
	// as received, not sent. A sender of a private notice falls through to the end and sees
	// nothing. Lines longer than the buffer are cut.
	if (action)
		std::snprintf(line, sizeof line, "* %s%s%s%s \x82%s%s", colour.c_str(), mark.c_str(), name.c_str(), "",
			tcolour.c_str(), text.c_str());
	else if (tome && (flags & HU_PRIVNOTICE))
		std::snprintf(line, sizeof line, "%s[%s%s]%s %s%s", "\x82", "\x82", "SERVER", "", "\x82", text.c_str());
	else if (tome)
		std::snprintf(line, sizeof line, "%s<%s%s>%s\x80 %s%s", "\x82[PM]", "\x82", name.c_str(), "", "\x82",
			text.c_str());
	else if (target <= 0)
		std::snprintf(line, sizeof line, "%s<%s%s%s>\x80 %s%s", colour.c_str(), mark.c_str(), name.c_str(), "",
			tcolour.c_str(), text.c_str());
	else if (!(flags & HU_PRIVNOTICE))
		std::snprintf(line, sizeof line, "%s<%s%s>%s\x80 %s%s", "\x82[TO]", "\x82", NameOf(target - 1), "",
			tcolour.c_str(), text.c_str());
	else
		return {};
	return line;
}

void ClearLine(chatline_t &line)
{
	line = chatline_t{};
}

// Appends to a list of lines, dropping its oldest when full.
template <std::size_t N>
void Append(chatline_t (&lines)[N], std::size_t &count, const char *text, int32_t *timers)
{
	// A full list shifts down by one, so index 0 stays the oldest line. The timers move with the
	// lines, or each would time its neighbour.
	if (count == N)
	{
		std::move(lines + 1, lines + N, lines);
		if (timers)
			std::move(timers + 1, timers + N, timers);
		count--;
	}
	// The slot still holds an old line and its cached wrapping, so it is reset before the new text
	// goes in.
	ClearLine(lines[count]);
	lines[count].text.assign(text, strnlen(text, HU_CHATLINE - 1));
	if (timers)
		timers[count] = cv_chattime.value * TICRATE;
	count++;
}

void DropOldestMini()
{
	if (!chat_nummsg_min)
		return;
	std::move(chat_mini + 1, chat_mini + CHAT_MINI_LINES, chat_mini);
	std::move(chat_timers + 1, chat_timers + CHAT_MINI_LINES, chat_timers);
	chat_nummsg_min--;
	ClearLine(chat_mini[chat_nummsg_min]);
	chat_timers[chat_nummsg_min] = 0;
}
} // namespace

uint8_t HU_ChatColorCode(uint16_t chatcolor)
{
	// The top four bits choose the code: 0x3000 gives 0x83 and 0xF000 gives 0x8F. Values above
	// 0xF000 fall back to 0x80.
	return chatcolor >= 0xF001 ? 0x80 : static_cast<uint8_t>(0x80 + (chatcolor >> 12));
}

// Builds what Got_Saycmd reads back: three single bytes, then the text cut to HU_MAXSAYTEXT and a
// terminator.
std::string HU_SayPayload(const char *text, int8_t target, uint8_t flags, uint8_t source)
{
	std::string payload;
	payload += static_cast<char>(target);
	payload += static_cast<char>(flags);
	payload += static_cast<char>(source);
	payload.append(text, strnlen(text, HU_MAXSAYTEXT));
	payload += '\0';
	return payload;
}

void DoSayCommand(const char *text, int8_t target, uint8_t flags, uint8_t source)
{
	// A dedicated server's own lines go out as shouts, except those meant for the middle of the
	// screen.
	if (dedicated && source == serverplayer && !(flags & HU_CSAY))
		flags |= HU_SHOUT;
	const std::string payload = HU_SayPayload(text, target, flags, source);
	SendNetXCmd(XD_SAY, payload.data(), payload.size());
}

void Got_Saycmd(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	CONS_Debug(DBG_NETPLAY, "Received SAY cmd from Player %d (%s)\n", playernum + 1, NameOf(playernum));

	// Target, flags, source, then a text of at most HU_MAXSAYTEXT characters
	// ended by its terminator or by the payload's end.
	const std::size_t left = static_cast<std::size_t>(end - *p);
	const uint8_t *b = *p;
	// The three leading bytes must be present before the text is looked at. A missing terminator
	// is accepted, with the payload's end standing in for it, but a text over the limit makes the
	// command invalid.
	bool whole = left >= 3;
	std::string text;
	if (whole)
	{
		const uint8_t *t = b + 3;
		const uint8_t *stop = std::find(t, end, 0);
		whole = static_cast<std::size_t>(stop - t) <= HU_MAXSAYTEXT;
		if (whole)
			text.assign(reinterpret_cast<const char *>(t), static_cast<std::size_t>(stop - t));
		*p = stop == end ? end : stop + 1;
	}
	else
		*p = end;

	// *p has been moved past the command by now, so returning early here or below does not leave
	// the stream in the middle of it.
	if (playernum != serverplayer)
		return;
	// A broken command gets source -1, which InGame refuses, so the bytes of a short payload are
	// never read.
	const int8_t target = whole ? static_cast<int8_t>(b[0]) : 0;
	const uint8_t flags = whole ? b[1] : 0;
	const int32_t source = whole ? b[2] : -1;
	// The server's own slot may speak without being in the game (a dedicated server).
	const bool speaker = InGame(source) || (whole && source == serverplayer);
	if (!whole || !speaker || target < -1 || target > MAXPLAYERS || (target > 0 && !InGame(target - 1)))
	{
		CONS_Alert(ALERT_WARNING, "Illegal say command received: bad source %d or target %d\n", source, target);
		return;
	}
	// Codes from 0x80 up are the colours that the formatter puts in itself, so a message may not
	// bring its own.
	if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; }))
	{
		CONS_Alert(ALERT_WARNING, "Illegal say command received from %s containing invalid characters\n",
			NameOf(source));
		if (server)
			SendKick(source, KICK_MSG_CON_FAIL);
		return;
	}
	if (flags & HU_CSAY)
	{
		ShowCsay(text);
		return;
	}
	// FormatSayLine indexes players by consoleplayer, so without a valid one the line stops here.
	if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
		return;
	const std::string line = FormatSayLine(text, target, flags, source);
	if (line.empty())
		return;
	const bool shout = flags & HU_SHOUT;
	if (shout && cv_chatnotifications.value)
		StartSound("sysmsg");
	// A shout has its own sound above, so the ordinary one is turned off for it.
	HU_AddChatText(line.c_str(), cv_chatnotifications.value && !shout);
}

void HU_AddChatText(const char *text, bool playsound)
{
	if (playsound && cv_consolechat.value != 2)
		StartSound("radio");
	Append(chat_log, chat_nummsg_log, text, nullptr);
	Append(chat_mini, chat_nummsg_min, text, chat_timers);
	// On a dedicated server or a narrow screen there is no chat window, so the line is printed to
	// the console instead.
	if (dedicated || vid.width < 640)
		CONS_Printf("%s\n", text);
	else
		CON_LogMessage((std::string(text) + "\n").c_str());
}

// Typing ---------------------------------------------------------------------

void HU_SendChatLine()
{
	// Also true for an empty line, so nothing but blanks is never sent.
	if (std::all_of(w_chat.begin(), w_chat.end(), [](char c) { return c == ' '; }))
		return;
	std::string text;
	for (char c : w_chat)
		if (static_cast<uint8_t>(c) >= 32 && static_cast<uint8_t>(c) < 128)
			text += c;
	w_chat.clear();
	c_input = 0;

	int8_t target = 0;
	if (text.size() >= 5 && !strncasecmp(text.c_str(), "/pm", 3))
	{
		// With at least five characters in the text, the three read from here lie inside it or end
		// on its terminator.
		const char *digits = text.c_str() + 3;
		const bool two = std::isdigit(static_cast<unsigned char>(digits[0])) &&
			std::isdigit(static_cast<unsigned char>(digits[1]));
		// A blank must follow the number, whether it has one digit or two. "/pm12" alone is
		// refused, since its third character is the terminator.
		if ((two && digits[2] != ' ') || (!two && digits[1] != ' '))
		{
			HU_AddChatText("\x82NOTICE: \x80Invalid command format. Correct format is '/pm<player num> '.", false);
			return;
		}
		const int32_t number = std::atoi(std::string(digits, 3).c_str());
		if (number < 0 || number > 15 || !playeringame[number])
		{
			char notice[64];
			std::snprintf(notice, sizeof notice, "\x82NOTICE: \x80Player %d does not exist.", number);
			HU_AddChatText(notice, false);
			return;
		}
		// Removes the command, number and blank: "/pm3 hi" loses 5 characters and "/pm12 hi" loses
		// 6, leaving "hi". Player 3 becomes target 4.
		text.erase(0, two ? 6 : 5);
		target = static_cast<int8_t>(number + 1);
	}
	else if (text.empty())
		return;
	if (teamtalk)
		target = -1;
	// With cv_autoshout on, messages typed by the server or an administrator go out as shouts.
	const uint8_t flags = cv_autoshout.value && LocalAuthority() ? HU_SHOUT : 0;
	DoSayPacket(target, flags, static_cast<uint8_t>(consoleplayer), text.c_str());
}

bool HU_ChatWindowMode()
{
	return !dedicated && vid.width >= 640;
}

namespace
{
bool BoundTo(int32_t key, int32_t control)
{
	return std::find(std::begin(gamecontrol[0][control]), std::end(gamecontrol[0][control]), key) !=
		std::end(gamecontrol[0][control]);
}

bool BoundToAnyControl(int32_t key)
{
	for (int32_t control = 1; control < num_gamecontrols; control++)
		if (BoundTo(key, control))
			return true;
	return false;
}

void OpenChat(bool team)
{
	teamtalk = team;
	w_chat.clear();
	c_input = 0;
	chat_on = true;
	chat_scrollmedown = true;
	typelines = 1;
}

// The typed text stays in w_chat until OpenChat clears it.
void CloseChat()
{
	chat_on = false;
	c_input = 0;
	I_UpdateMouseGrab();
}

bool HasGlyph(const font_t *font, int32_t c)
{
	// The bounds come before the lookup: a font covers size characters from start on, and a null
	// entry is a character without a picture.
	return font && font->font && c >= font->start && c - font->start < font->size && font->font[c - font->start];
}

// A blank, or a character the chat's font draws: a small letter the font
// lacks is drawn as its capital, as the text drawer does.
bool Typeable(int32_t c)
{
	const font_t *font = HU_Font(0);
	return c == ' ' || HasGlyph(font, c) || HasGlyph(font, std::toupper(c));
}

bool OpenChatKey(int32_t key)
{
	if (BoundTo(key, gc_talk) || BoundTo(key, gc_teamtalk))
	{
		if (!netgame)
			return false;
		// In window mode a muted player may still open the chat, as the log can be read there and
		// the box shows the notice. On the console line there would be nothing to do.
		if (!HU_ChatWindowMode() && Muted())
			return false;
		OpenChat(BoundTo(key, gc_teamtalk) && G_GametypeHasTeams());
		return true;
	}
	return false;
}

void Insert(const char *text)
{
	const std::size_t length = std::strlen(text);
	// Text that would pass the limit is refused whole, not cut, so a long paste leaves the line as
	// it was.
	if (!length || w_chat.size() + length > HU_MAXSAYTEXT)
		return;
	w_chat.insert(std::min(c_input, w_chat.size()), text, length);
	c_input += length;
}
} // namespace

bool HU_ChatResponder(inputevent_t *ev)
{
	if (ev->type != ev_keydown)
		return false;
	const int32_t key = ev->data1;
	if (key >= 256 && !BoundToAnyControl(key))
		return false;
	if (!chat_on)
		return OpenChatKey(key);
	// Keys from 256 up can open the chat when bound to it, but are left to other handlers while it
	// is open.
	if (key >= 256)
		return false;

	const bool window = HU_ChatWindowMode();
	const bool muted = Muted();
	c_input = std::min(c_input, w_chat.size());
	switch (key)
	{
	// Modifiers are swallowed so that they do not reach the game's controls during typing.
	case KEY_LSHIFT:
	case KEY_RSHIFT:
	case KEY_LCTRL:
	case KEY_RCTRL:
	case KEY_LALT:
	case KEY_RALT: return true;
	case KEY_ESCAPE: CloseChat(); return true;
	case KEY_ENTER:
		if (!muted)
			HU_SendChatLine();
		CloseChat();
		chat_scrollmedown = true;
		return true;
	case KEY_UPARROW:
		if (window && chat_scroll > 0)
		{
			chat_scroll--;
			justscrolledup = true;
			// For four tics after a scroll, DrawLog does not pull the view back to the newest
			// line.
			chat_scrolltime = 4;
		}
		return true;
	case KEY_DOWNARROW:
		if (window && chat_scroll < chat_maxscroll)
		{
			chat_scroll++;
			justscrolleddown = true;
			chat_scrolltime = 4;
		}
		return true;
	case KEY_LEFTARROW:
		if (window && c_input > 0)
			c_input = ctrldown
				? static_cast<std::size_t>(
					  std::max<int32_t>(M_JumpWordReverse(w_chat.c_str(), static_cast<int32_t>(c_input)), 0))
				: c_input - 1;
		return true;
	case KEY_RIGHTARROW:
		if (window && c_input < w_chat.size())
			c_input = ctrldown
				? std::min(w_chat.size(),
					  c_input + static_cast<std::size_t>(std::max<int32_t>(M_JumpWord(w_chat.c_str() + c_input), 1)))
				: c_input + 1;
		return true;
	case KEY_BACKSPACE:
		if (!muted && c_input > 0)
			w_chat.erase(--c_input, 1);
		return true;
	case KEY_DEL:
		if (!muted && c_input < w_chat.size())
			w_chat.erase(c_input, 1);
		return true;
	default: break;
	}
	const int32_t c = CON_ShiftChar(key);
	// Checked after the shift has been applied, hence both cases of the letter.
	if (ctrldown && (c == 'v' || c == 'V'))
	{
		if (const char *paste = I_ClipboardPaste())
			Insert(paste);
		return true;
	}
	if (c >= 22 && c <= 126 && !muted && w_chat.size() < HU_MAXSAYTEXT && Typeable(c))
	{
		const char one[2] = {static_cast<char>(c), '\0'};
		Insert(one);
	}
	return true;
}

void HU_clearChatChars()
{
	w_chat.clear();
	chat_on = false;
	c_input = 0;
	I_UpdateMouseGrab();
}

void HU_TickChat()
{
	if (chat_on && chat_scrolltime > 0)
		chat_scrolltime--;
	if (!netgame)
		return;
	for (std::size_t i = 0; i < chat_nummsg_min; i++)
		if (chat_timers[i] > 0)
			chat_timers[i]--;
	// Only the oldest line is checked, so lines leave in order, at most one a tic, even if a later
	// one was given a shorter time.
	if (chat_nummsg_min && chat_timers[0] <= 0)
		DropOldestMini();
}

// Drawing ----------------------------------------------------------------------

namespace
{
constexpr uint32_t kChatSnap = V_SNAPTOBOTTOM | V_SNAPTOLEFT;
constexpr fixed16_t kHalf = FRACUNIT / 2;
constexpr int32_t kTint = 0x9F;

struct ChatLayout
{
	int32_t base, logbase, width, loglines;
};

ChatLayout Layout()
{
	// The box's base is 169 and the log's 157. The speedometer lifts them to 153 and 141, two
	// players to 69 and 57, and three or more to 85 and 73 with a smaller window.
	ChatLayout layout{chaty, chaty - 12, cv_chatwidth.value, cv_chatheight.value};
	if (r_splitscreen == 0 && cv_kartspeedometer.value)
	{
		layout.base -= 16;
		layout.logbase -= 16;
	}
	else if (r_splitscreen == 1)
	{
		layout.base -= 100;
		layout.logbase -= 100;
	}
	else if (r_splitscreen >= 2)
	{
		layout.base -= 84;
		layout.logbase -= 84;
		layout.width = std::max(layout.width / 2, 64);
		layout.loglines = std::max(layout.loglines / 2, 6);
	}
	return layout;
}

int32_t CountLines(const std::string &wrapped)
{
	return 1 + static_cast<int32_t>(std::count(wrapped.begin(), wrapped.end(), '\n'));
}

std::string Wrap(int32_t width, const char *text)
{
	char *wrapped = V_ScaledWordWrap(width * FRACUNIT, kHalf, FRACUNIT, FRACUNIT, 0, 0, text);
	std::string out = wrapped ? wrapped : text;
	// The wrapped text is a zone allocation, so it is copied into the string before it is freed.
	Z_Free(wrapped);
	return out;
}

// A line's wrapping, made once for each width it is drawn at.
const chatline_t &Wrapped(chatline_t &line, int32_t width)
{
	// Only the width is compared, so a line must be cleared when its text changes, as Append does;
	// otherwise the old wrapping would be drawn.
	if (line.wrapwidth != width)
	{
		line.wrapped = Wrap(width, line.text.c_str());
		line.wrapwidth = width;
		line.wrappedlines = CountLines(line.wrapped);
	}
	return line;
}

void DrawText(int32_t x, int32_t y, uint32_t flags, const char *text)
{
	V_DrawStringScaled(x * FRACUNIT, y * FRACUNIT, kHalf, FRACUNIT, FRACUNIT, flags, nullptr, 0, text);
}

int32_t TextWidth(const char *text)
{
	return V_StringScaledWidth(kHalf, FRACUNIT, FRACUNIT, 0, 0, text) / FRACUNIT;
}

void DrawConsoleLine()
{
	const int32_t scale = std::max<int32_t>(vid.dupx, 1);
	const std::string text = std::string(teamtalk ? "Say-Team: " : "Say: ") + w_chat;
	const std::size_t prompt = text.size() - w_chat.size();
	int32_t x = 0, y = 0;
	// Runs one past the last character, so that a cursor at the end of the text is drawn too.
	for (std::size_t i = 0; i <= text.size(); i++)
	{
		if (i == prompt + c_input && hu_tick <= 3)
			V_DrawCharacter(x, y + 2 * scale, '_' | V_NOSCALESTART, true);
		if (i == text.size())
			break;
		const uint8_t c = static_cast<uint8_t>(text[i]);
		if (c < 22)
			continue;
		V_DrawCharacter(x, y, static_cast<int32_t>(c) | V_NOSCALESTART, true);
		x += 8 * scale;
		if (x >= vid.width)
		{
			x = 0;
			y += 8 * scale;
		}
	}
}

void DrawChatBox(const ChatLayout &layout)
{
	std::string text;
	// The literal is split after the colour code because the C of "Chat" is a hex digit and would
	// be read as part of the escape.
	if (Muted())
		text = "\x86"
			   "Chat has been muted.";
	else
	{
		// Prompt, colour codes and cursor take at most 11 characters beyond the text, so the 32
		// spare bytes hold them and the terminator.
		char box[HU_MAXSAYTEXT + 32];
		std::snprintf(box, sizeof box, "%c%s %c%s%c%c", 0x80, teamtalk ? "Team: " : "Say: ", 0x80, w_chat.c_str(), 0x80,
			'_');
		text = box;
		// The underscore is the last character, so dropping it for part of the hu_tick cycle makes
		// the cursor blink.
		if (hu_tick >= 4)
			text.pop_back();
	}
	const std::string wrapped = Wrap(layout.width - 4, text.c_str());
	typelines = static_cast<int16_t>(CountLines(wrapped));
	// The box grows upwards from its base: with base 169, one row starts at y 162 and two at 156.
	const int32_t y = layout.base - 6 * typelines - 1;
	V_DrawFillConsoleMap(chatx, y, layout.width, typelines * 6, static_cast<int32_t>(kTint | kChatSnap));
	DrawText(chatx + 2, y + 1, kChatSnap, wrapped.c_str());
}

// Whether the "/pm" list shows player i for what was typed after "/pm".
bool PmListShows(const std::string &typed, int32_t i)
{
	if (typed.empty())
		return true;
	if (!std::isdigit(static_cast<unsigned char>(typed[0])) && !(typed.size() > 1 && typed[1] == ' '))
		return false;
	const int32_t number = std::atoi(typed.c_str());
	// Narrows the list as digits come in: "0" shows players 0 to 9, "00" player 0 alone, "1"
	// player 1 and those from 10 up, and "12" just player 12.
	if (number == 0 && typed.compare(0, 2, "00") != 0)
		return i <= 9;
	if (number == 1)
		return i == 1 || i >= 10;
	return i == number;
}

void DrawPmList(const ChatLayout &layout)
{
	if (Muted() || teamtalk || vid.width < 640 || strncasecmp(w_chat.c_str(), "/pm", 3))
		return;
	// The prefix has matched, so w_chat has at least three characters and substr cannot start past
	// its end.
	const std::string typed = w_chat.substr(3, 2);
	const int32_t x = chatx + layout.width + 2;
	int32_t y = layout.base - 7;
	bool any = false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || !PmListShows(typed, i))
			continue;
		char row[32];
		std::snprintf(row, sizeof row, "\x82%d\x80 - %.6s", i, player_names[i]);
		V_DrawFillConsoleMap(x, y, 48, 6, static_cast<int32_t>(kTint | kChatSnap));
		DrawText(x + 2, y, kChatSnap, row);
		y -= 6;
		any = true;
	}
	if (!any)
	{
		V_DrawFillConsoleMap(x, y, 48, 6, static_cast<int32_t>(kTint | kChatSnap));
		DrawText(x + 2, y, kChatSnap, "NO RESULT.");
	}
}

void DrawLog(const ChatLayout &layout)
{
	chat_scroll = std::min(chat_scroll, chat_maxscroll);
	const int32_t lineheight = 6;
	// The two scroll terms cancel out, so the window stays put while its contents move. With
	// logbase 157, one typed row and 8 log lines, the top is at 109.
	const int32_t top = layout.logbase + (typelines - 1 + chat_scroll + layout.loglines) * -lineheight +
		chat_scroll * lineheight;
	V_DrawFillConsoleMap(chatx, top, layout.width, layout.loglines * lineheight + 2,
		static_cast<int32_t>(kTint | kChatSnap));
	int32_t total = 0;
	// This pass also fills each line's wrapping for the current width, which the drawing loop
	// below relies on.
	for (std::size_t i = 0; i < chat_nummsg_log; i++)
		total += Wrapped(chat_log[i], layout.width - 4).wrappedlines;
	// The window shows loglines wrapped lines from chat_scroll on.
	int32_t row = 0;
	for (std::size_t i = 0; i < chat_nummsg_log; i++)
	{
		const chatline_t &line = chat_log[i];
		std::size_t from = 0;
		for (int32_t k = 0; k < line.wrappedlines; k++, row++)
		{
			const std::size_t to = line.wrapped.find('\n', from);
			const std::string part = line.wrapped.substr(from, to == std::string::npos ? std::string::npos : to - from);
			from = to == std::string::npos ? line.wrapped.size() : to + 1;
			// Rows are counted over all lines, so a wrapped line can be partly shown at either
			// edge. With scroll 5 and 8 lines, rows 5 to 12 appear.
			const int32_t shown = row - chat_scroll;
			if (shown >= 0 && shown < layout.loglines)
				DrawText(chatx + 2, top + 1 + shown * lineheight, kChatSnap, part.c_str());
		}
	}
	chat_maxscroll = std::max(total - layout.loglines, 0);
	// The slack of one row lets the view follow a new one-row message: if it stood at 12 and the
	// limit is now 13, it still counts as being at the bottom.
	const bool atbottom = chat_scroll >= chat_maxscroll - 1;
	if (!justscrolledup && !justscrolleddown && chat_scrolltime <= 0 && (atbottom || chat_scrollmedown))
	{
		chat_scroll = chat_maxscroll;
		chat_scrollmedown = false;
	}
	if (chat_scroll > 0)
		DrawText(chatx - 9, top - (justscrolledup ? 1 : 0), kChatSnap | V_YELLOWMAP, "\x1A");
	if (chat_scroll < chat_maxscroll)
		DrawText(chatx - 9, top + layout.loglines * lineheight - 6 + (justscrolleddown ? 1 : 0),
			kChatSnap | V_YELLOWMAP, "\x1B");
	// The flags nudge an arrow by one unit for a single frame after a key press.
	justscrolledup = justscrolleddown = false;
}
} // namespace

void HU_DrawMiniChat()
{
	// The mini list shows while nobody types, so the marks of the typing view are reset even if
	// nothing is drawn.
	typelines = 1;
	chat_scrolltime = 0;
	if (cv_consolechat.value != 0 || !HU_ChatWindowMode() || !netgame || !chat_nummsg_min)
		return;
	const ChatLayout layout = Layout();
	int32_t total = 0;
	for (std::size_t i = 0; i < chat_nummsg_min; i++)
		total += Wrapped(chat_mini[i], layout.width - 4).wrappedlines;
	// Starts high enough for all rows plus one spare: with base 169 and three rows, the first is
	// at y 145.
	int32_t y = layout.base - 6 * (total + 1);
	for (std::size_t i = 0; i < chat_nummsg_min; i++)
	{
		const chatline_t &line = chat_mini[i];
		const int32_t t = chat_timers[i];
		// A line fades over its last tics: 9 left gives alpha level 0, 4 gives 5 and 0 gives 9.
		const uint32_t fade = t <= 9 ? static_cast<uint32_t>(std::clamp(9 - t, 0, 9)) << V_ALPHASHIFT : 0;
		if (cv_chatbacktint.value)
		{
			int32_t width = TextWidth(line.wrapped.c_str());
			if (vid.width >= 640)
				width /= 2;
			V_DrawFillConsoleMap(chatx, y, width + 4, 6 * line.wrappedlines,
				static_cast<int32_t>(kTint | kChatSnap | fade));
		}
		DrawText(chatx + 2, y, kChatSnap | fade, line.wrapped.c_str());
		y += 6 * line.wrappedlines;
	}
}

void HU_DrawChat()
{
	if (!HU_ChatWindowMode())
	{
		DrawConsoleLine();
		return;
	}
	const ChatLayout layout = Layout();
	DrawChatBox(layout);
	DrawPmList(layout);
	DrawLog(layout);
}

void HU_RegisterChatCommands()
{
	// The net command is registered on each start, ahead of the check that skips the console
	// commands when they already exist.
	RegisterNetXCmd(XD_SAY, Got_Saycmd);
	if (COM_CommandExists("say"))
		return; // registered by an earlier start in the same process
	COM_AddCommand("say", Command_Say_f);
	COM_AddCommand("sayto", Command_Sayto_f);
	COM_AddCommand("sayteam", Command_Sayteam_f);
	COM_AddCommand("csay", Command_CSay_f);
	COM_AddCommand("shout", Command_Shout_f);
}

// Puts back the starting state of both lists, the typed line and the scrolling, so that no count
// or timer outlives the lines it belongs to.
void HU_ResetChat()
{
	for (chatline_t &line : chat_log)
		ClearLine(line);
	for (chatline_t &line : chat_mini)
		ClearLine(line);
	std::fill(std::begin(chat_timers), std::end(chat_timers), 0);
	chat_nummsg_log = chat_nummsg_min = 0;
	w_chat.clear();
	c_input = 0;
	chat_on = teamtalk = false;
	chat_scroll = chat_maxscroll = chat_scrolltime = 0;
	typelines = 1;
	chat_scrollmedown = justscrolledup = justscrolleddown = false;
}
