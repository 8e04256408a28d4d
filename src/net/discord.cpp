// Chat-service presence.

// Stand-in: the real one sends the current game's presence to the chat service.
void DRPC_UpdatePresence() {}
