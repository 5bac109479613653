// Writes the default ticket templates into a folder (the station's Report folder):
//   weylan-ticketlayouts <folder>
#include "platform/report/reportengine.h"
#include "tools/ticketlayouts/ticketlayouts.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Exactly one argument besides the program name; anything else exits with 2.
    if (a.size() != 2) {
        std::fprintf(stderr, "usage: weylan-ticketlayouts <folder>\n");
        return 2;
    }
    QDir().mkpath(a[1]);
    for (const TicketLayouts::Layout& l : TicketLayouts::all()) {
        const QString path = QDir(a[1]).filePath(l.name + QStringLiteral(".rmf"));
        QString error;
        // The first template that fails to save ends the run with exit code 1; the files written
        // before it stay in the folder.
        if (!ReportEngine::saveTemplate(l.layout, path, &error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        // Each path is printed on stdout only after its template was saved.
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
