// What the definition readers ask of the modules above them: the built-in
// actions, which the objects own, and the progress record that the main
// configuration's own progress file replaces. The game installs the answers at
// start-up (D_InstallDefinitionHooks in app/).
#pragma once

struct actionpointer_t;

struct definitionhooks_t
{
	// The action table: NUMACTIONS built-in actions by action number, then
	// "NONE" without a routine, then an empty end row.
	const actionpointer_t *(*actions)();
	// The progress record written to its file.
	void (*save_game_data)();
	// The progress of the file left behind is forgotten: the game no longer
	// counts as majorly modified, the record as loaded; unlocks, condition
	// sets, medals, records, statistics and secrets are cleared.
	void (*forget_progress)();
	// Whether the sound test is unlocked (in this session too).
	bool (*sound_test_unlocked)();
	// The spray cans' remembered maps let go, before the map headers are freed.
	void (*forget_spray_can_maps)();
};

extern definitionhooks_t definition_hooks;
