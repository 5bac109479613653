/*
 * Gives every caller the one shared, lazily created WeighingScreenHooks instance.
 */
#include "weylan/weighing/deviceseam.h"

WeighingScreenHooks& WeighingHooks()
{
    static WeighingScreenHooks hooks;
    return hooks;
}
