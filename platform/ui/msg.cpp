/*
 * Shows message boxes through one call, box. It maps its own button flags to QMessageBox buttons,
 * sets their captions, runs the box and maps the clicked button back. A hook set with setHook
 * answers in place of any box. Without an application object a fixed fallback answer is returned.
 * The other helpers call box, using the title stored by setApplicationTitle.
 */
#include "platform/ui/msg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
Msg::Hook g_hook;
QString g_title;

struct ButtonMap {
    int ours;
    QMessageBox::StandardButton theirs;
};
const ButtonMap kButtons[] = {
    {Msg::Ok, QMessageBox::Ok},       {Msg::Cancel, QMessageBox::Cancel},
    {Msg::Yes, QMessageBox::Yes},     {Msg::No, QMessageBox::No},
    {Msg::Abort, QMessageBox::Abort}, {Msg::Retry, QMessageBox::Retry},
    {Msg::Ignore, QMessageBox::Ignore},
};

// The answer when no box can be shown or none of its buttons was clicked. The order is Cancel,
// else No, else Ok, else the lowest set bit of buttons, so Yes|No gives No.
int fallbackAnswer(int buttons)
{
    if (buttons & Msg::Cancel)
        return Msg::Cancel;
    if (buttons & Msg::No)
        return Msg::No;
    if (buttons & Msg::Ok)
        return Msg::Ok;
    return buttons & -buttons; // lowest button
}
}

void Msg::setHook(Hook hook)
{
    g_hook = std::move(hook);
}

int Msg::box(const QString& caption, const QString& text, int buttons, Icon icon)
{
    // Zero buttons means Ok alone, and the hook sees it that way too.
    if (buttons == 0)
        buttons = Ok;
    Request r{caption, text, buttons, icon};
    if (g_hook)
        return g_hook(r);
    if (!qApp)
        return fallbackAnswer(buttons);
    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(caption);
    mb.setText(text);
    switch (icon) {
    case Icon::Information: mb.setIcon(QMessageBox::Information); break;
    case Icon::Warning: mb.setIcon(QMessageBox::Warning); break;
    case Icon::Error: mb.setIcon(QMessageBox::Critical); break;
    case Icon::Question: mb.setIcon(QMessageBox::Question); break;
    case Icon::None: break;
    }
    QMessageBox::StandardButtons sb;
    for (const auto& m : kButtons)
        if (buttons & m.ours)
            sb |= m.theirs;
    mb.setStandardButtons(sb);
    // Row i of captions gives the text for kButtons[i], so the two arrays must keep the same
    // order. Buttons not shown are skipped because button() returns null for them.
    const char* captions[][2] = {{"Ok", "确定"}, {"Cancel", "取消"}, {"Yes", "是"}, {"No", "否"},
                                 {"Abort", "中止"}, {"Retry", "重试"}, {"Ignore", "忽略"}};
    int i = 0;
    for (const auto& m : kButtons) {
        if (QAbstractButton* b = mb.button(m.theirs))
            b->setText(QString::fromUtf8(captions[i][1]));
        ++i;
    }
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    for (const auto& m : kButtons)
        if (clicked && clicked == mb.button(m.theirs))
            return m.ours;
    // A box closed without one of its listed buttons being clicked gets the fallback answer.
    return fallbackAnswer(buttons);
}

void Msg::showMessage(const QString& text)
{
    box(applicationTitle(), text, Ok, Icon::None);
}

void Msg::showError(const QString& text)
{
    box(applicationTitle(), text, Ok, Icon::Error);
}

bool Msg::askYesNo(const QString& caption, const QString& text)
{
    return box(caption, text, Yes | No, Icon::Question) == Yes;
}

QString Msg::applicationTitle()
{
    return g_title;
}

void Msg::setApplicationTitle(const QString& title)
{
    g_title = title;
}

QString Msg::messageOf(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

bool Msg::guard(const std::function<void()>& handler)
{
    // Any exception the handler throws is shown as an error and turned into false, so it goes no
    // further.
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showError(messageOf(e));
    } catch (...) {
        showError(QStringLiteral("未知错误"));
    }
    return false;
}
