// What the map's add-on loading and the frame's views ask of the legacy
// OpenGL renderer above them.
#include "app/d_hooks.h"

#include "game/d_main.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "world/p_setup.h"

void D_InstallLegacyRendererHooks()
{
	addon_legacy_hooks = {.add_sprite_model = HWR_AddSpriteModel,
		.add_player_model = HWR_AddPlayerModel,
		.reload_models = HWR_ReloadModels,
		.clear_textures = [] {
			if (GLUhandle)
				HWR_ClearAllTextures();
		}};
	legacy_view_hooks = {.render_player_view = HWR_RenderPlayerView};
}
