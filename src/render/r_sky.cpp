#include "render/r_sky.h"

#include "core/calltrace.h"

int32_t skytexture = 0;
char levelskytexture[9];
char globallevelskytexture[9];

void R_ResetSky()
{
	skytexture = 0;
	levelskytexture[0] = globallevelskytexture[0] = '\0';
}

// Stand-in: the real one sets up the sky's drawing for the texture; this one only notes the call.
void R_SetupSkyDraw(int32_t)
{
	CallTrace_Note("R_SetupSkyDraw");
}
