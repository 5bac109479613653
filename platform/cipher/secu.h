#pragma once
#include <QString>

// The password cipher. Operator passwords and the stored server password pass through it:
// the stored form is deterministic (the same password always gives the same text), holds only
// the characters 0-9 and A-F, and turns back into the password.
QString EncryStrDES(const QString& plain);
// The password of a stored text; an empty or damaged stored text gives "".
QString DecryStrDES(const QString& stored);
