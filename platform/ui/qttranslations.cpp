/*
 * Installs Qt's own Chinese catalogue into the running application at most once. It then adds a
 * small translator that supplies the file-dialog type names the catalogue leaves untranslated.
 */
#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {
const char kCatalogue[] = "qtbase_zh_CN.qm";

// Texts Qt's catalogue leaves in English: the file dialog's type of a folder, a drive, a link.
class MissingTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // It loads no file, so it reports itself non-empty to be taken as a translator that has texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string lets another translator, or the source text, answer. Translators installed
        // later are asked first, so this one is consulted before the catalogue.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const std::pair<const char*, const char*> texts[] = {
            {"Folder", "文件夹"}, {"File Folder", "文件夹"}, {"Drive", "驱动器"},
            {"Shortcut", "快捷方式"}, {"Alias", "快捷方式"}, {"Unknown", "未知"},
        };
        for (const auto& [english, chinese] : texts)
            if (qstrcmp(source, english) == 0)
                return QString::fromUtf8(chinese);
        return {};
    }
};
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
    // The translator is parented to the application, so it lives as long as the application does.
    // On failure it is deleted and `loaded` stays null, so a later call can try again.
    auto* t = new QTranslator(QCoreApplication::instance());
    if (!t->load(file) || !QCoreApplication::installTranslator(t)) {
        delete t;
        if (error)
            *error = QStringLiteral("无法读取 Qt 的中文翻译文件 %1（Debian 软件包 qt6-translations-l10n）").arg(file);
        return false;
    }
    loaded = t;
    QCoreApplication::installTranslator(new MissingTexts(QCoreApplication::instance()));
    return true;
}
