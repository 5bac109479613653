/*
 * Shows a Msg request as a modal QMessageBox over the active window and turns the pressed button
 * back into a Msg answer; install makes showBox Msg's presenter. The kButtons table links each Msg
 * button flag to a Qt standard button and a caption, and that one table builds the button set,
 * relabels the buttons and maps the click back.
 */
#include "platform/ui/msgboxes.h"

#include "platform/base/msg.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
struct ButtonMap {
    int ours;
    QMessageBox::StandardButton theirs;
    const char* caption;
};
const ButtonMap kButtons[] = {
    {Msg::Ok, QMessageBox::Ok, "确定"},       {Msg::Cancel, QMessageBox::Cancel, "取消"},
    {Msg::Yes, QMessageBox::Yes, "是"},       {Msg::No, QMessageBox::No, "否"},
    {Msg::Abort, QMessageBox::Abort, "中止"}, {Msg::Retry, QMessageBox::Retry, "重试"},
    {Msg::Ignore, QMessageBox::Ignore, "忽略"},
};

int showBox(const Msg::Request& r)
{
    // With no QApplication no box can be shown, so the request gets the same answer as a box
    // closed without a listed button.
    if (!qApp)
        return Msg::closedAnswer(r.buttons);
    QMessageBox mb(QApplication::activeWindow());
    mb.setWindowTitle(r.caption);
    mb.setText(r.text);
    switch (r.icon) {
    case Msg::Icon::Information: mb.setIcon(QMessageBox::Information); break;
    case Msg::Icon::Warning: mb.setIcon(QMessageBox::Warning); break;
    case Msg::Icon::Error: mb.setIcon(QMessageBox::Critical); break;
    case Msg::Icon::Question: mb.setIcon(QMessageBox::Question); break;
    case Msg::Icon::None: break;
    }
    QMessageBox::StandardButtons sb;
    for (const auto& m : kButtons)
        if (r.buttons & m.ours)
            sb |= m.theirs;
    mb.setStandardButtons(sb);
    // This must come after setStandardButtons: button() is null for a button that is not in the
    // set, so only the buttons shown are relabeled.
    for (const auto& m : kButtons)
        if (QAbstractButton* b = mb.button(m.theirs))
            b->setText(QString::fromUtf8(m.caption));
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    // clickedButton may be null, and then no entry matches.
    for (const auto& m : kButtons)
        if (clicked && clicked == mb.button(m.theirs))
            return m.ours;
    return Msg::closedAnswer(r.buttons);
}
}

void MsgBoxes::install()
{
    Msg::setPresenter(showBox);
}
