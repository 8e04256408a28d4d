/*
 * Parses TERRAIN lumps into tables of splashes, footsteps, overlays, terrains and texture
 * bindings, and applies the resulting terrain to objects. K_InitTerrain adds the lumps of one
 * archive to what earlier ones left, and K_ResetTerrain empties everything. A terrain refers to
 * its splash, footstep and overlay by table index, and a binding refers to its terrain the same
 * way, so a definition has to be read before anything that names it. Textures and flats carry a
 * terrain pointer, which K_UpdateMobjTerrain copies from the flat to the object.
 * K_SetDefaultFriction and K_ProcessTerrainEffect then work from that pointer alone, so it must be
 * up to date before they run.
 */
#include "kart/k_terrain.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "console/console.h"
#include "console/con_hold.h"
#include "core/calltrace.h"
#include "core/m_misc.h"
#include "core/m_tokenizer.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_rules.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "resources/dehacked.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// A table of definitions whose records never move once made: they live in
// fixed chunks, so textures, flats and objects may keep pointers to them while
// later archives add more. A hash index finds, for a hash and a test, the
// first record in table order that passes, as a walk over the table would.
template <typename T>
class DefTable
{
public:
	std::size_t Size() const { return count_; }

	T &operator[](std::size_t index) { return chunks_[index / kChunk][index % kChunk]; }

	// A new zero-filled record under the hash, at the end of the table.
	T &Append(uint32_t hash)
	{
		// Growing adds a chunk and moves only the vector's owning pointers, not the records, which
		// is what keeps addresses handed out earlier valid. Record 256 opens the second chunk and
		// is found at chunk 1, slot 0.
		if (count_ % kChunk == 0)
			chunks_.push_back(std::make_unique<T[]>(kChunk));
		const uint32_t index = static_cast<uint32_t>(count_++);
		hashes_.push_back(hash);
		next_.push_back(kNone);
		// The index grows once there are more records than buckets: the first record makes 64
		// buckets and the 65th makes 128. Rehash links every record, the new one included, so Link
		// must not run as well or the record would be chained to itself.
		if (count_ > head_.size())
			Rehash(std::max<std::size_t>(64, head_.size() * 2));
		else
			Link(index);
		return (*this)[index];
	}

	template <typename Match>
	T *Find(uint32_t hash, Match &&match)
	{
		if (head_.empty())
			return nullptr;
		// The stored hash is compared first because a bucket holds different hashes, and match
		// runs only on equal ones. Chains follow table order, so of several records that pass, the
		// earliest wins.
		for (uint32_t i = head_[hash & mask_]; i != kNone; i = next_[i])
			if (hashes_[i] == hash && match((*this)[i]))
				return &(*this)[i];
		return nullptr;
	}

	std::size_t IndexOf(const T *record) const
	{
		// std::less gives a total order even for pointers into different arrays, where the
		// built-in comparison promises none. That lets a record be tested against each chunk in
		// turn; a pointer from outside the table yields TERRAIN_NONE.
		const std::less<const T *> before;
		for (std::size_t c = 0; c < chunks_.size(); c++)
		{
			const T *first = chunks_[c].get();
			if (!before(record, first) && before(record, first + kChunk))
				return c * kChunk + static_cast<std::size_t>(record - first);
		}
		return TERRAIN_NONE;
	}

	// Frees the chunks, so a pointer into the table is good only until this call. mask_ may stay
	// as it is: Find stops at the empty head_, and the next Append rebuilds the index and the mask
	// with it.
	void Clear()
	{
		chunks_.clear();
		hashes_.clear();
		next_.clear();
		head_.clear();
		tail_.clear();
		count_ = 0;
	}

private:
	static constexpr std::size_t kChunk = 256;
	static constexpr uint32_t kNone = UINT32_MAX;

	// Adds a record at the end of its chain, keeping chains in table order.
	void Link(uint32_t index)
	{
		const uint32_t bucket = hashes_[index] & mask_;
		if (head_[bucket] == kNone)
			head_[bucket] = index;
		else
			next_[tail_[bucket]] = index;
		// The tail of each chain is remembered so that adding at the end takes one step however
		// long the chain is.
		tail_[bucket] = index;
	}

	void Rehash(std::size_t buckets)
	{
		head_.assign(buckets, kNone);
		tail_.assign(buckets, kNone);
		// Masking picks a bucket only when the bucket count is a power of two, which starting at
		// 64 and doubling ensures. With 64 buckets the mask is 63.
		mask_ = static_cast<uint32_t>(buckets - 1);
		std::fill(next_.begin(), next_.end(), kNone);
		for (uint32_t i = 0; i < count_; i++)
			Link(i);
	}

	std::vector<std::unique_ptr<T[]>> chunks_;
	std::vector<uint32_t> hashes_;
	std::vector<uint32_t> next_;
	std::vector<uint32_t> head_;
	std::vector<uint32_t> tail_;
	uint32_t mask_ = 0;
	std::size_t count_ = 0;
};

DefTable<splashdef_t> splashDefs;
DefTable<footstepdef_t> footstepDefs;
DefTable<overlaydef_t> overlayDefs;
DefTable<terraindef_t> terrainDefs;
DefTable<floordef_t> terrainFloorDefs;

// Defaults are kept as indexes, with TERRAIN_NONE for unset. They mean something only for the
// present contents of the tables, so they have to be reset whenever those are cleared.
std::size_t defaultTerrain = TERRAIN_NONE;
std::size_t defaultOffroadFootstep = TERRAIN_NONE;

// 62720 in fixed point, about 0.957: the share of its speed an object keeps on plain ground.
constexpr fixed16_t kBaseFriction = 0xF500;

// Hashes no more characters than ByName compares. Names that agree in their first 32 characters
// therefore count as one name, whatever follows.
uint32_t NameHash(const char *name)
{
	return quickncasehash(name, TERRAIN_NAME_LENGTH);
}

uint32_t TextureHash(const char *name)
{
	return quickncasehash(name, TERRAIN_TEXTURE_LENGTH);
}

// The record of that exact name (32 characters, case counts), or null.
template <typename T>
T *ByName(DefTable<T> &table, const char *name)
{
	if (!name)
		return nullptr;
	return table.Find(NameHash(name),
		[name](const T &def) { return std::strncmp(def.name, name, TERRAIN_NAME_LENGTH) == 0; });
}

// Relies on TERRAIN_NONE lying outside every table, so an unset reference comes back as null
// without a test of its own.
template <typename T>
T *ByIndex(DefTable<T> &table, std::size_t index)
{
	return index < table.Size() ? &table[index] : nullptr;
}

template <typename T>
std::size_t IndexOfName(DefTable<T> &table, const char *name)
{
	const T *def = ByName(table, name);
	return def ? table.IndexOf(def) : TERRAIN_NONE;
}

// ----------------------------------------------------------------- values

// A float already multiplied by 65536, truncated; beyond the fixed-point
// range it stops at the range's ends.
fixed16_t SaturatedFixed(float scaled)
{
	// 2147483520 is the largest float below 2 to the 31st, as INT32_MAX itself has no exact float.
	// Converting an out-of-range float to an integer is undefined, hence the tests before the
	// cast. NaN would pass both of them, so callers must sort it out first.
	if (scaled >= 2147483520.0f)
		return INT32_MAX;
	if (scaled <= -2147483648.0f)
		return INT32_MIN;
	return static_cast<fixed16_t>(scaled);
}

// A decimal number in fixed point (single precision, truncated, saturated);
// false for text that reads as "nan", which leaves the field as it was.
bool ReadDecimal(const char *value, fixed16_t &out)
{
	// Text that is no number reads as 0 and is stored as such; "0.5" becomes 32768.
	const float number = std::strtof(value, nullptr);
	if (std::isnan(number))
		return false;
	out = SaturatedFixed(number * 65536.0f);
	return true;
}

bool ReadDegrees(const char *value, binangle_t &out)
{
	const float number = std::strtof(value, nullptr);
	if (std::isnan(number))
		return false;
	out = FloatToAngle(number);
	return true;
}

// A spring's strength from its power p: 1.6 to the p times 15.625 (p 1 gives
// 25.0, p 2 gives 40.0), and none for p 0.
bool ReadSpringPower(const char *value, fixed16_t &out)
{
	const float power = std::strtof(value, nullptr);
	if (std::isnan(power))
		return false;
	// Power 0 needs its own case, because the formula would give 15.625 rather than no spring at
	// all. Negative powers still give a weak spring, and power 3 gives 64.0.
	if (power == 0.0f)
	{
		out = 0;
		return true;
	}
	const float strength = static_cast<float>(std::pow(1.6, static_cast<double>(power)) * 15.625);
	out = SaturatedFixed(strength * 65536.0f);
	return true;
}

// A whole number as atoi reads it, kept within 32 bits.
int32_t ReadWhole(const char *value)
{
	// strtoll already stops at the ends of 64 bits, so an overlong number ends up at the nearer
	// 32-bit limit instead of wrapping.
	const long long number = std::strtoll(value, nullptr, 10);
	return static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

// Sets or clears bit on "true" or "false"; any other value leaves it.
void FlagBoolean(uint32_t &flags, uint32_t bit, const char *value)
{
	if (strcasecmp(value, "true") == 0)
		flags |= bit;
	else if (strcasecmp(value, "false") == 0)
		flags &= ~bit;
}

// Keywords are matched without regard to case; most keys differ already in
// their first letter.
bool Is(const char *key, const char *name)
{
	const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
	return lower(key[0]) == lower(name[0]) && strcasecmp(key, name) == 0;
}

// ----------------------------------------------------------------- block parameters

void ParseSplashParameter(std::size_t index, const char *key, const char *value)
{
	// A key that matches nothing is passed over without a message. Its value has already been read
	// by ParseBlock, so the pairs after it stay in step.
	splashdef_t &splash = splashDefs[index];
	if (Is(key, "mobjType"))
		splash.mobjType = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "sfx"))
		splash.sfx = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "scale"))
		ReadDecimal(value, splash.scale);
	else if (Is(key, "color"))
		splash.color = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "pushH"))
		ReadDecimal(value, splash.pushH);
	else if (Is(key, "pushV"))
		ReadDecimal(value, splash.pushV);
	else if (Is(key, "spread"))
		ReadDecimal(value, splash.spread);
	else if (Is(key, "cone"))
		ReadDegrees(value, splash.cone);
	else if (Is(key, "numParticles"))
		splash.numParticles = static_cast<uint8_t>(ReadWhole(value));
}

// Works as the splash keys do, but also takes the timing keys and the speed threshold, which only
// footsteps have.
void ParseFootstepParameter(std::size_t index, const char *key, const char *value)
{
	footstepdef_t &footstep = footstepDefs[index];
	if (Is(key, "mobjType"))
		footstep.mobjType = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "sfx"))
		footstep.sfx = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "scale"))
		ReadDecimal(value, footstep.scale);
	else if (Is(key, "color"))
		footstep.color = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "pushH"))
		ReadDecimal(value, footstep.pushH);
	else if (Is(key, "pushV"))
		ReadDecimal(value, footstep.pushV);
	else if (Is(key, "spread"))
		ReadDecimal(value, footstep.spread);
	else if (Is(key, "cone"))
		ReadDegrees(value, footstep.cone);
	else if (Is(key, "sfxFreq"))
		footstep.sfxFreq = ReadWhole(value);
	else if (Is(key, "frequency"))
		footstep.frequency = ReadWhole(value);
	else if (Is(key, "requiredSpeed"))
		ReadDecimal(value, footstep.requiredSpeed);
}

void ParseOverlayParameter(std::size_t index, const char *key, const char *value)
{
	overlaydef_t &overlay = overlayDefs[index];
	if (Is(key, "stillState"))
		overlay.stillState = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "movingState"))
		overlay.movingState = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "scale"))
		ReadDecimal(value, overlay.scale);
	else if (Is(key, "color"))
		overlay.color = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "speed"))
		ReadDecimal(value, overlay.speed);
}

// The three references are looked up while the key is being read. A name not defined by then
// stores TERRAIN_NONE, replacing any earlier reference, so splashes, footsteps and overlays belong
// above the terrains that use them.
void ParseTerrainParameter(std::size_t index, const char *key, const char *value)
{
	terraindef_t &terrain = terrainDefs[index];
	if (Is(key, "splash"))
		terrain.splash = IndexOfName(splashDefs, value);
	else if (Is(key, "footstep"))
		terrain.footstep = IndexOfName(footstepDefs, value);
	else if (Is(key, "overlay"))
		terrain.overlay = IndexOfName(overlayDefs, value);
	else if (Is(key, "friction"))
		ReadDecimal(value, terrain.friction);
	else if (Is(key, "offroad"))
		terrain.offroad = static_cast<uint8_t>(get_number(value));
	else if (Is(key, "damageType"))
		terrain.damageType = static_cast<int16_t>(get_number(value));
	else if (Is(key, "trickPanel"))
		ReadDecimal(value, terrain.trickPanel);
	else if (Is(key, "speedPad"))
		ReadDecimal(value, terrain.speedPad);
	else if (Is(key, "speedPadAngle"))
	{
		// The angle goes through fixed-point degrees, unlike the cones, which are converted
		// straight from the float. Text reading as "nan" keeps the former angle.
		fixed16_t degrees;
		if (ReadDecimal(value, degrees))
			terrain.speedPadAngle = FixedAngle(degrees);
	}
	else if (Is(key, "springStrength"))
		ReadSpringPower(value, terrain.springStrength);
	else if (Is(key, "springStarColor"))
		terrain.springStarColor = static_cast<uint16_t>(get_number(value));
	else if (Is(key, "speedIncrease") || Is(key, "outrun"))
		ReadDecimal(value, terrain.speedIncrease);
	else if (Is(key, "floorClip"))
		ReadDecimal(value, terrain.floorClip);
	else if (Is(key, "liquid"))
		FlagBoolean(terrain.flags, TRF_LIQUID, value);
	else if (Is(key, "sneakerPanel"))
		FlagBoolean(terrain.flags, TRF_SNEAKERPANEL, value);
	else if (Is(key, "bumpy") || Is(key, "stairJank"))
		FlagBoolean(terrain.flags, TRF_STAIRJANK, value);
	else if (Is(key, "tripwire"))
		FlagBoolean(terrain.flags, TRF_TRIPWIRE, value);
	else if (Is(key, "remap"))
		FlagBoolean(terrain.flags, TRF_REMAP, value);
}

// ----------------------------------------------------------------- defaults

void SetDefaults(splashdef_t &splash)
{
	splash.scale = FRACUNIT;
	splash.pushH = FRACUNIT / 4;
	splash.pushV = FRACUNIT / 64;
	splash.spread = 2 * FRACUNIT;
	// A quarter of 45 degrees: 0x08000000 is one thirty-second of the full circle, or 11.25
	// degrees.
	splash.cone = 0x08000000;
	splash.numParticles = 8;
}

void SetDefaults(footstepdef_t &footstep)
{
	footstep.scale = FRACUNIT;
	footstep.pushH = FRACUNIT / 2;
	footstep.pushV = FRACUNIT / 32;
	footstep.spread = 2 * FRACUNIT;
	footstep.cone = 0x08000000;
	footstep.sfxFreq = 6;
	footstep.frequency = 1;
}

void SetDefaults(overlaydef_t &overlay)
{
	overlay.scale = FRACUNIT;
	overlay.speed = FRACUNIT;
}

void SetDefaults(terraindef_t &terrain)
{
	// The zero a new record starts with would be a valid index, namely the first splash, footstep
	// or overlay, so "none" has to be written explicitly. In the same way damageType needs -1,
	// since K_TerrainHasAffect takes any other value as an effect.
	terrain.splash = terrain.footstep = terrain.overlay = TERRAIN_NONE;
	terrain.damageType = -1;
	terrain.flags = TRF_REMAP;
}

// ----------------------------------------------------------------- the lump

// The record of that name, made with its defaults when there is none yet.
template <typename T>
std::size_t RecordNamed(DefTable<T> &table, const char *name, const char *kind)
{
	// A known name returns the record as it stands, without new defaults, so a later block changes
	// only the keys it mentions. An archive can thus alter the friction of an existing terrain and
	// leave its other values alone.
	if (T *def = ByName(table, name))
		return table.IndexOf(def);
	// The record enters the table before its block is read. If the block then breaks off, the
	// record remains, with its defaults and the keys parsed so far.
	T &def = table.Append(NameHash(name));
	std::strncpy(def.name, name, TERRAIN_NAME_LENGTH);
	def.hash = NameHash(name);
	SetDefaults(def);
	CONS_Printf("Created new %s type '%s'\n", kind, def.name);
	return table.Size() - 1;
}

using ParameterParser = void (*)(std::size_t index, const char *key, const char *value);

// Reads "{", then key and value pairs up to "}". False when the lump must
// stop: no opening brace, or the lump ends inside the block.
bool ParseBlock(std::size_t index, ParameterParser parse)
{
	// M_GetToken(nullptr) continues in the text ParseText handed over, so all the parsing
	// functions share one reading position and must consume their tokens in the order of the
	// syntax.
	const M_Token open(M_GetToken(nullptr));
	if (!open || std::strcmp(open.get(), "{") != 0)
	{
		CONS_Alert(ALERT_WARNING, "Invalid TERRAIN data capsule!\n");
		return false;
	}
	for (;;)
	{
		const M_Token key(M_GetToken(nullptr));
		if (!key)
			return false;
		if (std::strcmp(key.get(), "}") == 0)
			return true;
		// Keys and values must come strictly in pairs, because a closing brace is recognised only
		// where a key is due.
		const M_Token value(M_GetToken(nullptr));
		if (!value)
			return false;
		parse(index, key.get(), value.get());
	}
}

template <typename T>
bool ParseDefinition(DefTable<T> &table, const char *kind, ParameterParser parse)
{
	const M_Token name(M_GetToken(nullptr));
	if (!name)
	{
		CONS_Alert(ALERT_ERROR, "No %s type name.\n", kind);
		return false;
	}
	return ParseBlock(RecordNamed(table, name.get(), kind), parse);
}

// Returns the existing binding of that texture, so a later "floor" line replaces the terrain of an
// earlier one. Case counts here, whereas K_GetTerrainForTextureName ignores it and takes the first
// binding that fits.
floordef_t &BindingFor(const char *texture)
{
	const uint32_t hash = TextureHash(texture);
	if (floordef_t *binding = terrainFloorDefs.Find(hash, [texture](const floordef_t &def) {
			return std::strncmp(def.textureName, texture, TERRAIN_TEXTURE_LENGTH) == 0;
		}))
		return *binding;
	floordef_t &binding = terrainFloorDefs.Append(hash);
	std::strncpy(binding.textureName, texture, TERRAIN_TEXTURE_LENGTH);
	binding.hash = hash;
	return binding;
}

// The line of the text the tokenizer has read up to.
std::size_t CurrentLine(const char *text)
{
	const char *end = text + strnlen(text, M_GetTokenPos());
	return 1 + static_cast<std::size_t>(std::count(text, end, '\n'));
}

// "-" stands for no texture (the texture lookup answers texture 0 for it),
// and an empty name names none either.
bool NamesNoTexture(const char *name)
{
	return name[0] == '\0' || name[0] == '-';
}

// The texture of the binding's name takes its terrain now, when the texture
// table holds it. Textures made later (start-up caches them after reading
// every TERRAIN lump; an added file's come after its lumps) look their
// binding up by name when they are made.
void BindLoadedTexture(const char *name, terraindef_t *terrain)
{
	const int32_t texturenum = R_CheckTextureNumForName(name);
	if (textures && texturenum >= 0 && texturenum < numtextures && textures[texturenum])
		textures[texturenum]->terrain = terrain;
}

// "floor" or "texture", then an optional "optional", the texture and the terrain.
bool ParseBinding(const char *text)
{
	M_Token texture(M_GetToken(nullptr));
	// The word is accepted and dropped; what follows is treated just as it would be without it.
	if (texture && Is(texture.get(), "optional"))
		texture.reset(M_GetToken(nullptr));
	if (!texture)
	{
		CONS_Alert(ALERT_ERROR, "No texture for floor definition.\n");
		return false;
	}
	// Taken before the terrain name is read, so that the message below gives the line of the
	// texture even when the terrain stands on a later one.
	const std::size_t line = CurrentLine(text);
	const M_Token terrainName(M_GetToken(nullptr));
	if (!terrainName)
	{
		CONS_Alert(ALERT_ERROR, "No terrain for floor definition.\n");
		return false;
	}
	terraindef_t *terrain = ByName(terrainDefs, terrainName.get());
	if (!terrain)
	{
		CONS_Alert(ALERT_ERROR, "Invalid Terrain type '%s'.\n", terrainName.get());
		return false;
	}
	if (NamesNoTexture(texture.get()))
	{
		CONS_Alert(ALERT_WARNING, "TERRAIN line %s: floor definition '%s' names no texture; skipped.\n", sizeu1(line),
			texture.get());
		// Returning true skips only this statement, and the rest of the lump is still read. An
		// unknown terrain, by contrast, ends the lump.
		return true;
	}
	// The binding is made only once its terrain is known: a zero-filled one
	// would bind the texture to the first terrain.
	floordef_t &binding = BindingFor(texture.get());
	binding.terrainID = terrainDefs.IndexOf(terrain);
	CONS_Printf("Texture '%s' set to Terrain '%s'\n", binding.textureName, terrain->name);
	BindLoadedTexture(binding.textureName, terrain);
	return true;
}

bool ParseDefaultTerrain()
{
	const M_Token name(M_GetToken(nullptr));
	if (!name)
	{
		CONS_Alert(ALERT_ERROR, "No DefaultTerrain type.\n");
		return false;
	}
	const std::size_t index = IndexOfName(terrainDefs, name.get());
	if (index == TERRAIN_NONE)
	{
		CONS_Alert(ALERT_ERROR, "Invalid DefaultTerrain type.\n");
		return false;
	}
	// Reached only with a valid index, so a bad name leaves the former default in force, although
	// it does end the lump.
	defaultTerrain = index;
	CONS_Printf("DefaultTerrain set to '%s'\n", terrainDefs[index].name);
	return true;
}

bool ParseDefaultOffroadFootstep()
{
	const M_Token name(M_GetToken(nullptr));
	if (!name)
	{
		CONS_Alert(ALERT_ERROR, "No DefaultOffroadFootstep type.\n");
		return false;
	}
	const std::size_t index = IndexOfName(footstepDefs, name.get());
	if (index == TERRAIN_NONE)
	{
		CONS_Alert(ALERT_ERROR, "Invalid DefaultOffroadFootstep type.\n");
		return false;
	}
	defaultOffroadFootstep = index;
	CONS_Printf("DefaultOffroadFootstep set to '%s'\n", footstepDefs[index].name);
	return true;
}

// One statement of the text; false when the lump stops.
bool ParseStatement(const char *text, const char *word)
{
	if (Is(word, "splash"))
		return ParseDefinition(splashDefs, "Splash", ParseSplashParameter);
	if (Is(word, "footstep"))
		return ParseDefinition(footstepDefs, "Footstep", ParseFootstepParameter);
	if (Is(word, "overlay"))
		return ParseDefinition(overlayDefs, "Overlay", ParseOverlayParameter);
	if (Is(word, "terrain"))
		return ParseDefinition(terrainDefs, "Terrain", ParseTerrainParameter);
	if (Is(word, "floor") || Is(word, "texture"))
		return ParseBinding(text);
	if (Is(word, "defaultTerrain"))
		return ParseDefaultTerrain();
	if (Is(word, "defaultOffroadFootstep"))
		return ParseDefaultOffroadFootstep();
	// Braces are consumed by ParseBlock, so one met here belongs to no block. The statements can
	// no longer be told apart reliably and reading stops.
	if (std::strcmp(word, "{") == 0 || std::strcmp(word, "}") == 0)
	{
		CONS_Alert(ALERT_ERROR, "Rogue bracket detected in TERRAIN lump.\n");
		return false;
	}
	CONS_Alert(ALERT_ERROR, "Unknown field '%s' found in TERRAIN lump.\n", word);
	return false;
}

// Reads a zero-terminated text: the tokenizer never reads past its end. The
// messages of a lump reach the terminal and log in one go.
void ParseText(const char *text)
{
	const ConsoleOutputHold hold;
	// The text is passed only for the first token; later calls continue in it, so it must stay
	// alive until the loop ends. A failed statement drops the rest of this text but keeps all that
	// was defined before it.
	for (M_Token word(M_GetToken(text)); word; word.reset(M_GetToken(nullptr)))
		if (!ParseStatement(text, word.get()))
			return;
}

} // namespace

// ----------------------------------------------------------------- loading

void K_TERRAINLumpParser(const char *text, std::size_t length)
{
	if (!text)
		return;
	// The given length need not end in a zero, while the tokenizer needs one, so a terminated copy
	// is parsed. A zero inside the data ends the text there.
	const std::string copy(text, strnlen(text, length));
	ParseText(copy.c_str());
}

void K_InitTerrain(uint16_t wadnum)
{
	if (wadnum >= numwadfiles || !wadfiles[wadnum])
		return;
	const resourcefile_t &file = *wadfiles[wadnum];
	for (uint16_t lump = 0; lump < file.numlumps; lump++)
	{
		// Eight bytes take in the terminating zero, so only the exact name "TERRAIN" matches and a
		// longer name starting with it does not.
		if (std::memcmp(file.lumps[lump].name, "TERRAIN", 8) != 0)
			continue;
		const std::size_t length = W_LumpLengthPwad(wadnum, lump);
		std::string text(length, '\0');
		// A lump that cannot be read in full is skipped and the search goes on with the next. An
		// empty one needs no read and parses as empty text.
		if (length && W_ReadLumpHeaderPwad(wadnum, lump, text.data(), 0, 0) != length)
			continue;
		CONS_Printf("Loading TERRAIN from %s|%s\n", file.filename.c_str(), file.lumps[lump].fullname.c_str());
		ParseText(text.c_str());
	}
	// Bindings change the textures' terrain.
	R_ClearTextureNumCache(false);
}

// Textures, flats and objects may still hold pointers into these tables, so they must be given new
// terrains before theirs is used again.
void K_ResetTerrain()
{
	splashDefs.Clear();
	footstepDefs.Clear();
	overlayDefs.Clear();
	terrainDefs.Clear();
	terrainFloorDefs.Clear();
	defaultTerrain = TERRAIN_NONE;
	defaultOffroadFootstep = TERRAIN_NONE;
}

// ----------------------------------------------------------------- data access

std::size_t K_GetSplashHeapIndex(const splashdef_t *splash)
{
	return splash ? splashDefs.IndexOf(splash) : TERRAIN_NONE;
}

std::size_t K_GetNumSplashDefs()
{
	return splashDefs.Size();
}

splashdef_t *K_GetSplashByIndex(std::size_t checkIndex)
{
	return ByIndex(splashDefs, checkIndex);
}

splashdef_t *K_GetSplashByName(const char *splashName)
{
	return ByName(splashDefs, splashName);
}

std::size_t K_GetFootstepHeapIndex(const footstepdef_t *footstep)
{
	return footstep ? footstepDefs.IndexOf(footstep) : TERRAIN_NONE;
}

std::size_t K_GetNumFootstepDefs()
{
	return footstepDefs.Size();
}

footstepdef_t *K_GetFootstepByIndex(std::size_t checkIndex)
{
	return ByIndex(footstepDefs, checkIndex);
}

footstepdef_t *K_GetFootstepByName(const char *footstepName)
{
	return ByName(footstepDefs, footstepName);
}

std::size_t K_GetOverlayHeapIndex(const overlaydef_t *overlay)
{
	return overlay ? overlayDefs.IndexOf(overlay) : TERRAIN_NONE;
}

std::size_t K_GetNumOverlayDefs()
{
	return overlayDefs.Size();
}

overlaydef_t *K_GetOverlayByIndex(std::size_t checkIndex)
{
	return ByIndex(overlayDefs, checkIndex);
}

overlaydef_t *K_GetOverlayByName(const char *overlayName)
{
	return ByName(overlayDefs, overlayName);
}

std::size_t K_GetTerrainHeapIndex(const terraindef_t *terrain)
{
	return terrain ? terrainDefs.IndexOf(terrain) : TERRAIN_NONE;
}

std::size_t K_GetNumTerrainDefs()
{
	return terrainDefs.Size();
}

terraindef_t *K_GetTerrainByIndex(std::size_t checkIndex)
{
	return ByIndex(terrainDefs, checkIndex);
}

terraindef_t *K_GetTerrainByName(const char *terrainName)
{
	return ByName(terrainDefs, terrainName);
}

terraindef_t *K_GetDefaultTerrain()
{
	return ByIndex(terrainDefs, defaultTerrain);
}

footstepdef_t *K_GetDefaultOffroadFootstep()
{
	return ByIndex(footstepDefs, defaultOffroadFootstep);
}

// ----------------------------------------------------------------- texture and flat lookups

terraindef_t *K_GetTerrainForTextureName(const char *name)
{
	if (!name)
		return K_GetDefaultTerrain();
	// A texture without a binding gets the default terrain, or null while no default is set.
	const floordef_t *binding = terrainFloorDefs.Find(TextureHash(name),
		[name](const floordef_t &def) { return strncasecmp(def.textureName, name, TERRAIN_TEXTURE_LENGTH) == 0; });
	return ByIndex(terrainDefs, binding ? binding->terrainID : defaultTerrain);
}

terraindef_t *K_GetTerrainForTextureNum(int32_t texturenum)
{
	if (texturenum >= 0 && texturenum < numtextures)
		return textures[texturenum]->terrain;
	return K_GetDefaultTerrain();
}

terraindef_t *K_GetTerrainForFlatNum(int32_t flatnum)
{
	// Unlike the texture lookups, a number outside the level's flats gives null and not the
	// default terrain, so an object there has no terrain at all.
	if (flatnum < 0 || static_cast<std::size_t>(flatnum) >= numlevelflats)
		return nullptr;
	return levelflats[flatnum].terrain;
}

// ----------------------------------------------------------------- objects

void K_UpdateMobjTerrain(mobj_t *mo, int32_t flatnum)
{
	if (!mo || P_MobjWasRemoved(mo))
		return;
	// Spectators and objects that ignore floor heights touch no ground, and a null terrain spares
	// them every effect as well as any change of friction.
	if ((mo->flags & MF_NOCLIPHEIGHT) || (mo->player && mo->player->spectator))
		mo->terrain = nullptr;
	else
		mo->terrain = K_GetTerrainForFlatNum(flatnum);
}

void K_SetDefaultFriction(mobj_t *mo)
{
	if (!mo || P_MobjWasRemoved(mo))
		return;
	// Plain values are set first, so an object that has left a terrain loses its friction even
	// when the function returns early below.
	mo->friction = kBaseFriction;
	if (mo->player)
		mo->movefactor = FRACUNIT;
	if (!mo->terrain)
		return;

	// Positive terrain friction grips, negative slides; the sum is kept in 64
	// bits so that no add-on value wraps.
	int64_t strength = mo->terrain->friction;
	// Grip counts double. Friction 1.0 becomes 131072, which gives 15728 after the shift and 122
	// after the division, so the object's friction drops from 62720 to 62598. Friction -1.0 is not
	// doubled and raises it by 61, to 62781.
	if (strength > 0)
		strength *= 2;
	const int64_t change = -((7864 * strength >> FRACBITS) / 128);
	// The bounds keep the sum between 0 and 65536, since 62720 and 2816 make exactly FRACUNIT.
	// Above that an object would gain speed by friction alone.
	mo->friction = kBaseFriction + static_cast<fixed16_t>(std::clamp<int64_t>(change, -kBaseFriction, 2816));

	if (!mo->player)
		return;
	// Friction 0 has no quotient, and at 1 the quotient 62720 exceeds the fixed-point range.
	// Skipping the division changes nothing for such low values, because any friction up to the
	// base ends with FRACUNIT anyway.
	if (mo->friction < 4)
	{
		mo->movefactor = FRACUNIT;
		return;
	}
	const fixed16_t ratio = FixedDiv(kBaseFriction, mo->friction);
	// Slippery ground weakens the player's own thrust. At friction 62781 the ratio is 65472,
	// giving 64320, just under full. At the upper limit of 65536 the ratio is 62720 and the factor
	// 12032, so it never reaches zero.
	mo->movefactor = ratio < FRACUNIT ? 19 * ratio - 18 * FRACUNIT : FRACUNIT;
}

bool K_TerrainHasAffect(const terraindef_t *terrain, bool badonly)
{
	if (!terrain)
		return false;
	// These count as bad ground: grip that slows, offroad, damage and bumps. Negative friction is
	// left to the wider test below, so ice is an effect but not a bad one.
	if (terrain->friction > 0 || terrain->offroad != 0 || terrain->damageType != -1 || (terrain->flags & TRF_STAIRJANK))
		return true;
	if (badonly)
		return false;
	return terrain->friction != 0 || terrain->trickPanel != 0 || terrain->speedPad != 0 ||
		terrain->springStrength != 0 || terrain->flags != 0;
}

namespace
{

// The surface a zuda stands on: the floor or a 3D floor's top, or under
// reversed gravity the ceiling or a 3D floor's bottom.
struct Surface
{
	binangle_t angle;
	const pslope_t *slope;
};

// A 3D floor the object stands on takes precedence over the sector. Its angle and slope are
// reached through pointers that may be null, meaning no rotation and level ground; an object
// without a subsector gets the same answer.
Surface StandingSurface(const mobj_t *mo)
{
	const sector_t *sector = mo->subsector ? mo->subsector->sector : nullptr;
	if (mo->eflags & MFE_VERTICALFLIP)
	{
		if (const ffloor_t *rover = mo->ceilingrover)
			return {rover->bottomangle ? *rover->bottomangle : 0, rover->b_slope ? *rover->b_slope : nullptr};
		return sector ? Surface{sector->ceilingangle, sector->c_slope} : Surface{0, nullptr};
	}
	if (const ffloor_t *rover = mo->floorrover)
		return {rover->topangle ? *rover->topangle : 0, rover->t_slope ? *rover->t_slope : nullptr};
	return sector ? Surface{sector->floorangle, sector->f_slope} : Surface{0, nullptr};
}

fixed16_t HorizontalSpeed(const mobj_t *mo)
{
	return FixedHypot(mo->momx, mo->momy);
}

void TrickPanel(mobj_t *mo, const terraindef_t *terrain)
{
	// An object already sprung is left alone, so the panel does not launch it again while that
	// flag is set.
	if (terrain->trickPanel <= 0 || (mo->eflags & MFE_SPRUNG))
		return;
	// The speed is read before the spring is applied, so the thrust below rests on the speed of
	// arrival.
	const fixed16_t speed = HorizontalSpeed(mo);
	K_DoPogoSpring(mo, K_Saturate(16 * static_cast<int64_t>(terrain->trickPanel)), 1);
	// A floor for the forward thrust. With both scales at 1.0 it is 24 units: arriving at 60 gives
	// 30, arriving at 20 gives 24 instead of 10. It shrinks as the object grows and is zero at
	// twice the map's scale.
	const int64_t least = 48 * static_cast<int64_t>(mapobjectscale) - 24 * static_cast<int64_t>(mo->scale);
	P_InstaThrust(mo, mo->angle, K_Saturate(std::max<int64_t>(speed / 2, least)));
}

// One pad boost per entry: while floorboost lasts the pad only keeps it.
void SpeedPad(mobj_t *mo, player_t *player, const terraindef_t *terrain)
{
	if (terrain->speedPad <= 0)
		return;
	if (player->floorboost)
	{
		player->floorboost = 2;
		return;
	}
	// The floor's own rotation is taken off, so the pad pushes the way its texture points on a
	// turned floor.
	const binangle_t pad = terrain->speedPadAngle - StandingSurface(mo).angle;
	const fixed16_t speed = HorizontalSpeed(mo);
	const fixed16_t push = FixedMul(terrain->speedPad, std::max(mapobjectscale, mo->scale));
	const binangle_t moving = K_MomentumAngleEx(mo, K_Saturate(6 * static_cast<int64_t>(mo->scale)));
	// The boost doubles the speed but never falls below the pad's push: with a push of 40, a speed
	// of 30 leaves at 60 and a speed of 10 at 40.
	P_InstaThrust(mo, K_ReflectAngle(moving, pad, speed, push),
		std::max(K_Saturate(2 * static_cast<int64_t>(speed)), push));
	player->dashpadcooldown = 11;
	player->trickpanel = 0;
	player->floorboost = 2;
	K_ZudaSound(mo, "sfx_spdpad", 255);
}

// A spring in the ground throws the zuda up from its surface, or off it along a slope.
void GroundSpring(mobj_t *mo, const terraindef_t *terrain)
{
	const fixed16_t strength = terrain->springStrength;
	if (strength == 0)
		return;
	fixed16_t vertical = strength, horizontal = 0;
	binangle_t direction = 0;
	if (const pslope_t *slope = StandingSurface(mo).slope)
	{
		// On a slope the strength is split by its steepness, cosine upwards and sine sideways. At
		// 30 degrees a strength of 40.0 gives about 34.6 vertically and -20.0 horizontally, the
		// minus sign pointing against the slope's direction. P_MobjFlip turns the vertical part
		// round under reversed gravity.
		const int32_t fine = static_cast<int32_t>(slope->zangle >> ANGLETOFINESHIFT);
		vertical = FixedMul(strength, P_MobjFlip(mo) * finecosine[fine]);
		horizontal = FixedMul(strength, -finesine[fine]);
		direction = slope->xydirection;
	}
	P_DoSpringEx(mo, mapobjectscale, vertical, horizontal, direction, terrain->springStarColor);
	if (sector_t *sector = mo->subsector ? mo->subsector->sector : nullptr)
	{
		// The sector's sound origin is moved to the object's height, so the spring is heard from
		// where it was touched.
		sector->soundorg.z = mo->z;
		K_ZudaSound(reinterpret_cast<const mobj_t *>(&sector->soundorg), "sfx_spring", 255);
	}
}

} // namespace

void K_ProcessTerrainEffect(mobj_t *mo)
{
	if (P_MobjWasRemoved(mo) || !mo->terrain || !mo->player)
		return;
	const terraindef_t *terrain = mo->terrain;
	player_t *player = mo->player;
	// Written on each call, so a terrain without a speed increase resets what the previous one
	// gave.
	player->outrun = terrain->speedIncrease;
	if (terrain->damageType > 0)
		P_DamageMobj(mo, nullptr, nullptr, 1, static_cast<uint8_t>(terrain->damageType));
	// Damage can remove the object, and everything after this point uses it.
	if (P_MobjWasRemoved(mo))
		return;
	if (terrain->flags & TRF_SNEAKERPANEL)
	{
		// Set to 3 on entry and to 2 while a boost is still running, in both cases before
		// K_DoSneaker is called. As it is then nonzero, a terrain that is also a speed pad only
		// renews the boost in SpeedPad and gives no second thrust.
		player->floorboost = player->floorboost == 0 ? 3 : 2;
		K_DoSneaker(player, 0);
	}
	TrickPanel(mo, terrain);
	SpeedPad(mo, player, terrain);
	GroundSpring(mo, terrain);
	// Standing still on bumpy ground does not jolt; the player has to be moving.
	if ((terrain->flags & TRF_STAIRJANK) && player->speed != 0)
		P_JoltOnStairs(mo);
}
