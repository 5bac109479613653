#pragma once
#include "weylan/packaging/stats/statsjoin.h"

#include <QDialog>
#include <functional>
#include <optional>

class DataGrid;
class DatasetModel;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace Report {
struct Template;
}

// 查找 of the statistics screens: asks the operator for a combined query and gives its
// statement, or nothing when he leaves without one. The main program sets it once.
using StatsQueryProvider = std::function<std::optional<QString>(QWidget* parent)>;
void SetStatsQueryProvider(StatsQueryProvider provider);

// The frame the four statistics screens of the packaging line share. Each screen describes itself:
// its form name and caption, the result it lists, whether it asks for a picker range and its
// own buttons; the frame builds
// - the tool bar 退出, 打印, 刷新, 首项, 前项, 后项, 末项, 查找 (the combined query), 刷选 (hidden)
//   and the screen's own buttons, each named by its caption;
// - the read-only grid DBGrid1 on the shared browse dataset;
// - the group 验货日期 with the date pickers 起始时间 and 截止时间 (today at creation) and the
//   group 拣货人员 with the edits 起始工号 and 截止工号;
// Enter moves on like Tab, and the screen stays centred whenever its size changes. Every command
// runs inside the handler guard.
class TStatsFrame : public QDialog {
    Q_OBJECT
public:
    struct Description {
        const char* formName;
        const char* caption;
        QString table;       // the list shown at creation
        QString orderField;  // its order column
        bool pickerRange;    // the group 拣货人员 is shown
        bool periodAtStart;  // the list shows the period's rows at creation (else none)
        QList<const char*> buttons; // the screen's own buttons, by caption
    };
    TStatsFrame(const Description& d, QWidget* parent);

    // F, T, N1 and N2 as the operator set them.
    PackStats::Request request() const;
    QToolButton* button(const QString& caption) const;
    DataGrid* DBGrid1;
    QDateEdit* startDate;
    QDateEdit* endDate;
    QLineEdit* firstPicker;
    QLineEdit* lastPicker;
    QLabel* sideLabel; // beside the grid; empty unless a screen writes to it

protected:
    // 刷新 and 打印 of the screen.
    virtual void refresh() = 0;
    virtual void print() = 0;
    // The list was opened again (刷新, 查找).
    virtual void listChanged() {}
    // Runs `f` when the button captioned `caption` is clicked, inside the handler guard.
    void onButton(const QString& caption, std::function<void()> f);
    // Opens `table` in `orderField` order with the captions of the field dictionary, under
    // `where` ("" for all rows), on the shared browse dataset.
    void openList(const QString& table, const QString& orderField, const QString& where);
    // " where 验货日期>='F' and 验货日期<='T'" of the current dates.
    QString periodWhere() const;
    // Computes into the screen's result table (`compute` runs on the main connection, whose
    // result tables the list shows), then shows the result with refresh().
    void computeAndShow(const std::function<void(DbConnection&, const PackStats::Request&)>& compute);
    // Previews the list with the template `relativeFile` of the program folder; when it cannot
    // be loaded the operator may start an empty one of that name. `variables` fill it.
    void printWithTemplate(const QString& relativeFile, const QVariantMap& variables);
    // Previews the list with a fixed print form, which also exports the rows as text and CSV.
    void printWithForm(const Report::Template& form);
    // The rows the list shows.
    int listRows() const;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void find();
    void moveTo(int how);
    DatasetModel* m_model;
    bool m_focusPicker;
};
