#include "hud/st_stuff.h"

#include "core/calltrace.h"

// Stand-in: the real HUD drawer sets these from the views' fade-in each frame.
int32_t st_translucency = 10;
fixed16_t st_fadein = FRACUNIT;

void ST_SetFadeStandIn(int32_t translucency, fixed16_t fadein)
{
	st_translucency = translucency;
	st_fadein = fadein;
}

// Stand-in: the real one reloads the status display's pictures; this one only notes the call.
void ST_LoadGraphics()
{
	CallTrace_Note("ST_LoadGraphics");
}

// Stand-in: the real one reloads every character's face pictures; this one only notes the call.
void ST_ReloadSkinFaceGraphics()
{
	CallTrace_Note("ST_ReloadSkinFaceGraphics");
}

// Stand-in: the real one restarts the status display; this one only notes the call.
void ST_Start()
{
	CallTrace_Note("ST_Start");
}

// Stand-in: the real one advances the status display and the title card; this one only notes the call.
void ST_Ticker(bool)
{
	CallTrace_Note("ST_Ticker");
}

// Stand-in: the real one draws the status display of every view; this one only notes the call.
void ST_Drawer()
{
	CallTrace_Note("ST_Drawer");
}

// Stand-in: the real one advances the title card; this one only notes the call.
void ST_runTitleCard()
{
	CallTrace_Note("ST_runTitleCard");
}

// Stand-in: the real one draws the title card; this one only notes the call.
void ST_drawTitleCard()
{
	CallTrace_Note("ST_drawTitleCard");
}

// Stand-in: the title card counts it up from 0 at a level start.
int32_t lt_fade = 16;

// Stand-in: the real one re-targets the status bar's player; this one only notes the call.
void ST_changeDemoView()
{
	CallTrace_Note("ST_changeDemoView");
}

// Stand-in: the real one loads the status bar's pictures; this one only notes the call.
void ST_Init()
{
	CallTrace_Note("ST_Init");
}
