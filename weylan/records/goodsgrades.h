#pragma once
#include <QList>
#include <QString>
#include <optional>

class DbConnection;

// The 规格 grades of a goods item in dict_gg, tied to it by the goods name text.
class GoodsGrades {
public:
    explicit GoodsGrades(DbConnection& c) : m_conn(c) {}

    struct Grade {
        QString no;   // 序号
        QString name; // 品名
        QString grade; // 规格
    };
    // The 规格 grades of a goods name (trimmed), in the order they were added. Raises DbError.
    QList<Grade> of(const QString& goodsName) const;
    // The row numbered `no`, or nothing.
    std::optional<Grade> row(const QString& no) const;

    // Saves the typed 规格: a new row when `no` is empty, else that row (when it still
    // belongs to the goods name). The message to show; empty on success.
    QString save(const QString& no, const QString& goodsName, const QString& grade) const;
    // Deletes row `no`; empty on success, else the failure.
    QString remove(const QString& no) const;

private:
    DbConnection& m_conn;
};
