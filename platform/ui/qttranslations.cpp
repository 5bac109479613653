#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const char kCatalogue[] = "qtbase_zh_CN.qm";
}

QString QtTranslations::defaultFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslations::install(QString* error, const QString& folder)
{
    // one translator for the whole run: the application holds a pointer to it
    static QTranslator* loaded = nullptr;
    if (loaded)
        return true;
    const QString file = QDir(folder).filePath(QString::fromLatin1(kCatalogue));
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(file) || !QCoreApplication::installTranslator(t)) {
        delete t;
        if (error)
            *error = QStringLiteral("无法读取 Qt 的中文翻译文件 %1（Debian 软件包 qt6-translations-l10n）").arg(file);
        return false;
    }
    loaded = t;
    return true;
}
