#pragma once
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

class DbConnection;

// The derived values of a delivery-note line: order and box number from the note number, the
// weights of the box and the fixed additions, the weight of one piece and the special product's
// tolerance bounds. The switches and small tables they come from are read once per import.
namespace DeliveryNote {

struct Tables {
    // Switches of InforCode: 5001 special-product tolerances, 5002 box weights, 5009 fixed
    // additions ("1" on).
    bool tolerances = false;
    bool boxWeights = false;
    bool additions = false;
    struct Tolerance {
        std::optional<double> value;
        QString type; // "W" absolute, else a percentage
    };
    QHash<QString, Tolerance> tolerance;                 // by special product
    struct Box {
        double weight = 0;
        std::optional<double> fullAddition;
    };
    QHash<QString, Box> boxes;                           // by box type
    // the box type found last and its box (the lines of a file mostly share one type)
    mutable QString lastBoxType;
    mutable std::optional<Box> lastBox;
    QHash<QString, std::optional<double>> listed;        // 是 rows by box number (the first)
    QSet<QString> unlisted;                              // box numbers of the 非 rows
    std::optional<std::optional<double>> firstUnlisted;  // the first 非 row's addition
};

// Reads the switches and tables. Raises DbError.
Tables load(DbConnection& c);

// 订单号 and 箱号: the trimmed texts before and after the first "-" (no "-": no order number and
// the whole note number as the box number).
std::pair<QString, QString> splitNoteNumber(const QString& noteNo);

struct Values {
    QString orderNo, boxNo;
    double total = 0;       // 合计重量 with the additions
    double unitWeight = 0;  // 单件重量
    QString upper, lower;   // 特殊产品重量上限, 特殊产品重量下限
};

// The values of one line; nothing when the box type is unknown while box weights are on.
// `quantity` is at least 1.
std::optional<Values> derive(const Tables& t, const QString& noteNo, const QString& productNo, qlonglong quantity,
                             double total, const QString& boxType);
}
