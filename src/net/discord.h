// Chat-service presence.
#pragma once

// Hands the presence settings their change handler (before they register).
void DRPC_InstallCvarHandlers();
