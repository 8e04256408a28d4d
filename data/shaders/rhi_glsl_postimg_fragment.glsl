// A view with its post-image effects. Water sways each row sideways in a slow
// ripple; heat shimmers columns up and down in short bands. The sample stays
// inside the view's own region (min, max). With sampler 1 the source holds
// palette indices and sampler 1 is the palette. u_time counts game tics.
uniform sampler2D s_sampler0;
#ifdef ENABLE_S_SAMPLER1
uniform sampler2D s_sampler1;
#endif
uniform float u_time;
uniform vec2 u_texcoord0_min;
uniform vec2 u_texcoord0_max;
uniform int u_postimg_water;
uniform int u_postimg_heat;

varying vec2 v_texcoord0;

const float kTau = 6.2831853;

void main()
{
	vec2 uv = v_texcoord0;
	vec2 span = max(u_texcoord0_max - u_texcoord0_min, vec2(1e-6));
	vec2 local = (uv - u_texcoord0_min) / span;
	if (u_postimg_water != 0)
		uv.x += sin(local.y * 6.0 * kTau + u_time * (kTau / 35.0)) * span.x * 0.006;
	if (u_postimg_heat != 0)
	{
		float band = floor(local.x * 40.0);
		uv.y += sin(band * 1.7 + u_time * (kTau / 12.0)) * span.y * 0.004;
	}
	uv = clamp(uv, u_texcoord0_min, u_texcoord0_max);
	vec4 texel = texture2D(s_sampler0, uv);
#ifdef ENABLE_S_SAMPLER1
	texel = texture2D(s_sampler1, palette_coord(texel.r));
#endif
	gl_FragColor = texel;
}
