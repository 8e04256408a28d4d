#include "hardware/hw_glob.h"

#include "core/calltrace.h"

// Stand-in: the real one frees the legacy renderer's textures; this one only notes the call.
void HWR_ClearAllTextures()
{
	CallTrace_Note("HWR_ClearAllTextures");
}

// Stand-in: the real one frees the level's extra polygons; this one only notes the call.
void HWR_FreeExtraSubsectors()
{
	CallTrace_Note("HWR_FreeExtraSubsectors");
}

// Stand-in: the real one builds the level's polygons; this one only notes the call.
void HWR_LoadLevel()
{
	CallTrace_Note("HWR_LoadLevel");
}

// Stand-in: the real one reloads the model list; this one only notes the call.
void HWR_ReloadModels()
{
	CallTrace_Note("HWR_ReloadModels");
}
