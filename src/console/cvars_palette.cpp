/*
 * Defines the colour variables and declares them into the player list, using three small recipes
 * for gamma, saturation and hue that differ in range and default. CVarList::finish runs the load
 * once, before it takes the variables out of the list being finished.
 */
#include "console/cvar_table.h"
#include "console/cvars.h"

consvar_t cv_globalgamma, cv_globalsaturation;
consvar_t cv_rhue, cv_yhue, cv_ghue, cv_chue, cv_bhue, cv_mhue;
consvar_t cv_rgamma, cv_ygamma, cv_ggamma, cv_cgamma, cv_bgamma, cv_mgamma;
consvar_t cv_rsaturation, cv_ysaturation, cv_gsaturation, cv_csaturation, cv_bsaturation, cv_msaturation;

// The palette settings join the player list at its end, whichever list is
// registered first. Their change handler was handed over before (the screen
// module's), so each declaration keeps it.
void CVarList::load()
{
	auto gamma = [](const char *name) { return Player.name(name).defaultvalue("0").min_max(-15, 5).onchange(); };
	auto saturation = [](const char *name) { return Player.name(name).defaultvalue("10").min_max(0, 10).onchange(); };
	// Hue takes its default as a parameter because each colour starts elsewhere: the six defaults
	// run from 0 to 20 in steps of 4, within the range 0 to 23.
	auto hue = [](const char *name, const char *def) {
		return Player.name(name).defaultvalue(def).min_max(0, 23).onchange();
	};
	auto declare = [](consvar_t &var, const consvar_t::Builder &builder) {
		// Assigning a builder overwrites the whole variable, func included, and onchange() without
		// an argument sets only CV_CALL. Without this copy the handler would be lost.
		void (*const handler)() = var.func;
		var = builder;
		var.func = handler;
	};

	declare(cv_globalgamma, gamma("gamma"));
	declare(cv_globalsaturation, saturation("saturation"));
	declare(cv_rhue, hue("rhue", "0"));
	declare(cv_yhue, hue("yhue", "4"));
	declare(cv_ghue, hue("ghue", "8"));
	declare(cv_chue, hue("chue", "12"));
	declare(cv_bhue, hue("bhue", "16"));
	declare(cv_mhue, hue("mhue", "20"));
	declare(cv_rgamma, gamma("rgamma"));
	declare(cv_ygamma, gamma("ygamma"));
	declare(cv_ggamma, gamma("ggamma"));
	declare(cv_cgamma, gamma("cgamma"));
	declare(cv_bgamma, gamma("bgamma"));
	declare(cv_mgamma, gamma("mgamma"));
	declare(cv_rsaturation, saturation("rsaturation"));
	declare(cv_ysaturation, saturation("ysaturation"));
	declare(cv_gsaturation, saturation("gsaturation"));
	declare(cv_csaturation, saturation("csaturation"));
	declare(cv_bsaturation, saturation("bsaturation"));
	declare(cv_msaturation, saturation("msaturation"));
}
