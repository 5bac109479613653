/*
 * Sends every message box through box(), which picks who answers it in a fixed order: the newest
 * Redirect, then a test hook, then the window presenter, and otherwise the log with the closed-box
 * answer. The three sinks and the application title live in file-local globals that the setters
 * and Redirect overwrite. The convenience calls only fill in the caption, buttons and icon.
 */
#include "platform/base/msg.h"

#include <QDebug>

namespace {
Msg::Hook g_hook;
Msg::Hook g_presenter;
std::function<void(const Msg::Request&)> g_redirect;
QString g_title;
}

int Msg::closedAnswer(int buttons)
{
    if (buttons & Cancel)
        return Cancel;
    if (buttons & No)
        return No;
    if (buttons & Ok)
        return Ok;
    // With no Cancel, No or Ok among the buttons, the lowest set bit wins: Abort|Retry|Ignore
    // (0x70) gives Abort (0x10).
    return buttons & -buttons; // lowest button
}

void Msg::setHook(Hook hook)
{
    g_hook = std::move(hook);
}

Msg::Redirect::Redirect(std::function<void(const Request&)> sink)
    : m_previous(std::move(g_redirect))
{
    g_redirect = std::move(sink);
}

Msg::Redirect::~Redirect()
{
    g_redirect = std::move(m_previous);
}

void Msg::setPresenter(Hook presenter)
{
    g_presenter = std::move(presenter);
}

int Msg::box(const QString& caption, const QString& text, int buttons, Icon icon)
{
    // A box with no buttons gets Ok, so closedAnswer always has a button to return.
    if (buttons == 0)
        buttons = Ok;
    Request r{caption, text, buttons, icon};
    if (g_redirect) {
        g_redirect(r);
        return closedAnswer(buttons);
    }
    if (g_hook)
        return g_hook(r);
    if (g_presenter)
        return g_presenter(r);
    qWarning().noquote() << "message box without a window layer:" << caption << text;
    return closedAnswer(buttons);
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
