#include "race/k_battle.h"

bool battleprisons = false;
