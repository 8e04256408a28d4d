// Plain sampling at the centre of the source texel under the coordinate.
vec4 screen_sample(sampler2D image, vec2 uv, vec2 size)
{
	return texture2D(image, (floor(uv * size) + vec2(0.5)) / size);
}
