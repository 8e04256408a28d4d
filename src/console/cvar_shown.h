// How values of console variables are shown: secrets (keys, tokens) never
// appear in the console or in logs.
#pragma once

struct consvar_t;

// True for a variable whose value must not be shown.
bool CV_IsSecret(const consvar_t *var);
// The text to show for a value of the variable: "(set)" for a secret that is set.
const char *CV_ShownValue(const consvar_t *var, const char *text);
