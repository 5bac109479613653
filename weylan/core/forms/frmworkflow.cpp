/*
 * Shows one picture stretched over the whole widget. LoadChosenPicture reads a file name from the
 * InforCode table through the data module and hands the path to LoadPicture. LoadPicture keeps the
 * decoded pixmap and its path, and rescale draws a scaled copy into the label. Because the
 * full-size pixmap is kept, each resize scales from the original and never from an earlier scaled
 * copy.
 */
#include "weylan/core/forms/frmworkflow.h"

#include "platform/base/apppaths.h"
#include "platform/db/dataset.h"
#include "platform/base/msg.h"
#include "weylan/core/mdpublic.h"
#include "weylan/core/unitdm.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

QString PictureLoadError(const QString& file)
{
    return QStringLiteral("无法打开图片文件：") + file;
}

TFrmWorkFlow::TFrmWorkFlow(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmWorkFlow"));
    setWindowTitle(QStringLiteral("FrmWorkFlow"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_img = new QLabel(this);
    m_img->setObjectName(QStringLiteral("MainImg"));
    m_img->setAlignment(Qt::AlignCenter);
    // The Ignored policy lets the label shrink below the pixmap's size. Otherwise the current
    // scaled pixmap would stop the widget from getting smaller.
    m_img->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_img);
}

void TFrmWorkFlow::LoadChosenPicture()
{
    // Without a data module or an open main connection, the method returns quietly and leaves the
    // picture as it was.
    if (!DM || !DM->mainConnect.connected())
        return;
    Msg::guard([this] {
        if (!QueryOpened(DM->adqRead, QStringLiteral("select Infor from InforCode where code=?"), {QStringLiteral("5111")}))
            return;
        if (DM->adqRead.isEmpty())
            return;
        const QString name = DM->adqRead.fieldByName(QStringLiteral("Infor")).asString().trimmed();
        if (name.isEmpty())
            return;
        // The stored name is taken relative to the Imagesbf folder, so a stored "a.jpg" becomes
        // that folder's a.jpg.
        const QString file = AppPaths::file(QStringLiteral("Imagesbf/") + name);
        if (!LoadPicture(file))
            Msg::showError(PictureLoadError(file));
    });
}

bool TFrmWorkFlow::LoadPicture(const QString& file)
{
    QPixmap p;
    // On failure m_pix and m_file keep the previous picture, so a bad file never blanks a picture
    // already shown.
    if (file.isEmpty() || !p.load(file))
        return false;
    m_pix = p;
    m_file = file;
    rescale();
    return true;
}

void TFrmWorkFlow::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    rescale();
}

void TFrmWorkFlow::rescale()
{
    // Skipped while nothing is loaded or while the widget has no area, for example before it is
    // first laid out. IgnoreAspectRatio stretches the picture to fill both width and height.
    if (!m_pix.isNull() && width() > 0 && height() > 0)
        m_img->setPixmap(m_pix.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
