#pragma once
#include <QString>

// Qt's own texts in Chinese: the file, print and colour dialogs and the standard buttons
// ("保存", "取消", "打印到文件 (PDF)"...), from Qt's Chinese catalogue (qtbase_zh_CN.qm).
namespace QtTranslations {
// The folder Qt keeps its catalogues in.
QString defaultFolder();
// Loads the catalogue from `folder` into the running application; once loaded, later calls do
// nothing. False with the reason in `error` when the catalogue cannot be read: Qt's texts then
// stay in English and the program goes on.
bool install(QString* error = nullptr, const QString& folder = defaultFolder());
}
