#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <stdexcept>

class Dataset;

// ---------------------------------------------------------------- shared values
// Connection and station values read from LocPara.ini at start-up.
inline QString DbServerName, DbDatabaseName, DbUserName, DbPassword;
inline QString DbType = QStringLiteral("2");
inline QString ScaleMode = QStringLiteral("1");
inline QString HandoffDbPath;
inline QString ThisSoftNo, ThisSoftName, ThisSoftType, ThisSoftUnit;
inline int ThisSoftComm = 0;
inline QString ContactWebsite, ContactFax, ContactPerson, ContactPhone;
inline QString AppVersion = QStringLiteral("v8.20");
inline QString VersionCaption = QStringLiteral("版本号：V8.20 ");
inline bool DbConnected = false;

// Device switches of this station (LocPara.ini [DB]), "1" on.
inline QString CardReader1On = QStringLiteral("0"), CardReader2On = QStringLiteral("0");
inline QString ControlBox1On = QStringLiteral("0"), ControlBox2On = QStringLiteral("0");
inline QString InfraredOn = QStringLiteral("0"), PrintPromptOn = QStringLiteral("0");
inline QString ReportMode = QStringLiteral("2");

// The logged-in operator.
inline QString CurOpNo, CurOpName, CurOpPwd, CurRights;
inline bool LoginOk = false;

// The current list context: table, key/sort column, condition, sort direction and the shown
// columns with their captions. Each list screen sets what it needs; the rest is inherited.
inline QString CurTable, CurOrderField, CurWhere, CurOrderSuffix;
inline QStringList FieldNames, FieldCaptions;
// The statement of the last query dialog; "1" while a filtered list shows, "2" after a refresh.
inline QString LastQuerySql, QueryActive;
// The statistics report being run: its statement (trimmed, upper case), columns, name, template.
inline QString ReportSql, ReportFieldList, ReportName, ReportTemplateFile;

// Lookup picker parameters and result.
inline QString PickTable, PickCodeField, PickNameField, PickMnemonicField, PickExtraClause, PickResult;
inline double PickAmount = 0;

// ---------------------------------------------------------------- database routines
// These never raise: a failure is written to ErrorLog.txt and reported through the result.
bool ConnectDB(const QString& connectionString);
bool ExecSQLStr(const QString& sql, const QVariantList& params = {});
bool LocExecSQLStr(const QString& sql, const QVariantList& params = {});
// The open dataset DM->qryOpen, or nullptr.
Dataset* SelectInfo(const QString& sql, const QVariantList& params = {});

// Run a statement on a dataset. True when it FAILED. An error of the dataset layer is shown
// with its message; an error reported by the database passes up to the handler guard. The
// program calls them only through the two below.
bool OpenQuery(Dataset& q, const QString& sql, const QVariantList& params = {});
bool ExecQuery(Dataset& q, const QString& sql, const QVariantList& params = {});
// The same two, saying what they return: true when the statement ran.
[[nodiscard]] inline bool QueryOpened(Dataset& q, const QString& sql, const QVariantList& params = {})
{
    return !OpenQuery(q, sql, params);
}
[[nodiscard]] inline bool QueryExecuted(Dataset& q, const QString& sql, const QVariantList& params = {})
{
    return !ExecQuery(q, sql, params);
}

// Appends one block to ErrorLog.txt beside the program. True when written.
bool WriteErrorLog(const std::optional<QString>& errorMessage, const QString& routine, const QString& analysis);
// One audit row in OperateLog for the logged-in operator and this station. True when inserted.
bool WriteOperateLog(const QString& typeNo, const QString& remark, const QString& accountNo = QString());

// ---------------------------------------------------------------- program end
// Asks the program to end: no further screen opens and the message loop ends at once
// (also when it has not started yet).
void TerminateApplication();
bool ApplicationTerminated();
void ResetTermination(); // tests

// ---------------------------------------------------------------- field dictionary and lists
// Fills FieldNames/FieldCaptions with the shown columns of `table` from dict_sz, in xh order.
// Only names that are columns of the table enter (in the table's own spelling); any other row
// is left out and logged to ErrorLog.txt. A column with a blank caption is captioned by its name.
bool LoadFieldCaptions(const QString& table);
// The select list ""column" as "caption",..." of the current FieldNames/FieldCaptions, both
// quoted as names (embedded double quotes doubled).
QString CaptionedSelectList();
// Opens the current list (CurTable, CurOrderField, CurOrderSuffix) on `q` with captions as
// column names; CurWhere is used only by the ...Where form. A failure leaves `q` closed and is
// shown and written to ErrorLog.txt.
void OpenCaptionedTable(Dataset& q);
void OpenCaptionedTableWhere(Dataset& q);
// A list (of CurTable) that could not be opened: `message` shown to the operator and written to
// ErrorLog.txt with the routine and the statement.
void ListOpenFailed(const QString& message, const QString& routine, const QString& sql = QString());
// True when CurTable has a row whose CurOrderField equals `value`.
bool KeyExists(const QString& value);
// Replaces PickCodeField, PickNameField and PickMnemonicField by their dict_sz captions.
void TranslatePickerColumns();

// ---------------------------------------------------------------- small routines
// A weight in Chinese capital numerals with the unit 吨 (12.34 -> 壹拾贰点叁肆吨).
QString WeightToChineseCapitals(double weight);
// The same numerals followed by the word of `unitText`, the unit the weight is in (a ticket's
// 重量单位 or the station's unit): "吨"/"t" -> 吨, "kg"/"千克" -> 千克, "公斤" -> 公斤; no word for a
// unit it does not know. 16520 in kg gives 壹万陆千伍佰贰拾千克, never ...吨.
QString WeightToChineseCapitalsIn(double weight, const QString& unitText);
// The value of a text of hexadecimal digits; throws ConversionError for anything else.
int HexToInt(const QString& text);
// Names by code from the product and employee tables (type and unit names: mddictlookup.h).
QString GetProductName(const QString& code);
QString GetEmployeeName(const QString& code);

class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};
