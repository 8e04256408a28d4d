// Change handlers of the connection settings.

// Stand-in: the real one tells the master server and the chat service whether the game can be joined.
void Joinable_OnChange() {}
// Stand-in: the real one applies the new join time-out to waiting connections.
void JoinTimeout_OnChange() {}
// Stand-in: the real one applies the new time-out to every connection.
void NetTimeout_OnChange() {}
// Stand-in: the real one switches the lag-compensated input mode.
void Lagless_OnChange() {}
