#include "render/r_things.h"

#include <cmath>

#include "math/tables.h"
#include "core/calltrace.h"

fixed16_t rollcosang[ROTANGLES];
fixed16_t rollsinang[ROTANGLES];

// Single precision, as the tables have always been made.
void R_InitRollTables()
{
	for (int32_t step = 1; step < ROTANGLES; step++)
	{
		const binangle_t angle = FixedAngle((step * ROTANGDIFF) << FRACBITS);
		const float radians = static_cast<float>(-(static_cast<double>(angle) * M_PI / 2147483648.0));
		rollcosang[step] = static_cast<fixed16_t>(std::cos(radians) * 65536.0f);
		rollsinang[step] = static_cast<fixed16_t>(std::sin(radians) * 65536.0f);
	}
}

// Stand-in: the real one collects the frames and rotations of every sprite
// the file brings.
void R_AddSpriteDefs(uint16_t)
{
	CallTrace_Note("R_AddSpriteDefs");
}
