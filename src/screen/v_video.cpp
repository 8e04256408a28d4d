// Palettes, gamma and the colour cube.

// Stand-in: the real one rebuilds the palette from the gamma, hue and saturation settings.
void CV_palette_OnChange() {}
