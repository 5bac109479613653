#pragma once
#include "weylan/weighing/ticketfields.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

class DbConnection;

// The ticket's columns in DICT_CZJL_first and the values the save binds to them. Texts go in
// as shown (some trimmed, the plate always trimmed); the gross and tare weights come as numbers
// and, like every other weight, are rounded to the weight decimals where they are written;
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

// A weight text of the screen as a number: nothing for an empty text (no weight), `ok` false
// for a text that is no number.
std::optional<double> weightOf(const QString& text, bool* ok);
// The refusal of a weight text that is no number ("毛重“3200O”不是有效的数字，磅单未保存!").
QString notANumber(const QString& column, const QString& text);

// The weights written: gross and tare (nothing counts as 0) rounded to the weight decimals, the
// net weight G − T rounded the same way.
struct Weights {
    double gross = 0, tare = 0, net = 0;
    bool finished = false; // both above zero
};
Weights weights(std::optional<double> gross, std::optional<double> tare, int decimals);

// Columns of the second-weighing update (without the key). Empty with `error` set when a
// number field holds no number.
Values updateValues(const TicketFields& t, const Weights& w, const Context& c, QString* error);
// Columns of the first-weighing insert of ticket `ticketNo`.
Values insertValues(const TicketFields& t, const Weights& w, const Context& c, const QString& ticketNo, QString* error);

// "insert into <table>(a,b,...) values(?,?,...)" and "update <table> set a=?,b=?... where <where>".
QString insertSql(const QString& table, const Values& v);
QString updateSql(const QString& table, const Values& v, const QString& where);
QVariantList params(const Values& v);

// The open ticket `key` read into the screen texts (the columns the identification copies);
// false when there is no such row. DbError passes up.
bool load(DbConnection& c, qlonglong key, TicketFields& t, QString* ticketNo = nullptr,
          const QString& table = QStringLiteral("DICT_CZJL_first"));
}
