// Change handlers of the script settings.

// Stand-in: the real one restarts the averaging of hook timings over the new number of tics.
void lua_profile_OnChange() {}
