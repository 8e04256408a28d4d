// One wipe frame. The mask (sampler 2) holds 0 to 32 per spot: how far that
// spot has gone from the start image (sampler 0). Colorize mode 0 crossfades
// to the end image (sampler 1); 1 goes to the start image's negative, 2 to
// black, 3 to white. A nonzero Encore swizzle turns the colour channels
// round (1: green, blue, red; 2: blue, red, green).
uniform sampler2D s_sampler0;
uniform sampler2D s_sampler1;
uniform sampler2D s_sampler2;
uniform int u_wipe_colorize_mode;
uniform int u_wipe_encore_swizzle;

varying vec2 v_texcoord0;

void main()
{
	float progress = clamp(texture2D(s_sampler2, v_texcoord0).r * (255.0 / 32.0), 0.0, 1.0);
	vec4 start = texture2D(s_sampler0, v_texcoord0);
	vec4 target = texture2D(s_sampler1, v_texcoord0);
	if (u_wipe_colorize_mode == 1)
		target = vec4(vec3(1.0) - start.rgb, 1.0);
	else if (u_wipe_colorize_mode == 2)
		target = vec4(0.0, 0.0, 0.0, 1.0);
	else if (u_wipe_colorize_mode == 3)
		target = vec4(1.0, 1.0, 1.0, 1.0);
	vec3 color = mix(start.rgb, target.rgb, progress);
	if (u_wipe_encore_swizzle == 1)
		color = color.gbr;
	else if (u_wipe_encore_swizzle == 2)
		color = color.brg;
	gl_FragColor = vec4(color, 1.0);
}
