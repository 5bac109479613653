#pragma once
#include "tools/indicator-sim/indicatorframe.h"
#include "weylan/core/dmpas.h"

// A station configuration whose scale 1 reads the frames of the simulated indicator `f` (port
// block 1: the frame settings and the decimals the simulator names).
inline TjlNodeStruct IndicatorConfig(const IndicatorFormat& f)
{
    TjlNodeStruct c;
    TjlPortStruct& b = c.Ports[1];
    b.ReceiveNumber = 8;
    b.StartTag = f.startTag;
    b.SpaceNumber = std::uint8_t(f.spaceNumber);
    b.ValidNumber = std::uint8_t(f.validNumber);
    b.StoreFormat = std::uint8_t(f.storeFormat);
    b.Serial = f.serial;
    b.Decimal = std::uint8_t(f.decimals);
    return c;
}
