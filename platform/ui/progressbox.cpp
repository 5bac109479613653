#include "platform/ui/progressbox.h"

#include "platform/base/progress.h"

#include <QApplication>
#include <QProgressDialog>

namespace {
// A busy bar (the length of a statement is not known), the step's text and 取消; shown at once
// and modal, so nothing else is started while the step runs.
class Box : public Progress::View {
public:
    explicit Box(const QString& title)
        : m_dialog(title, QStringLiteral("取消"), 0, 0, QApplication::activeWindow())
    {
        m_dialog.setWindowTitle(title);
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);
        m_title = title;
    }
    void setText(const QString& text) override
    {
        m_dialog.setLabelText(m_title + QLatin1Char('\n') + text);
        m_dialog.setValue(0);
    }
    bool cancelRequested() override { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
    QString m_title;
};
}

void ProgressBox::install()
{
    Progress::setPresenter([](const QString& title) { return std::make_unique<Box>(title); });
}
