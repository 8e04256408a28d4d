// What the resource readers ask of the modules above them: the data folder,
// the legacy renderer's shaders and textures, the terrain and follower
// definitions, the scripts and their expressions, the sound device and the
// sound test, the map names, the progress record and the game in progress. The game installs
// the answers at start-up (D_InstallResourceHooks in app/).
#pragma once

#include <cstdint>
#include <string>

struct mobj_t;
struct patch_t;
struct state_t;
struct terraindef_t;

struct resourcehooks_t
{
	// The folder the game's own files are read from (searched after the home folder).
	const char *(*data_folder)();
	// The legacy renderer, when its driver is up: an archive's custom shaders
	// loaded and every shader compiled again.
	void (*load_file_shaders)(uint16_t wadnum, bool pk3);
	// The legacy renderer's textures for count composite textures made.
	void (*load_map_textures)(int32_t count);
	// The legacy renderer's hold on a cached patch's texture released.
	void (*unlock_patch)(patch_t *patch);
	// The archive's terrain definitions read.
	void (*init_terrain)(uint16_t wadnum);
	// The terrain a texture of that name has; nullptr for none.
	terraindef_t *(*terrain_for_texture)(const char *name);
	// Whether the texture may be remapped: true without a terrain definition
	// (its own or the default one), else as the definition says.
	bool (*texture_can_remap)(int32_t texnum);
	// A colour's ramp was changed: its cached translations are made again.
	void (*colour_ramp_changed)(uint16_t color);
	// The sound device lets go of a sound's decoded data.
	void (*free_sound)(int32_t sfx);
	// Runs an archive's script lump.
	void (*load_script)(uint16_t wadnum, uint16_t lump, bool noresults);
	// The value of a definition's expression; a fault goes to *error (empty on success).
	int32_t (*eval_expression)(const char *text, std::string *error);
	// A definition load's expressions share one prepared state between these
	// two calls (see DEH_LoadDehackedText).
	void (*begin_expressions)();
	void (*end_expressions)();
	// Binds the state to the script-defined action of that name; false when there is none.
	bool (*bind_script_action)(state_t *state, const char *name);
	// An object type's map-thing number changed: the lookup by number is made again.
	void (*thing_numbers_changed)();
	// Whether the rules may be changed now (replays included when allowreplays).
	bool (*can_change_rules)(bool allowreplays);
	// The number of the follower of that name; -1 when there is none.
	int32_t (*follower_number)(const char *name);
	// Stops the sound test when it plays (its unlock was just forgotten).
	bool (*sound_test_playing)();
	void (*stop_sound_test)();
	// True in developer mode ("-debug").
	bool (*developer_mode)();
	// An add-on was loaded: the progress record notes the first one ever.
	void (*addon_loaded)();
	// The progress record read again (an archive brought its own game data).
	void (*load_game_data)();
	// Marks the game as modified by add-ons; with major also as majorly modified.
	void (*set_game_modified)(bool silent, bool major);
	// True while a game is being played: a server that runs one, or a client
	// fully joined to its server.
	bool (*playing)();
	// Plays a sound from the object (none: everywhere).
	void (*start_sound)(const mobj_t *origin, int32_t sfx);
	// The index of the map header of that lump name, the code of a "NEXTMAP_"
	// name, or NEXTMAP_INVALID.
	uint16_t (*map_number)(const char *name);
	// A condition set redefined: freed and left empty, and no longer achieved in the progress record.
	void (*clear_condition_set)(uint16_t set);
};

extern resourcehooks_t resource_hooks;
