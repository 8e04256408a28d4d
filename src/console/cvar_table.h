// The built-in console variables, by the object names other modules use.
#pragma once

#include "console/command.h"
#include "console/cvar_shown.h"

// Value tables that other modules read.
extern const CV_PossibleValue_t kartdebugitem_cons_t[];
// The bound is left open, so sizeof does not compile on these tables. Code that walks one has to
// find the end from the entries or know it by other means. In C++ a const object at namespace
// scope has internal linkage by default, so a source file that defines one of these tables needs
// this extern declaration in view, or the other modules fail to link.
extern const CV_PossibleValue_t skins_cons_t[];
extern const CV_PossibleValue_t lastprofile_cons_t[];
// Despite the _t ending this is an array of values, not a type. The setting itself is cv_renderer,
// declared further down; dropping or adding the two last characters names a quite different
// object.
extern const CV_PossibleValue_t cv_renderer_t[];
// Ranges narrowed at run time: the anisotropy to the graphics device's
// maximum, the staff ghost to the chosen level's ghosts. CV_ResetRanges
// widens both again.
extern CV_PossibleValue_t glanisotropicmode_cons_t[];
// Not const, unlike the tables above, because its contents change while the program runs. There is
// one shared copy, so a change made by one module is seen by every reader at once, and an entry
// remembered from an earlier read may no longer be there.
extern CV_PossibleValue_t dummystaff_cons_t[];
// There is no argument to pick a table. A caller that only wants the staff ghost range back also
// drops the limit taken from the graphics device, and that limit has to be applied again before
// the anisotropy range can be relied on.
void CV_ResetRanges();

// Add-ons, sound, presence, drawing, screen and other client settings
extern consvar_t cv_addons_md5;
// These lines only declare: name, default, flags and permitted values belong to the definition, so
// changing them means editing that, not this header. The section headings are for the reader
// alone, and moving a line to another section changes nothing at run time. In C++ the order in
// which globals of different source files are initialised is not fixed, so a global initialiser
// elsewhere should not depend on these objects being ready.
extern consvar_t cv_addons_search_case;
extern consvar_t cv_addons_search_type;
extern consvar_t cv_addons_showall;
extern consvar_t cv_alttitle;
extern consvar_t cv_alwaysgrabmouse;
extern consvar_t cv_apng_delay;
extern consvar_t cv_apng_downscale;
extern consvar_t cv_closedcaptioning;
extern consvar_t cv_continuousmusic;
extern consvar_t cv_streamersafemusic;
extern consvar_t cv_controlperkey;
extern consvar_t cv_mastervolume;
extern consvar_t cv_digmusicvolume;
extern consvar_t cv_soundvolume;
// No preprocessor condition surrounds these declarations, so code naming them compiles in any
// build. Whether it links depends on a definition being built in as well.
extern consvar_t cv_discordasks;
extern consvar_t cv_discordrp;
extern consvar_t cv_discordstreamer;
extern consvar_t cv_drawdist;
extern consvar_t cv_drawdist_precip;
extern consvar_t cv_drawinput;
extern consvar_t cv_ffloorclip;
extern consvar_t cv_fpscap;
extern consvar_t cv_fullscreen;
extern consvar_t cv_gamedigimusic;
extern consvar_t cv_gamesounds;
extern consvar_t cv_ghost_bestlap;
extern consvar_t cv_ghost_besttime;
extern consvar_t cv_ghost_last;
extern consvar_t cv_ghost_guest;
extern consvar_t cv_ghost_staff;
extern consvar_t cv_itemfinder;
extern consvar_t cv_maxportals;
extern consvar_t cv_menuframeskip;
extern consvar_t cv_movebob;
extern consvar_t cv_netstat;
extern consvar_t cv_netticbuffer;
extern consvar_t cv_numChannels;
extern consvar_t cv_soundmixingbuffersize;
extern consvar_t cv_perfstats;
extern consvar_t cv_bgaudio;
extern consvar_t cv_pauseifunfocused;
// Holds the setting; cv_renderer_t near the top is a table of values.
extern consvar_t cv_renderer;
extern consvar_t cv_parallelsoftware;
extern consvar_t cv_renderview;
extern consvar_t cv_rollingdemos;
extern consvar_t cv_scr_depth;
extern consvar_t cv_scr_width;
extern consvar_t cv_scr_height;
extern consvar_t cv_scr_effect;
extern consvar_t cv_scr_scale;
extern consvar_t cv_scr_x;
extern consvar_t cv_scr_y;
extern consvar_t cv_seenames;
extern consvar_t cv_shadow;
extern consvar_t cv_showfocuslost;
extern consvar_t cv_showhud;
extern consvar_t cv_skybox;
extern consvar_t cv_songcredits;
extern consvar_t cv_soundtest;
extern consvar_t cv_splitdevice;
extern consvar_t cv_splitplayers;
extern consvar_t cv_ticrate;
extern consvar_t cv_tilting;
extern consvar_t cv_tutorialprompt;
extern consvar_t cv_usemouse;
extern consvar_t cv_vidwait;
// This name and the next lack the cv_ prefix, so a search for cv_ misses them. Both are global
// names, and a local variable called the same would hide the setting without an error.
extern consvar_t precachesound;
extern consvar_t stereoreverse;

// Server, connection and master-server settings
extern consvar_t cv_allownewplayer;
extern consvar_t cv_maxconnections;
extern consvar_t cv_autorecord;
extern consvar_t cv_discordinvites;
extern consvar_t cv_downloading;
extern consvar_t cv_homremoval;
extern consvar_t cv_httpsource;
extern consvar_t cv_jointimeout;
extern consvar_t cv_karthorns;
extern consvar_t cv_kartvoices;
extern consvar_t cv_kartspeedometer;
extern consvar_t cv_kicktime;
extern consvar_t cv_masterserver;
extern consvar_t cv_masterserver_nagattempts;
extern consvar_t cv_masterserver_debug;
extern consvar_t cv_masterserver_timeout;
extern consvar_t cv_masterserver_token;
extern consvar_t cv_masterserver_update_rate;
extern consvar_t cv_maxping;
extern consvar_t cv_menujam;
extern consvar_t cv_menujam_update;
extern consvar_t cv_netdemosyncquality;
extern consvar_t cv_netdemosize;
extern consvar_t cv_nettimeout;
extern consvar_t cv_pause;
extern consvar_t cv_pingmeasurement;
extern consvar_t cv_playbackspeed;
extern consvar_t cv_recordmultiplayerdemos;
extern consvar_t cv_reducevfx;
extern consvar_t cv_screenshake;
extern consvar_t cv_rendezvousserver;
extern consvar_t cv_server_contact;
extern consvar_t cv_servername;
extern consvar_t cv_serversort;
extern consvar_t cv_showviewpointtext;
extern consvar_t cv_skipmapcheck;
extern consvar_t cv_sleep;
extern consvar_t cv_stunserver;

// Game rules shared by every machine of a network game
extern consvar_t cv_autobalance;
extern consvar_t cv_blamecfail;
extern consvar_t cv_downloadspeed;
extern consvar_t cv_inttime;
extern consvar_t cv_joindelay;
extern consvar_t cv_lagless;
extern consvar_t cv_maxsend;
extern consvar_t cv_noticedownload;
extern consvar_t cv_pingtimeout;
extern consvar_t cv_resynchattempts;
extern consvar_t cv_scrambleonchange;
extern consvar_t cv_teamscramble;
extern consvar_t cv_showjoinaddress;
extern consvar_t cv_zvote_delay;
extern consvar_t cv_zvote_length;
extern consvar_t cv_zvote_quorum;
extern consvar_t cv_zvote_spectators;
extern consvar_t cv_zvote_kick_allowed;
extern consvar_t cv_zvote_rtv_allowed;
extern consvar_t cv_zvote_runitback_allowed;
extern consvar_t cv_allowguests;
extern consvar_t cv_gamestochat;
extern consvar_t cv_advancemap;
extern consvar_t cv_advertise;
extern consvar_t cv_allowexitlevel;
extern consvar_t cv_allowmlook;
extern consvar_t cv_allowteamchange;
extern consvar_t cv_antigrief;
extern consvar_t cv_automate;
extern consvar_t cv_autoshout;
extern consvar_t cv_countdowntime;
extern consvar_t cv_duelspectatorreentry;
// Valid indexes run from 0 to 29; cv_items[30] is already past the end. The bound is part of the
// type, so the definition must use the same number, and changing it means changing both together.
extern consvar_t cv_items[30];
extern consvar_t cv_kartbot;
extern consvar_t cv_kartbumpers;
extern consvar_t cv_karteliminatelast;
extern consvar_t cv_kartencore;
extern consvar_t cv_kartfrantic;
extern consvar_t cv_kartspeed;
extern consvar_t cv_kartusepwrlv;
extern consvar_t cv_livestudioaudience;
extern consvar_t cv_maxplayers;
extern consvar_t cv_overtime;
extern consvar_t cv_pointlimit;
extern consvar_t cv_schedule;
extern consvar_t cv_shoutcolor;
extern consvar_t cv_shoutname;
extern consvar_t cv_spectatorreentry;
extern consvar_t cv_thunderdome;
extern consvar_t cv_timelimit;
extern consvar_t cv_votetime;

// Cheats for testing, host-only cheats and local cheats
extern consvar_t cv_barriertime;
extern consvar_t cv_battlespawn;
extern consvar_t cv_battletest;
extern consvar_t cv_battleufotest;
extern consvar_t cv_capsuletest;
extern consvar_t cv_debugcheese;
extern consvar_t cv_debugencorevote;
extern consvar_t cv_debuglapcheat;
extern consvar_t cv_debugnewchallenger;
extern consvar_t cv_forcebots;
extern consvar_t cv_forceskin;
extern consvar_t cv_fuzz;
extern consvar_t cv_kartdebugamount;
extern consvar_t cv_kartdebugbots;
extern consvar_t cv_kartdebugdistribution;
extern consvar_t cv_kartdebughuddrop;
extern consvar_t cv_kartdebugbotwhip;
extern consvar_t cv_kartdebugitem;
extern consvar_t cv_kartdebugstart;
extern consvar_t cv_kartdebugwaypoints;
extern consvar_t cv_numlaps;
extern consvar_t cv_restrictskinchange;
extern consvar_t cv_spbtest;
extern consvar_t cv_showgremlins;
extern consvar_t cv_timescale;
extern consvar_t cv_ufo_follow;
extern consvar_t cv_ufo_health;
extern consvar_t cv_botscanvote;
extern consvar_t cv_gravity;
extern consvar_t cv_kartdebugcolorize;
extern consvar_t cv_kartdebugdirector;
extern consvar_t cv_kartdebugnodes;
extern consvar_t cv_1pswap;
extern consvar_t cv_debugfinishline;
extern consvar_t cv_debughudtracker;
extern consvar_t cv_debugrank;
extern consvar_t cv_debugrender_contrast;
extern consvar_t cv_debugrender_freezebsp;
extern consvar_t cv_debugrender_portal;
extern consvar_t cv_debugrender_spriteclip;
extern consvar_t cv_debugrender_visplanes;
extern consvar_t cv_debugvirtualkeyboard;
extern consvar_t cv_devmode_screen;
extern consvar_t cv_drawpickups;
extern consvar_t cv_lua_profile;
extern consvar_t cv_palette;
extern consvar_t cv_palettenum;
extern consvar_t cv_renderhitbox;

// Hidden switches toggled by typed passwords
extern consvar_t cv_bighead;
extern consvar_t cv_shittysigns;
extern consvar_t cv_tastelesstaunts;
extern consvar_t cv_4thgear;
extern consvar_t cv_levelskull;

// Menu working variables
extern consvar_t cv_chooseskin;
extern consvar_t cv_dummyaddonsearch;
extern consvar_t cv_dummyextraspassword;
extern consvar_t cv_dummygpdifficulty;
extern consvar_t cv_dummygpencore;
extern consvar_t cv_dummyip;
extern consvar_t cv_dummyipselect;
// A different object from the game rule cv_kartspeed. Reading this one gives the menu's working
// value, which need not match the rule in force.
extern consvar_t cv_dummykartspeed;
extern consvar_t cv_dummymatchbots;
extern consvar_t cv_dummymenuplayer;
// The cv_dummyprofile variables are single objects, while settings such as cv_autoroulette,
// cv_litesteer and cv_fov have four slots. They can hold one profile's values at a time, so code
// that copies between the two sides has to choose a slot.
extern consvar_t cv_dummyprofileautoroulette;
extern consvar_t cv_dummyprofilefov;
extern consvar_t cv_dummyprofilelitesteer;
extern consvar_t cv_dummyprofileautoring;
extern consvar_t cv_dummyprofilekickstart;
extern consvar_t cv_dummyprofilename;
extern consvar_t cv_dummyprofileplayername;
extern consvar_t cv_dummyprofilerumble;
extern consvar_t cv_dummyscramble;
extern consvar_t cv_dummyspbattack;
extern consvar_t cv_dummyspectate;
extern consvar_t cv_dummystaff;
extern consvar_t cv_dummyteam;
extern consvar_t cv_currprofile;

// Profiles
extern consvar_t cv_lastprofile[4];
// One object, not one per slot like cv_lastprofile above, so it takes no index.
extern consvar_t cv_ttlprofilen;

// Picture and movie capture
extern consvar_t cv_gif_downscale;
extern consvar_t cv_gif_dynamicdelay;
extern consvar_t cv_gif_localcolortable;
extern consvar_t cv_gif_optimize;
extern consvar_t cv_lossless_recorder;
extern consvar_t cv_movie_custom_resolution;
extern consvar_t cv_movie_resolution;
extern consvar_t cv_movie_duration;
extern consvar_t cv_movie_size;
extern consvar_t cv_movie_fps;
extern consvar_t cv_movie_showfps;
extern consvar_t cv_movie_sound;
extern consvar_t cv_screenshot_colorprofile;
extern consvar_t cv_zlib_level;
extern consvar_t cv_zlib_memory;
extern consvar_t cv_zlib_strategy;
extern consvar_t cv_zlib_window_bits;
// This and the next three repeat the names of the four settings above with a trailing "a". They
// are separate objects of the same type, so a missing or extra letter still compiles and silently
// reaches the wrong setting.
extern consvar_t cv_zlib_levela;
extern consvar_t cv_zlib_memorya;
extern consvar_t cv_zlib_strategya;
extern consvar_t cv_zlib_window_bitsa;

// Per-player controls, cameras and identity
extern consvar_t cv_autoroulette[4];
// In the four-slot arrays of this section one index stands for the same player throughout: the
// third player is cv_litesteer[2], cv_skin[2] and cv_playername[2]. Index 4 is out of bounds. Here
// the bound is visible, so dividing sizeof the array by sizeof an element gives 4, which the open
// tables at the top do not allow.
extern consvar_t cv_litesteer[4];
extern consvar_t cv_autoring[4];
extern consvar_t cv_cam_dist[4];
extern consvar_t cv_cam_height[4];
extern consvar_t cv_cam_rotate[4];
extern consvar_t cv_cam_speed[4];
extern consvar_t cv_cam_still[4];
extern consvar_t cv_chasecam[4];
extern consvar_t cv_deadzone[4];
extern consvar_t cv_follower[4];
extern consvar_t cv_followercolor[4];
extern consvar_t cv_fov[4];
// A single object amid the arrays, so all players share one value. The same holds for cv_mindelay
// below.
extern consvar_t cv_freecam_speed;
extern consvar_t cv_joyscale[4];
extern consvar_t cv_kickstartaccel[4];
extern consvar_t cv_mindelay;
// Gets its values from the first table given to CV_SetColorTables; cv_followercolor gets the
// second. Both parameters have the same type, so swapped arguments compile, and players would then
// be offered "Opposite" and "Match" as colours. No length is passed with either table, so the end
// has to be recognisable from the entries.
extern consvar_t cv_playercolor[4];
// The colour module hands in its value tables: every colour by number and
// name for the player colours, and "Opposite" and "Match" before them for the
// follower colours. Until then both settings take any text.
void CV_SetColorTables(CV_PossibleValue_t *colors, CV_PossibleValue_t *followercolors);
extern consvar_t cv_playername[4];
extern consvar_t cv_rumble[4];
extern consvar_t cv_shrinkme[4];
extern consvar_t cv_skin[4];

// Console appearance
extern consvar_t cons_backcolor;
extern consvar_t cons_backpic;
extern consvar_t cons_height;
extern consvar_t cons_hudlines;
extern consvar_t cons_hudtime;
extern consvar_t cons_speed;
// Carries the cv_ prefix although the rest of this section uses cons_, so no single prefix finds
// the whole group.
extern consvar_t cv_constextsize;

// Chat
extern consvar_t cv_chatbacktint;
extern consvar_t cv_chatheight;
extern consvar_t cv_chatnotifications;
extern consvar_t cv_chatspamprotection;
extern consvar_t cv_chattime;
extern consvar_t cv_chatwidth;
extern consvar_t cv_consolechat;

// Chat muting
extern consvar_t cv_mute;

// Legacy OpenGL renderer
extern consvar_t cv_fovchange;
extern consvar_t cv_glallowshaders;
extern consvar_t cv_glshaders;
extern consvar_t cv_glanisotropicmode;
extern consvar_t cv_glbatching;
extern consvar_t cv_glfiltermode;
extern consvar_t cv_glmodels;
extern consvar_t cv_glshearing;
extern consvar_t cv_glskydome;
extern consvar_t cv_glsolvetjoin;
extern consvar_t cv_glspritebillboarding;

// Object placement
extern consvar_t cv_mapthingnum;
extern consvar_t cv_opflags;
extern consvar_t cv_ophoopflags;
// Belongs to object placement, in spite of the general name. The race speed rule is cv_kartspeed,
// and the console and the cameras have cons_speed and cv_cam_speed.
extern consvar_t cv_speed;

// Network test variable
extern consvar_t cv_dummyconsvar;

// Palette, declared at the first list registration
extern consvar_t cv_globalgamma, cv_globalsaturation;
// The hue, gamma and saturation sets use the same six letters in the same order, but they are
// separate objects, not arrays. Code that handles all of them has to name each one, and a new
// letter would need an entry in all three sets. The global pair above covers gamma and saturation
// only; there is no global hue.
extern consvar_t cv_rhue, cv_yhue, cv_ghue, cv_chue, cv_bhue, cv_mhue;
extern consvar_t cv_rgamma, cv_ygamma, cv_ggamma, cv_cgamma, cv_bgamma, cv_mgamma;
extern consvar_t cv_rsaturation, cv_ysaturation, cv_gsaturation, cv_csaturation, cv_bsaturation, cv_msaturation;
