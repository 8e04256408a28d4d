// The check that installation is total: every field of every hook table is
// set, or listed below as intentionally empty with the module that will fill it.
#include "app/d_hooks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/con_hooks.h"
#include "core/console_hooks.h"
#include "core/host_hooks.h"
#include "core/platform_hooks.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/f_wipe.h"
#include "game/g_player_scripts.h"
#include "game/p_setup_level.h"
#include "hardware/hw_main.h"
#include "hud/f_credits.h"
#include "hud/k_hud.h"
#include "hud/y_inter.h"
#include "hwr2/screen_capture.h"
#include "info/info.h"
#include "kart/k_collide.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_damage.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_trails.h"
#include "net/d_clisrv.h"
#include "net/p_saveg.h"
#include "race/k_battle.h"
#include "net/d_net.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netcmd_game.h"
#include "net/d_netcmd_info.h"
#include "net/d_netcmd_rules.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "objects/p_enemy.h"
#include "playsim/p_behave.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_precip.h"
#include "playsim/p_respawn.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "render/r_spritefx.h"
#include "race/k_battle.h"
#include "race/k_bot_ticcmd.h"
#include "race/k_grandprix.h"
#include "race/k_podium.h"
#include "race/k_race.h"
#include "race/k_vote.h"
#include "race/k_powerup.h"
#include "race/k_specialstage.h"
#include "resources/deh_hooks.h"
#include "resources/r_hooks.h"
#include "resources/r_skins.h"
#include "playsim/r_skins_apply.h"
#include "resources/w_hooks.h"
#include "screen/v_video.h"
#include "sdl/i_events.h"
#include "sdl/i_services.h"
#include "sdl/i_system.h"
#include "sdl/i_timer.h"
#include "sdl/i_video.h"
#include "world/p_interp.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

using yrvo::hwr2::capture_hooks;

// Each table's fields in declaration order. A field added to a table without
// a line here fails the table's size check below at compile time.
#define BEHAVE_HOOKS(F) \
	F(behave_hooks, extra_flags_no_z) \
	F(behave_hooks, set_item_cooldown) \
	F(behave_hooks, item_overlay) \
	F(behave_hooks, rainbow_color) \
	F(behave_hooks, invincibility_frame) \
	F(behave_hooks, zederovo_frame) \
	F(behave_hooks, drift_spark_color) \
	F(behave_hooks, drift_boost_clip) \
	F(behave_hooks, magician_particles) \
	F(behave_hooks, melody_played) \
	F(behave_hooks, mark_melody) \
	F(behave_hooks, prison_target_shines) \
	F(behave_hooks, sound_playing) \
	F(behave_hooks, game_speed) \
	F(behave_hooks, sign_color)
// A list macro takes another macro as F and applies it to each (table, field) pair, so one list
// feeds both the run-time walk (HOOK_FIELD) and the compile-time size check (HOOK_LAYOUT). The
// first argument has to be the global object and not its type, because both expansions read
// table.field. Every line but the last needs its backslash, and a // comment placed inside a list
// would swallow the lines joined after it.
#define CAMERA_HOOKS(F) \
	F(camera_hooks, local_angle) \
	F(camera_hooks, local_aiming) \
	F(camera_hooks, clip_aiming) \
	F(camera_hooks, paused) \
	F(camera_hooks, attack_mode) \
	F(camera_hooks, end_camera) \
	F(camera_hooks, move_end_camera) \
	F(camera_hooks, drift_spark_value)
// The table lives in yrvo::hwr2. The using declaration above lets the list write the bare name,
// which matters twice: F pastes it into an expression and also turns it into the text that error
// messages and d_emptyhooks entries use, here "capture_hooks" without the namespace.
#define CAPTURE_HOOKS(F) \
	F(capture_hooks, screenshot_pending) \
	F(capture_hooks, movie_recording) \
	F(capture_hooks, save_screenshot) \
	F(capture_hooks, save_frame) \
	F(capture_hooks, draw_recording_overlay) \
	F(capture_hooks, save_legacy_frame)
// hud_hooks has a save_png of its own. Fields that share a name in two tables are separate: each
// one has to be set, and the check names the table along with the field so that the two can be
// told apart.
#define HWR_HOOKS(F) F(hwr_hooks, save_png)
// The object is spelled rulehooks, without the underscore that the list's name has. Messages,
// D_HookFields and d_emptyhooks go by the object's spelling, so an exemption written for
// "rule_hooks" would match nothing and be fatal in D_CheckHookInstallation.
#define RULE_HOOKS(F) \
	F(rulehooks, point_limit) \
	F(rulehooks, time_limit) \
	F(rulehooks, lap_count) \
	F(rulehooks, set_view_size)

#define INFO_HOOKS(F) F(infohooks, eval_math)

#define CHEAT_HOOKS(F) \
	F(cheat_hooks, strip_items) \
	F(cheat_hooks, respawn_at) \
	F(cheat_hooks, director_available)
#define GAMECMD_HOOKS(F) \
	F(gamecmd_hooks, start_vote) \
	F(gamecmd_hooks, set_players_vote) \
	F(gamecmd_hooks, player_can_vote) \
	F(gamecmd_hooks, setup_vote_finish) \
	F(gamecmd_hooks, chat_sound_line)
// No field of this table is exempt in d_emptyhooks, so each must be set by the time the check
// runs, the drawing and key calls included. A program that never opens a console is held to this
// as well; where it has nothing to answer, it still needs a function here that does nothing.
#define CON_HOOKS(F) \
	F(con_hooks, script_command) \
	F(con_hooks, script_command_flags) \
	F(con_hooks, var_changed) \
	F(con_hooks, game_name) \
	F(con_hooks, cecho) \
	F(con_hooks, cecho_flags) \
	F(con_hooks, cecho_duration) \
	F(con_hooks, find_file) \
	F(con_hooks, skin_count) \
	F(con_hooks, skin_by_name) \
	F(con_hooks, skin_usable) \
	F(con_hooks, skin_name) \
	F(con_hooks, color_count) \
	F(con_hooks, unlocked) \
	F(con_hooks, cheats_on) \
	F(con_hooks, cheats_off) \
	F(con_hooks, alert_sound) \
	F(con_hooks, chat_open) \
	F(con_hooks, menu_open) \
	F(con_hooks, keys_locked) \
	F(con_hooks, screen_scale) \
	F(con_hooks, is_console_key) \
	F(con_hooks, is_control_key) \
	F(con_hooks, key_name) \
	F(con_hooks, key_number) \
	F(con_hooks, shifted) \
	F(con_hooks, save_controls) \
	F(con_hooks, default_controls) \
	F(con_hooks, reset_controls) \
	F(con_hooks, screen_width) \
	F(con_hooks, screen_height) \
	F(con_hooks, present_loading_frame) \
	F(con_hooks, console_closed) \
	F(con_hooks, graphics_started) \
	F(con_hooks, renderer_draws) \
	F(con_hooks, draw_fill) \
	F(con_hooks, draw_character) \
	F(con_hooks, draw_fade_back) \
	F(con_hooks, draw_backpic) \
	F(con_hooks, draw_string) \
	F(con_hooks, character_height) \
	F(con_hooks, shows_hud_lines) \
	F(con_hooks, view_top) \
	F(con_hooks, frame_tics)
#define CONTACT_HOOKS(F) \
	F(contact_hooks, stair_jank_flip) \
	F(contact_hooks, update_terrain) \
	F(contact_hooks, tripwire_pass) \
	F(contact_hooks, riding_floating_top) \
	F(contact_hooks, reduced_vfx_sound) \
	F(contact_hooks, cross_checkpoints) \
	F(contact_hooks, zuda_bouncing) \
	F(contact_hooks, pvp_touch_damage) \
	F(contact_hooks, punt_collide) \
	F(contact_hooks, solid_bounce) \
	F(contact_hooks, player_can_punt) \
	F(contact_hooks, is_bigger) \
	F(contact_hooks, player_guard) \
	F(contact_hooks, bolzan_transfer) \
	F(contact_hooks, bubble_can_reflect) \
	F(contact_hooks, bubble_reflect) \
	F(contact_hooks, bubble_collide) \
	F(contact_hooks, instawhip_collide) \
	F(contact_hooks, blz_item_collide) \
	F(contact_hooks, drop_target_collide) \
	F(contact_hooks, banana_collide) \
	F(contact_hooks, mine_collide) \
	F(contact_hooks, landmine_collide) \
	F(contact_hooks, sink_collide) \
	F(contact_hooks, falling_rock_collide) \
	F(contact_hooks, pogo_spring) \
	F(contact_hooks, reflect_angle) \
	F(contact_hooks, game_speed_scalar) \
	F(contact_hooks, tumble_interrupt) \
	F(contact_hooks, set_tire_grease)
// can_change_rules is asked for here and again in resource_hooks, netxcmdhooks and
// zuda_item_hooks. A changed answer has to be assigned in all four tables, or the modules that
// read them will disagree; the check sees only that each is set, not that they are equal.
#define GAMEFLOWHOOKS(F) \
	F(gameflowhooks, ceremony_ticker) \
	F(gameflowhooks, ceremony_drawer) \
	F(gameflowhooks, using_power_levels) \
	F(gameflowhooks, power_level_average) \
	F(gameflowhooks, set_power_level_scrambles) \
	F(gameflowhooks, gp_rank_points) \
	F(gameflowhooks, update_gp_rank) \
	F(gameflowhooks, can_change_rules) \
	F(gameflowhooks, podium_sequence) \
	F(gameflowhooks, start_ceremony) \
	F(gameflowhooks, gp_good_rank) \
	F(gameflowhooks, prison_break) \
	F(gameflowhooks, podium_position) \
	F(gameflowhooks, podium_grade) \
	F(gameflowhooks, special_stage_active) \
	F(gameflowhooks, ufo_smashed) \
	F(gameflowhooks, lose_life) \
	F(gameflowhooks, increase_bot_difficulty) \
	F(gameflowhooks, fake_bot_results) \
	F(gameflowhooks, reset_ceremony) \
	F(gameflowhooks, vote_ticker) \
	F(gameflowhooks, vote_drawer) \
	F(gameflowhooks, intermission_button) \
	F(gameflowhooks, end_intermission) \
	F(gameflowhooks, teams_tic) \
	F(gameflowhooks, rejigger_rank)
#define TIMER_HOOKS(F) F(timer_hooks, framerate_cap)
#define CORE_CONSOLE_HOOKS(F) \
	F(core_console_hooks, print) \
	F(core_console_hooks, alert) \
	F(core_console_hooks, debug) \
	F(core_console_hooks, debug_categories) \
	F(core_console_hooks, add_debug_command) \
	F(core_console_hooks, command_parm) \
	F(core_console_hooks, command_argv) \
	F(core_console_hooks, program_parm) \
	F(core_console_hooks, register_timer_settings) \
	F(core_console_hooks, time_scale) \
	F(core_console_hooks, sleep_step)
#define EXIT_HOOKS(F) \
	F(exit_hooks, forfeit) \
	F(exit_hooks, save_game_data) \
	F(exit_hooks, dirty_game_data) \
	F(exit_hooks, finish_replay) \
	F(exit_hooks, leave_net_game) \
	F(exit_hooks, error_sound) \
	F(exit_hooks, shutdown_music) \
	F(exit_hooks, shutdown_sound) \
	F(exit_hooks, end_text) \
	F(exit_hooks, close_archives)
#define INPUT_HOOKS(F) \
	F(input_hooks, post_event) \
	F(input_hooks, chat_open) \
	F(input_hooks, window_resized) \
	F(input_hooks, focus_gained) \
	F(input_hooks, mute_music) \
	F(input_hooks, stop_sounds) \
	F(input_hooks, release_keys) \
	F(input_hooks, game_keys) \
	F(input_hooks, window_closed)
#define VIDEO_HOOKS(F) \
	F(video_hooks, bind_legacy_driver) \
	F(video_hooks, start_legacy_driver) \
	F(video_hooks, legacy_surface) \
	F(video_hooks, legacy_renderer_started) \
	F(video_hooks, legacy_driver_closed) \
	F(video_hooks, mode_changed) \
	F(video_hooks, size_screen) \
	F(video_hooks, set_draw_funcs) \
	F(video_hooks, make_device) \
	F(video_hooks, drop_device)
#define SERVICES_HOOKS(F) F(services_hooks, find_below)

#define INFOTABLE_HOOKS(F) F(infotable_hooks, object_numbers_changed)

#define HOST_HOOKS(F) \
	F(host_hooks, home) \
	F(host_hooks, data_folder) \
	F(host_hooks, dedicated) \
	F(host_hooks, netgame) \
	F(host_hooks, server) \
	F(host_hooks, local_admin) \
	F(host_hooks, server_player) \
	F(host_hooks, is_admin) \
	F(host_hooks, player_name) \
	F(host_hooks, reject_sender) \
	F(host_hooks, send_netvar) \
	F(host_hooks, replay_playing) \
	F(host_hooks, legacy_texture_bytes)
// Several of these fields, such as powerup_remaining, give_powerup, drop_emeralds and
// check_bumpers, also exist in racehooks. Installing them in one table leaves the other's empty,
// and the check then stops on that one.
#define INTER_HOOKS(F) \
	F(inter_hooks, game) \
	F(inter_hooks, spin) \
	F(inter_hooks, tumble) \
	F(inter_hooks, explode) \
	F(inter_hooks, debt_sting) \
	F(inter_hooks, pain_energy_fling) \
	F(inter_hooks, set_hitlag) \
	F(inter_hooks, instashield) \
	F(inter_hooks, power_clash) \
	F(inter_hooks, pop_shield) \
	F(inter_hooks, drop_items) \
	F(inter_hooks, drop_hnext_list) \
	F(inter_hooks, fault) \
	F(inter_hooks, reset_color) \
	F(inter_hooks, drop_rocket_sneaker) \
	F(inter_hooks, is_shield_item) \
	F(inter_hooks, powerup_remaining) \
	F(inter_hooks, start_roulette) \
	F(inter_hooks, stop_roulette) \
	F(inter_hooks, give_powerup) \
	F(inter_hooks, spb_in_game) \
	F(inter_hooks, throw_spb) \
	F(inter_hooks, award_rings) \
	F(inter_hooks, capsule_time_attack_rules) \
	F(inter_hooks, repair_orbit) \
	F(inter_hooks, kill_banana_chain) \
	F(inter_hooks, hurt_sound_exchange) \
	F(inter_hooks, battle_award_hit) \
	F(inter_hooks, take_bumpers) \
	F(inter_hooks, drop_emeralds) \
	F(inter_hooks, check_emeralds) \
	F(inter_hooks, starting_bumpers) \
	F(inter_hooks, check_bumpers) \
	F(inter_hooks, ghost_hit) \
	F(inter_hooks, set_spectator) \
	F(inter_hooks, message) \
	F(inter_hooks, titlecard_echo) \
	F(inter_hooks, emblem_collected) \
	F(inter_hooks, collect_emblem) \
	F(inter_hooks, emblem_count) \
	F(inter_hooks, update_unlockables) \
	F(inter_hooks, save_soon) \
	F(inter_hooks, spray_can) \
	F(inter_hooks, prison_reward) \
	F(inter_hooks, got_box) \
	F(inter_hooks, player_death_script) \
	F(inter_hooks, catcher_script) \
	F(inter_hooks, emerald_script)
#define MAPTHING_HOOKS(F) \
	F(mapthing_hooks, game) \
	F(mapthing_hooks, record_start) \
	F(mapthing_hooks, is_duel_item) \
	F(mapthing_hooks, duel_item_always_spawns) \
	F(mapthing_hooks, destructible_spawned) \
	F(mapthing_hooks, spray_cans_placed) \
	F(mapthing_hooks, capsules_placed) \
	F(mapthing_hooks, map_emblem) \
	F(mapthing_hooks, follower) \
	F(mapthing_hooks, spray_can_color) \
	F(mapthing_hooks, moving_capsule) \
	F(mapthing_hooks, scripts_take_over)
#define MOBJ_HOOKS(F) \
	F(mobj_hooks, map_ring_spawned) \
	F(mobj_hooks, destructible_removed) \
	F(mobj_hooks, spb_removed) \
	F(mobj_hooks, encore) \
	F(mobj_hooks, ghost_flip) \
	F(mobj_hooks, ghost_scale) \
	F(mobj_hooks, water_run) \
	F(mobj_hooks, holding_down_top) \
	F(mobj_hooks, momentum_angle) \
	F(mobj_hooks, ebrake) \
	F(mobj_hooks, start_sound) \
	F(mobj_hooks, stop_sound)
#define MOVE_HOOKS(F) \
	F(move_hooks, spawn_splash) \
	F(move_hooks, water_skip) \
	F(move_hooks, water_run_particles) \
	F(move_hooks, footstep_particles) \
	F(move_hooks, bump_effect) \
	F(move_hooks, stumble) \
	F(move_hooks, bumper_inflate) \
	F(move_hooks, apply_tripwire) \
	F(move_hooks, forward_move) \
	F(move_hooks, default_friction) \
	F(move_hooks, pain_sound) \
	F(move_hooks, drift_clip_spark) \
	F(move_hooks, bumpers) \
	F(move_hooks, liquid_terrain)
#define PLATFORM_HOOKS(F) \
	F(platform_hooks, fatal_error) \
	F(platform_hooks, output) \
	F(platform_hooks, free_memory) \
	F(platform_hooks, clipboard_copy) \
	F(platform_hooks, clipboard_paste) \
	F(platform_hooks, shift_down) \
	F(platform_hooks, ctrl_down) \
	F(platform_hooks, caps_lock) \
	F(platform_hooks, exiting_on_signal) \
	F(platform_hooks, start_frame_timer) \
	F(platform_hooks, usable_processors)
#define DEMO_HOOKS(F) \
	F(demo_hooks, menu_or_chat_open) \
	F(demo_hooks, open_keyboard)
#define PLAYERSCRIPT_HOOKS(F) \
	F(playerscript_hooks, enter) \
	F(playerscript_hooks, respawn) \
	F(playerscript_hooks, gameover)
#define PRECIP_HOOKS(F) \
	F(precip_hooks, start_sound_at_volume) \
	F(precip_hooks, sound_distance) \
	F(precip_hooks, sound_disabled)
// boss_healthbar is the one field here that may stay empty, so code that uses it has to test it
// first. The rest can be called without a test once D_CheckHookInstallation has returned, as long
// as nothing clears them afterwards.
#define RACEHOOKS(F) \
	F(racehooks, finish_line) \
	F(racehooks, num_waypoints) \
	F(racehooks, waypoint_from_id) \
	F(racehooks, circuit_length) \
	F(racehooks, best_waypoint) \
	F(racehooks, waypoint_object) \
	F(racehooks, waypoint_id) \
	F(racehooks, waypoint_enabled) \
	F(racehooks, waypoint_shortcut) \
	F(racehooks, waypoint_spawnpoint) \
	F(racehooks, waypoint_index) \
	F(racehooks, waypoint_links) \
	F(racehooks, waypoint_link_distances) \
	F(racehooks, waypoint_finishline) \
	F(racehooks, waypoint_stops_respawn) \
	F(racehooks, waypoint_on_line) \
	F(racehooks, waypoint_from_index) \
	F(racehooks, path_to) \
	F(racehooks, path_thru_circuit) \
	F(racehooks, finish_distance) \
	F(racehooks, hold_waypoint_checks) \
	F(racehooks, podium_waypoints) \
	F(racehooks, boss_active) \
	F(racehooks, special_stage) \
	F(racehooks, emeralds) \
	F(racehooks, bumpers) \
	F(racehooks, ufo_distance) \
	F(racehooks, boss_healthbar) \
	F(racehooks, top_throw) \
	F(racehooks, boss_intro) \
	F(racehooks, init_special_stage) \
	F(racehooks, tick_boss_info) \
	F(racehooks, tick_special_stage) \
	F(racehooks, battle_init) \
	F(racehooks, player_wanted) \
	F(racehooks, powerup_remaining) \
	F(racehooks, give_powerup) \
	F(racehooks, drop_emeralds) \
	F(racehooks, check_emeralds) \
	F(racehooks, starting_bumpers) \
	F(racehooks, check_bumpers) \
	F(racehooks, moving_capsule) \
	F(racehooks, bot_map_modifier) \
	F(racehooks, bot_can_take_cut) \
	F(racehooks, set_bot_item_confirm) \
	F(racehooks, bot_pick_item_priority) \
	F(racehooks, update_bot_controllers)
#define RESPAWN_HOOKS(F) \
	F(respawn_hooks, map_boxes) \
	F(respawn_hooks, got_boxes)
// sound_test_playing and stop_sound_test stand in audio_hooks too. D_InstallAudioHooks assigns
// only the audio_hooks pair, so this pair needs its own assignment before the check.
#define RESOURCE_HOOKS(F) \
	F(resource_hooks, data_folder) \
	F(resource_hooks, load_file_shaders) \
	F(resource_hooks, load_map_textures) \
	F(resource_hooks, unlock_patch) \
	F(resource_hooks, init_terrain) \
	F(resource_hooks, terrain_for_texture) \
	F(resource_hooks, texture_can_remap) \
	F(resource_hooks, colour_ramp_changed) \
	F(resource_hooks, free_sound) \
	F(resource_hooks, load_script) \
	F(resource_hooks, eval_expression) \
	F(resource_hooks, begin_expressions) \
	F(resource_hooks, end_expressions) \
	F(resource_hooks, bind_script_action) \
	F(resource_hooks, thing_numbers_changed) \
	F(resource_hooks, can_change_rules) \
	F(resource_hooks, follower_number) \
	F(resource_hooks, sound_test_playing) \
	F(resource_hooks, stop_sound_test) \
	F(resource_hooks, developer_mode) \
	F(resource_hooks, addon_loaded) \
	F(resource_hooks, load_game_data) \
	F(resource_hooks, set_game_modified) \
	F(resource_hooks, playing) \
	F(resource_hooks, start_sound) \
	F(resource_hooks, map_number) \
	F(resource_hooks, clear_condition_set)
#define DEFINITION_HOOKS(F) \
	F(definition_hooks, actions) \
	F(definition_hooks, save_game_data) \
	F(definition_hooks, forget_progress) \
	F(definition_hooks, sound_test_unlocked) \
	F(definition_hooks, forget_spray_can_maps)
#define PICTURE_HOOKS(F) \
	F(picture_hooks, make_hardware_patch) \
	F(picture_hooks, free_hardware_patch) \
	F(picture_hooks, master_palette) \
	F(picture_hooks, local_palette) \
	F(picture_hooks, blend_palette_indexes)
#define SKIN_HOOKS(F) \
	F(skin_hooks, take_over_unloaded) \
	F(skin_hooks, unlockable_count) \
	F(skin_hooks, unlockable_skin) \
	F(skin_hooks, unlocked) \
	F(skin_hooks, unlocked_in_session) \
	F(skin_hooks, player_availabilities)
// tally_delay may be left empty. A field here of type roundvars_t is a struct, which the general
// is_set would refuse to compile; the overload for that type takes it and looks at its members one
// by one.
#define ROUND_HOOKS(F) \
	F(round_hooks, game) \
	F(round_hooks, vars) \
	F(round_hooks, party_local) \
	F(round_hooks, begin_level_exit) \
	F(round_hooks, update_positions) \
	F(round_hooks, losing) \
	F(round_hooks, lose_life) \
	F(round_hooks, clear_fake_skin) \
	F(round_hooks, finalize_power_levels) \
	F(round_hooks, tally_delay) \
	F(round_hooks, start_tally) \
	F(round_hooks, make_reappear) \
	F(round_hooks, finished) \
	F(round_hooks, finish_script) \
	F(round_hooks, recheck_all) \
	F(round_hooks, message) \
	F(round_hooks, titlecard_echo) \
	F(round_hooks, chat) \
	F(round_hooks, team_switch) \
	F(round_hooks, shield_of_item) \
	F(round_hooks, battle_points) \
	F(round_hooks, prison_counted) \
	F(round_hooks, prison_reward_drop) \
	F(round_hooks, add_rings_to_record) \
	F(round_hooks, music_play) \
	F(round_hooks, music_remap) \
	F(round_hooks, music_delay_end) \
	F(round_hooks, music_playing)
#define ACTION_HOOKS(F) F(action_hooks, call_action) F(action_hooks, sound_exists) F(action_hooks, boss_death)
#define SKIN_OBJECT_HOOKS(F) \
	F(skin_object_hooks, remove_follow_item) \
	F(skin_object_hooks, redraw_object) \
	F(skin_object_hooks, magician_box) \
	F(skin_object_hooks, magician_particles) \
	F(skin_object_hooks, skin_changed)
#define SIGHT_HOOKS(F) F(sight_hooks, bot_hates_sector)
#define DRPC_HOOKS(F) F(drpchooks, clear_menus) F(drpchooks, replay_browser_open)
#define GRANDPRIX_HOOKS(F) F(grandprixhooks, tally_grade)
#define VOTE_HOOKS(F) \
	F(vote_hooks, start_sound) \
	F(vote_hooks, stop_sound) \
	F(vote_hooks, stop_all_sounds) \
	F(vote_hooks, play_tune) \
	F(vote_hooks, input_blocked) \
	F(vote_hooks, script_thinker) \
	F(vote_hooks, screen_start)
#define BOT_HOOKS(F) F(bot_hooks, scripts_take_over)
#define PODIUM_HOOKS(F) \
	F(podium_hooks, confirm_pressed) \
	F(podium_hooks, start_sound) \
	F(podium_hooks, stop_sound) \
	F(podium_hooks, single_view) \
	F(podium_hooks, draw_cup)
// energy_ball is exempt through d_emptyhooks; the other fields must be set. When a function for it
// is installed, nothing in the check has to change, because a field that is set passes before the
// exemption is looked up.
#define COLLIDE_HOOKS(F) \
	F(collide_hooks, item_debris) \
	F(collide_hooks, drop_powerups) \
	F(collide_hooks, centre_message) \
	F(collide_hooks, pippit_whippable) \
	F(collide_hooks, whip_pippit) \
	F(collide_hooks, energy_ball)
#define SPECIALSTAGE_HOOKS(F) F(specialstage_hooks, create_ufo) F(specialstage_hooks, level_volume)
// D_InstallAudioHooks fills only sound_test_playing, stop_sound_test, populate_sound_test and
// auto_paused. The other four have no entry in d_emptyhooks, so a different install step has to
// set them before the check; dropping that assignment stops the program at startup with the name
// of the field.
#define AUDIO_HOOKS(F) \
	F(audio_hooks, menu_music) \
	F(audio_hooks, sound_test_playing) \
	F(audio_hooks, stop_sound_test) \
	F(audio_hooks, populate_sound_test) \
	F(audio_hooks, auto_paused) \
	F(audio_hooks, boss_intro) \
	F(audio_hooks, map_has_encore_music) \
	F(audio_hooks, thin_text_width)
// directional_influence and spb_in_game may be empty here. The exemption holds for this table
// only: inter_hooks has a spb_in_game as well, and that one must be set.
#define THINK_HOOKS(F) \
	F(think_hooks, directional_influence) \
	F(think_hooks, squish) \
	F(think_hooks, update_terrain_overlay) \
	F(think_hooks, mine_explode_attack) \
	F(think_hooks, match_extra_flags) \
	F(think_hooks, bumpers) \
	F(think_hooks, spb_in_game) \
	F(think_hooks, circuit) \
	F(think_hooks, split_screen)
// statistics and end are the two fields the ticker has to test for null before it calls them. The
// order below is that of the struct's declaration, which the size calculation needs; it says
// nothing about the order in which the ticker makes its calls.
#define TICKER_HOOKS(F) \
	F(ticker_hooks, objectplace) \
	F(ticker_hooks, paused) \
	F(ticker_hooks, rewinding) \
	F(ticker_hooks, rewind_step) \
	F(ticker_hooks, pre_think) \
	F(ticker_hooks, update_positions) \
	F(ticker_hooks, player_hud) \
	F(ticker_hooks, statistics) \
	F(ticker_hooks, gametype_rules) \
	F(ticker_hooks, map_scripts) \
	F(ticker_hooks, after_think) \
	F(ticker_hooks, frame) \
	F(ticker_hooks, post_frame) \
	F(ticker_hooks, clock) \
	F(ticker_hooks, level_clock) \
	F(ticker_hooks, map_reset) \
	F(ticker_hooks, views) \
	F(ticker_hooks, end) \
	F(ticker_hooks, replay_playback) \
	F(ticker_hooks, local_player) \
	F(ticker_hooks, device_rumble) \
	F(ticker_hooks, in_level) \
	F(ticker_hooks, end_camera_freezing) \
	F(ticker_hooks, demo_tic) \
	F(ticker_hooks, ghost_tic)
// node_closed may be empty. Its entry in d_emptyhooks spells the table "nettransporthooks",
// exactly as the first argument here does, since the two are compared as text.
#define NETTRANSPORTHOOKS(F) \
	F(nettransporthooks, init_tcp_network) \
	F(nettransporthooks, connection_lost) \
	F(nettransporthooks, node_closed) \
	F(nettransporthooks, stun_bind)
// set_bot is exempt and may be null, so its caller has to test it. player_join, player_quit and
// the rest are required.
#define NETXCMDHOOKS(F) \
	F(netxcmdhooks, say_command) \
	F(netxcmdhooks, set_bot) \
	F(netxcmdhooks, player_join) \
	F(netxcmdhooks, player_quit) \
	F(netxcmdhooks, player_cleared) \
	F(netxcmdhooks, game_quit) \
	F(netxcmdhooks, chat_line) \
	F(netxcmdhooks, start_sound) \
	F(netxcmdhooks, player_forfeit) \
	F(netxcmdhooks, power_level_kind) \
	F(netxcmdhooks, can_change_rules) \
	F(netxcmdhooks, menu_gametype) \
	F(netxcmdhooks, team_switch) \
	F(netxcmdhooks, pause_audio) \
	F(netxcmdhooks, color_usable) \
	F(netxcmdhooks, color_count) \
	F(netxcmdhooks, follower_available) \
	F(netxcmdhooks, follower_usable) \
	F(netxcmdhooks, follower_name) \
	F(netxcmdhooks, follower_default_color) \
	F(netxcmdhooks, set_follower) \
	F(netxcmdhooks, remove_follower) \
	F(netxcmdhooks, update_shrink_cheat)
#define NETSAVEHOOKS(F) \
	F(netsavehooks, save_end_camera) \
	F(netsavehooks, load_end_camera) \
	F(netsavehooks, acs_archive) \
	F(netsavehooks, acs_unarchive) \
	F(netsavehooks, lua_archive) \
	F(netsavehooks, lua_unarchive) \
	F(netsavehooks, waypoint_index) \
	F(netsavehooks, waypoint_at) \
	F(netsavehooks, follower_count) \
	F(netsavehooks, follower_name) \
	F(netsavehooks, follower_available) \
	F(netsavehooks, waypoint_mobj) \
	F(netsavehooks, terrain_index) \
	F(netsavehooks, terrain_at) \
	F(netsavehooks, colormap_values) \
	F(netsavehooks, colormap_with) \
	F(netsavehooks, level_sky) \
	F(netsavehooks, end_camera_pan)
#define TICRUNNERHOOKS(F) \
	F(ticrunnerhooks, uses_bot_movement) \
	F(ticrunnerhooks, build_bot_ticcmd) \
	F(ticrunnerhooks, menu_ticker) \
	F(ticrunnerhooks, screenshot_ticker) \
	F(ticrunnerhooks, update_view_interpolation) \
	F(ticrunnerhooks, message_box) \
	F(ticrunnerhooks, confirm_box) \
	F(ticrunnerhooks, connection_frame)
// shrink_cheat is the only exempt field of this table. A new field goes at the place it has in the
// struct, not at the end of the list: alignment gaps depend on what comes before a field, so a
// number listed in the wrong place among pointers can change the computed size and fail the build.
#define USER_HOOKS(F) \
	F(user_hooks, update_steering) \
	F(user_hooks, turn_value) \
	F(user_hooks, top_speed) \
	F(user_hooks, ground_push) \
	F(user_hooks, uses_bot_movement) \
	F(user_hooks, update_bot_vars) \
	F(user_hooks, sliptiding) \
	F(user_hooks, flashing_tics) \
	F(user_hooks, zuda_think) \
	F(user_hooks, zuda_after_think) \
	F(user_hooks, move_zuda) \
	F(user_hooks, zuda_trails) \
	F(user_hooks, move_animation) \
	F(user_hooks, respawn_checker) \
	F(user_hooks, ingame_respawn) \
	F(user_hooks, respawn_offset) \
	F(user_hooks, respawn_facing) \
	F(user_hooks, adjust_friction) \
	F(user_hooks, fastfall_bounce) \
	F(user_hooks, check_stumble) \
	F(user_hooks, underwater_turn_adjust) \
	F(user_hooks, grow_shrink_speed_mul) \
	F(user_hooks, slope_resistance) \
	F(user_hooks, game) \
	F(user_hooks, views) \
	F(user_hooks, view_player) \
	F(user_hooks, set_local_angle) \
	F(user_hooks, set_local_steering) \
	F(user_hooks, set_local_aiming) \
	F(user_hooks, retry) \
	F(user_hooks, ghost_color) \
	F(user_hooks, reborn) \
	F(user_hooks, podium) \
	F(user_hooks, podium_start) \
	F(user_hooks, shrink_cheat) \
	F(user_hooks, battle_bumpers) \
	F(user_hooks, spawn_indicators) \
	F(user_hooks, team_color) \
	F(user_hooks, could_view) \
	F(user_hooks, party_position) \
	F(user_hooks, set_display_player) \
	F(user_hooks, camera_start) \
	F(user_hooks, tally_active) \
	F(user_hooks, tally_start) \
	F(user_hooks, hud_start) \
	F(user_hooks, toggle_director) \
	F(user_hooks, team_ring_color) \
	F(user_hooks, chase_follow_item) \
	F(user_hooks, handle_follower) \
	F(user_hooks, spb_nuked) \
	F(user_hooks, end_bungee) \
	F(user_hooks, end_turbine) \
	F(user_hooks, menu_pauses)
#define HUD_HOOKS(F) \
	F(hud_hooks, hud_enabled) \
	F(hud_hooks, menu_open) \
	F(hud_hooks, switch_name) \
	F(hud_hooks, start_sound) \
	F(hud_hooks, voice) \
	F(hud_hooks, save_png) \
	F(hud_hooks, start_sfx) \
	F(hud_hooks, music_state)
#define SCRIPT_HUD_HOOKS(F) \
	F(script_hud_hooks, new_tic) \
	F(script_hud_hooks, run) \
	F(script_hud_hooks, replay) \
	F(script_hud_hooks, profile_overlay) \
	F(script_hud_hooks, clear_lists)
#define ADDON_HOOKS(F) F(addon_hooks, file_added)
#define ADDON_LEGACY_HOOKS(F) \
	F(addon_legacy_hooks, add_sprite_model) \
	F(addon_legacy_hooks, add_player_model) \
	F(addon_legacy_hooks, reload_models) \
	F(addon_legacy_hooks, clear_textures)
#define LEGACY_VIEW_HOOKS(F) F(legacy_view_hooks, render_player_view)

#define INTERMISSION_HOOKS(F) \
	F(intermission_hooks, confirm_pressed) \
	F(intermission_hooks, confirm_held) \
	F(intermission_hooks, start_sound) \
	F(intermission_hooks, stop_sound) \
	F(intermission_hooks, play_tune) \
	F(intermission_hooks, song_credit) \
	F(intermission_hooks, clear_menus) \
	F(intermission_hooks, script_thinker) \
	F(intermission_hooks, menu_foreground) \
	F(intermission_hooks, character_sprite)
#define CREDITS_HOOKS(F) \
	F(credits_hooks, start_music) \
	F(credits_hooks, update_music) \
	F(credits_hooks, fade_out_music) \
	F(credits_hooks, fast_forward_held) \
	F(credits_hooks, skip_pressed) \
	F(credits_hooks, scale_sound_volume)
#define V_HOOKS(F) \
	F(v_hooks, hud_translucency) \
	F(v_hooks, hud_fadein) \
	F(v_hooks, dialogue_slide) \
	F(v_hooks, record_quad) \
	F(v_hooks, hw_draw_stretchy_fixed_patch) \
	F(v_hooks, hw_set_palette) \
	F(v_hooks, hw_clear_all_textures) \
	F(v_hooks, hw_finish_update) \
	F(v_hooks, hw_set_view_size) \
	F(v_hooks, hw_2d) \
	F(v_hooks, record_vertices) \
	F(v_hooks, font) \
	F(v_hooks, draw_button) \
	F(v_hooks, draw_map_thumbnail) \
	F(v_hooks, frame_slash) \
	F(v_hooks, draw_ping) \
	F(v_hooks, caption_lines) \
	F(v_hooks, song_credits)
// shock_wave may stay empty until its owner fills it. Where a field such as state_number is a
// function pointer, the check proves only that the function is there; it never calls a hook, so it
// can't tell whether the answers are right.
#define ZUDA_DAMAGE_HOOKS(F) \
	F(zuda_damage_hooks, director_follow_attack) \
	F(zuda_damage_hooks, round_win_camera) \
	F(zuda_damage_hooks, player_wanted) \
	F(zuda_damage_hooks, end_battle_round) \
	F(zuda_damage_hooks, battle_points) \
	F(zuda_damage_hooks, stop_music) \
	F(zuda_damage_hooks, shock_wave) \
	F(zuda_damage_hooks, state_frame) \
	F(zuda_damage_hooks, state_number)
#define ZUDA_EFFECT_HOOKS(F) \
	F(zuda_effect_hooks, types) \
	F(zuda_effect_hooks, states) \
	F(zuda_effect_hooks, enginesound0) \
	F(zuda_effect_hooks, start_sound) \
	F(zuda_effect_hooks, start_sound_at_volume) \
	F(zuda_effect_hooks, sound_playing) \
	F(zuda_effect_hooks, in_state) \
	F(zuda_effect_hooks, state_tics)
#define ZUDA_HOOKS(F) \
	F(zuda_hooks, point_to_angle) \
	F(zuda_hooks, point_in_subsector) \
	F(zuda_hooks, object_kind) \
	F(zuda_hooks, top_grinding) \
	F(zuda_hooks, ring_shooter_freeze) \
	F(zuda_hooks, zederovo_water_run) \
	F(zuda_hooks, sound) \
	F(zuda_hooks, stop_sound) \
	F(zuda_hooks, message) \
	F(zuda_hooks, move_orbiting_items) \
	F(zuda_hooks, course_object_inputs) \
	F(zuda_hooks, dash_ring_player_think) \
	F(zuda_hooks, checkpoint_respawn) \
	F(zuda_hooks, tick_tally)
// Fields of different kinds can share a list, as is_set picks its test from each field's own type:
// null for a pointer, zero for a number, and a zero anywhere for an array. An array with room for
// a new entry therefore fails the check until that entry is filled as well.
#define ZUDA_ITEM_HOOKS(F) \
	F(zuda_item_hooks, types) \
	F(zuda_item_hooks, states) \
	F(zuda_item_hooks, sprites) \
	F(zuda_item_hooks, info) \
	F(zuda_item_hooks, can_change_rules) \
	F(zuda_item_hooks, attract_chase) \
	F(zuda_item_hooks, special_stage) \
	F(zuda_item_hooks, zederovo_thrown) \
	F(zuda_item_hooks, ridu_thrown) \
	F(zuda_item_hooks, spb_thrown) \
	F(zuda_item_hooks, derurize_thrown) \
	F(zuda_item_hooks, zederovo_drop) \
	F(zuda_item_hooks, vedevar_deploy) \
	F(zuda_item_hooks, garden_top_deploy) \
	F(zuda_item_hooks, garden_top_throw) \
	F(zuda_item_hooks, garden_top_destroy) \
	F(zuda_item_hooks, instawhip_recharge) \
	F(zuda_item_hooks, instawhip_reject) \
	F(zuda_item_hooks, create_shrink_pohbees) \
	F(zuda_item_hooks, vorn_crate_is_didud) \
	F(zuda_item_hooks, item_odds) \
	F(zuda_item_hooks, spb_eradicate_capsules)
#define BATTLE_HOOKS(F) \
	F(battle_hooks, random_ufo_spawner_id) \
	F(battle_hooks, spawn_ufo) \
	F(battle_hooks, spawn_monitor) \
	F(battle_hooks, monitor_emerald) \
	F(battle_hooks, item_spot_available) \
	F(battle_hooks, item_spot_assign) \
	F(battle_hooks, music_stop) \
	F(battle_hooks, music_seek) \
	F(battle_hooks, point_players)

#define POWERUP_HOOKS(F) \
	F(powerup_hooks, spawn_aura) \
	F(powerup_hooks, spawn_spinner) \
	F(powerup_hooks, spawn_barrier) \
	F(powerup_hooks, swarm_time) \
	F(powerup_hooks, spawn_swarm) \
	F(powerup_hooks, extend_swarm) \
	F(powerup_hooks, end_swarm)
#define ZUDA_TRAIL_HOOKS(F) \
	F(zuda_trail_hooks, types) \
	F(zuda_trail_hooks, states) \
	F(zuda_trail_hooks, reaction_type) \
	F(zuda_trail_hooks, become) \
	F(zuda_trail_hooks, state_tics) \
	F(zuda_trail_hooks, attack_sound)
// The tables D_InstallDisplayHooks fills (app/d_hooks_display.cpp).
#define CREDITS_RUN_HOOKS(F) \
	F(credits_run_hooks, ticker) \
	F(credits_run_hooks, drawer) \
	F(credits_run_hooks, continue_credits) \
	F(credits_run_hooks, defer_continue) \
	F(credits_run_hooks, continue_deferred) \
	F(credits_run_hooks, tick_demo_exit) \
	F(credits_run_hooks, consider_music_update) \
	F(credits_run_hooks, demo_exit_fade)
// wipe_hooks has a draw_wipe too, which is a separate field in a table that another install step
// fills. D_InstallDisplayHooks is answerable for this one.
#define DISPLAY_HOOKS(F) \
	F(display_hooks, finish_update) \
	F(display_hooks, display_software_screen) \
	F(display_hooks, capture_wipe_screen) \
	F(display_hooks, draw_wipe)
// Each T line pairs a table's struct type with the name of its list. The name is passed without
// parentheses, so the preprocessor leaves it alone until HOOK_TABLE_FIELDS or HOOK_TABLE_SIZE
// writes LIST(...) and so expands it with the macro of its choice.
#define DISPLAY_HOOK_TABLES(T) \
	T(creditsrunhooks_t, CREDITS_RUN_HOOKS) \
	T(displayhooks_t, DISPLAY_HOOKS)

// The tables of the simulation, the game flow and the sound system (app/d_hooks_orch.cpp).
#define SPRITEFX_HOOKS(F) F(spritefx_hooks, fake_shadow_z)
#define WIPE_HOOKS(F) \
	F(wipe_hooks, draw_wipe) \
	F(wipe_hooks, start_screen) \
	F(wipe_hooks, end_screen)
#define LEVELSTART_HOOKS(F) \
	F(levelstart_hooks, clear_legacy_textures) \
	F(levelstart_hooks, load_map_scripts) \
	F(levelstart_hooks, forget_level_scripts) \
	F(levelstart_hooks, free_legacy_subsectors) \
	F(levelstart_hooks, load_legacy_level)
#define FINISHLINE_HOOKS(F) \
	F(finishline_hooks, lap_increment) \
	F(finishline_hooks, lap_decrement) \
	F(finishline_hooks, lap_script)
#define LAP_HOOKS(F) \
	F(lap_hooks, title_echo) \
	F(lap_hooks, lowest_lap_rose)
#define LEVELINTERP_HOOKS(F) \
	F(levelinterp_hooks, sector_plane) \
	F(levelinterp_hooks, sector_scroll) \
	F(levelinterp_hooks, side_scroll) \
	F(levelinterp_hooks, polyobj) \
	F(levelinterp_hooks, dyn_slope) \
	F(levelinterp_hooks, clear_state) \
	F(levelinterp_hooks, reset_level) \
	F(levelinterp_hooks, reset_view) \
	F(levelinterp_hooks, relative_teleport_view) \
	F(levelinterp_hooks, destroy_thinker) \
	F(levelinterp_hooks, update_level) \
	F(levelinterp_hooks, add_mobj) \
	F(levelinterp_hooks, remove_mobj) \
	F(levelinterp_hooks, update_mobjs) \
	F(levelinterp_hooks, reset_precip)
#define MUSIC_HOOKS(F) \
	F(music_hooks, game_tic) \
	F(music_hooks, game_stopped) \
	F(music_hooks, intermission_music_due) \
	F(music_hooks, intermission_music) \
	F(music_hooks, level_music) \
	F(music_hooks, title_music)
// This group is expanded first in HOOK_TABLES, so its fields are checked before the others. If
// several hooks are missing, the one reported is the first in this order: an empty
// music_hooks.game_tic hides a gap in any later table until it is fixed.
#define ORCH_HOOK_TABLES(T) \
	T(music_hooks_t, MUSIC_HOOKS) \
	T(levelinterp_hooks_t, LEVELINTERP_HOOKS) \
	T(lap_hooks_t, LAP_HOOKS) \
	T(finishline_hooks_t, FINISHLINE_HOOKS) \
	T(levelstart_hooks_t, LEVELSTART_HOOKS) \
	T(spritefx_hooks_t, SPRITEFX_HOOKS) \
	T(wipe_hooks_t, WIPE_HOOKS)

// A table takes part in the checks only through its line here. A new hook table needs three
// things: its header included above, a list of its fields, and a T line; without the T line
// neither its size nor its fields are looked at, and D_HookFields doesn't return them. The order
// of the lines is the order of the walk.
#define HOOK_TABLES(T) \
	ORCH_HOOK_TABLES(T) \
	DISPLAY_HOOK_TABLES(T) \
	T(action_hooks_t, ACTION_HOOKS) \
	T(audiohooks_t, AUDIO_HOOKS) \
	T(battlehooks_t, BATTLE_HOOKS) \
	T(behave_hooks_t, BEHAVE_HOOKS) \
	T(camera_hooks_t, CAMERA_HOOKS) \
	T(yrvo::hwr2::capture_hooks_t, CAPTURE_HOOKS) \
	T(hwr_hooks_t, HWR_HOOKS) \
	T(cheat_hooks_t, CHEAT_HOOKS) \
	T(rulehooks_t, RULE_HOOKS) \
	T(infohooks_t, INFO_HOOKS) \
	T(infotable_hooks_t, INFOTABLE_HOOKS) \
	T(collide_hooks_t, COLLIDE_HOOKS) \
	T(conhooks_t, CON_HOOKS) \
	T(coreconsolehooks_t, CORE_CONSOLE_HOOKS) \
	T(exithooks_t, EXIT_HOOKS) \
	T(inputhooks_t, INPUT_HOOKS) \
	T(videohooks_t, VIDEO_HOOKS) \
	T(serviceshooks_t, SERVICES_HOOKS) \
	T(contact_hooks_t, CONTACT_HOOKS) \
	T(demo_hooks_t, DEMO_HOOKS) \
	T(gamecmd_hooks_t, GAMECMD_HOOKS) \
	T(drpchooks_t, DRPC_HOOKS) \
	T(gameflowhooks_t, GAMEFLOWHOOKS) \
	T(grandprixhooks_t, GRANDPRIX_HOOKS) \
	T(bothooks_t, BOT_HOOKS) \
	T(hosthooks_t, HOST_HOOKS) \
	T(hud_hooks_t, HUD_HOOKS) \
	T(inter_hooks_t, INTER_HOOKS) \
	T(intermission_hooks_t, INTERMISSION_HOOKS) \
	T(addon_hooks_t, ADDON_HOOKS) \
	T(addon_legacy_hooks_t, ADDON_LEGACY_HOOKS) \
	T(legacy_view_hooks_t, LEGACY_VIEW_HOOKS) \
	T(credits_hooks_t, CREDITS_HOOKS) \
	T(mapthing_hooks_t, MAPTHING_HOOKS) \
	T(mobj_hooks_t, MOBJ_HOOKS) \
	T(podiumhooks_t, PODIUM_HOOKS) \
	T(votehooks_t, VOTE_HOOKS) \
	T(move_hooks_t, MOVE_HOOKS) \
	T(nettransporthooks_t, NETTRANSPORTHOOKS) \
	T(netsavehooks_t, NETSAVEHOOKS) \
	T(netxcmdhooks_t, NETXCMDHOOKS) \
	T(platformhooks_t, PLATFORM_HOOKS) \
	T(poweruphooks_t, POWERUP_HOOKS) \
	T(playerscripthooks_t, PLAYERSCRIPT_HOOKS) \
	T(precip_hooks_t, PRECIP_HOOKS) \
	T(racehooks_t, RACEHOOKS) \
	T(respawn_hooks_t, RESPAWN_HOOKS) \
	T(resourcehooks_t, RESOURCE_HOOKS) \
	T(picture_hooks_t, PICTURE_HOOKS) \
	T(definitionhooks_t, DEFINITION_HOOKS) \
	T(round_hooks_t, ROUND_HOOKS) \
	T(script_hud_hooks_t, SCRIPT_HUD_HOOKS) \
	T(sight_hooks_t, SIGHT_HOOKS) \
	T(skin_object_hooks_t, SKIN_OBJECT_HOOKS) \
	T(skin_hooks_t, SKIN_HOOKS) \
	T(specialstagehooks_t, SPECIALSTAGE_HOOKS) \
	T(think_hooks_t, THINK_HOOKS) \
	T(ticker_hooks_t, TICKER_HOOKS) \
	T(ticrunnerhooks_t, TICRUNNERHOOKS) \
	T(timerhooks_t, TIMER_HOOKS) \
	T(user_hooks_t, USER_HOOKS) \
	T(v_hooks_t, V_HOOKS) \
	T(zudadamagehooks_t, ZUDA_DAMAGE_HOOKS) \
	T(zudaeffecthooks_t, ZUDA_EFFECT_HOOKS) \
	T(zudahooks_t, ZUDA_HOOKS) \
	T(zudaitemhooks_t, ZUDA_ITEM_HOOKS) \
	T(zudatrailhooks_t, ZUDA_TRAIL_HOOKS)

// Fields whose owner does not exist yet: callers treat an empty one as "none".
const emptyhook_t d_emptyhooks[] = {
	{"nettransporthooks", "node_closed", "net: the file transfer's aborted sends"},
	{"racehooks", "boss_healthbar", "race: the boss health bar"},
	{"netxcmdhooks", "set_bot", "race: the bot module's K_SetBot"},
	{"round_hooks", "tally_delay", "hud: the tally's screens"},
	{"think_hooks", "directional_influence", "kart: directional influence after a hit"},
	{"collide_hooks", "energy_ball", "objects: the guard counter's energy ball"},
	{"think_hooks", "spb_in_game", "kart: the item state"},
	{"ticker_hooks", "statistics", "game: play statistics and progress"},
	{"ticker_hooks", "end", "game: the rewind record and deferred title screen"},
	{"user_hooks", "shrink_cheat", "net: the cheats"},
	{"zuda_damage_hooks", "shock_wave", "objects: the mine's shock wave"},
	{nullptr, nullptr, nullptr},
};

namespace
{
// A function pointer is set when it is not null; the tables of object types,
// states and sounds when every entry names one (0 is the null type, state and sound).
template <typename T>
bool is_set(const T &value)
{
	// The branches have to be if constexpr: just the one that fits T is compiled, so std::begin is
	// never applied to a pointer, nor a static_assert raised for it. For an array, one zero is
	// enough to fail: {5, 0, 7} counts as not set, {5, 6, 7} as set. T is deduced from a
	// reference, which keeps an array an array instead of letting it decay to a pointer that would
	// never be null.
	if constexpr (std::is_pointer_v<T>)
		return value != nullptr;
	else if constexpr (std::is_array_v<T>)
		return std::all_of(std::begin(value), std::end(value), [](auto entry) { return entry != 0; });
	else
	{
		// The condition depends on T, so it fires only for a field type that reaches this branch.
		// A struct, a floating-point number or a plain enum field stops the build here and needs
		// an is_set overload of its own, declared before hookfields. A number counts as set when
		// it isn't zero, so a hook whose rightful value is 0 or false can't be told from one
		// nobody installed.
		static_assert(std::is_integral_v<T>, "a hook table's field is a function, a number or a table of numbers");
		return value != 0;
	}
}

// The round's counters the player code shares with the game.
bool is_set(const roundvars_t &vars)
{
	// Overload resolution prefers this plain function to the template for a roundvars_t. One null
	// or zero member makes the whole field count as not set, and the error then names the field,
	// not the member. A member added to roundvars_t has to be added here by hand: the size check
	// takes the struct as a single field, so both sides of its comparison grow together.
	return vars.legitimateexit && vars.musiccountdown && vars.exitcountdown && vars.racecountdown && vars.mapreset &&
		vars.spectateGriefed && vars.numtargets && vars.maptargets;
}

// One row of the walk. The two names are string literals made by the preprocessor, so they live as
// long as the program and nobody frees them. set is a plain function pointer, which the lambda in
// HOOK_FIELD converts to because it captures nothing; it reads the table when it is called, not
// when the row is built, so the check sees what is installed at that moment and can be run again
// after a change.
struct hookfield_t
{
	const char *table;
	const char *field;
	bool (*set)();
};

// The # operator takes the names as they are written in the list, which is what ties a row to the
// text in d_emptyhooks. The comma at the end lets the rows of all lists follow each other in a
// single initializer; the last one is allowed to trail.
#define HOOK_FIELD(table, field) hookfield_t{#table, #field, [] { return is_set(table.field); }},
// The type is not needed for the rows. The parameter is there because HOOK_TABLES hands the same
// two arguments to whichever macro it is given, and HOOK_TABLE_SIZE does use it.
#define HOOK_TABLE_FIELDS(type, LIST) LIST(HOOK_FIELD)
// Expansion runs in three steps. T(music_hooks_t, MUSIC_HOOKS) becomes MUSIC_HOOKS(HOOK_FIELD),
// which becomes HOOK_FIELD(music_hooks, game_tic) and so on, which in turn gives the row
// {"music_hooks", "game_tic", a function returning is_set(music_hooks.game_tic)}. A name in a list
// that the struct doesn't have fails to compile here.
const hookfield_t hookfields[] = {HOOK_TABLES(HOOK_TABLE_FIELDS)};

// The size a struct of these fields has, padding included.
struct fieldlayout_t
{
	// Both are in bytes. align is never 0, since it comes from alignof, so LaidOutSize can divide
	// by it.
	std::size_t size, align;
};

// Repeats the usual layout rule for a simple struct: each field starts at the next multiple of its
// alignment, and the total is rounded up to the largest alignment. The result equals sizeof only
// for a struct without base classes, virtual functions or bit-fields, so hook tables have to stay
// that plain. It is constexpr because static_assert needs the answer while compiling, and N is
// deduced from the braced list.
template <std::size_t N>
constexpr std::size_t LaidOutSize(const fieldlayout_t (&fields)[N])
{
	// align starts at 1, the smallest alignment there is, so the rounding in the return statement
	// never divides by zero and changes nothing until a field asks for more.
	std::size_t size = 0, align = 1;
	// The fields must come in declaration order, because the gaps depend on it. With 8-byte
	// pointers and 4-byte numbers, the order number, number, pointer gives 16 bytes, but number,
	// pointer, number gives 24.
	for (const fieldlayout_t &field : fields)
	{
		// Integer division drops the remainder, so adding align - 1 first rounds up to a multiple.
		// A 4-byte number followed by an 8-byte pointer: the number ends at 4, then (4 + 7) / 8 *
		// 8 = 8 is where the pointer starts, and size becomes 16. An offset that is already a
		// multiple stays put: (8 + 7) / 8 * 8 = 8.
		size = (size + field.align - 1) / field.align * field.align + field.size;
		// The strictest field sets the alignment of the whole struct, so the maximum is kept for
		// the final rounding even when that field came early in the list.
		align = std::max(align, field.align);
	}
	// Padding at the end keeps the elements of an array of such structs aligned. A pointer
	// followed by a 4-byte number reaches 12, and (12 + 7) / 8 * 8 = 16 is what sizeof reports;
	// without this step such a table would fail its check with a complete list.
	return (size + align - 1) / align * align;
}

// sizeof and decltype don't evaluate their operand, so a table that is an ordinary variable can be
// named in a constant expression. An array field counts with its full size but with the alignment
// of one element, which is how the compiler places it.
#define HOOK_LAYOUT(table, field) fieldlayout_t{sizeof(table.field), alignof(decltype(table.field))},
// Compares the struct's real size with the one its list adds up to. In a table of pointers only, a
// field missing from the list leaves the sum one pointer short: three 8-byte pointers declared and
// two listed give 24 against 16, and the build stops with the type's name. #type is a string
// literal that joins the text after it into one message.
#define HOOK_TABLE_SIZE(type, LIST) \
	static_assert(sizeof(type) == LaidOutSize({LIST(HOOK_LAYOUT)}), #type " has a field that its list above lacks");
// Produces one static_assert for each table and no code that runs. HOOK_TABLE_SIZE brings its own
// semicolon, which is why none follows here.
HOOK_TABLES(HOOK_TABLE_SIZE)

const emptyhook_t *FindEmpty(const char *table, const char *field)
{
	// Both names have to match, as a field name alone is not unique among the tables: for
	// "inter_hooks" and "spb_in_game" the loop passes over the think_hooks entry and finds
	// nothing. The text is compared with strcmp because equal literals from two places needn't
	// have the same address. The all-null last entry ends the loop, so new exemptions go above it.
	for (const emptyhook_t *empty = d_emptyhooks; empty->table; empty++)
		if (!std::strcmp(empty->table, table) && !std::strcmp(empty->field, field))
			return empty;
	// Null means that the field is not exempt. Otherwise the result points into d_emptyhooks,
	// which is never freed, so a caller may keep it.
	return nullptr;
}

// The opposite lookup to FindEmpty: it asks whether an exemption still names a field that some
// list has. The entry must not be the closing all-null one, because strcmp can't take a null
// pointer; D_CheckHookInstallation stops before reaching it.
bool IsHookField(const emptyhook_t &empty)
{
	// Only the names are compared and set is not called, so the answer is the same before and
	// after installation.
	return std::any_of(std::begin(hookfields), std::end(hookfields), [&](const hookfield_t &field) {
		// strcmp returns 0 for equal text, hence the negations. Case and underscores count:
		// "racehooks" is found, "race_hooks" is not.
		return !std::strcmp(field.table, empty.table) && !std::strcmp(field.field, empty.field);
	});
}
} // namespace

// Gives tests and tools the names without exposing hookfield_t, which is private to this source
// file. Exempt fields are in the result as well, and whether a field is set plays no part, so it
// can be called before D_InstallHooks.
std::vector<std::pair<std::string, std::string>> D_HookFields()
{
	// The strings are copies that belong to the caller, who may sort or change the list without
	// touching the table behind the check.
	std::vector<std::pair<std::string, std::string>> fields;
	// Keeps the order of HOOK_TABLES, so the first pair is music_hooks and game_tic, and a table's
	// fields stay next to each other.
	for (const hookfield_t &field : hookfields)
		fields.emplace_back(field.table, field.field);
	return fields;
}

// Has to run after all install steps, since a field that a later step would fill is reported as
// missing. It changes no table, so running it again is harmless, and it says nothing when all is
// well. Only the first problem found is reported; further ones show up on the next run.
void D_CheckHookInstallation()
{
	// The exemptions are verified before they are used. When a field is renamed or removed, its
	// old entry would otherwise linger and exempt nothing, or cover a later field that happened to
	// take the same name. This loop depends on the lists alone, so it fails the same way whatever
	// has been installed.
	for (const emptyhook_t *empty = d_emptyhooks; empty->table; empty++)
		if (!IsHookField(*empty))
			I_Error("The intentionally empty hook %s.%s is no field of a hook table", empty->table, empty->field);
	// The exemption is looked up only for a field that isn't set, so an exempt field passes
	// whether it is filled or not: racehooks.boss_healthbar is accepted as null now, and still
	// accepted once a function is assigned while its entry remains. Removing the entry is what
	// makes the field required.
	for (const hookfield_t &field : hookfields)
		if (!field.set() && !FindEmpty(field.table, field.field))
			I_Error("Hook %s.%s is not installed", field.table, field.field);
}
