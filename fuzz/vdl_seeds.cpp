// Writes the seed corpus of the definition-file target into the folder given:
// small definition texts that reach the object, frame, colour and header readers.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char **argv)
{
	// argc counts the program's own name, so exactly one argument, the folder, is accepted;
	// otherwise the exit code is 2.
	if (argc != 2)
		return 2;
	const std::filesystem::path folder = argv[1];
	// Creates missing parents as well and accepts a folder that already exists.
	std::filesystem::create_directories(folder);
	// Raw strings keep backslashes as typed, so \41 reaches the file as three characters. Some
	// lines are broken on purpose, such as "= 5" without a key. The headers text ends in a lone
	// backslash with no newline after it. In the objects text FREESLOT comes first, since the
	// blocks below use the names it lists.
	const std::vector<std::pair<const char *, const char *>> seeds = {
		{"colours.vdl", R"VDL(SKINCOLOR SKINCOLOR_FOO
NAME = Pink
RAMP = 1,2,3,4
INVCOLOR = SKINCOLOR_WHITE
INVSHADE = -3

SOUND SFX_FOO
CAPTION = \41\\ ^1 caret
SINGULAR = 1
= 5
FLAGS =

LIGHT 5
TYPE = 3
DYNAMICRADIUS = 2.5

SPRITE2 0
CUP SUNNY_BEACH
)VDL"},
		{"headers.vdl", R"VDL(LEVEL MAP01
LEVELNAME = Test

WEATHER PRECIP_RAIN
TYPE = MT_NULL

EMBLEM 1
THING 0
DUNVESTO
   
HELLO \)VDL"},
		{"objects.vdl", R"VDL(QUELVARINE 2

FREESLOT
MT_FOO
S_FOO_1
SPR_FOOB
SKINCOLOR_FOO
SFX_FOO
TOL_FOO

THING MT_FOO
SPEED = 8*FRACUNIT
FLAGS = MF_SOLID|MF_SHOOTABLE
SPAWNSTATE = S_FOO_1

FRAME S_FOO_1
SPRITENAME = FOOB
SPRITEFRAME = A|FF_FULLBRIGHT
DURATION = -1
NEXT = S_FOO_1
ACTION A_Look
)VDL"},
		{"levels.vdl", R"VDL(LEVEL MAP01
LEVELNAME = Green Hills
ACT = 1
TYPEOFLEVEL = Race,Battle,NOSUCH
MUSIC = A,B,C,D
LAPSPERSECTION = 0
GRAVITY = 1e30
LIGHTANGLE = 45.5
ENCORELIGHTCONTRAST = 300
FOLLOWERS = PAL,DEFAULT
DESTROYOBJECTSFORCHALLENGES = MT_NULL,1,2,3
LUA.Opt = Value
LUA.9 = bad
LOBBYSIZE = DUEL
NUMLAPS= 5

LEVEL ../MAP02

CUP RING
MONITOR = Z
LEVELLIST = MAP01,MAP02,/,a,b,c
BONUSGAME = x,/
SPECIALSTAGE = /
ALTPODIUM = POD
EMERALDNUM = 15

GAMETYPE Capture Flag
RULES = 3
BOTS yes
GAMESPEED = hard
TYPEOFLEVEL = race
IDENTIFIER = ctf

MAINCFG
GAMEDATA = mine.dat
TITLEMAP = MAP01
INTROTOPLAY = 200
TITLEPICSMODE = NONE
EXECCFG = x.cfg
CLEARLEVELS = yes
)VDL"},
	};
	// Binary mode keeps the line ends as they are in the strings on every platform.
	for (const auto &[name, text] : seeds)
		std::ofstream(folder / name, std::ios::binary) << text;
	return 0;
}
