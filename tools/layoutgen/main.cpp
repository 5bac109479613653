// weylan-layoutgen <kjsz.ini> <dict_sx script>: the weighing screen's default layout stores.
#include "weylan/weighing/forms/layoutdefaults.h"
#include "weylan/weighing/forms/weight_check_bf.h"
#include "weylan/core/forms/runweylan.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

namespace {
// Truncates and writes the text as UTF-8. On failure it prints the file's error and returns false.
bool write(const QString& path, const QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
        return false;
    }
    return true;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    UseProgramFont(app); // the screen as the program shows it
    // The argument count is checked after QApplication is built, because QApplication removes the
    // Qt options it recognises from argc and argv first.
    if (argc != 3) {
        std::fprintf(stderr, "usage: weylan-layoutgen <kjsz.ini> <dict_sx script>\n");
        return 2;
    }
    Layout::NoDevices devices;
    Tfmweight_check_bf form(devices, nullptr, Tfmweight_check_bf::Mode::Design);
    // Writes the ini text to the first path and the table script to the second. If the first write
    // fails, && skips the second and the exit code is 1.
    const bool ok = write(QString::fromLocal8Bit(argv[1]), Layout::defaultIniText(&form))
                    && write(QString::fromLocal8Bit(argv[2]), Layout::defaultTableScript(&form));
    return ok ? 0 : 1;
}
