#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/base/ruleoutcome.h"

class DbConnection;
class Dataset;

// Deleting tickets chosen in the weighing screen's record grid, by their 流水号.
//
// Right 107 deletes any chosen ticket. Right 108 alone deletes only the chosen tickets that
// are themselves unfinished (是否完成 '否' in the ticket table); finished ones are refused.
// Without either right nothing is deleted. The deletes run in one transaction: a database
// failure deletes nothing and is written to the error log. The caller asks for confirmation
// before and reports the outcome after; nothing here shows a box.
class TicketDelete {
public:
    struct Rights {
        bool any = false;        // 107: delete any ticket
        bool unfinished = false; // 108: delete unfinished tickets
        bool none() const { return !any && !unfinished; }
    };
    // ok unless the database failed (`message` says how: then nothing was deleted).
    struct [[nodiscard]] Outcome : RuleOutcome {
        QList<qlonglong> deleted;  // keys deleted
        QList<qlonglong> refused;  // finished tickets kept (right 108 only), or every key without a right
        QList<qlonglong> missing;  // no such ticket (any more)
        QStringList invalid;       // chosen keys that are no whole number
    };

    // Rights 107 and 108 of operator `opNo` (read on `d`). Database errors pass up.
    static Rights rightsOf(Dataset& d, const QString& opNo);

    explicit TicketDelete(DbConnection& main, const QString& table = QStringLiteral("DICT_CZJL_first"));

    // Deletes the tickets whose 流水号 are `keys` (texts as the grid shows them; trimmed).
    Outcome remove(const QStringList& keys, const Rights& rights);

private:
    DbConnection& m_main;
    QString m_table;
};
