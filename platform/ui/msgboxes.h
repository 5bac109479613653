#pragma once

// Real message boxes for Msg::box: the programs install them once at start.
namespace MsgBoxes {
void install();
}
