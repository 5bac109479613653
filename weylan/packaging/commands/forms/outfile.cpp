/*
 * Shows one import dialog for a chosen kind of packaging file. The operator picks or types a path,
 * the importer checks the whole file, and its preview lines go into the memo. Only after a second
 * yes does the importer write the rows, with the progress bar following. The member's description
 * supplies the form name, caption and file filter, and stationContext hands the importer the
 * station's date, operator, software number and ini file. Findings of a failed check or run go to
 * the memo and a warning box, and a database failure ends in one error box.
 */
#include "weylan/packaging/commands/forms/outfile.h"

#include "platform/base/apppaths.h"
#include "platform/base/clock.h"
#include "platform/base/msg.h"
#include "platform/db/dberror.h"
#include "platform/ui/modal.h"
#include "platform/ui/named.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QApplication>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace {
const QString kCaption = QStringLiteral("提示");

// "出货文件(*.txt)|*.txt|全部文件(*.*)|*.*" as the file dialog's filters.
QStringList nameFilters(const QString& filter)
{
    // Turns a pipe-separated list of text/pattern pairs into Qt name filters. Each text loses
    // everything from its first '(' and gets its pattern in brackets, so the pairs above become
    // "出货文件 (*.txt)" and "全部文件 (*.*)". The i + 1 bound drops a trailing text that has no pattern
    // after it.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString text = parts[i];
        const int open = int(text.indexOf(QLatin1Char('(')));
        if (open >= 0)
            text = text.left(open);
        out << text + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    }
    return out;
}

PackImport::Context stationContext()
{
    // A software number that does not read as an integer goes to the importer as a null long-long
    // value, not as zero. The file encoding is whatever PackImport::stationFileEncoding reports
    // for LocPara.ini.
    bool numeric = false;
    const qlonglong soft = ThisSoftNo.trimmed().toLongLong(&numeric);
    const QString ini = AppPaths::file(QStringLiteral("LocPara.ini"));
    return {Clock::today(), CurOpNo, numeric ? QVariant(soft) : QVariant(QMetaType(QMetaType::LongLong)),
            Clock::dateText(), ini, PackImport::stationFileEncoding(ini)};
}
}

TFmoutfile::TFmoutfile(DbConnection& c, PackImport::Member member, QWidget* parent)
    : QDialog(parent), m_conn(c), m_desc(PackImport::description(member))
{
    setObjectName(m_desc.formClass);
    setWindowTitle(m_desc.caption);
    resize(620, 420);
    auto* lay = new QGridLayout(this);
    Label1 = Ui::named<QLabel>(this, "Label1", QStringLiteral("请输入路径和文件名："));
    Edit1 = Ui::edit(this, "Edit1");
    BitBtn3 = Ui::button(this, "BitBtn3", QStringLiteral("查找文件"));
    BitBtn1 = Ui::button(this, "BitBtn1", QStringLiteral("确 定"));
    BitBtn2 = Ui::button(this, "BitBtn2", QStringLiteral("取消"));
    auto* memoLabel = Ui::named<QLabel>(this, "Label2", QStringLiteral("导入信息："));
    Memo1 = Ui::named<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    ProgressBar1 = Ui::named<QProgressBar>(this, "ProgressBar1");
    ProgressBar1->setValue(0);
    lay->addWidget(Label1, 0, 0, 1, 3);
    lay->addWidget(Edit1, 1, 0, 1, 2);
    lay->addWidget(BitBtn3, 1, 2);
    lay->addWidget(memoLabel, 2, 0, 1, 3);
    lay->addWidget(Memo1, 3, 0, 1, 3);
    lay->addWidget(ProgressBar1, 4, 0, 1, 3);
    lay->addWidget(BitBtn1, 5, 1);
    lay->addWidget(BitBtn2, 5, 2);
    lay->setRowStretch(3, 1);
    lay->setColumnStretch(0, 1);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { Msg::guard([this] { chooseFile(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { Msg::guard([this] { runImport(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFmoutfile::chooseFile()
{
    QFileDialog d(this, m_desc.caption);
    d.setObjectName(QStringLiteral("OpenDialog1"));
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::ExistingFile);
    d.setNameFilters(nameFilters(m_desc.fileFilter));
    // A cancelled dialog, or one with no selection, clears the path field rather than keeping the
    // previous path.
    const bool chosen = Modal::exec(d) == QDialog::Accepted && !d.selectedFiles().isEmpty();
    Edit1->setText(chosen ? d.selectedFiles().first() : QString());
}

bool TFmoutfile::ask(const QString& path)
{
    return Msg::box(kCaption, QStringLiteral("您确定导入 ") + path + QStringLiteral(" 文件吗 ？"), Msg::Yes | Msg::No,
                    Msg::Icon::Question)
        == Msg::Yes;
}

void TFmoutfile::showFindings(const PackImport::Outcome& o)
{
    for (const QString& f : o.findings)
        Memo1->appendPlainText(f);
    Memo1->appendPlainText(o.message);
    Msg::box(kCaption, o.message, Msg::Ok, Msg::Icon::Warning);
}

void TFmoutfile::runImport()
{
    const QString path = Edit1->text().trimmed();
    if (path.isEmpty()) {
        Msg::box(kCaption, QStringLiteral("请先选择要导入的文件！"), Msg::Yes, Msg::Icon::Information);
        return;
    }
    // Delivery notes are confirmed before the file is even read. Every kind is confirmed again
    // after a clean check, so delivery notes are asked twice.
    const bool notes = m_desc.member == PackImport::Member::DeliveryNotes;
    if (notes && !ask(path))
        return;
    // A new importer is made on each click, with the station context read afresh.
    PackImport::Importer importer(m_conn, m_desc.member, stationContext());
    Memo1->clear();
    ProgressBar1->setValue(0);
    try {
        // the preview: the file's lines as read, then what is wrong with them
        PackImport::Outcome checked = importer.check(path);
        if (checked.ambiguous) {
            // a file that reads both ways: the operator, shown both readings, says which it is
            const int answer = Msg::box(kCaption, PackImport::encodingQuestion(QFileInfo(path).fileName(), checked),
                                        Msg::Yes | Msg::No | Msg::Cancel, Msg::Icon::Question);
            // Cancel, or any answer other than Yes or No, stops with the first check's message in
            // the memo. Yes reads the file as GB18030 and No as UTF-8, and the file is checked
            // again under that choice before anything else.
            if (answer != Msg::Yes && answer != Msg::No) {
                Memo1->setPlainText(checked.message);
                return;
            }
            importer.setEncoding(answer == Msg::Yes ? TextCodec::Encoding::Gb18030 : TextCodec::Encoding::Utf8);
            checked = importer.check(path);
        }
        Memo1->setPlainText(checked.shown.join(QLatin1Char('\n')));
        // A failed check shows the preview first and then the findings after it, and it writes
        // nothing.
        if (!checked.ok) {
            showFindings(checked);
            return;
        }
        if (!ask(path))
            return;
        Memo1->clear();
        // The maximum is at least 1, because a bar whose minimum and maximum are both 0 shows Qt's
        // busy indicator instead of progress.
        ProgressBar1->setMaximum(qMax(1, checked.lines));
        importer.setProgress([this](int done, int total) {
            // The bar repaints only every 500 lines and on the last one, so a 1234-line file
            // updates at 500, 1000 and 1234. processEvents lets the bar paint but keeps clicks and
            // keys out while the run is going.
            if (done == total || done % 500 == 0) {
                ProgressBar1->setValue(done);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
        const PackImport::Outcome done = importer.run(path);
        if (!done.ok) {
            showFindings(done);
            return;
        }
        Memo1->setPlainText(done.shown.join(QLatin1Char('\n')));
        // The count actually written and the encoding the run used are reported under the preview.
        Memo1->appendPlainText(QStringLiteral("共导入%1条（文件编码：%2）。").arg(done.written).arg(done.encoding));
        ProgressBar1->setValue(ProgressBar1->maximum());
        // A non-empty warning means the rows went in but the import record in LocPara.ini did not,
        // so it is shown as an extra memo line rather than as a failure.
        if (!done.warning.isEmpty())
            Memo1->appendPlainText(QStringLiteral("导入记录未能写入 LocPara.ini：") + done.warning);
        Msg::box(kCaption, done.message, Msg::Ok, Msg::Icon::Information);
    } catch (const DbError& e) {
        // Any DbError from either check or run lands here, and the memo and box both report that
        // nothing was imported.
        Memo1->appendPlainText(QStringLiteral("导入失败，没有导入任何数据。"));
        Msg::box(kCaption, QStringLiteral("导入失败，没有导入任何数据。\n") + e.userMessage(), Msg::Ok, Msg::Icon::Error);
    }
}

void OpenImporter(PackImport::Member member, QWidget* parent)
{
    // The dialog lives on the stack and runs modally on the main connection, so it is gone once
    // the operator closes it.
    TFmoutfile f(DM->mainConnect, member, parent);
    Modal::exec(f);
}
