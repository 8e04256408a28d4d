// The rank of a Grand Prix: what the humans earned over a cup against what
// they could have, and the grade E to S it comes to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/g_grandprix.h"

// gpRank_t::Init: set up at the first level start of a cup.
void K_InitGrandPrixRank(gpRank_t *rank);
// gpRank_t::Update: records the round just played.
void K_UpdateGPRank(gpRank_t *rank);
// gpRank_t::Rejigger: moves the totals when the game flow replaces a level of the cup.
void K_RejiggerGPRankData(gpRank_t *rank, uint16_t removedmap, uint16_t removedgametype, uint16_t addedmap,
	uint16_t addedgametype);
// The grade 0 (E) to 5 (S); stores the score terms in the record.
uint8_t K_CalculateGPGrade(gpRank_t *rank);
// The skin colour of a grade; 0 outside 0-5.
uint16_t K_GetGradeColor(int32_t grade);
// The letter of a grade; '?' outside 0-5.
char K_GetGradeChar(int32_t grade);

// Prison capsules and UFOs among the things of a map's TEXTMAP text. Things
// whose block is broken or whose type is not a number in 0-65535 are skipped;
// text cut short inside a block ends the count there.
uint32_t K_CountCapsulesInTextmap(const char *text, std::size_t length);
// The capsules of map number map (0-based); 0 for a map that cannot be read.
uint32_t K_CountCapsulesInMap(int16_t map);
