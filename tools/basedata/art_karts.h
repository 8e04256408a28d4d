// The characters' pictures: each kart with its driver from every side, and
// the driver's portraits for the HUD and the menus.
#pragma once

#include <string>
#include <vector>

#include "basedata/art.h"

namespace basedata
{

// How a character looks beyond the skin colour that recolours its kart and
// suit: its hair or helmet ramp, its skin ramp and what crowns its head.
struct CharacterLook
{
	enum class Crown
	{
		kHair,   // a round crop
		kEars,   // two pointed ears
		kSpikes, // three spikes swept back
		kHelmet, // a visored helmet
		kHat,    // a flat-topped hat with a brim
	};
	const char *name; // the skin's name, its S_SKIN file data/chars/NAME.skin
	int hair_ramp;
	int skin_ramp;
	Crown crown;
};

// The characters of the base data set, the default first.
const std::vector<CharacterLook> &Characters();

// One sprite frame of the kart seen from rotation (1 front, then by eighths
// round, its nose to the picture's right at 3), leaning -1 left, 0 or 1 right; frame turns
// its wheels. Body and suit are in the recolourable run.
IndexedPicture KartPicture(const CharacterLook &look, int rotation, int lean, int frame);
// The driver's face, size pixels square, for the rankings (16), the wanted
// poster (32) and the minimap (12).
IndexedPicture Portrait(const CharacterLook &look, int size);

// The skin's sprites after its S_SKIN lump: the standing, left and right sets
// in eight rotations (frame A), and the faces (XTRA A, B, C).
void AddSkinSprites(yrvo::fixtures::Pk3Builder &pk3, const std::string &folder, const CharacterLook &look,
	uint16_t method);

} // namespace basedata
