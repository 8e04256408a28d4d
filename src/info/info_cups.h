// The cups definition files describe, and the cups the progress file remembers.
#pragma once

#include <cstdint>

struct unloaded_skin_t;

// A cup: a named series of maps played as one grand prix.
constexpr int32_t CUPCACHE_MAX = 9;
// The best result of a cup at one Grand Prix difficulty.
struct cupwindata_t
{
	uint8_t best_placement; // 0: none
	int32_t best_grade;
	int32_t got_emerald;
	uint8_t best_skin;                   // character number; 255 when none is loaded
	unloaded_skin_t *best_skin_unloaded; // the remembered character, when not loaded
};
struct cupheader_t
{
	uint16_t id;
	uint8_t monitor;
	char name[17];
	uint32_t namehash;
	char realname[16];
	char icon[9];
	char *levellist[5];
	char *bonusgame[2];
	char *specialstage;
	char *altpodium;
	uint16_t cachedlevels[CUPCACHE_MAX];
	uint8_t numlevels;
	uint8_t numbonus;
	uint8_t emeraldnum;
	int32_t playcredits;
	uint16_t lockcache;
	cupwindata_t windata[4];
	cupheader_t *next;
};
// The loaded cups in definition order.
extern cupheader_t *kartcupheaders;
extern uint16_t numkartcupheaders;
extern uint16_t basenumkartcupheaders;
// A cup the saved progress knows but no loaded file defines.
struct unloaded_cupheader_t
{
	char name[17];
	uint32_t namehash;
	cupwindata_t windata[4];
	unloaded_cupheader_t *next;
};
extern unloaded_cupheader_t *unloadedcupheaders;
// Every cup and every cup the progress file remembered freed, as at start-up.
void G_ResetCups();
// Frees every cup the progress file remembered.
void G_FreeUnloadedCups();
