/*
 * Builds a dialog that lists every entry of the Imagesbf folder by name, directories included,
 * beside a fixed 320 by 240 scaled preview and an editable path line. Clicking an entry puts its
 * name in the hidden edtEntry and its full path in Edit1, and loads the preview. 确 定 runs confirm:
 * it asks the desktop window to load the path in Edit1 and, on success, stores the entry name
 * under InforCode code 5111. The dialog stays open after 确 定; only 关闭 closes it.
 */
#include "weylan/core/forms/desk.h"

#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/base/msg.h"
#include "weylan/core/forms/frmworkflow.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
QString pictureFolder()
{
    // The trailing slash lets callers append an entry name directly.
    return AppPaths::file(QStringLiteral("Imagesbf/"));
}
}

Tfmdesk::Tfmdesk(QWidget* parent, TFrmWorkFlow* desktop)
    : QDialog(parent), m_desktop(desktop)
{
    setObjectName(QStringLiteral("fmdesk"));
    setWindowTitle(QStringLiteral("桌面背景设置"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page = new QWidget;
    ListBox1 = new QListWidget(page);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Image2 = new QLabel(page);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(320, 240);
    Image2->setFrameShape(QFrame::Box);
    Image2->setScaledContents(true);
    Edit1 = new QLineEdit(page);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    edtEntry = new QLineEdit(page);
    edtEntry->setObjectName(QStringLiteral("edtEntry"));
    edtEntry->setVisible(false);
    auto* top = new QHBoxLayout;
    top->addWidget(ListBox1, 1);
    top->addWidget(Image2);
    auto* path = new QFormLayout;
    path->addRow(QStringLiteral("图片路径："), Edit1);
    auto* pl = new QVBoxLayout(page);
    pl->addLayout(top);
    pl->addLayout(path);
    PageControl1->addTab(page, QStringLiteral("桌面图象设置"));
    // the page of desktop texts is kept hidden and disabled
    auto* texts = new QWidget;
    texts->setEnabled(false);
    PageControl1->addTab(texts, QStringLiteral("桌面文字设置"));
    PageControl1->setTabVisible(1, false);
    PageControl1->setTabEnabled(1, false);

    btnOk = new QPushButton(QStringLiteral("确 定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    // The folder is read once, at construction, so pictures added later are not listed while this
    // dialog exists.
    const QStringList entries = QDir(pictureFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    ListBox1->addItems(entries);

    connect(ListBox1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { Msg::guard([&] { entryClicked(it->text()); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Msg::guard([this] { confirm(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfmdesk::entryClicked(const QString& entry)
{
    edtEntry->setText(entry);
    const QString file = pictureFolder() + entry;
    QPixmap p;
    // A file that does not load as a picture, such as a folder, clears the preview instead of
    // keeping the last one.
    if (p.load(file))
        Image2->setPixmap(p);
    else
        Image2->clear();
    Edit1->setText(file);
}

void Tfmdesk::confirm()
{
    // Edit1 may have been typed over, so the path loaded here can differ from the entry name
    // stored from edtEntry.
    const QString file = Edit1->text();
    // m_desktop is a QPointer, so a desktop window deleted meanwhile reads as null and gives the
    // same error as a failed load.
    if (!m_desktop || !m_desktop->LoadPicture(file)) {
        Msg::showError(PictureLoadError(file));
        return;
    }
    // a failed update was shown by the routine; the picture stays loaded
    if (DM)
        static_cast<void>(QueryExecuted(DM->adqedit, QStringLiteral("update InforCode set Infor=? where Code=?"),
                                        {edtEntry->text(), QStringLiteral("5111")}));
}
