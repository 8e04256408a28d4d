#include "kart/k_color.h"
