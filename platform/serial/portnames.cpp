/*
 * Lists the names of serial ports: the device nodes of each family under devDir, in numeric order
 * within the family, followed by COM1 to COM16.
 */
#include "platform/serial/portnames.h"

#include <QDir>
#include <algorithm>

QStringList SerialPortNames(const QString& devDir)
{
    QStringList out;
    for (const char* family : {"ttyS", "ttyUSB", "ttyACM"}) {
        // Device nodes are not regular files, so they are listed only with QDir::System.
        QStringList names = QDir(devDir).entryList({QString::fromLatin1(family) + QLatin1Char('*')}, QDir::System | QDir::Files);
        // "ttyS1" but not "ttySAC0" style names of other families
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [family](const QString& n) {
                                       // Whatever follows the family prefix must be a whole
                                       // number: "ttyS" alone and "ttySAC0" are dropped.
                                       const QString rest = n.mid(int(qstrlen(family)));
                                       bool ok = false;
                                       rest.toInt(&ok);
                                       return !ok;
                                   }),
                    names.end());
        // Sorted by number, so ttyS10 comes after ttyS2 rather than after ttyS1.
        std::sort(names.begin(), names.end(), [family](const QString& a, const QString& b) {
            return a.mid(int(qstrlen(family))).toInt() < b.mid(int(qstrlen(family))).toInt();
        });
        for (const QString& n : names)
            out << devDir + QLatin1Char('/') + n;
    }
    // These sixteen names are always added, whether or not a device stands behind them.
    for (int i = 1; i <= 16; ++i)
        out << QStringLiteral("COM%1").arg(i);
    return out;
}
