#pragma once

// The real progress box for long steps (Progress::open): the programs install it once at start.
namespace ProgressBox {
void install();
}
