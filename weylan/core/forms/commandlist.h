#pragma once
#include <QDialog>
#include <QList>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// 其他功能: the main window's commands that no menu item or button invokes, by group. An entry the
// operator has no right to is shown greyed and cannot be chosen. 打开 (or a double-click)
// closes the list with the chosen command, which the main window then runs.
class TfmCommandList : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        QString name;    // the command
        QString caption; // what the operator calls it
        QString group;   // the heading it is listed under
    };
    TfmCommandList(const QList<Entry>& entries, const std::function<bool(const QString&)>& allowed,
                   QWidget* parent = nullptr);

    // The command chosen (empty when the list was closed without one).
    QString chosen() const { return m_chosen; }
    // The entry of a command, for tests.
    QTreeWidgetItem* entry(const QString& name) const;

    QTreeWidget* tvCommands;
    QPushButton* btnOpen;
    QPushButton* btnClose;

private:
    void openCurrent();
    QString m_chosen;
};
