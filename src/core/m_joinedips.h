// The servers most recently joined by address, offered again by the join menu.
#pragma once

#include <cstddef>

constexpr size_t NUMLOGIP = 3;
constexpr size_t MAXSTRINGLENGTH = 255;

struct joinedip_t
{
	char address[MAXSTRINGLENGTH]; // empty: the entry is free
	char name[MAXSTRINGLENGTH];
};

// Entry 0 is the most recent.
extern joinedip_t joinedIPlist[NUMLOGIP];

// Empties the list (start-up fills it from the home folder).
void M_ClearJoinedIPs();
void M_AddToJoinedIPs(const char *address, const char *name);
// Writes the list to "quelsavedips.txt" in the home folder (not when it is empty).
void M_SaveJoinedIPs();
void M_LoadJoinedIPs();
