// The image through the filter's screen_sample, tinted by the vertex colour.
uniform sampler2D s_sampler0;
uniform vec2 u_sampler0_size;

varying vec2 v_texcoord0;
varying vec4 v_color;

void main()
{
	gl_FragColor = screen_sample(s_sampler0, v_texcoord0, u_sampler0_size) * v_color;
}
