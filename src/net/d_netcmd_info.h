// The commands that report on the running game and the loaded content: the map and its digest, the archives, the
// gametype, the build, scores and time, and the arithmetic evaluator.
#pragma once

#include <cstdint>

// What the information commands reach above the network layer; installed at start-up.
struct infohooks_t
{
	// The script interpreter's arithmetic: the text's value in 16.16.
	int32_t (*eval_math)(const char *text);
};
extern infohooks_t infohooks;

// The source revision the build was configured from ("" when unknown), and its
// first 8 hex digits as 4 bytes, as the server information carries it (zeros
// for what is not a hex digit or missing).
const char *D_BuildRevision();
void D_BuildRevisionBytes(uint8_t out[4]);

// The information commands, which the server's registration lists in its order: "showmap" and "mapmd5" (the level
// and its digest), "listwad", "listmapthings", "cxdiag" (the unlock data's linter) and "listunusedsprites" (the
// loaded content), "gametype", "version", "mod_details", "isgamemodified", "showscores", "showtime" and "eval" (the
// scripts' arithmetic).
void Command_Showmap_f();
void Command_Mapmd5_f();
void Command_ListWADS_f();
void Command_ListDoomednums_f();
void Command_cxdiag_f();
void Command_ListUnusedSprites_f();
void Command_ShowGametype_f();
void Command_Version_f();
void Command_ModDetails_f();
void Command_Isgamemodified_f();
void Command_ShowScores_f();
void Command_ShowTime_f();
void Command_Eval();
