// Music definitions: per-song titles, authors, volumes and flags read from the
// MUSICDEF lumps of the loaded archives, and the song credit they give.
#pragma once

#include <cstdint>
#include <string>

#include "math/m_fixed.h"

constexpr int kMusicDefTracks = 3;
constexpr std::size_t kMusicDefNameLength = 6;

struct songdef_t
{
	char name[kMusicDefTracks][kMusicDefNameLength + 1] = {}; // lower case, without the "O_"
	uint32_t hash[kMusicDefTracks] = {};
	int32_t oneshot[kMusicDefTracks] = {}; // written with a leading backslash
	uint8_t numtracks = 0;
	std::string title; // empty: none given
	std::string author;
	std::string source;
	std::string composers;
	int32_t volume = 100;
	int32_t debug_volume = 0; // set by the "musicdef" command; wins when not 0
	int32_t important = 0;
	int32_t contentidunsafe = 0;
	songdef_t *next = nullptr;
	// The sound test's records (audio/s_soundtest).
	uint8_t seq_id = 0;       // the sequence that holds it
	uint16_t seq_map = 32760; // the map (0-based) that brought it in; 32760 for none
	uint8_t seq_altref = 0;   // 0-2 level music, 3-5 encore music (3 + entry), 255 associated music
	songdef_t *seq_next = nullptr;
	uint64_t shuffle_key = 0; // 0: not drawn this pass; all ones: locked this pass; else the draw plus 1
	songdef_t *shuffle_next = nullptr;
};

// Newest first.
extern songdef_t *musicdefstart;

// The credit text of the current song; empty for none.
extern std::string g_realsongcredit;

// The song credit strip the heads-up display animates in and out.
struct songcredit_t
{
	std::string text;
	uint16_t anim = 0; // tics left of the slide-in
	uint8_t trans = 0; // fade level 0-10, 10 hidden
	fixed16_t x = 0;
	fixed16_t old_x = 0; // x at the previous tic
};
extern songcredit_t cursongcredit;

// The hash of a song name: its first six characters, case ignored.
uint32_t S_MusicDefHash(const char *name);

// Reads the MUSICDEF lumps of every loaded archive, then builds the sound
// test's list.
void S_InitMusicDefs();
// Reads every MUSICDEF lump of one archive, in lump order.
void S_LoadMusicDefs(uint16_t wadnum);
// Reads one lump's text; the archive and lump names only label the messages.
void S_ParseMusicDefs(const char *text, std::size_t length, const char *wadname, const char *lumpname);
// The definition holding a song name, and which of its names it is; null and
// track 0 for an empty name or one no definition holds.
songdef_t *S_FindMusicDef(const char *name, int *track);

// Builds the credit text of the current song.
void S_LoadMusicCredit();
void S_UnloadMusicCredit();
// Starts showing the credit text when song credits are on.
void S_ShowMusicCredit();
void S_StopMusicCredit();

// Forgets every definition and credit.
void S_ResetMusicDefs();
