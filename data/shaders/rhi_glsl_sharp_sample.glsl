// Sharp bilinear sampling: each source texel keeps a flat centre as wide as
// the whole part of the scale, and only the border pixels between texels
// blend, so scaled pixels stay crisp at any size without shimmering.
vec4 screen_sample(sampler2D image, vec2 uv, vec2 size)
{
	vec2 texel = uv * size;
	vec2 scale = max(floor(vec2(1.0) / max(fwidth(texel), vec2(1e-6))), vec2(1.0));
	vec2 offset = fract(texel) - vec2(0.5);
	vec2 flat_half = vec2(0.5) - vec2(0.5) / scale;
	vec2 blend = (offset - clamp(offset, -flat_half, flat_half)) * scale + vec2(0.5);
	return texture2D(image, (floor(texel) + blend) / size);
}
