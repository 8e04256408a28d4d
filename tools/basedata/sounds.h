// The sound effects of the base data set, synthesised from the table in
// data/sounds/effects.txt into the lumps of sounds.pk3.
#pragma once

#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/sound_builder.h"

namespace basedata
{

struct EffectRow
{
	std::string name; // without the "DS" of its lump
	bool dmx = true;  // else a 16-bit WAVE file
	uint32_t rate = 11025;
	uint32_t milliseconds = 0;
	yrvo::fixtures::EffectVoice voice;

	uint32_t frames() const { return static_cast<uint32_t>(uint64_t{rate} * milliseconds / 1000); }
};

// The rows of the table's text; a malformed row throws with its line number.
std::vector<EffectRow> ParseEffectTable(const std::string &text);
// The lump of one row: a DMX sound or a WAVE file.
yrvo::fixtures::Bytes EffectLump(const EffectRow &row, uint32_t seed);

} // namespace basedata
