// A texture tinted by the vertex colour.
uniform sampler2D s_sampler0;

varying vec2 v_texcoord0;
varying vec4 v_color;

void main()
{
	gl_FragColor = texture2D(s_sampler0, v_texcoord0) * v_color;
}
