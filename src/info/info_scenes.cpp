/*
 * Holds the cutscene and prompt tables, and frees texts before their owners.
 */
#include "info/info_scenes.h"

#include "core/z_zone.h"

cutscene_t *cutscenes[MAXCUTSCENES];
textprompt_t *textprompts[MAX_PROMPTS];

void F_FreeScenes()
{
	for (cutscene_t *&cutscene : cutscenes)
	{
		if (cutscene)
			for (scene_t &scene : cutscene->scenes)
				Z_Free(scene.text);
		Z_Free(cutscene);
		cutscene = nullptr;
	}
	for (textprompt_t *&prompt : textprompts)
	{
		if (prompt)
			for (textpage_t &page : prompt->page)
				Z_Free(page.text);
		Z_Free(prompt);
		// The reference clears the table slot itself, so a repeated call finds null.
		prompt = nullptr;
	}
}
