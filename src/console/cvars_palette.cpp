#include "console/cvar_table.h"
#include "console/cvars.h"

void CV_palette_OnChange();

consvar_t cv_globalgamma, cv_globalsaturation;
consvar_t cv_rhue, cv_yhue, cv_ghue, cv_chue, cv_bhue, cv_mhue;
consvar_t cv_rgamma, cv_ygamma, cv_ggamma, cv_cgamma, cv_bgamma, cv_mgamma;
consvar_t cv_rsaturation, cv_ysaturation, cv_gsaturation, cv_csaturation, cv_bsaturation, cv_msaturation;

// The palette settings join the player list at its end, whichever list is
// registered first.
void CVarList::load()
{
	auto gamma = [](const char *name) { return Player.name(name).defaultvalue("0").min_max(-15, 5).onchange(CV_palette_OnChange); };
	auto saturation = [](const char *name) { return Player.name(name).defaultvalue("10").min_max(0, 10).onchange(CV_palette_OnChange); };
	auto hue = [](const char *name, const char *def) { return Player.name(name).defaultvalue(def).min_max(0, 23).onchange(CV_palette_OnChange); };

	cv_globalgamma = gamma("gamma");
	cv_globalsaturation = saturation("saturation");
	cv_rhue = hue("rhue", "0");
	cv_yhue = hue("yhue", "4");
	cv_ghue = hue("ghue", "8");
	cv_chue = hue("chue", "12");
	cv_bhue = hue("bhue", "16");
	cv_mhue = hue("mhue", "20");
	cv_rgamma = gamma("rgamma");
	cv_ygamma = gamma("ygamma");
	cv_ggamma = gamma("ggamma");
	cv_cgamma = gamma("cgamma");
	cv_bgamma = gamma("bgamma");
	cv_mgamma = gamma("mgamma");
	cv_rsaturation = saturation("rsaturation");
	cv_ysaturation = saturation("ysaturation");
	cv_gsaturation = saturation("gsaturation");
	cv_csaturation = saturation("csaturation");
	cv_bsaturation = saturation("bsaturation");
	cv_msaturation = saturation("msaturation");
}
