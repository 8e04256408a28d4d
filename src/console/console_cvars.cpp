// Change handlers of the console-appearance settings.

// Stand-in: the real one rebuilds the console's background colour map.
void CONS_backcolor_Change() {}
// Stand-in: the real one moves the console to its new height.
void CONS_height_Change() {}
// Stand-in: the real one clears the HUD lines beyond the new count.
void CONS_hudlines_Change() {}
// Stand-in: the real one recomputes the console's text size and line width.
void CV_constextsize_OnChange() {}
