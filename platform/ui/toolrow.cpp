/*
 * Builds a row of text-only tool buttons for an owner. Later it finds them by object name among
 * the owner's children to connect their clicks.
 */
#include "platform/ui/toolrow.h"

#include "platform/base/msg.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace Ui {
QHBoxLayout* toolRow(QWidget* owner, const QList<Tool>& tools)
{
    auto* bar = new QHBoxLayout;
    for (const Tool& t : tools) {
        if (!t.name) {
            // A null name leaves a 12-pixel gap.
            bar->addSpacing(12);
            continue;
        }
        // The button is parented to the owner at once, so findChild finds it even before the row
        // is put in a layout.
        auto* b = new QToolButton(owner);
        b->setObjectName(QString::fromUtf8(t.name));
        b->setText(QString::fromUtf8(t.caption));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setVisible(!t.hidden);
        bar->addWidget(b);
    }
    bar->addStretch(1);
    return bar;
}

QToolButton* toolButton(const QWidget* owner, const char* name)
{
    return owner->findChild<QToolButton*>(QString::fromUtf8(name));
}

void onTool(QWidget* owner, const char* name, std::function<void()> f)
{
    if (QToolButton* b = toolButton(owner, name))
        QObject::connect(b, &QToolButton::clicked, owner, [f = std::move(f)] { Msg::guard(f); });
}
}
