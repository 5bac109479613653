#pragma once
#include "weylan/weighing/ticketfields.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

class DbConnection;

// The ticket's columns in DICT_CZJL_first and the values the save binds to them. Texts go in
// as shown (some trimmed, the plate always trimmed); weights rounded to the weight decimals;
// counts and the plan panel as read; the unit price and the amount keep every decimal they
// have. An empty number counts as 0; a text that is no number stops the save with a message.
namespace TicketRow {
using Values = QVector<QPair<QString, QVariant>>;

struct Context {
    int weightDecimals = 2;
    QString now;          // "yyyy-MM-dd HH:mm:ss"
    QString today;        // "yyyy-MM-dd"
    QString operatorName; // who saves
    QString weightUnitText;
    QString taskNo, planNo; // the plan the ticket counts against
};

// The net weight G − T rounded to the weight decimals; nothing when a weight is no number.
struct Weights {
    double gross = 0, tare = 0, net = 0;
    bool finished = false; // both above zero
};
// `error` receives the message for the first weight text that is no number.
std::optional<Weights> weights(const TicketFields& t, int decimals, QString* error);

// Columns of the second-weighing update (without the key). Empty with `error` set when a
// number field holds no number.
Values updateValues(const TicketFields& t, const Context& c, QString* error);
// Columns of the first-weighing insert of ticket `ticketNo`.
Values insertValues(const TicketFields& t, const Context& c, const QString& ticketNo, QString* error);

// "insert into <table>(a,b,...) values(?,?,...)" and "update <table> set a=?,b=?... where <where>".
QString insertSql(const QString& table, const Values& v);
QString updateSql(const QString& table, const Values& v, const QString& where);
QVariantList params(const Values& v);

// The open ticket `key` read into the screen texts (the columns the identification copies);
// false when there is no such row. DbError passes up.
bool load(DbConnection& c, qlonglong key, TicketFields& t, QString* ticketNo = nullptr,
          const QString& table = QStringLiteral("DICT_CZJL_first"));
}
