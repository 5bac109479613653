#pragma once
#include "platform/report/reportpage.h"
#include "platform/report/reporttemplate.h"
#include "weylan/weighing/ticketsave.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class DbConnection;

// The ticket report of the weighing screen: one ticket of the ticket table, printed from the
// station's ticket template.
//
//   TicketPrint tp(main);
//   TicketPrint::Result r = tp.prepareSaved(saveOutcome);
//   switch (r.status) { case Ready: print/preview r.report ... }
//
// The template is the file "Report/<option 0401>.rmf" beside the program, else the default
// "Report/过称单.rmf"; when neither loads the result says NoTemplate (with the file and the
// reason) and nothing is prepared, so the caller can offer a new empty layout.
// The data: every column of the ticket's row under its column name and, where the field
// dictionary gives it another caption, also under that caption; so "[毛重]" and a renamed
// spare field both print. Weights come with the station's weight decimals (32040.00 with two). The variable "dwmc" holds the customer name (option 0302). The
// report functions CapitalMoney (money in capitals) and CapitalWeight (a weight in capitals
// with 吨) are registered on construction.
//
// Nothing here shows a box; database errors pass up as DbError.
class TicketPrint {
public:
    enum class Status {
        Ready,      // template loaded, ticket found, report prepared
        NotSaved,   // the save was refused: nothing to print
        NoTicket,   // no row with that ticket number (nothing prepared)
        NoTemplate, // neither the option's template nor the default one could be loaded
    };
    struct Result {
        Status status = Status::NoTicket;
        QString ticketNo;
        Report::Template layout;       // the template as loaded (Ready, NoTicket)
        Report::PreparedReport report; // Ready: one ticket's pages
        QStringList fields;            // the ticket row's field names (for the designer)
        QVector<QVariantList> rows;    // the ticket's row (none when missing)
        QVariantMap variables;         // the report variables handed to the report
        QString templatePath;          // the file loaded; with NoTemplate the option's file
        QString error;                 // NoTemplate: why the files could not be loaded
        bool ready() const { return status == Status::Ready; }
    };

    inline static const QString kCustomerVariable = QStringLiteral("dwmc");

    explicit TicketPrint(DbConnection& main, const QString& table = QStringLiteral("DICT_CZJL_first"));

    // "Report/" + option 0401 + ".rmf" beside the program.
    QString optionTemplatePath() const;
    // "Report/过称单.rmf" beside the program.
    static QString defaultTemplatePath();
    // Loads the option's template, else the default one. False with the option's file in
    // `path` and both reasons in `error` when neither loads.
    bool loadTemplate(Report::Template* t, QString* path, QString* error) const;

    // The report of ticket `ticketNo` (the newest row with that number).
    Result prepare(const QString& ticketNo) const;
    // The report right after a save: NotSaved (nothing read) unless the save succeeded and
    // gave a ticket number; then prepare(ticketNo).
    Result prepareSaved(const TicketSave::Outcome& saved) const;
    // The template and the ticket's fields for the designer; the ticket may be missing (the
    // field names come from the table). Status Ready or NoTemplate.
    Result forDesign(const QString& ticketNo = QString()) const;

    // The report variables: dwmc = the customer name.
    QVariantMap variables() const;
    // The weight decimals of the station (option 0404): every weight column of the ticket's
    // row reaches the report as a text with that many decimals.
    int weightDecimals() const;

    // Registers CapitalMoney and CapitalWeight with the report engine (idempotent).
    static void registerFunctions();

private:
    Result load(const QString& ticketNo, bool needTicket) const;

    DbConnection& m_main;
    QString m_table;
};
