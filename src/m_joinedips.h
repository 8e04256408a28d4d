// The list of servers joined recently.
#pragma once

// Writes the list to "quelsavedips.txt" in the home folder.
void M_SaveJoinedIPs();
