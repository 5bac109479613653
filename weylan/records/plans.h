#pragma once
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include "platform/base/ruleoutcome.h"

class DbConnection;

// Plan numbers: "JH" + the date of the day (yyyyMMdd) + a three-digit sequence of that day. The
// ZY_SYSINFO row '3' keeps the date and the next sequence number. Without option 0417 every plan
// is proposed as "JH1001" and the sequence is left alone.
namespace PlanNumbering {
inline const QString kSequenceKey = QStringLiteral("3");
// The next number of a day from the stored value: the stored value when it is of that day,
// else the day + "001".
QString nextFromStored(const QString& stored, const QDate& today);
// The stored value after plan number `planNo`: its date and its sequence + 1 (999 -> 000);
// nothing when the number is not of the form.
std::optional<QString> advancedAfter(const QString& planNo);
// True for "JH" + 8 digits + 3 digits.
bool isDatedNumber(const QString& planNo);
}

// The plan table for the plan screen. Values are bound; numbers are checked before anything is
// written; new numbers are allocated in the transaction of the insert with the sequence row
// locked, so two stations never store the same number.
class PlanStore {
public:
    explicit PlanStore(DbConnection& c) : m_conn(c) {}

    // The columns of the panel, in the order the screen lists them.
    static const QStringList& columns();
    static const QStringList& numberColumns(); // 计划数量, 完成数量, 计划价格

    // The number 添加 proposes (nothing is reserved). Raises DbError.
    QString propose(const QDate& today) const;

    struct [[nodiscard]] Outcome : RuleOutcome {
        QString focus;     // column whose edit gets the focus
        QString key;       // 流水号 of the saved row
        QString planNo;    // the plan number stored (another station may have taken the proposed one)
        QString taskNo;    // the task number stored
        QMap<QString, QString> corrected; // edits to show changed (empty numbers -> "0")
    };
    // Checks and saves the typed plan: an insert when `key` is empty (the number re-allocated when
    // it is the proposed one), else an update of that row.
    Outcome save(const QMap<QString, QString>& typed, const QString& key, const QString& proposed,
                 const QDate& today) const;
    // The row of 流水号 `key`, column -> text; empty when there is none. Raises DbError.
    QMap<QString, QString> load(const QString& key) const;
    // Empty on success, else the failure.
    QString remove(const QString& key) const;

private:
    DbConnection& m_conn;
};
