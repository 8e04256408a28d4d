#include "hud/st_stuff.h"

#include "core/calltrace.h"

// Stand-in (hud): these stay as set; the real HUD drawer sets them from the views' fade-in each frame.
int32_t st_translucency = 10;
fixed16_t st_fadein = FRACUNIT;

void ST_ResetFade()
{
	st_translucency = 10;
	st_fadein = FRACUNIT;
}

// Stand-in (hud): notes the call; the real one reloads the status display's pictures.
void ST_LoadGraphics()
{
	CallTrace_Note("ST_LoadGraphics");
}

// Stand-in (hud): notes the call; the real one reloads every character's face pictures.
void ST_ReloadSkinFaceGraphics()
{
	CallTrace_Note("ST_ReloadSkinFaceGraphics");
}

// Stand-in (hud): notes the call; the real one restarts the status display.
void ST_Start()
{
	CallTrace_Note("ST_Start");
}

// Stand-in (hud): notes the call; the real one advances the status display and the title card.
void ST_Ticker(bool)
{
	CallTrace_Note("ST_Ticker");
}

// Stand-in (hud): notes the call; the real one draws the status display of every view.
void ST_Drawer()
{
	CallTrace_Note("ST_Drawer");
}

// Stand-in (hud): notes the call; the real one advances the title card.
void ST_runTitleCard()
{
	CallTrace_Note("ST_runTitleCard");
}

// Stand-in (hud): notes the call; the real one draws the title card.
void ST_drawTitleCard()
{
	CallTrace_Note("ST_drawTitleCard");
}

// Stand-in (hud): stays as set; the title card counts it up from 0 at a level start.
int32_t lt_fade = 16;

// Stand-in (hud): notes the call; the real one re-targets the status bar's player.
void ST_changeDemoView()
{
	CallTrace_Note("ST_changeDemoView");
}

// Stand-in (hud): notes the call; the real one loads the status bar's pictures.
void ST_Init()
{
	CallTrace_Note("ST_Init");
}
