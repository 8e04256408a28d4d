// Palette indices (sampler 0) through an optional colormap (sampler 2, a
// one-row table of indices) to colours (sampler 1, the 256-colour palette).
// With indexed alpha the index texture's second channel is the coverage.
uniform sampler2D s_sampler0;
uniform sampler2D s_sampler1;
#ifdef ENABLE_S_SAMPLER2
uniform sampler2D s_sampler2;
#endif
#ifdef ENABLE_U_SAMPLER0_IS_INDEXED_ALPHA
uniform int u_sampler0_is_indexed_alpha;
#endif

varying vec2 v_texcoord0;
varying vec4 v_color;

void main()
{
	vec4 texel = texture2D(s_sampler0, v_texcoord0);
	float index = texel.r;
	float alpha = 1.0;
#ifdef ENABLE_U_SAMPLER0_IS_INDEXED_ALPHA
	if (u_sampler0_is_indexed_alpha != 0)
		alpha = texel.a;
#endif
#ifdef ENABLE_S_SAMPLER2
	index = texture2D(s_sampler2, palette_coord(index)).r;
#endif
	vec4 color = texture2D(s_sampler1, palette_coord(index));
	gl_FragColor = vec4(color.rgb, color.a * alpha) * v_color;
}
