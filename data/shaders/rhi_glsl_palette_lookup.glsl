// Palette lookups: an 8-bit index stored as a normalised channel selects the
// centre of its texel in a 256-wide, one-row table.
vec2 palette_coord(float index)
{
	return vec2((floor(index * 255.0 + 0.5) + 0.5) / 256.0, 0.5);
}
