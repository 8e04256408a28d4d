// The two-map add-on of the round tests: MAP02's level-start script adds two
// bots and logs their slots, shows a persistent announcer line (spaces in its
// middle, so the strip shows bare there), plays a tune and ten seconds later
// logs the level's tic and warps to MAP03 without statistics. MAP03's
// level-start script logs "MAP03 running"; its enter script, for a human
// player only, opens the dialogue box, waits for its dismissal and logs
// "dismissed". The box's back picture (TUTDIAGB) is solid blue.
#pragma once

#include <string>

#include "acsasm/acsasm.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/picture_builder.h"

namespace yrvo::test
{

inline constexpr const char *kRoundMessage = "Go            Go";

inline yrvo::fixtures::Bytes RoundAddon()
{
	const std::string first = std::string("string \"\"\nstring \"") + kRoundMessage +
		"\"\nstring \"TUNEA\"\nstring \"MAP03\"\nstring \"bots in slots \"\nstring \" and \"\n"
		"string \"warping at tic \"\n"
		"script 1 type 1\n beginprint\n pushnumber 4\n printstring\n"
		" pushnumber 0\n pushnumber 5\n pushnumber 0\n callfunc 3 505\n printnumber\n pushnumber 5\n printstring\n"
		" pushnumber 0\n pushnumber 9\n pushnumber 1\n callfunc 3 505\n printnumber\n endlog\n"
		" pushnumber 1\n pushnumber 0\n pushnumber 1\n callfunc 3 700\n"
		" pushnumber 2\n callfunc 1 508\n"
		" delaydirect 350\n beginprint\n pushnumber 6\n printstring\n timer\n printnumber\n endlog\n"
		" pushnumber 3\n pushnumber 0\n callfunc 2 504\n terminate\n";
	const std::string second = "string \"MAP03 running\"\nstring \"Welcome to the second map.\"\n"
							   "string \"dismissed\"\n"
							   "script 1 type 1\n beginprint\n pushnumber 0\n printstring\n endlog\n terminate\n"
							   "script 2 type 4\n callfunc 0 315\n ifgoto bot\n"
							   " pushnumber 1\n callfunc 1 602\n callfunc 0 603\n"
							   " beginprint\n pushnumber 2\n printstring\n endlog\n"
							   "bot:\n terminate\n";
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Race\n\nLEVEL MAP03\nLEVELNAME = Second\nTYPEOFLEVEL = Race\n";
	level.maplumps.push_back({"BEHAVIOR", yrvo::acsasm::Assemble(first)});
	const yrvo::fixtures::LevelPk3 plain;
	level.files.push_back({"maps/MAP03.wad",
		yrvo::fixtures::MapWad("MAP03",
			{{"TEXTMAP", yrvo::fixtures::ToBytes(plain.text.Text())}, {"ZNODES", plain.nodes.Build()},
				{"BEHAVIOR", yrvo::acsasm::Assemble(second)}})});
	level.files.push_back({"TUTDIAGB.png", yrvo::fixtures::SolidPng(320, 78, 0, 0, 255)});
	return level.Build();
}

} // namespace yrvo::test
