// The menu engine.

// Stand-in: the real one sorts the server browser's list by the chosen key.
void M_SortServerList() {}
// Stand-in: the real one filters the add-ons menu by the search text.
void M_UpdateAddonsSearch() {}
// Stand-in: the real one applies the chosen Grand Prix difficulty to the cup menu.
void Dummygpdifficulty_OnChange() {}
// Stand-in: the real one shows the controls of the chosen menu player.
void Dummymenuplayer_OnChange() {}
// Stand-in: the real one switches the time-attack menu to the SPB attack mode.
void CV_SPBAttackChanged() {}
