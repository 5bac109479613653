#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <stdexcept>

// Operators and their rights in the main database (tables Operator, t_meun_t, t_meun_gn_t,
// Act). Every multi-row write runs in one transaction. Database errors are raised as DbError.

// The record attached to each operator node of the operator tree.
struct MyStruct {
    QString OpNo;
    QString OpName;
    QString OpPwd; // stored password text
};

// One row of a rights table.
struct RightRow {
    QVariant order;        // 序号 (may be null)
    QString allowed;       // 允许: "√" or "×"
    QString name;          // 菜单名称 / 功能名称
    QString code;          // 代码
    QString captionInUse;  // 现用名称
};

enum class RightsTable { Menu, Function };

// The code of the catalogue operator and the initial password of the operator window.
QString CatalogueOperator();
QString InitialPassword();
// The fixed password of the built-in administrator login "admin".
QString AdminPassword();

// The password a person typed: blanks before and after it are not part of it (the operator
// window, the own-account form and the login all take it so; stored passwords never had them).
QString TypedPassword(const QString& typed);

// Widths of the text columns that the operator forms write (Operator.OpName, Act.Popedom).
int OperatorNameWidth();
int StationRightsWidth();

// Toggles a right: "√" becomes "×", anything else "√".
QString ToggledRight(const QString& allowed);

// The number cannot be derived from the operator table.
class OperatorNumberError : public std::runtime_error {
public:
    OperatorNumberError() : std::runtime_error("operator number") {}
};

namespace OperatorStore {
// Every operator, by code.
QVector<MyStruct> operators();
// The codes for the login list, in order.
QStringList operatorCodes();
// The operator with that code, or nothing.
std::optional<MyStruct> find(const QString& opNo);

// The rights rows of an operator: menu rights by code, function rights by order number.
QVector<RightRow> rights(RightsTable t, const QString& opNo);
// The catalogue rows (operator "0000") by order number.
QVector<RightRow> catalogue(RightsTable t);
// The allowed menu codes of an operator by order number (the login's rights list).
QStringList allowedMenuCodes(const QString& opNo);

// Adds an operator with its rights rows, numbering it after the largest code; rights rows left
// for that number by an earlier operator are removed first. Returns the number.
// OperatorNumberError when the largest code is not a number; DbError when a statement fails.
QString insertOperator(const QString& name, const QString& storedPwd, const QVector<RightRow>& menu,
                       const QVector<RightRow>& functions);
// Updates name, password and the 允许 flags of the operator's existing rights rows.
void updateOperator(const QString& opNo, const QString& name, const QString& storedPwd,
                    const QVector<RightRow>& menu, const QVector<RightRow>& functions);
// Deletes an operator with all his rights rows (menu, function, per-station), in one transaction.
void deleteOperator(const QString& opNo);
// Own account: new name and password. Number of rows changed.
int updateOwnAccount(const QString& opNo, const QString& name, const QString& storedPwd);

// Per-station rights (table Act): inserts or updates the row of operator and station.
void saveStationRights(const QString& opNo, const QString& softNo, const QString& roleNo, const QString& popedom);
void deleteStationRights(const QString& opNo, const QString& softNo);
}
