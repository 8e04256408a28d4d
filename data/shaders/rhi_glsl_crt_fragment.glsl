// A cathode-ray screen: the image through the filter's screen_sample, dimmed
// between scanlines and multiplied by the dot pattern (sampler 1), one tile
// of the pattern per source texel (the pattern texture repeats).
uniform sampler2D s_sampler0;
uniform sampler2D s_sampler1;
uniform vec2 u_sampler0_size;

varying vec2 v_texcoord0;
varying vec4 v_color;

void main()
{
	vec2 texel = v_texcoord0 * u_sampler0_size;
	vec4 color = screen_sample(s_sampler0, v_texcoord0, u_sampler0_size);
	float scanline = 0.8 + 0.2 * cos((fract(texel.y) - 0.5) * 6.2831853);
	vec3 dots = texture2D(s_sampler1, fract(texel)).rgb;
	gl_FragColor = vec4(color.rgb * dots * scanline, color.a) * v_color;
}
