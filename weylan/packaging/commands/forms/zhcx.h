#pragma once
#include "weylan/packaging/combinedquery.h"

#include <QDateTime>
#include <QDialog>
#include <optional>

class DbConnection;
class QDateTimeEdit;
class QTableWidget;
class QToolButton;

// 组合查询: condition rows (relation, field, comparison, value) over the finished tickets
// (DICT_CZJL), whichever screen opens it. The statement is built from the rows on screen and
// handed to the caller's list; the rows are stored in t_zhcx_t (one set for the station group)
// in one transaction, but a run never reads them back: what another station stored meanwhile
// does not change this run. The caller's list context is left as it was.
class Tfmzhcx : public QDialog {
    Q_OBJECT
public:
    explicit Tfmzhcx(DbConnection& c, QWidget* parent = nullptr);

    // grid columns
    enum Column { Relation, Field, Comparison, Value };

    QTableWidget* DBGrid1;
    QDateTimeEdit* DateTimePicker1;
    QToolButton* button(const char* name) const;

    // The rows on screen.
    QList<CombinedQuery::Condition> conditions() const;
    void setConditions(const QList<CombinedQuery::Condition>& rows);
    // The captions the field column offers (the shown columns of DICT_CZJL, in order).
    QStringList fieldCaptions() const { return m_captions; }
    // The statement of the last successful 开始查询 (the dialog then closes).
    std::optional<QString> statement() const { return m_statement; }

    void refresh();       // 刷新 and 调入条件: the stored rows
    void moveTo(int how); // 0 first, 1 previous, 2 next, 3 last
    void addCondition();
    void deleteCondition();
    void saveConditions();
    void runQuery();      // 开始查询

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void appendRow(const CombinedQuery::Condition& c);
    void placePicker();
    void pickerChanged(const QDateTime& t);
    QString captionOfColumn(const QString& name, const QString& fallback) const;

    DbConnection& m_conn;
    QList<CombinedQuery::Column> m_columns; // every column of the dictionary, with its kind
    QStringList m_names, m_captions;        // the shown columns
    std::optional<QString> m_statement;
    bool m_placing = false;
};

// Opens the combined query on the main database; the statement for the caller's list, or
// nothing when the operator left with 退出.
std::optional<QString> RunCombinedQuery(QWidget* parent);
