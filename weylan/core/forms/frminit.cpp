/*
 * Builds a frameless splash window with a title, a subtitle, a version label and a progress bar
 * running from 0 to 100, and centres it on the primary screen. Start-up code changes the version
 * label through versionLabel() and moves the bar through setProgress while it keeps the event loop
 * busy.
 */
#include "weylan/core/forms/frminit.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TfrmInit::TfrmInit(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmInit"));
    setFixedSize(460, 260);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x1f, 0x4e, 0x79));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(QStringLiteral("称重管理系统"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont f = title->font();
    f.setPointSize(24);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    auto* sub = new QLabel(QStringLiteral("称重管理"), this);
    sub->setObjectName(QStringLiteral("Label2"));
    sub->setAlignment(Qt::AlignCenter);
    m_version = new QLabel(QStringLiteral("VERSION  8.20"), this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setAlignment(Qt::AlignRight);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    lay->addStretch(1);
    lay->addWidget(title);
    lay->addWidget(sub);
    lay->addStretch(1);
    lay->addWidget(m_version);
    lay->addWidget(m_progress);

    // The window's own centre is subtracted from the screen's centre. With the fixed 460x260 size,
    // rect().center() is (229,129), so on a 1920x1080 screen the window goes to (731,411). Without
    // a primary screen the window stays where Qt places it.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TfrmInit::setProgress(int value)
{
    m_progress->setValue(value);
    // The caller blocks the event loop during start-up, so the repaint and processEvents are what
    // make the new value visible. Without them the bar would jump only when the work ends.
    // QProgressBar ignores values outside 0 to 100.
    repaint();
    QApplication::processEvents();
}
