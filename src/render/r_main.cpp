// The software renderer's view set-up.

// Stand-in: the real one recomputes the view size when the HUD is shown or hidden.
void R_SetViewSize() {}
// Stand-in: the real one recomputes the projection of every view for its new field of view.
void Fov_OnChange() {}
