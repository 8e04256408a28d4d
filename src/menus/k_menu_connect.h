#pragma once

// The connection screen of the joining client, on the 320x200 virtual screen,
// with the download or full-server box over it while the player is asked.
void CL_DrawConnectionStatus();
