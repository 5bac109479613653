#pragma once
#include <QString>

// The station's local address written into audit rows: the first IPv4 address of the machine
// that is not the loopback address ("127.0.0.1" when there is none).
QString LocalIpAddress();
