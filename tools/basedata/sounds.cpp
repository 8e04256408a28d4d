/*
 * Turns the text table of effects into rows and a row into the bytes of its lump. ParseEffectTable
 * drops comments and blank lines and passes what is left to ParseRow, whose std::invalid_argument
 * it rethrows as std::runtime_error with the line number in front. EffectLump checks nothing
 * itself and relies on the limits that ParseRow has enforced.
 */
#include "basedata/sounds.h"

#include <sstream>
#include <stdexcept>

namespace basedata
{

namespace
{

using yrvo::fixtures::EffectVoice;

EffectVoice::Wave WaveNamed(const std::string &name)
{
	if (name == "tone")
		return EffectVoice::Wave::kTone;
	if (name == "sweep")
		return EffectVoice::Wave::kSweep;
	if (name == "noise")
		return EffectVoice::Wave::kNoise;
	throw std::invalid_argument("unknown wave \"" + name + "\"");
}

EffectVoice::Envelope EnvelopeNamed(const std::string &name)
{
	if (name == "flat")
		return EffectVoice::Envelope::kFlat;
	if (name == "decay")
		return EffectVoice::Envelope::kDecay;
	if (name == "pluck")
		return EffectVoice::Envelope::kPluck;
	if (name == "swell")
		return EffectVoice::Envelope::kSwell;
	throw std::invalid_argument("unknown envelope \"" + name + "\"");
}

EffectRow ParseRow(const std::string &line)
{
	std::istringstream words(line);
	EffectRow row;
	std::string format, wave, envelope;
	// Extraction stops at the first word that doesn't convert, so a word in a number's place
	// reports the same error as a missing field.
	if (!(words >> row.name >> format >> row.rate >> row.milliseconds >> wave >> row.voice.start_hz >>
			row.voice.end_hz >> envelope))
		throw std::invalid_argument("a row has eight fields");
	std::string extra;
	if (words >> extra)
		throw std::invalid_argument("more than eight fields");
	if (row.name.empty() || row.name.size() > 6)
		throw std::invalid_argument("a name has one to six characters (the lump adds \"DS\")");
	if (format != "dmx" && format != "wave")
		throw std::invalid_argument("unknown format \"" + format + "\"");
	row.dmx = format == "dmx";
	// EffectLump narrows a DMX rate to 16 bits, where 65536 would become 0; a WAVE file keeps all
	// 32.
	if (row.rate == 0 || (row.dmx && row.rate > 65535))
		throw std::invalid_argument("rate out of range");
	row.voice.wave = WaveNamed(wave);
	row.voice.envelope = EnvelopeNamed(envelope);
	// frames() needs rate and milliseconds, already read: 11025 Hz for 1 ms gives 11 frames, for 0
	// ms none.
	if (row.frames() < 2)
		throw std::invalid_argument("too short");
	return row;
}

} // namespace

std::vector<EffectRow> ParseEffectTable(const std::string &text)
{
	std::vector<EffectRow> rows;
	std::istringstream lines(text);
	std::string line;
	// Skipped lines count too, so the number matches the one an editor shows.
	for (int number = 1; std::getline(lines, line); number++)
	{
		const std::size_t comment = line.find('#');
		if (comment != std::string::npos)
			line.erase(comment);
		if (line.find_first_not_of(" \t\r") == std::string::npos)
			continue;
		try
		{
			rows.push_back(ParseRow(line));
		}
		catch (const std::invalid_argument &error)
		{
			throw std::runtime_error("effects table line " + std::to_string(number) + ": " + error.what());
		}
	}
	return rows;
}

yrvo::fixtures::Bytes EffectLump(const EffectRow &row, uint32_t seed)
{
	using namespace yrvo::fixtures;
	const std::vector<float> amplitudes = Synthesize(row.voice, row.rate, row.frames(), seed);
	if (row.dmx)
		return DmxSound(static_cast<uint16_t>(row.rate), ToUnsigned8(amplitudes));
	return WaveFile({1, 1, row.rate, 16}, Pcm16(ToSigned16(amplitudes)));
}

} // namespace basedata
