#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "weylan/packaging/screens/packscreens.h"
#include "platform/base/ruleoutcome.h"

class DbConnection;

// Reading and writing the table of one packaging screen. Every value is bound: texts trimmed,
// numbers read strictly (and within their range) before anything is written, the row of an update
// or delete addressed by the key it was loaded under.
class PackRecords {
public:
    PackRecords(DbConnection& connection, const PackDescription& d);
    // Where the audit rows 0409 (insert) and 0410 (update) go; by default the operator log.
    void setAudit(std::function<bool(const QString& type)> audit) { m_audit = std::move(audit); }

    // Field name -> typed text (Choice fields hold "W" or "P", date fields "yyyy-MM-dd").
    using Texts = QMap<QString, QString>;

    struct Row {
        Texts values;   // by field name
        QStringList key; // the key columns' values
    };
    // The row of the list source under `key`; nothing when it is gone.
    std::optional<Row> load(const QStringList& key) const;

    struct [[nodiscard]] Outcome : RuleOutcome {
        QString focus;        // a refused value: the field to correct (the message is a warning)
        bool inserted = false;
        bool audited = false; // an audit row was written
    };
    // Checks `typed` in the screen's order and writes it: an insert when `loadedKey` is empty,
    // else an update of the row loaded under it. The scanning operator and the day go with the
    // scans. A failure leaves the table as it was.
    Outcome save(const Texts& typed, const QStringList& loadedKey, const QString& opNo, const QDate& today) const;
    // Deletes the row loaded under `loadedKey`: empty text on success, else what failed.
    QString remove(const QStringList& loadedKey) const;

    // True when the table has a row with these key values (the typed key of a new row).
    bool keyTaken(const QStringList& key) const;

    // The InforCode switch of the screen: "1" on; nothing when its row is missing.
    static std::optional<QString> readSwitch(DbConnection& c, const QString& code);
    static void writeSwitch(DbConnection& c, const QString& code, const QString& value);
    // The employees' names for a picker list, by number.
    static QStringList employeeNames(DbConnection& c);
    // The number of rows of a table.
    static qlonglong rowCount(DbConnection& c, const QString& table);

    // A number field's text read strictly: nothing (and `message` says why) for an empty text,
    // anything that is no number, or a value outside 0..99999999.9999.
    static std::optional<double> readNumber(const QString& text, const QString& label, QString* message);
    // A whole number of at least 1.
    static std::optional<qlonglong> readWhole(const QString& text, const QString& label, QString* message);

private:
    // The columns a save writes with their values, in the order written, and those an update
    // writes.
    struct Written {
        QList<QPair<QString, QVariant>> values;
        QStringList updated;
        void add(const QString& column, const QVariant& value, bool inUpdate = true);
        QStringList valuesOf(const QStringList& columns) const;
    };
    // A value the save refuses: the warning and the field to correct.
    struct Refusal {
        QString message;
        QString focus;
    };
    // The steps of a save; each refusal stops it before anything is written.
    // Every typed value checked and converted into `w`.
    std::optional<Refusal> checkTyped(const Texts& values, Written& w) const;
    // The scanned label of the screen's hook in its short form.
    std::optional<Refusal> keepScannedLabel(Texts& values, Written& w) const;
    // A delivery-note line's order and box number, piece weight and box weight (reads the box type).
    std::optional<Refusal> addDeliveryNote(const Texts& values, const QStringList& loadedKey, bool isNew, Written& w) const;
    // The insert, or the update of the row loaded under `loadedKey`: the rows written.
    int write(const Written& w, bool isNew, const QStringList& loadedKey) const;

    QVariant keyValue(int i, const QString& text) const;
    QString keyCondition() const;
    Outcome sweep(const Texts& values, const QString& opNo, const QString& day) const;
    DbConnection& m_conn;
    const PackDescription& m_d;
    std::function<bool(const QString&)> m_audit;
};
