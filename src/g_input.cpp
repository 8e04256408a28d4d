#include "g_input.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "command.h"
#include "console.h"

int32_t gamecontrol[MAXSPLITSCREENPLAYERS][num_gamecontrols][MAXINPUTMAPPING];
int32_t gamecontroldefault[num_gamecontrols][MAXINPUTMAPPING];

const char *const gamecontrolname[num_gamecontrols] = {"null", "up", "down", "left", "right", "a", "b", "c", "x", "y",
	"z", "l", "r", "start", "abc", "luaa", "luab", "luac", "console", "talk", "teamtalk", "rankings", "screenshot",
	"startmovie", "startlossless"};

// Stand-in: the real defaults bind the keyboard and the gamepad; none are bound yet.
void G_DefineDefaultControls()
{
	std::memset(gamecontroldefault, 0, sizeof gamecontroldefault);
}

void G_ClearAllControlKeys()
{
	std::memset(gamecontrol, 0, sizeof gamecontrol);
}

void G_ApplyControlScheme(int32_t player, const int32_t (*scheme)[MAXINPUTMAPPING])
{
	if (player < 0 || player >= MAXSPLITSCREENPLAYERS)
		return;
	std::memcpy(gamecontrol[player], scheme, sizeof gamecontrol[player]);
}

// Stand-in: the real one names keys from the key-name table ("ENTER",
// "Wheel Up"...); only printable characters and the space have names yet.
const char *G_KeynumToString(int32_t keynum)
{
	static char text[16];
	if (keynum > 32 && keynum <= 122 && keynum != 96)
	{
		text[0] = static_cast<char>(keynum);
		text[1] = '\0';
	}
	else if (keynum == 32)
		return "SPACE";
	else
		std::snprintf(text, sizeof text, "KEY%d", keynum);
	return text;
}

// Stand-in: reads back what G_KeynumToString writes.
int32_t G_KeyStringToNum(const char *text)
{
	if (text[0] && !text[1])
		return static_cast<unsigned char>(text[0]);
	if (!strcasecmp(text, "SPACE"))
		return 32;
	if (!strncasecmp(text, "KEY", 3))
		return std::atoi(text + 3);
	return 0;
}

bool G_SaveKeySetting(std::FILE *f)
{
	static const char *const words[MAXSPLITSCREENPLAYERS] = {"setcontrol", "setcontrol2", "setcontrol3", "setcontrol4"};
	bool ok = true;
	for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		for (int32_t c = 1; c < num_gamecontrols; c++)
		{
			const int32_t *keys = gamecontrol[p][c];
			ok &= std::fprintf(f, "%s \"%s\" \"%s\"", words[p], gamecontrolname[c], G_KeynumToString(keys[0])) > 0;
			for (int32_t k = 1; k < MAXINPUTMAPPING && keys[k]; k++)
				ok &= std::fprintf(f, " \"%s\"", G_KeynumToString(keys[k])) > 0;
			ok &= std::fputc('\n', f) != EOF;
		}
	return ok;
}

// Stand-in: the real commands also check the key names against the key table
// and print their usage; this one binds the named control of one player.
static void set_control(int32_t player)
{
	if (COM_Argc() < 3)
		return;
	for (int32_t c = 1; c < num_gamecontrols; c++)
	{
		if (strcasecmp(COM_Argv(1), gamecontrolname[c]))
			continue;
		for (int32_t k = 0; k < MAXINPUTMAPPING; k++)
			gamecontrol[player][c][k] = static_cast<size_t>(k + 2) < COM_Argc() ? G_KeyStringToNum(COM_Argv(k + 2)) : 0;
		return;
	}
	CONS_Printf("Control '%s' unknown\n", COM_Argv(1));
}

static void Command_Setcontrol_f() { set_control(0); }
static void Command_Setcontrol2_f() { set_control(1); }
static void Command_Setcontrol3_f() { set_control(2); }
static void Command_Setcontrol4_f() { set_control(3); }

void G_RegisterControlCommands()
{
	COM_AddCommand("setcontrol", Command_Setcontrol_f);
	COM_AddCommand("setcontrol2", Command_Setcontrol2_f);
	COM_AddCommand("setcontrol3", Command_Setcontrol3_f);
	COM_AddCommand("setcontrol4", Command_Setcontrol4_f);
}

// Stand-in: the real ones stop each player's gamepad rumble when it is switched off.
void rumble_off_handle() {}
void rumble_off_handle2() {}
void rumble_off_handle3() {}
void rumble_off_handle4() {}
