// Render debugging aids: surfaces highlighted in flat colours, the level
// light adjustment (the round's darkness and the debug contrast), blinking
// colours of special lines and the frame's texture list.
#pragma once

#include <cstdint>

struct drawcolumndata_t;
struct line_t;

// The highlightable surface categories, one bit each.
enum debugrender_highlight_t : uint32_t
{
	DEBUGRENDER_PLANES = 1u << 0,
	DEBUGRENDER_FOFPLANES = 1u << 1,
	DEBUGRENDER_FOFSIDES = 1u << 2,
	DEBUGRENDER_MIDTEXTURES = 1u << 3,
	DEBUGRENDER_WALLS = 1u << 4,
	DEBUGRENDER_SPRITES = 1u << 5,
	DEBUGRENDER_SKY = 1u << 6,
	NUM_DEBUGRENDER_HIGHLIGHT = 7,
};

// The highlighted categories; while any is set the drawers draw flat colours.
extern uint32_t debugrender_highlight;
// The flat colour the highlight drawers use.
extern uint8_t r8_flatcolor;
// No category highlighted and the frame list empty, as at start-up.
void R_ResetDebugRender();

// "debugrender_highlight [words]".
void Command_Debugrender_highlight();
// Before drawing something of a category: its colour when highlighted, else 31.
void R_CheckDebugHighlight(uint32_t category);
// The column record's flat colour: the one R_CheckDebugHighlight chose, at
// full light (the flat-colour drawer stands in for every kind while highlighting).
void R_SetHighlightColour(drawcolumndata_t *dc);
// The light (0-31) a drawer uses for a light number.
int32_t R_AdjustLightLevel(int32_t light);
// The blinking colour of a finish, respawn or death line, 0 for other lines.
uint8_t R_DebugLineColor(const line_t *line);

namespace yrvo::r_debug
{
void add_texture_to_frame_list(int32_t texture);
void clear_frame_list();
// The texture numbers added since the last clear, in the set's order.
int32_t frame_list_size();
bool frame_list_contains(int32_t texture);

namespace detail
{
// Handles the first word of text (cut in place while compared, then put
// back); the position after it, or null when text holds no further word.
char *parse_highlight_arg(char *text);
// The first position from text whose letter-or-digit test differs from alnum.
char *skip_alnum(char *text, bool alnum);
// Prints the categories: only the set ones with arguments, all of them and
// the usage text without.
void highlight_help(bool with_arguments);
} // namespace detail
} // namespace yrvo::r_debug
