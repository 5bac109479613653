#pragma once
#include <QList>
#include <QString>
#include <optional>

class DbConnection;

// The specifications of a goods item in dict_gg, tied to it by the goods name text.
class GoodsSpecs {
public:
    explicit GoodsSpecs(DbConnection& c) : m_conn(c) {}

    struct Spec {
        QString no;   // 序号
        QString name; // 品名
        QString spec; // 规格
    };
    // The specifications of a goods name (trimmed), in the order they were added. Raises DbError.
    QList<Spec> of(const QString& goodsName) const;
    // The row numbered `no`, or nothing.
    std::optional<Spec> row(const QString& no) const;

    // Saves the typed specification: a new row when `no` is empty, else that row (when it still
    // belongs to the goods name). The message to show; empty on success.
    QString save(const QString& no, const QString& goodsName, const QString& spec) const;
    // Deletes row `no`; empty on success, else the failure.
    QString remove(const QString& no) const;

private:
    DbConnection& m_conn;
};
