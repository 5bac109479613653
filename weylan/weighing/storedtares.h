#pragma once
#include <QString>
#include <optional>

class DbConnection;

// The stored tares of dict_pz: one row per vehicle, keyed by the plate. Plates are stored
// trimmed and compared trimmed; every value reaches the database as a bound parameter.
// Database errors pass up as DbError.
class StoredTares {
public:
    explicit StoredTares(DbConnection& c);

    // The stored tare of `plate`, nothing when the plate has none.
    std::optional<QString> lookup(const QString& plate);

    // The weighing screen's "存皮": what happened, and the message to show (empty on success).
    enum class Action { None, Inserted, Updated };
    struct Result {
        Action action = Action::None;
        QString message;
        QString focus; // the field the message is about: "车号" or "皮重"
    };
    // Stores `tare` for `plate` at `time` ("yyyy-mm-dd hh:mm:ss"): a new plate needs the right
    // to add stored tares (102), a plate that has one the right to change it (103).
    Result store(const QString& plate, const QString& tare, const QString& time, bool mayAdd, bool mayChange);

    // The tare screen's writes: add a new plate, change the row of `plate`. False when the plate
    // is already there (insert) or not there (update).
    bool insert(const QString& plate, const QString& tare, const QString& time);
    bool update(const QString& plate, const QString& tare, const QString& time);
    // The tare screen's delete of the row of `plate`; false when there was none.
    bool remove(const QString& plate);

private:
    DbConnection& m_c;
};
