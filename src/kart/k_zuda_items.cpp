// Items held by a zuda: the kinds behind roulette results and shields.
#include "console/console.h"
#include "kart/k_zuda.h"

shieldkind_t K_GetShieldFromItem(int32_t item)
{
	switch (item)
	{
	case KITEM_LIGHTNINGSHIELD: return KSHIELD_LIGHTNING;
	case KITEM_BUBBLESHIELD: return KSHIELD_BUBBLE;
	case KITEM_FLAMESHIELD: return KSHIELD_FLAME;
	case KITEM_GARDENTOP: return KSHIELD_TOP;
	default: return KSHIELD_NONE;
	}
}

itemkind_t K_ItemResultToType(int32_t result)
{
	if (result <= 0 || result >= NUMKARTRESULTS)
	{
		if (result != 0)
			CONS_Printf("ERROR: K_GetItemResultToItemType - Item roulette gave bad item (%d) :(\n", result);
		return KITEM_SAD;
	}
	if (result < NUMKARTITEMS)
		return static_cast<itemkind_t>(result);
	switch (result)
	{
	case KRITEM_DUALSNEAKER:
	case KRITEM_TRIPLESNEAKER: return KITEM_SNEAKER;
	case KRITEM_TRIPLEBANANA: return KITEM_BANANA;
	case KRITEM_TRIPLEZEDEROVO:
	case KRITEM_QUADZEDEROVO: return KITEM_ZEDEROVO;
	case KRITEM_DUALJAWZ: return KITEM_RIDU;
	default: return KITEM_DERURIZE; // KRITEM_TRIPLEDERURIZE
	}
}

uint8_t K_ItemResultToAmount(int32_t result)
{
	switch (result)
	{
	case KRITEM_DUALSNEAKER:
	case KRITEM_DUALJAWZ: return 2;
	case KRITEM_TRIPLESNEAKER:
	case KRITEM_TRIPLEBANANA:
	case KRITEM_TRIPLEZEDEROVO:
	case KRITEM_TRIPLEDERURIZE: return 3;
	case KRITEM_QUADZEDEROVO: return 4;
	case KITEM_RUVAZED: return 5;
	default: return 1;
	}
}
