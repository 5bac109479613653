/*
 * Draws the program's icon in code and shows it in a small about box, with the version line and a
 * button that accepts.
 */
#include "vistrel/ui/aboutdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

QIcon CAboutDlg::programIcon()
{
    QIcon icon;
    // One pixmap per size; u scales a 16-unit grid, so the same shapes come out at 16, 32 and 48
    // pixels.
    for (int size : {16, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const double u = size / 16.0;
        p.setBrush(QColor(40, 70, 120));
        p.setPen(Qt::NoPen);
        // A dark blue rounded body, a wedge to its right, and a red dot in the body's upper left.
        p.drawRoundedRect(QRectF(1 * u, 4 * u, 10 * u, 8 * u), 1.5 * u, 1.5 * u);
        p.drawPolygon(QPolygonF({QPointF(11 * u, 7 * u), QPointF(15 * u, 4.5 * u), QPointF(15 * u, 11.5 * u),
                                 QPointF(11 * u, 9 * u)}));
        p.setBrush(QColor(220, 60, 60));
        p.drawEllipse(QPointF(3.5 * u, 6.5 * u), 1.0 * u, 1.0 * u);
        icon.addPixmap(pm);
    }
    return icon;
}

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(QStringLiteral("关于 Vistrel"));
    setWindowIcon(programIcon());
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("lblIcon"));
    // The 32-pixel pixmap of the icon drawn here.
    icon->setPixmap(programIcon().pixmap(32, 32));
    auto* line = new QLabel(QStringLiteral("Vistrel 1.0 版"), this);
    line->setObjectName(QStringLiteral("lblVersion"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    // Default, so Enter accepts the box.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    // Stretch 1 keeps the button at the right edge.
    top->addWidget(line, 1);
    top->addWidget(ok);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
}
