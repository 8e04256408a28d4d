// The built-in console variables. They are declared here, in one translation
// unit, so that their declaration order (and with it the network number of
// every network variable) is fixed. Each list is registered by the module that
// owns it when that module starts.
#include "console/cvar_table.h"

#include <cstring>

#include "console/cvars.h"

// Change handlers of the console's own settings (console_cvars.cpp). Every
// other variable declared with onchange() gets its handler from the module
// that owns it (CV_SetChangeHandler) before its list registers.
void CONS_backcolor_Change();
// These handlers are passed by name to onchange() further down, so each is tied to its variable at
// declaration and needs no CV_SetChangeHandler call. The ones that are only declared here must be
// defined elsewhere with this same signature, or the program does not link.
void CONS_height_Change();
void CONS_hudlines_Change();
void CV_constextsize_OnChange();

// A new mixing-buffer size takes effect by restarting the sound device.
static void SoundMixingBufferSize_OnChange()
{
	// The restart is asked for as a console command, so this unit needs nothing from the sound
	// module except the command's name. If that command is ever renamed, this string has to change
	// with it, because the compiler cannot check it.
	COM_ImmedExecute("restartaudio");
}

// Value tables shared by several variables or read by other modules.
const CV_PossibleValue_t ghost_cons_t[] = {{0, "Hide"}, {1, "Show Character"}, {2, "Show All"}, {0, nullptr}};
// The number 1 reads differently in the two ghost tables: here it is plain "Show", while in
// ghost_cons_t it is "Show Character" and 2 is "Show All". Code that compares a ghost setting with
// 2 therefore has no match among variables that use this table.
const CV_PossibleValue_t ghost2_cons_t[] = {{0, "Hide"}, {1, "Show"}, {0, nullptr}};
// Numbering starts at 1, so 0 is not a renderer that can be chosen from this table. The 0 in the
// last entry belongs to the end marker.
const CV_PossibleValue_t cv_renderer_t[] = {{1, "Software"}, {2, "Legacy GL"}, {0, nullptr}};
// Zero appears twice: as the choice "Unlimited" and in the end marker. Only the null string marks
// the end, so a loop over this table must test the string and not the number. Both variables that
// use the table are floating_point, so the limits are in 1/65536 units: MIN is 1/65536 and MAX is
// just under 32768.0.
const CV_PossibleValue_t movie_limit_cons_t[] = {{1, "MIN"}, {2147483647, "MAX"}, {0, "Unlimited"}, {0, nullptr}};
// The numbers are zlib's own compression levels, 0 to 9, so a chosen value can be handed to zlib
// as it is. The labels are also used as default texts: "(Optimal) 6" is the default of
// cv_zlib_level and "4" that of cv_zlib_levela. Rewording a label means changing the matching
// default too.
const CV_PossibleValue_t zlib_level_t[] = {{0, "No Compression"}, {1, "(Fastest) 1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "(Optimal) 6"}, {7, "7"}, {8, "8"}, {9, "(Maximum) 9"}, {0, nullptr}};
// These are zlib's memory levels, which run from 1 to 9. Unlike the compression levels there is no
// 0, so the two tables cannot be merged even though their labels look alike.
const CV_PossibleValue_t zlib_mem_level_t[] = {{1, "(Min Memory) 1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "(Optimal) 8"}, {9, "(Max Memory) 9"}, {0, nullptr}};
// The numbers equal zlib's strategy constants, from the default strategy at 0 to fixed codes at 4.
// Their order must not change, since the stored value is the constant itself.
const CV_PossibleValue_t zlib_strategy_t[] = {{0, "Normal"}, {1, "Filtered"}, {2, "Huffman Only"}, {3, "RLE"}, {4, "Fixed"}, {0, nullptr}};
// Each label is the window size in bytes and each number its base-two logarithm: 9 gives 512, 12
// gives 4096 ("4k") and 15 gives 32768 ("32k"). zlib takes the logarithm, so code that needs the
// size in bytes has to shift 1 left by the value.
const CV_PossibleValue_t zlib_window_bits_t[] = {{9, "512"}, {10, "1k"}, {11, "2k"}, {12, "4k"}, {13, "8k"}, {14, "16k"}, {15, "32k"}, {0, nullptr}};
// The ranges' widest MAX, which CV_ResetRanges puts back.
constexpr int32_t kAnisotropyWidest = 16, kStaffGhostsWidest = 999;
// This table and dummystaff_cons_t are not const because their MAX entry changes while the program
// runs. CV_ResetRanges writes to index 1, so MIN must stay first and MAX second; an entry put in
// front of them would make the reset overwrite the wrong one.
CV_PossibleValue_t glanisotropicmode_cons_t[] = {{1, "MIN"}, {kAnisotropyWidest, "MAX"}, {0, nullptr}};
// The MAX here starts at its widest, 999, and can be narrowed to the staff ghosts at hand.
// cv_dummystaff points at this very table, so a change to the entry alters what that variable
// accepts without touching the variable.
CV_PossibleValue_t dummystaff_cons_t[] = {{0, "MIN"}, {kStaffGhostsWidest, "MAX"}, {0, nullptr}};
// One range for cv_currprofile, cv_ttlprofilen and the four cv_lastprofile entries. Widening it
// for one of them widens it for the others as well. Both -1 and 0 are inside the range, so neither
// is rejected as out of bounds.
const CV_PossibleValue_t lastprofile_cons_t[] = {{-1, "MIN"}, {16, "MAX"}, {0, nullptr}};
// The numbers have a gap: 23 is followed by 32, so the position of an entry is not its value.
// Values 1 to 23 run in the same order as the first 23 elements of cv_items, one higher than the
// index there. For example SNEAKER is 1 here and cv_items[0] there. An item added to one has to be
// added to the other at the matching place.
const CV_PossibleValue_t kartdebugitem_cons_t[] = {{-1, "SAD"}, {0, "NONE"}, {1, "SNEAKER"}, {2, "ROCKETSNEAKER"}, {3, "INVINCIBILITY"}, {4, "BANANA"}, {5, "BOLZAN"}, {6, "ZEDEROVO"}, {7, "RIDU"}, {8, "MINE"}, {9, "LANDMINE"}, {10, "RUVAZED"}, {11, "SPB"}, {12, "GROW"}, {13, "SHRINK"}, {14, "LIGHTNINGSHIELD"}, {15, "BUBBLESHIELD"}, {16, "FLAMESHIELD"}, {17, "VEDEVAR"}, {18, "POGOSPRING"}, {19, "SUPERRING"}, {20, "KITCHENSINK"}, {21, "DROPTARGET"}, {22, "GARDENTOP"}, {23, "DERURIZE"}, {32, "SMonitor"}, {33, "Barrier"}, {34, "Bumper"}, {35, "Badge"}, {36, "SuperPippit"}, {37, "Points"}, {0, nullptr}};
// A single entry, enough for the default text of cv_chooseskin to have a match. That default is
// the same word, so the two have to be changed together.
const CV_PossibleValue_t skins_cons_t[] = {{1, "bolzan"}, {0, nullptr}};

// Add-ons, sound, presence, drawing, screen and other client settings

consvar_t cv_addons_md5 = Player.name("addons_md5").defaultvalue("Name").values({{0, "Name"}, {1, "Contents"}});
// Yes/No and On/Off variables use the shared tables CV_YesNo and CV_OnOff. A default has to use
// the words of the table it is paired with: "No" here fits CV_YesNo, while "Off" would belong to
// CV_OnOff.
consvar_t cv_addons_search_case = Player.name("addons_search_case").defaultvalue("No").values(CV_YesNo);
consvar_t cv_addons_search_type = Player.name("addons_search_type").defaultvalue("Anywhere").values({{0, "Start"}, {1, "Anywhere"}});
consvar_t cv_addons_showall = Player.name("addons_showall").defaultvalue("No").values(CV_YesNo);
consvar_t cv_alttitle = Player.name("alttitle").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_alwaysgrabmouse = GraphicsDriver.name("alwaysgrabmouse").defaultvalue("Off").values(CV_OnOff);
// The value is a divisor and not a speed: 1 is full speed and 4 is a quarter. The console name
// also differs from the variable's name, so a search for one does not find the other.
consvar_t cv_apng_delay = Player.name("apng_speed").defaultvalue("1x").values({{1, "1x"}, {2, "1/2x"}, {3, "1/3x"}, {4, "1/4x"}});
consvar_t cv_apng_downscale = Player.name("apng_downscale").defaultvalue("On").values(CV_OnOff);
consvar_t cv_closedcaptioning = Player.name("closedcaptioning").defaultvalue("Off").values(CV_OnOff).onchange();
consvar_t cv_continuousmusic = Player.name("continuousmusic").defaultvalue("On").values(CV_OnOff);
consvar_t cv_streamersafemusic = Player.name("streamersafemusic").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_controlperkey = Player.name("controlperkey").defaultvalue("One").values({{1, "One"}, {2, "Several"}});
consvar_t cv_mastervolume = Player.name("volume").defaultvalue("80").min_max(0, 100);
consvar_t cv_digmusicvolume = Player.name("musicvolume").defaultvalue("80").min_max(0, 100);
consvar_t cv_soundvolume = Player.name("soundvolume").defaultvalue("80").min_max(0, 100);
consvar_t cv_discordasks = Player.name("discordasks").defaultvalue("Yes").values(CV_YesNo).onchange();
consvar_t cv_discordrp = Player.name("discordrp").defaultvalue("On").values(CV_OnOff).onchange();
consvar_t cv_discordstreamer = Player.name("discordstreamer").defaultvalue("Off").values(CV_OnOff);
// Here 0 means "Infinite", so distance code must test for 0 before it compares distances; taken as
// a plain number it would hide everything. The remaining values grow with the label, from 3072 for
// "Shortest" to 24576 for "Penultimate".
consvar_t cv_drawdist = Player.name("drawdist").defaultvalue("Normal").values({{3072, "Shortest"}, {4096, "Shorter"}, {6144, "Short"}, {8192, "Normal"}, {12288, "Far"}, {16384, "Farther"}, {20480, "Extreme"}, {24576, "Penultimate"}, {0, "Infinite"}});
// Zero means "None" here, the reverse of its meaning in cv_drawdist, where it removes the limit.
// The two settings therefore cannot share one test for 0. "Normal" also differs: 1024 here against
// 8192 there.
consvar_t cv_drawdist_precip = Player.name("drawdist_precip").defaultvalue("Normal").values({{256, "Shortest"}, {512, "Shorter"}, {768, "Short"}, {1024, "Normal"}, {1536, "Far"}, {2048, "Farthest"}, {0, "None"}});
consvar_t cv_drawinput = Player.name("drawinput").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_ffloorclip = Player.name("ffloorclip").defaultvalue("On").values(CV_OnOff);
// The range is 35 to 300, and the named values -1 and 0 lie below it as extra choices. The default
// "Match refresh rate" is such a choice with the value 0. Code that uses the number as a frame
// rate must handle both special values first, since dividing by 0 or -1 gives no usable frame
// time.
consvar_t cv_fpscap = Player.name("fpscap").defaultvalue("Match refresh rate").min_max(35, 300, {{-1, "Unlimited"}, {0, "Match refresh rate"}});
consvar_t cv_fullscreen = Player.name("fullscreen").defaultvalue("Yes").values(CV_YesNo).onchange();
consvar_t cv_gamedigimusic = Player.name("music").defaultvalue("On").values(CV_OnOff).onchange_noinit();
consvar_t cv_gamesounds = Player.name("sounds").defaultvalue("On").values(CV_OnOff).onchange_noinit();
consvar_t cv_ghost_bestlap = Player.name("ghost_bestlap").defaultvalue("Show All").values(ghost_cons_t);
consvar_t cv_ghost_besttime = Player.name("ghost_besttime").defaultvalue("Show All").values(ghost_cons_t);
consvar_t cv_ghost_last = Player.name("ghost_last").defaultvalue("Show All").values(ghost_cons_t);
consvar_t cv_ghost_guest = Player.name("ghost_guest").defaultvalue("Show").values(ghost2_cons_t);
consvar_t cv_ghost_staff = Player.name("ghost_staff").defaultvalue("Show").values(ghost2_cons_t);
consvar_t cv_itemfinder = Player.name("itemfinder").defaultvalue("Off").values(CV_OnOff).onchange().dont_save().no_show_help();
consvar_t cv_maxportals = Player.name("maxportals").defaultvalue("2").min_max(0, 12);
// The default "Off" is 0, which is below the minimum of 35 and is allowed only as a named extra
// value. Any other accepted number lies between 35 and 144.
consvar_t cv_menuframeskip = Player.name("menuframeskip").defaultvalue("Off").min_max(35, 144, {{0, "Off"}});
// A floating_point variable keeps its number multiplied by 65536, and min_max takes its bounds in
// that same form. The upper bound 262144 is therefore 4.0, and the default "1.0" is held as 65536.
// Writing the bound as 4 would limit the setting to a tiny fraction.
consvar_t cv_movebob = Player.name("movebob").defaultvalue("1.0").min_max(0, 262144).floating_point();
consvar_t cv_netstat = Player.name("netstat").defaultvalue("Off").values(CV_OnOff).dont_save();
consvar_t cv_netticbuffer = Player.name("netticbuffer").defaultvalue("1").min_max(0, 3);
consvar_t cv_numChannels = Player.name("snd_channels").defaultvalue("64").values(CV_Unsigned).onchange();
// The labels repeat the values, so the text shown is the number that is used. The sizes are powers
// of two. The handler is named here because it lives in this unit, whereas an onchange_noinit()
// with empty brackets leaves it to the module that owns the variable.
consvar_t cv_soundmixingbuffersize = Player.name("snd_mixingbuffersize").defaultvalue("2048").values({{256, "256"}, {512, "512"}, {1024, "1024"}, {2048, "2048"}, {4096, "4096"}}).onchange_noinit(SoundMixingBufferSize_OnChange);
consvar_t cv_perfstats = Player.name("perfstats").defaultvalue("Off").values({{0, "Off"}, {1, "Rendering"}, {2, "Logic"}, {3, "Bots"}, {4, "ThinkFrame"}}).dont_save();
consvar_t cv_bgaudio = Player.name("bgaudio").defaultvalue("Nothing").values({{0, "Nothing"}, {1, "Music"}, {2, "Sounds"}, {3, "Music&Sounds"}}).onchange_noinit();
consvar_t cv_pauseifunfocused = Player.name("pauseifunfocused").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_renderer = Player.name("renderer").defaultvalue("Software").values(cv_renderer_t).onchange().no_lua();
consvar_t cv_parallelsoftware = Player.name("parallelsoftware").defaultvalue("On").values(CV_OnOff);
consvar_t cv_renderview = Player.name("renderview").defaultvalue("On").values({{0, "Off"}, {1, "On"}, {2, "Force"}}).dont_save();
consvar_t cv_rollingdemos = Player.name("rollingdemos").defaultvalue("On").values(CV_OnOff);
consvar_t cv_scr_depth = Player.name("scr_depth").defaultvalue("16 bits").values({{8, "8 bits"}, {16, "16 bits"}, {24, "24 bits"}, {32, "32 bits"}});
consvar_t cv_scr_width = Player.name("scr_width").defaultvalue("640").values(CV_Unsigned);
consvar_t cv_scr_height = Player.name("scr_height").defaultvalue("400").values(CV_Unsigned);
consvar_t cv_scr_effect = Player.name("scr_effect").defaultvalue("Sharp Bilinear").values({{0, "Nearest"}, {1, "Sharp Bilinear"}, {2, "RadUDE"}, {3, "RadUDE Sharp"}});
// The position and scale of the picture have no min_max here, so this declaration sets no bounds
// on them. Code that reads cv_scr_scale, cv_scr_x or cv_scr_y has to cope with zero, negative and
// very large numbers itself.
consvar_t cv_scr_scale = Player.name("scr_scale").defaultvalue("1.0").floating_point();
consvar_t cv_scr_x = Player.name("scr_x").defaultvalue("0.0").floating_point();
consvar_t cv_scr_y = Player.name("scr_y").defaultvalue("0.0").floating_point();
consvar_t cv_seenames = Player.name("seenames").defaultvalue("On").values(CV_OnOff);
consvar_t cv_shadow = Player.name("shadow").defaultvalue("On").values(CV_OnOff);
consvar_t cv_showfocuslost = Player.name("showfocuslost").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_showhud = Player.name("showhud").defaultvalue("Yes").values(CV_YesNo).onchange().dont_save();
consvar_t cv_skybox = Player.name("skybox").defaultvalue("On").values(CV_OnOff);
consvar_t cv_songcredits = Player.name("songcredits").defaultvalue("On").values(CV_OnOff);
consvar_t cv_soundtest = Player.name("soundtest").defaultvalue("0").onchange().dont_save();
consvar_t cv_splitdevice = Player.name("splitdevice").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_splitplayers = Player.name("splitplayers").defaultvalue("One").values({{1, "One"}, {2, "Two"}, {3, "Three"}, {4, "Four"}}).onchange().dont_save();
// The list() call names cvlist_screen, so the variable registers when the owner of that list
// starts. Players type "showfps", although the code calls it cv_ticrate.
consvar_t cv_ticrate = Player.name("showfps").defaultvalue("No").values(CV_YesNo).list(cvlist_screen);
consvar_t cv_tilting = Player.name("tilting").defaultvalue("On").values(CV_OnOff);
consvar_t cv_tutorialprompt = Player.name("tutorialprompt").defaultvalue("On").values(CV_OnOff);
consvar_t cv_usemouse = Player.name("use_mouse").defaultvalue("Off").values({{0, "Off"}, {1, "On"}, {2, "Force"}}).onchange();
consvar_t cv_vidwait = GraphicsDriver.name("vid_wait").defaultvalue("Off").values(CV_OnOff).onchange();
consvar_t precachesound = Player.name("precachesound").defaultvalue("Off").values(CV_OnOff);
consvar_t stereoreverse = Player.name("stereoreverse").defaultvalue("Off").values(CV_OnOff);

// Server, connection and master-server settings

consvar_t cv_allownewplayer = Server.name("allowjoin").defaultvalue("On").values(CV_OnOff).onchange();
consvar_t cv_maxconnections = Server.name("maxconnections").defaultvalue("16").min_max(2, 16).onchange();
consvar_t cv_autorecord = Server.name("autorecord").defaultvalue("Yes").values(CV_YesNo).dont_save();
consvar_t cv_discordinvites = Server.name("discordinvites").defaultvalue("Everyone").values({{0, "Admins Only"}, {1, "Everyone"}}).onchange();
consvar_t cv_downloading = Server.name("downloading").defaultvalue("On").values(CV_OnOff).dont_save().no_lua();
consvar_t cv_homremoval = Server.name("homremoval").defaultvalue("Yes").values({{0, "No"}, {1, "Yes"}, {2, "Flash"}});
consvar_t cv_httpsource = Server.name("http_source").defaultvalue("").no_lua();
consvar_t cv_jointimeout = Server.name("jointimeout").defaultvalue("210").min_max(5, 2100).onchange();
consvar_t cv_karthorns = Server.name("taunthorns").defaultvalue("On").values(CV_OnOff);
consvar_t cv_kartvoices = Server.name("tauntvoices").defaultvalue("On").values(CV_OnOff);
consvar_t cv_kartspeedometer = Server.name("speedometer").defaultvalue("Percentage").values({{0, "Off"}, {1, "Percentage"}, {2, "Kilometers"}, {3, "Miles"}, {4, "Fracunits"}});
consvar_t cv_kicktime = Server.name("kicktime").defaultvalue("20").values(CV_Unsigned);
consvar_t cv_masterserver = Server.name("masterserver").defaultvalue("https://ms.quelvarine.net/ms/api").onchange().no_lua();
consvar_t cv_masterserver_nagattempts = Server.name("masterserver_nagattempts").defaultvalue("5").values(CV_Unsigned).no_lua();
consvar_t cv_masterserver_debug = Server.name("masterserver_debug").defaultvalue("Off").values(CV_OnOff).onchange().no_lua();
consvar_t cv_masterserver_timeout = Server.name("masterserver_timeout").defaultvalue("5").values(CV_Unsigned).no_lua();
// CV_IsSecret recognises this variable by its console name, so the name given here and the one in
// its list must be the same. If only one of them is renamed, CV_ShownValue returns the token's
// text in place of "(set)".
consvar_t cv_masterserver_token = Server.name("masterserver_token").defaultvalue("").no_lua();
consvar_t cv_masterserver_update_rate = Server.name("masterserver_update_rate").defaultvalue("15").min_max(2, 60).onchange_noinit().no_lua();
consvar_t cv_maxping = Server.name("maxdelay").defaultvalue("20").min_max(0, 30);
// The choices are names, and the value is the position in the list: "menu" is 0 and "menu3" is 2.
// Another name goes at the end so that the numbers of the present ones stay the same.
consvar_t cv_menujam = Server.name("menujam").defaultvalue("menu").values({{0, "menu"}, {1, "menu2"}, {2, "menu3"}});
consvar_t cv_menujam_update = Server.name("menujam_update").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_netdemosyncquality = Server.name("netdemo_syncquality").defaultvalue("1").min_max(1, 35);
consvar_t cv_netdemosize = Server.name("netdemo_size").defaultvalue("6").values(CV_Natural);
consvar_t cv_nettimeout = Server.name("nettimeout").defaultvalue("210").min_max(5, 2100).onchange();
// Although it stands among server settings, this one is built from NetVar and so is a network
// variable. It takes its network number from this place, ahead of cv_autobalance. Moving it down
// to the game rules would change the order, and the numbers with it.
consvar_t cv_pause = NetVar.name("pausepermission").defaultvalue("Server Admins").values({{0, "Server Admins"}, {1, "Everyone"}});
consvar_t cv_pingmeasurement = Server.name("pingmeasurement").defaultvalue("Frames").values({{0, "Frames"}, {1, "Milliseconds"}});
consvar_t cv_playbackspeed = Server.name("playbackspeed").defaultvalue("1").min_max(1, 10).dont_save();
consvar_t cv_recordmultiplayerdemos = Server.name("netdemo_record").defaultvalue("Manual Save").values({{0, "Disabled"}, {1, "Manual Save"}, {2, "Auto Save"}});
consvar_t cv_reducevfx = Server.name("reducevfx").defaultvalue("No").values(CV_YesNo);
consvar_t cv_screenshake = Server.name("screenshake").defaultvalue("Full").values({{0, "Off"}, {1, "Half"}, {2, "Full"}});
consvar_t cv_rendezvousserver = Server.name("holepunchserver").defaultvalue("relay.quelvarine.net").no_lua();
consvar_t cv_server_contact = Server.name("server_contact").defaultvalue("").onchange_noinit().no_lua();
consvar_t cv_servername = Server.name("servername").defaultvalue("Quelvarine server").onchange_noinit();
// The default "Recommended" is -1, which makes the value unfit as a direct array index. A table
// indexed by this setting needs the value raised by one, so that "Recommended" lands on 0 and
// "Gametype", which is 5, on 6.
consvar_t cv_serversort = Server.name("serversort").defaultvalue("Recommended").values({{-1, "Recommended"}, {0, "Ping"}, {1, "AVG. Power Level"}, {2, "Most Players"}, {3, "Least Players"}, {4, "Max Player Slots"}, {5, "Gametype"}}).onchange().dont_save();
consvar_t cv_showviewpointtext = Server.name("showviewpointtext").defaultvalue("On").values(CV_OnOff);
consvar_t cv_skipmapcheck = Server.name("skipmapcheck").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_sleep = Server.name("cpusleep").defaultvalue("1").min_max(0, 28);
consvar_t cv_stunserver = Server.name("stunserver").defaultvalue("stun.quelvarine.net:19302").no_lua();

// Game rules shared by every machine of a network game

consvar_t cv_autobalance = NetVar.name("autobalance").defaultvalue("Off").values(CV_OnOff).onchange();
// The snapshot holds just the network variables that differ from their defaults, so a variable
// missing from it is taken to be at its default. The default text is thus part of what machines
// must agree on: with different defaults they would end up with different rules, and nothing in
// the snapshot would show it.
consvar_t cv_blamecfail = NetVar.name("blamecfail").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_downloadspeed = NetVar.name("downloadspeed").defaultvalue("32").min_max(1, 300).no_lua();
consvar_t cv_inttime = NetVar.name("inttime").defaultvalue("10").min_max(0, 3600);
// Zero is accepted as "Off" although the range starts at 1. Code that uses the delay should ask
// for 0 first, because it turns the feature off and is not a very short delay.
consvar_t cv_joindelay = NetVar.name("joindelay").defaultvalue("10").min_max(1, 3600, {{0, "Off"}});
consvar_t cv_lagless = NetVar.name("lagless").defaultvalue("Off").values(CV_OnOff).onchange();
consvar_t cv_maxsend = NetVar.name("maxsend").defaultvalue("51200").min_max(0, 51200).no_lua();
consvar_t cv_noticedownload = NetVar.name("noticedownload").defaultvalue("Off").values(CV_OnOff).no_lua();
// Its console name is maxdelaytimeout. Snapshots in replays identify network variables by console
// name and not by number, so renaming one means that replays recorded earlier no longer find it,
// even when its place in the order is kept.
consvar_t cv_pingtimeout = NetVar.name("maxdelaytimeout").defaultvalue("10").min_max(8, 120);
// The named value "No" is 0, just under the minimum of 1, so a count of attempts and the choice to
// make none share one number. A loop that runs this many times needs no special case for it.
consvar_t cv_resynchattempts = NetVar.name("resynchattempts").defaultvalue("2").min_max(1, 20, {{0, "No"}});
consvar_t cv_scrambleonchange = NetVar.name("scrambleonchange").defaultvalue("Off").values({{0, "Off"}, {1, "Random"}, {2, "Points"}});
// The values are 0 for "Off", 1 for "Random" and 2 for "Points", as in cv_scrambleonchange. The
// menu's cv_dummyscramble has no "Off" and so counts from 0; its value is one lower than the
// matching one here.
consvar_t cv_teamscramble = NetVar.name("teamscramble").defaultvalue("Off").values({{0, "Off"}, {1, "Random"}, {2, "Points"}}).onchange_noinit();
consvar_t cv_showjoinaddress = NetVar.name("showjoinaddress").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_zvote_delay = NetVar.name("zvote_delay").defaultvalue("20").values(CV_Unsigned);
consvar_t cv_zvote_length = NetVar.name("zvote_length").defaultvalue("20").values(CV_Unsigned);
// The bounds 0 and 65536 stand for 0.0 and 1.0, so this is a share of the whole. The default "0.6"
// is held as about 39322. To work out a needed number of votes, multiply by the number of voters
// first and divide by 65536 last, or the fraction is lost in integer division.
consvar_t cv_zvote_quorum = NetVar.name("zvote_quorum").defaultvalue("0.6").min_max(0, 65536).floating_point();
consvar_t cv_zvote_spectators = NetVar.name("zvote_spectator_votes").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_zvote_kick_allowed = NetVar.name("zvote_kick_allowed").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_zvote_rtv_allowed = NetVar.name("zvote_rtv_allowed").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_zvote_runitback_allowed = NetVar.name("zvote_runitback_allowed").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_allowguests = NetVar.name("allowguests").defaultvalue("On").values(CV_OnOff);
consvar_t cv_gamestochat = NetVar.name("gamestochat").defaultvalue("0").min_max(0, 99);
consvar_t cv_advancemap = UnsavedNetVar.name("advancemap").defaultvalue("Vote").values({{0, "Same"}, {1, "Next"}, {2, "Random"}, {3, "Vote"}});
consvar_t cv_advertise = UnsavedNetVar.name("advertise").defaultvalue("No").values(CV_YesNo).onchange_noinit();
consvar_t cv_allowexitlevel = UnsavedNetVar.name("allowexitlevel").defaultvalue("No").values(CV_YesNo);
consvar_t cv_allowmlook = UnsavedNetVar.name("allowmlook").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_allowteamchange = UnsavedNetVar.name("allowteamchange").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_antigrief = NetVar.name("antigrief").defaultvalue("30").min_max(10, 180, {{0, "Off"}});
consvar_t cv_automate = UnsavedNetVar.name("automate").defaultvalue("On").values(CV_OnOff);
consvar_t cv_autoshout = UnsavedNetVar.name("autoshout").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_countdowntime = UnsavedNetVar.name("countdowntime").defaultvalue("30").min_max(15, 9999);
consvar_t cv_duelspectatorreentry = UnsavedNetVar.name("duelspectatorreentry").defaultvalue("180").min_max(0, 600);
// The elements are built in order, so each one's place settles both its index and its network
// number. The first 23 are the single items, in the order of values 1 to 23 in
// kartdebugitem_cons_t: the index is that value minus one, so "derurize", 23 there, is
// cv_items[22]. The last seven, from "dualsneaker" at 23 to "triplederurize" at 29, are the
// multiples. A new single item belongs before "dualsneaker" and moves those seven up by one, and
// the size 30 has to grow with it.
consvar_t cv_items[30] = {
	UnsavedNetVar.name("sneaker").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("rocketsneaker").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("invincibility").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("banana").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("blzmark").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("zederovo").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("ridu").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("mine").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("landmine").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("ruvazed").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("selfpropelledbomb").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("grow").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("shrink").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("lightningshield").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("bubbleshield").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("flameshield").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("vedevar").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("pogospring").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("superring").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("kitchensink").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("droptarget").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("gardentop").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("derurize").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("dualsneaker").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("triplesneaker").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("triplebanana").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("triplezederovo").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("quadzederovo").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("dualjawz").defaultvalue("On").values(CV_OnOff),
	UnsavedNetVar.name("triplederurize").defaultvalue("On").values(CV_OnOff),
};
// The number is the level itself, with "Off" as 0 and "Lv.MAX" as 13. cv_dummymatchbots carries
// its own copy of this list for the menu. The two must stay alike, because a level copied from one
// to the other as a number would otherwise mean something else.
consvar_t cv_kartbot = UnsavedNetVar.name("bots").defaultvalue("Off").values({{0, "Off"}, {1, "Lv.1"}, {2, "Lv.2"}, {3, "Lv.3"}, {4, "Lv.4"}, {5, "Lv.5"}, {6, "Lv.6"}, {7, "Lv.7"}, {8, "Lv.8"}, {9, "Lv.9"}, {10, "Lv.10"}, {11, "Lv.11"}, {12, "Lv.12"}, {13, "Lv.MAX"}});
consvar_t cv_kartbumpers = UnsavedNetVar.name("battlebumpers").defaultvalue("3").min_max(0, 12);
consvar_t cv_karteliminatelast = NetVar.name("eliminatelast").defaultvalue("Yes").values(CV_YesNo).onchange();
// Three states in one number: -1 leaves the choice to the game, 0 refuses and 1 forces. A plain
// truth test would treat "Auto" as "On", because -1 is not zero, so compare with the exact value.
consvar_t cv_kartencore = UnsavedNetVar.name("encore").defaultvalue("Auto").values({{-1, "Auto"}, {0, "Off"}, {1, "On"}}).onchange_noinit();
consvar_t cv_kartfrantic = UnsavedNetVar.name("franticitems").defaultvalue("Off").values(CV_OnOff).onchange_noinit();
// The default "Auto Gear" must be one of the texts in kartspeed_cons_t, which is not defined in
// this unit. The menu's counterpart, cv_dummykartspeed, has a table of its own and a different
// default, so their numbers should not be assumed to match.
consvar_t cv_kartspeed = UnsavedNetVar.name("gamespeed").defaultvalue("Auto Gear").values(kartspeed_cons_t).onchange_noinit();
consvar_t cv_kartusepwrlv = UnsavedNetVar.name("usepwrlv").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_livestudioaudience = UnsavedNetVar.name("livestudioaudience").defaultvalue("Off").values(CV_OnOff).onchange();
consvar_t cv_maxplayers = NetVar.name("maxplayers").defaultvalue("8").min_max(1, 16);
consvar_t cv_overtime = UnsavedNetVar.name("overtime").defaultvalue("Yes").values(CV_YesNo);
// Two named values lie outside the range 1 to 99999990: 0 is "None" and -1 is "Auto", the default.
// A score must not be compared with this value until both are ruled out; against -1, even a score
// of 0 would already have passed the limit.
consvar_t cv_pointlimit = UnsavedNetVar.name("pointlimit").defaultvalue("Auto").min_max(1, 99999990, {{0, "None"}, {-1, "Auto"}}).onchange_noinit();
consvar_t cv_schedule = UnsavedNetVar.name("schedule").defaultvalue("On").values(CV_OnOff).onchange();
// The default "Red" is 5. "Player color" is -1 and so lies outside the row of fixed colours 0 to
// 15; it has to be handled before the value is used to pick a colour.
consvar_t cv_shoutcolor = UnsavedNetVar.name("shout_color").defaultvalue("Red").values({{-1, "Player color"}, {0, "White"}, {1, "Yellow"}, {2, "Purple"}, {3, "Green"}, {4, "Blue"}, {5, "Red"}, {6, "Gray"}, {7, "Orange"}, {8, "Sky-blue"}, {9, "Gold"}, {10, "Lavender"}, {11, "Aqua-green"}, {12, "Magenta"}, {13, "Pink"}, {14, "Brown"}, {15, "Tan"}});
consvar_t cv_shoutname = UnsavedNetVar.name("shout_name").defaultvalue("SERVER");
consvar_t cv_spectatorreentry = UnsavedNetVar.name("spectatorreentry").defaultvalue("30").min_max(0, 600);
consvar_t cv_thunderdome = UnsavedNetVar.name("thunderdome").defaultvalue("Off").values(CV_OnOff);
// This follows the pattern of cv_pointlimit, with 0 for "None" and -1 for "Default". The
// difference between them matters: 0 means that there is no time limit at all, while -1 means that
// the limit comes from somewhere else.
consvar_t cv_timelimit = UnsavedNetVar.name("timelimit").defaultvalue("Default").min_max(1, 1800, {{0, "None"}, {-1, "Default"}}).onchange_noinit();
consvar_t cv_votetime = UnsavedNetVar.name("votetime").defaultvalue("20").min_max(10, 3600);

// Cheats for testing, host-only cheats and local cheats

consvar_t cv_barriertime = OnlineCheat.name("barriertime").defaultvalue("30").values(CV_Natural).description("How long it takes for the Barrier to shrink in Battle Overtime");
consvar_t cv_battlespawn = OnlineCheat.name("battlespawn").defaultvalue("0").values(CV_Unsigned).description("Spawn every player at the same spawnpoint in Battle (0 = random spawns)");
consvar_t cv_battletest = OnlineCheat.name("battletest").defaultvalue("Off").values(CV_OnOff).description("Free Play goes to Battle instead of Prisons");
consvar_t cv_battleufotest = OnlineCheat.name("battleufotest").defaultvalue("Off").values(CV_OnOff).description("Respawn Battle UFOs instantly after being destroyed");
consvar_t cv_capsuletest = OnlineCheat.name("capsuletest").defaultvalue("Off").values({{0, "Off"}, {1, "Multiplayer"}, {2, "TimeAttack"}}).onchange().description("Force item capsule spawning rules");
consvar_t cv_debugcheese = OnlineCheat.name("debugcheese").defaultvalue("Off").values(CV_OnOff).description("Disable checks that prevent farming item boxes");
consvar_t cv_debugencorevote = OnlineCheat.name("debugencorevote").defaultvalue("Off").values(CV_OnOff).description("Force encore choice to appear on vote screen");
consvar_t cv_debuglapcheat = OnlineCheat.name("debuglapcheat").defaultvalue("Off").values(CV_OnOff).description("Permit far waypoint jumps and disable lap cheat prevention");
consvar_t cv_debugnewchallenger = OnlineCheat.name("debugnewchallenger").defaultvalue("Off").values(CV_OnOff).description("Do not restart the map to toggle Duel mode");
consvar_t cv_forcebots = OnlineCheat.name("forcebots").defaultvalue("No").values(CV_YesNo).description("Force bots to appear, even in wrong game modes");
consvar_t cv_forceskin = OnlineCheat.name("forcecharacter").defaultvalue("None").onchange().description("Force all players to use one character");
consvar_t cv_fuzz = OnlineCheat.name("fuzz").defaultvalue("Off").values(CV_OnOff).description("Human players spam random inputs, get random items");
consvar_t cv_kartdebugamount = OnlineCheat.name("debugitemamount").defaultvalue("1").min_max(1, 255).description("If debugitem, give multiple copies of an item");
consvar_t cv_kartdebugbots = OnlineCheat.name("debugbots").defaultvalue("Off").values(CV_OnOff).description("Bot AI debugger");
consvar_t cv_kartdebugdistribution = OnlineCheat.name("debugitemodds").defaultvalue("Off").values(CV_OnOff).description("Show items that the roulette can roll");
consvar_t cv_kartdebughuddrop = OnlineCheat.name("debugitemdrop").defaultvalue("Off").values(CV_OnOff).description("Players drop paper items when damaged in any way");
consvar_t cv_kartdebugbotwhip = OnlineCheat.name("debugbotwhip").defaultvalue("Off").values(CV_OnOff).description("Disable bot ring and item pickups");
// The default is the label "NONE", which is 0, and not -1, which is "SAD". A test for "is an item
// forced" must therefore compare with 0, and -1 counts as a forced result.
consvar_t cv_kartdebugitem = OnlineCheat.name("debugitem").defaultvalue("NONE").values(kartdebugitem_cons_t).description("Force item boxes to only roll one kind of item");
// Negative one leaves the player count alone, 0 skips the wait and 1 to 16 replace the count. Zero
// and -1 are different requests, so a test such as "greater than 0" would lose the skip.
consvar_t cv_kartdebugstart = OnlineCheat.name("debugstart").defaultvalue("-1").min_max(-1, 16).description("Override playercount for POSITION time calcs. -1 default, 0 skip");
consvar_t cv_kartdebugwaypoints = OnlineCheat.name("debugwaypoints").defaultvalue("Off").values({{0, "Off"}, {1, "Forwards"}, {2, "Backwards"}}).description("Make waypoints visible");
// Here 0 is a proper lap count inside the range and -1 is "Map default", unlike the time and point
// limits, where 0 means "None". Code has to test for -1 and must not treat 0 as unset.
consvar_t cv_numlaps = OnlineCheat.name("numlaps").defaultvalue("Map default").min_max(0, 99, {{-1, "Map default"}}).onchange().description("Race maps always have the same number of laps");
consvar_t cv_restrictskinchange = OnlineCheat.name("restrictskinchange").defaultvalue("Yes").values(CV_YesNo).description("Don't let players change their skin in the middle of gameplay");
consvar_t cv_spbtest = OnlineCheat.name("spbtest").defaultvalue("Off").values(CV_OnOff).description("SPB can never target a player");
consvar_t cv_showgremlins = OnlineCheat.name("showgremlins").defaultvalue("No").values(CV_YesNo).description("Show line collision errors");
// The bounds are in 1/65536 units: 3276 is just under 0.05 and 1310720 is 20.0. The minimum stays
// above zero, so the scale can be used as a divisor. It is put in cvlist_timer and registers with
// that list.
consvar_t cv_timescale = OnlineCheat.name("timescale").defaultvalue("1.0").min_max(3276, 1310720).floating_point().list(cvlist_timer).description("Overclock or slow down the game");
consvar_t cv_ufo_follow = OnlineCheat.name("ufo_follow").defaultvalue("0").min_max(0, 16).description("Make UFO Catcher folow this player");
consvar_t cv_ufo_health = OnlineCheat.name("ufo_health").defaultvalue("-1").min_max(-1, 100).description("Override UFO Catcher health -- applied at spawn or when value is changed");
consvar_t cv_botscanvote = ServerCheat.name("botscanvote").defaultvalue("No").values(CV_YesNo);
// The upper bound 13107200 is 200.0, and the default "0.8" is held as about 52429. The bound is
// written already multiplied because min_max compares raw numbers, while a typed text such as
// "0.8" is multiplied when it is read.
consvar_t cv_gravity = ServerCheat.name("gravity").defaultvalue("0.8").min_max(0, 13107200).onchange().floating_point().description("Change the default gravity");
consvar_t cv_kartdebugcolorize = ServerCheat.name("debugcolorize").defaultvalue("Off").values(CV_OnOff).description("Show all colorized options on the HUD");
consvar_t cv_kartdebugdirector = ServerCheat.name("debugdirector").defaultvalue("Off").values(CV_OnOff).description("Show director AI on the HUD");
consvar_t cv_kartdebugnodes = ServerCheat.name("debugnodes").defaultvalue("Off").values(CV_OnOff).description("Show player node and latency on the HUD");
consvar_t cv_1pswap = PlayerCheat.name("1pswap").defaultvalue("1").min_max(1, 4).description("Let P1's Profile control a different splitscreen player");
consvar_t cv_debugfinishline = PlayerCheat.name("debugfinishline").defaultvalue("Off").values(CV_OnOff).description("Highlight finish lines, respawn lines, death pits and instakill planes with high contrast colors");
consvar_t cv_debughudtracker = PlayerCheat.name("debughudtracker").defaultvalue("Off").values(CV_OnOff).description("Highlight overlapping HUD tracker blocks");
// One number carries two settings: 1 shows the rank state as it is, and 2 to 7 also force a grade
// from E to S. For example 4 forces C. To get the grade's position counted from E, subtract 2, and
// do so only for values of 2 or more.
consvar_t cv_debugrank = PlayerCheat.name("debugrank").defaultvalue("Off").values({{0, "Off"}, {1, "On"}, {2, "E"}, {3, "D"}, {4, "C"}, {5, "B"}, {6, "A"}, {7, "S"}}).description("Show GP rank state on the HUD; optionally force a rank grade");
// The bounds are -1.0 and 1.0, held as -65536 and 65536. The default "0.0" lies in the middle and
// leaves the lighting as it is, so both signs have to be handled.
consvar_t cv_debugrender_contrast = PlayerCheat.name("debugrender_contrast").defaultvalue("0.0").min_max(-65536, 65536).floating_point().description("Change level lighting");
consvar_t cv_debugrender_freezebsp = PlayerCheat.name("debugrender_freezebsp").defaultvalue("Off").values(CV_OnOff).description("Freeze level culling so you can observe how much of the level is being rendered");
consvar_t cv_debugrender_portal = PlayerCheat.name("debugrender_portal").defaultvalue("Off").values(CV_OnOff).description("Highlight visual portals in red");
consvar_t cv_debugrender_spriteclip = PlayerCheat.name("debugrender_spriteclip").defaultvalue("Off").values(CV_OnOff).description("Let sprites draw through walls");
consvar_t cv_debugrender_visplanes = PlayerCheat.name("debugrender_visplanes").defaultvalue("Off").values(CV_OnOff).description("Highlight the number of visplanes");
consvar_t cv_debugvirtualkeyboard = PlayerCheat.name("debugvirtualkeyboard").defaultvalue("Off").values(CV_OnOff).description("Always show virtual keyboard instead of using real keyboard input.");
consvar_t cv_devmode_screen = PlayerCheat.name("devmode_screen").defaultvalue("1").min_max(1, 4).description("Choose which splitscreen player devmode applies to");
consvar_t cv_drawpickups = PlayerCheat.name("drawpickups").defaultvalue("Yes").values(CV_YesNo).description("Hide rings, spheres, item capsules, prison capsules (visual only)");
consvar_t cv_lua_profile = PlayerCheat.name("lua_profile").defaultvalue("0").values(CV_Unsigned).onchange().description("Show hook timings over an average of N tics");
consvar_t cv_palette = PlayerCheat.name("palette").defaultvalue("").onchange_noinit().description("Force palette to a different lump");
consvar_t cv_palettenum = PlayerCheat.name("palettenum").defaultvalue("0").values(CV_Unsigned).onchange_noinit().description("Use a different sub-palette by default");
consvar_t cv_renderhitbox = PlayerCheat.name("renderhitbox").defaultvalue("Off").values({{0, "Off"}, {1, "Tangible"}, {2, "All"}, {3, "Intangible"}, {4, "Rings"}}).description("Show hitboxes around objects");

// Hidden switches toggled by typed passwords

consvar_t cv_bighead = Player.name("bighead").defaultvalue("Off").values(CV_OnOff).dont_save().no_show_help().description("Works out at the library");
consvar_t cv_shittysigns = Player.name("shittysigns").defaultvalue("Off").values(CV_OnOff).dont_save().no_show_help().description("It's better because it's worse");
consvar_t cv_tastelesstaunts = Player.name("tastelesstaunts").defaultvalue("Off").values(CV_OnOff).dont_save().no_show_help().description("Universally hated in dev");
// This switch and cv_levelskull are built from UnsavedNetVar, while the three above come from
// Player. They change rules that all machines share, so they take network numbers at this place in
// the order and are part of the snapshot when switched on.
consvar_t cv_4thgear = UnsavedNetVar.name("4thgear").defaultvalue("Off").values(CV_OnOff).no_show_help().description("Surpassing your limits!");
consvar_t cv_levelskull = UnsavedNetVar.name("levelskull").defaultvalue("Off").values(CV_OnOff).no_show_help().description("What Devir Uvu looked like 2 months before 2.0");

// Menu working variables

consvar_t cv_chooseskin = MenuDummy.name("chooseskin").defaultvalue("bolzan").values(skins_cons_t).list(cvlist_server);
consvar_t cv_dummyaddonsearch = MenuDummy.name("dummyaddonsearch").defaultvalue("").onchange_noinit();
consvar_t cv_dummyextraspassword = MenuDummy.name("dummyextraspassword").defaultvalue("");
consvar_t cv_dummygpdifficulty = MenuDummy.name("dummygpdifficulty").defaultvalue("Intense").values(gpdifficulty_cons_t).onchange();
consvar_t cv_dummygpencore = MenuDummy.name("dummygpencore").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_dummyip = MenuDummy.name("dummyip").defaultvalue("");
consvar_t cv_dummyipselect = MenuDummy.name("dummyipselect").defaultvalue("0").min_max(0, 2);
consvar_t cv_dummykartspeed = MenuDummy.name("dummykartspeed").defaultvalue("Gear 2").values(dummykartspeed_cons_t);
consvar_t cv_dummymatchbots = MenuDummy.name("dummymatchbots").defaultvalue("Off").values({{0, "Off"}, {1, "Lv.1"}, {2, "Lv.2"}, {3, "Lv.3"}, {4, "Lv.4"}, {5, "Lv.5"}, {6, "Lv.6"}, {7, "Lv.7"}, {8, "Lv.8"}, {9, "Lv.9"}, {10, "Lv.10"}, {11, "Lv.11"}, {12, "Lv.12"}, {13, "Lv.MAX"}});
consvar_t cv_dummymenuplayer = MenuDummy.name("dummymenuplayer").defaultvalue("P1").values({{0, "NOPE"}, {1, "P1"}, {2, "P2"}, {3, "P3"}, {4, "P4"}}).onchange();
consvar_t cv_dummyprofileautoroulette = MenuDummy.name("dummyprofileautoroulette").defaultvalue("Off").values(CV_OnOff);
// These are whole degrees, 70 to 110, without floating_point. cv_fov holds its angle multiplied by
// 65536, so the value 100 here corresponds to 6553600 there. Passing one number to the other
// without converting gives an angle far out of range; passing the text avoids this.
consvar_t cv_dummyprofilefov = MenuDummy.name("dummyprofilefov").defaultvalue("100").min_max(70, 110);
consvar_t cv_dummyprofilelitesteer = MenuDummy.name("dummyprofilelitesteer").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_dummyprofileautoring = MenuDummy.name("dummyprofileautoring").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_dummyprofilekickstart = MenuDummy.name("dummyprofilekickstart").defaultvalue("Off").values(CV_OnOff);
consvar_t cv_dummyprofilename = MenuDummy.name("dummyprofilename").defaultvalue("");
consvar_t cv_dummyprofileplayername = MenuDummy.name("dummyprofileplayername").defaultvalue("");
consvar_t cv_dummyprofilerumble = MenuDummy.name("dummyprofilerumble").defaultvalue("On").values(CV_OnOff);
// "Random" is 0 and "Points" is 1, one lower than the same words in cv_teamscramble. Add one when
// the menu's choice is passed on as a number, or "Random" would arrive as "Off" and "Points" as
// "Random".
consvar_t cv_dummyscramble = MenuDummy.name("dummyscramble").defaultvalue("Random").values({{0, "Random"}, {1, "Points"}});
consvar_t cv_dummyspbattack = MenuDummy.name("dummyspbattack").defaultvalue("Off").values(CV_OnOff).onchange();
consvar_t cv_dummyspectate = MenuDummy.name("dummyspectate").defaultvalue("Spectator").values({{0, "Spectator"}, {1, "Playing"}});
// The range comes from the table that can change while the program runs, so the largest number
// allowed here depends on when it is asked. Narrowing the table does not touch the value already
// held. A value chosen earlier can thus exceed the new MAX until the variable is set again.
consvar_t cv_dummystaff = MenuDummy.name("dummystaff").defaultvalue("0").values(dummystaff_cons_t);
consvar_t cv_dummyteam = MenuDummy.name("dummyteam").defaultvalue("Spectator").values({{0, "Spectator"}, {1, "Red"}, {2, "Blue"}});
// The default "-1" is the lowest value of the shared range, while cv_lastprofile starts at "0".
// Using the value as an index without a check would read in front of the array.
consvar_t cv_currprofile = MenuDummy.name("currprofile").defaultvalue("-1").values(lastprofile_cons_t);

// Profiles

consvar_t cv_lastprofile[4] = {
	Player.name("lastprofile").defaultvalue("0").values(lastprofile_cons_t).hide(),
	Player.name("lastprofile2").defaultvalue("0").values(lastprofile_cons_t).hide(),
	Player.name("lastprofile3").defaultvalue("0").values(lastprofile_cons_t).hide(),
	Player.name("lastprofile4").defaultvalue("0").values(lastprofile_cons_t).hide(),
};
consvar_t cv_ttlprofilen = Player.name("ttlprofilen").defaultvalue("0").values(lastprofile_cons_t);

// Picture and movie capture

consvar_t cv_gif_downscale = Player.name("gif_downscale").defaultvalue("On").values(CV_OnOff);
consvar_t cv_gif_dynamicdelay = Player.name("gif_dynamicdelay").defaultvalue("On").values({{0, "Off"}, {1, "On"}, {2, "Accurate, experimental"}});
consvar_t cv_gif_localcolortable = Player.name("gif_localcolortable").defaultvalue("On").values(CV_OnOff);
consvar_t cv_gif_optimize = Player.name("gif_optimize").defaultvalue("On").values(CV_OnOff);
// The entries are not in numeric order: "GIF" comes first but has the value 2, and "aPNG" has 1.
// Code that chooses by number must use the values, and code that steps through the list must use
// the positions.
consvar_t cv_lossless_recorder = Player.name("lossless_recorder").defaultvalue("GIF").values({{2, "GIF"}, {1, "aPNG"}, {3, "Screenshots"}});
consvar_t cv_movie_custom_resolution = Player.name("movie_custom_resolution").defaultvalue("640x400");
consvar_t cv_movie_resolution = Player.name("movie_resolution").defaultvalue("Medium").values({{0, "Native"}, {1, "Small"}, {2, "Medium"}, {3, "Large"}, {4, "Window"}, {5, "Custom"}});
// The step of 65536 is 1.0 in the multiplied form that floating_point uses, so one step moves the
// setting by a whole unit. With a step of 1 it would move by 1/65536, too little to see.
// "Unlimited" is 0 and must be tested for before the duration is compared with the limit.
consvar_t cv_movie_duration = Player.name("movie_duration").defaultvalue("Unlimited").values(movie_limit_cons_t).floating_point().step_amount(65536);
// The default "25.0" is held as 1638400. It shares its table with cv_movie_duration, so a change
// to the limits there applies to both settings, and 0 means "Unlimited" here too.
consvar_t cv_movie_size = Player.name("movie_size").defaultvalue("25.0").values(movie_limit_cons_t).floating_point().step_amount(65536);
consvar_t cv_movie_fps = Player.name("movie_fps").defaultvalue("60").values(CV_Natural);
consvar_t cv_movie_showfps = Player.name("movie_showfps").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_movie_sound = Player.name("movie_sound").defaultvalue("On").values(CV_OnOff);
consvar_t cv_screenshot_colorprofile = Player.name("screenshot_colorprofile").defaultvalue("Yes").values(CV_YesNo);
consvar_t cv_zlib_level = Player.name("png_compress_level").defaultvalue("(Optimal) 6").values(zlib_level_t);
consvar_t cv_zlib_memory = Player.name("png_memory_level").defaultvalue("7").values(zlib_mem_level_t);
consvar_t cv_zlib_strategy = Player.name("png_strategy").defaultvalue("Normal").values(zlib_strategy_t);
consvar_t cv_zlib_window_bits = Player.name("png_window_size").defaultvalue("32k").values(zlib_window_bits_t);
// The names that end in "a" belong to the aPNG settings and use the same tables as the PNG
// settings above, with defaults of their own. Here the default is the label "4", where PNG uses
// "(Optimal) 6". A label changed in a shared table has to be checked against both sets of
// defaults.
consvar_t cv_zlib_levela = Player.name("apng_compress_level").defaultvalue("4").values(zlib_level_t);
consvar_t cv_zlib_memorya = Player.name("apng_memory_level").defaultvalue("(Max Memory) 9").values(zlib_mem_level_t);
consvar_t cv_zlib_strategya = Player.name("apng_strategy").defaultvalue("RLE").values(zlib_strategy_t);
consvar_t cv_zlib_window_bitsa = Player.name("apng_window_size").defaultvalue("32k").values(zlib_window_bits_t);

// Per-player controls, cameras and identity

consvar_t cv_autoroulette[4] = {
	Player.name("autoroulette").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("autoroulette2").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("autoroulette3").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("autoroulette4").defaultvalue("Off").values(CV_OnOff).onchange(),
};
consvar_t cv_litesteer[4] = {
	Player.name("litesteer").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("litesteer2").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("litesteer3").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("litesteer4").defaultvalue("Off").values(CV_OnOff).onchange(),
};
consvar_t cv_autoring[4] = {
	Player.name("autoring").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("autoring2").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("autoring3").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("autoring4").defaultvalue("Off").values(CV_OnOff).onchange(),
};
// For the camera settings the player's number stands in the middle of the name, as in "cam2_dist",
// and not at the end as in "autoring2". A helper that adds a number at the end would not find
// these.
consvar_t cv_cam_dist[4] = {
	Player.name("cam_dist").defaultvalue("190").floating_point(),
	Player.name("cam2_dist").defaultvalue("190").floating_point(),
	Player.name("cam3_dist").defaultvalue("190").floating_point(),
	Player.name("cam4_dist").defaultvalue("190").floating_point(),
};
consvar_t cv_cam_height[4] = {
	Player.name("cam_height").defaultvalue("95").floating_point(),
	Player.name("cam2_height").defaultvalue("95").floating_point(),
	Player.name("cam3_height").defaultvalue("95").floating_point(),
	Player.name("cam4_height").defaultvalue("95").floating_point(),
};
// The bounds are plain whole numbers, two full turns each way, since there is no floating_point
// here. The angle can therefore be negative or above 360 and needs wrapping before it is used with
// code that expects a single turn.
consvar_t cv_cam_rotate[4] = {
	Player.name("cam_rotate").defaultvalue("0").min_max(-720, 720).onchange_noinit().dont_save(),
	Player.name("cam2_rotate").defaultvalue("0").min_max(-720, 720).onchange_noinit().dont_save(),
	Player.name("cam3_rotate").defaultvalue("0").min_max(-720, 720).onchange_noinit().dont_save(),
	Player.name("cam4_rotate").defaultvalue("0").min_max(-720, 720).onchange_noinit().dont_save(),
};
// The bounds run from 0.0 to 1.0, and the default "0.4" is held as about 26214. Multiplying by
// this value means dividing by 65536 afterwards.
consvar_t cv_cam_speed[4] = {
	Player.name("cam_speed").defaultvalue("0.4").min_max(0, 65536).floating_point(),
	Player.name("cam2_speed").defaultvalue("0.4").min_max(0, 65536).floating_point(),
	Player.name("cam3_speed").defaultvalue("0.4").min_max(0, 65536).floating_point(),
	Player.name("cam4_speed").defaultvalue("0.4").min_max(0, 65536).floating_point(),
};
consvar_t cv_cam_still[4] = {
	Player.name("cam_still").defaultvalue("Off").values(CV_OnOff).dont_save(),
	Player.name("cam2_still").defaultvalue("Off").values(CV_OnOff).dont_save(),
	Player.name("cam3_still").defaultvalue("Off").values(CV_OnOff).dont_save(),
	Player.name("cam4_still").defaultvalue("Off").values(CV_OnOff).dont_save(),
};
consvar_t cv_chasecam[4] = {
	Player.name("chasecam").defaultvalue("On").values(CV_OnOff).onchange().dont_save(),
	Player.name("chasecam2").defaultvalue("On").values(CV_OnOff).onchange().dont_save(),
	Player.name("chasecam3").defaultvalue("On").values(CV_OnOff).onchange().dont_save(),
	Player.name("chasecam4").defaultvalue("On").values(CV_OnOff).onchange().dont_save(),
};
// The range is 0.0 to 1.0, a share of the full travel of the stick, and the default "0.25" is held
// as 16384. At the upper bound nothing of the travel is left, so code that rescales the rest must
// not divide by 1.0 minus this value without a check.
consvar_t cv_deadzone[4] = {
	Player.name("deadzone").defaultvalue("0.25").min_max(0, 65536).floating_point(),
	Player.name("deadzone2").defaultvalue("0.25").min_max(0, 65536).floating_point(),
	Player.name("deadzone3").defaultvalue("0.25").min_max(0, 65536).floating_point(),
	Player.name("deadzone4").defaultvalue("0.25").min_max(0, 65536).floating_point(),
};
consvar_t cv_follower[4] = {
	Player.name("follower").defaultvalue("None").onchange_noinit(),
	Player.name("follower2").defaultvalue("None").onchange_noinit(),
	Player.name("follower3").defaultvalue("None").onchange_noinit(),
	Player.name("follower4").defaultvalue("None").onchange_noinit(),
};
consvar_t cv_followercolor[4] = {
	Player.name("followercolor").defaultvalue("Match").onchange_noinit(),
	Player.name("followercolor2").defaultvalue("Match").onchange_noinit(),
	Player.name("followercolor3").defaultvalue("Match").onchange_noinit(),
	Player.name("followercolor4").defaultvalue("Match").onchange_noinit(),
};
// The bounds are 60.0 and 179.0 multiplied by 65536, and the default "100" becomes 6553600, which
// lies between them. The upper bound stays below 180, where the tangent of half the angle, which
// perspective projection needs, has no finite value.
consvar_t cv_fov[4] = {
	Player.name("fov").defaultvalue("100").min_max(3932160, 11730944).onchange().dont_save().floating_point(),
	Player.name("fov2").defaultvalue("100").min_max(3932160, 11730944).onchange().dont_save().floating_point(),
	Player.name("fov3").defaultvalue("100").min_max(3932160, 11730944).onchange().dont_save().floating_point(),
	Player.name("fov4").defaultvalue("100").min_max(3932160, 11730944).onchange().dont_save().floating_point(),
};
consvar_t cv_freecam_speed = Player.name("freecam_speed").defaultvalue("1").min_max(-64, 10).dont_save();
consvar_t cv_joyscale[4] = {
	Player.name("padscale").defaultvalue("1").onchange(),
	Player.name("padscale2").defaultvalue("1").onchange(),
	Player.name("padscale3").defaultvalue("1").onchange(),
	Player.name("padscale4").defaultvalue("1").onchange(),
};
consvar_t cv_kickstartaccel[4] = {
	Player.name("kickstartaccel").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("kickstartaccel2").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("kickstartaccel3").defaultvalue("Off").values(CV_OnOff).onchange(),
	Player.name("kickstartaccel4").defaultvalue("Off").values(CV_OnOff).onchange(),
};
consvar_t cv_mindelay = Player.name("mindelay").defaultvalue("2").min_max(0, 15).onchange();
// No table of choices is given here: the colours are attached later by CV_SetColorTables. Until
// then the variable has no list in which "Default" could be looked up. The same holds for
// cv_followercolor and its default "Match".
consvar_t cv_playercolor[4] = {
	Player.name("color").defaultvalue("Default").onchange_noinit(),
	Player.name("color2").defaultvalue("Default").onchange_noinit(),
	Player.name("color3").defaultvalue("Default").onchange_noinit(),
	Player.name("color4").defaultvalue("Default").onchange_noinit(),
};
consvar_t cv_playername[4] = {
	Player.name("name").defaultvalue("Dr. Bolzan").onchange_noinit(),
	Player.name("name2").defaultvalue("Fenro").onchange_noinit(),
	Player.name("name3").defaultvalue("Velko").onchange_noinit(),
	Player.name("name4").defaultvalue("Drumbeck").onchange_noinit(),
};
consvar_t cv_rumble[4] = {
	Player.name("rumble").defaultvalue("On").values(CV_OnOff).onchange(),
	Player.name("rumble2").defaultvalue("On").values(CV_OnOff).onchange(),
	Player.name("rumble3").defaultvalue("On").values(CV_OnOff).onchange(),
	Player.name("rumble4").defaultvalue("On").values(CV_OnOff).onchange(),
};
consvar_t cv_shrinkme[4] = {
	Player.name("shrinkme").defaultvalue("Off").values(CV_OnOff).onchange().dont_save(),
	Player.name("shrinkme2").defaultvalue("Off").values(CV_OnOff).onchange().dont_save(),
	Player.name("shrinkme3").defaultvalue("Off").values(CV_OnOff).onchange().dont_save(),
	Player.name("shrinkme4").defaultvalue("Off").values(CV_OnOff).onchange().dont_save(),
};
// The default names a character by text and differs for each of the four players. No values()
// table goes with it, so whether the name exists is not checked by this declaration and is left to
// the code that handles the change.
consvar_t cv_skin[4] = {
	Player.name("skin").defaultvalue("bolzan").onchange_noinit(),
	Player.name("skin2").defaultvalue("fenro").onchange_noinit(),
	Player.name("skin3").defaultvalue("velko").onchange_noinit(),
	Player.name("skin4").defaultvalue("drumbeck").onchange_noinit(),
};

// Console appearance

consvar_t cons_backcolor = Console.name("con_backcolor").defaultvalue("Black").values({{0, "White"}, {1, "Black"}, {2, "Sepia"}, {3, "Brown"}, {4, "Pink"}, {5, "Red"}, {6, "Orange"}, {7, "Gold"}, {8, "Yellow"}, {9, "Peridot"}, {10, "Green"}, {11, "Aquamarine"}, {12, "Cyan"}, {13, "Steel"}, {14, "Blue"}, {15, "Purple"}, {16, "Magenta"}, {17, "Lavender"}, {18, "Rose"}}).onchange(CONS_backcolor_Change);
consvar_t cons_backpic = Console.name("con_backpic").defaultvalue("translucent").values({{0, "translucent"}, {1, "picture"}});
consvar_t cons_height = Console.name("con_height").defaultvalue("50").values(CV_Unsigned).onchange(CONS_height_Change);
consvar_t cons_hudlines = Console.name("con_hudlines").defaultvalue("5").min_max(0, 20).onchange(CONS_hudlines_Change);
consvar_t cons_hudtime = Console.name("con_hudtime").defaultvalue("5").min_max(0, 99999999);
consvar_t cons_speed = Console.name("con_speed").defaultvalue("8").min_max(0, 64);
// "Huge" is 0 although it is the largest size, so the numbers do not grow with the labels, and
// comparing them by size gives a wrong order. It stands beside the console settings but is built
// from Player and placed in cvlist_screen, so it registers with that list.
consvar_t cv_constextsize = Player.name("con_textsize").defaultvalue("Medium").values({{256, "Small"}, {512, "Medium"}, {768, "Large"}, {0, "Huge"}}).onchange(CV_constextsize_OnChange).list(cvlist_screen);

// Chat

consvar_t cv_chatbacktint = Player.name("chatbacktint").defaultvalue("On").values(CV_OnOff);
consvar_t cv_chatheight = Player.name("chatheight").defaultvalue("8").min_max(6, 22);
consvar_t cv_chatnotifications = Player.name("chatnotifications").defaultvalue("On").values(CV_OnOff);
consvar_t cv_chatspamprotection = Player.name("chatspamprotection").defaultvalue("On").values(CV_OnOff);
consvar_t cv_chattime = Player.name("chattime").defaultvalue("8").min_max(5, 999);
consvar_t cv_chatwidth = Player.name("chatwidth").defaultvalue("150").min_max(64, 150);
// "Yes" is 0 and "No" is 2, with no 1 between them. The value is thus not an ordinary flag: a
// truth test gives true for "No". Compare it with the exact number.
consvar_t cv_consolechat = Player.name("chatmode").defaultvalue("Yes").values({{0, "Yes"}, {2, "No"}});

// Chat muting

consvar_t cv_mute = UnsavedNetVar.name("mute").defaultvalue("Off").values(CV_OnOff).onchange();

// Legacy OpenGL renderer

consvar_t cv_fovchange = OpenGL.name("gr_fovchange").defaultvalue("Off").values(CV_OnOff);
// The network() call makes this a network variable even though it stands among the renderer's
// local settings. It therefore counts in the order that fixes network numbers, and taking it out
// or moving it affects that order just as it would for a game rule. cv_glshaders below has no such
// call and remains each machine's own choice.
consvar_t cv_glallowshaders = OpenGL.name("gr_allowclientshaders").defaultvalue("On").values(CV_OnOff).dont_save().network();
consvar_t cv_glshaders = OpenGL.name("gr_shaders").defaultvalue("On").values({{0, "Off"}, {1, "On"}, {2, "Ignore custom shaders"}});
// The range comes from the table whose MAX can be lowered while the program runs. The default "1"
// equals MIN, so it stays valid however far MAX is lowered, as long as MAX does not drop below 1.
consvar_t cv_glanisotropicmode = OpenGL.name("gr_anisotropicmode").defaultvalue("1").values(glanisotropicmode_cons_t).onchange();
consvar_t cv_glbatching = OpenGL.name("gr_batching").defaultvalue("On").values(CV_OnOff).dont_save();
consvar_t cv_glfiltermode = OpenGL.name("gr_filtermode").defaultvalue("Nearest").values({{0, "Nearest"}, {1, "Bilinear"}, {2, "Trilinear"}, {3, "Linear_Nearest"}, {4, "Nearest_Linear"}, {5, "Nearest_Mipmap"}}).onchange();
consvar_t cv_glmodels = OpenGL.name("gr_models").defaultvalue("On").values(CV_OnOff);
consvar_t cv_glshearing = OpenGL.name("gr_shearing").defaultvalue("Off").values({{0, "Off"}, {1, "On"}, {2, "Third-person"}});
consvar_t cv_glskydome = OpenGL.name("gr_skydome").defaultvalue("On").values(CV_OnOff);
consvar_t cv_glsolvetjoin = OpenGL.name("gr_solvetjoin").defaultvalue("On").values(CV_OnOff).dont_save();
consvar_t cv_glspritebillboarding = OpenGL.name("gr_spritebillboarding").defaultvalue("On").values(CV_OnOff);

// Object placement

consvar_t cv_mapthingnum = ObjectPlace.name("op_mapthingnum").defaultvalue("0").min_max(0, 4095);
consvar_t cv_opflags = ObjectPlace.name("op_flags").defaultvalue("0").min_max(0, 15);
// The range 0 to 15 covers four bits, and the default 4 has only the third of them set. Like its
// neighbours it is a whole number, so bits can be tested on the value directly.
consvar_t cv_ophoopflags = ObjectPlace.name("op_hoopflags").defaultvalue("4").min_max(0, 15);
consvar_t cv_speed = ObjectPlace.name("op_speed").defaultvalue("16").min_max(1, 128);

// Network test variable

consvar_t cv_dummyconsvar = Server.name("dummyconsvar").defaultvalue("Off").values(CV_OnOff).onchange().dont_save().no_show_help();

// Gives the colour variables their lists of choices, which are not known when the variables are
// declared. Only the pointers are stored, so both tables must stay in memory for as long as the
// variables use them, and later changes to a table are seen at once. Each needs the usual null
// string at its end, and entries for the defaults "Default" and "Match".
void CV_SetColorTables(CV_PossibleValue_t *colors, CV_PossibleValue_t *followercolors)
{
	// The loops replace the list and nothing else: values already held are not looked up again and
	// no change handler runs. If a new table gives a colour another number, the variable keeps the
	// old number until it is set again.
	for (consvar_t &var : cv_playercolor)
		var.PossibleValue = colors;
	for (consvar_t &var : cv_followercolor)
		var.PossibleValue = followercolors;
}

// Undoes any narrowing of the two changeable ranges, for instance from a MAX of 4 back to 16 for
// the anisotropic mode. It writes to the tables alone, so the values of the variables stay as they
// are. Calling it twice does no harm.
void CV_ResetRanges()
{
	// Index 1 is the MAX entry. The same constants fill the tables at their definition, so the
	// starting range and the restored one cannot drift apart.
	glanisotropicmode_cons_t[1].value = kAnisotropyWidest;
	dummystaff_cons_t[1].value = kStaffGhostsWidest;
}

// Every place that prints a value should pass it through here. The result is either the caller's
// own pointer or a constant string, so it must not be freed, and it is valid only as long as the
// text passed in. With the token variable, "abc" gives "(set)"; with any other variable it gives
// "abc".
const char *CV_ShownValue(const consvar_t *var, const char *text)
{
	// The tests run from left to right. A null or empty text comes back unchanged, even for a
	// secret, so a reader can see that nothing is set. CV_IsSecret is asked only when there is
	// text, and it reads var->name, so var must not be null in that case.
	return text && text[0] && CV_IsSecret(var) ? "(set)" : text;
}

// Compares the variable's console name with a short list. It goes by name and not by address, so
// the answer does not depend on which object is passed, only on the text of its name. The
// comparison is exact, including upper and lower case.
bool CV_IsSecret(const consvar_t *var)
{
	// Another variable whose value must stay hidden has to be added here by its console name, the
	// text given to name(), and not by its name in the code. The entry here belongs to
	// cv_masterserver_token.
	static const char *const secrets[] = {"masterserver_token"};
	// A variable without a name is skipped by the test on var->name, because strcmp must not be
	// given a null pointer. Such a variable ends up as not secret.
	for (const char *name : secrets)
		if (var->name && !std::strcmp(var->name, name))
			return true;
	// Whatever is not in the list counts as showable, so forgetting to add a new key or token
	// leaves its value visible wherever CV_ShownValue is used.
	return false;
}
