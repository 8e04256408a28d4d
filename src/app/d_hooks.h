// The hook wiring: every lower module's hook tables get their answers from
// the modules above them here, in one step that every program takes first.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Installs every field of every hook table (the platform's own first), then
// checks the installation (D_CheckHookInstallation). Installing again puts
// back whatever a test or tool replaced.
void D_InstallHooks();
// The part of it that hands the game the credits (hud/) and the frame's
// callers below the presenter its calls (hwr2/); D_InstallHooks calls it.
void D_InstallDisplayHooks();

// The answers the core, console and platform folders get from the modules
// above them (app/d_hooks_platform.cpp); part of D_InstallHooks.
void D_InstallPlatformHooks();
// The resource readers' answers from above (part of D_InstallHooks).
void D_InstallResourceHooks();
// What the sound and music ask of the sound test in the menus and of the
// player code (app/d_hooks_audio.cpp); part of D_InstallHooks.
void D_InstallAudioHooks();
// What the add-on loading and the frame's views ask of the legacy OpenGL
// renderer (app/d_hooks_legacy.cpp); part of D_InstallHooks.
void D_InstallLegacyRendererHooks();
// The picture readers' answers from the renderers (app/d_hooks_pictures.cpp;
// part of D_InstallHooks).
void D_InstallPictureHooks();
// What the simulation's ticker asks of the game, the HUD and the replays
// (app/d_hooks_sim.cpp); part of D_InstallHooks.
void D_InstallSimulationHooks();
// The definition readers' answers from the objects (app/d_hooks_definitions.cpp;
// part of D_InstallHooks).
void D_InstallDefinitionHooks();
// The hooks of the simulation, the game flow and the sound system
// (app/d_hooks_orch.cpp); D_InstallHooks calls it.
void D_InstallOrchestratorHooks();

// Walks every field of every hook table: each must be set, or be listed as
// intentionally empty with the module that will fill it. A field that is
// neither is fatal, naming its table and field.
void D_CheckHookInstallation();

// Every table and field the check walks, tables by name, fields in their
// declaration order.
std::vector<std::pair<std::string, std::string>> D_HookFields();

// A field left empty on purpose until its owner exists; callers treat it as
// "none".
struct emptyhook_t
{
	const char *table;
	const char *field;
	const char *owner;
};
// The intentionally empty fields, ending with an all-null entry.
extern const emptyhook_t d_emptyhooks[];
