// Battle rules.
#pragma once

// The battle is a prison break: the map's prison targets are in play.
extern bool battleprisons;
