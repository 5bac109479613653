#pragma once
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Text objects compiled against one data cursor's fields and the report's variables (the
// grammar is described in reporttemplate.h), and evaluated row by row.
namespace Report {

enum class Aggregate { Sum, Count, Avg, Min, Max };

// One running aggregate of a report: its function, its argument and the rows it has seen.
struct AggregateSlot {
    Aggregate fn = Aggregate::Sum;
    int argExpr = -1;          // index into TextExpression::args of the owning compiler; -1: COUNT()
    int scope = -1;            // -2 page, -1 report, >= 0 group level
    double sum = 0;
    qint64 count = 0;
    QVariant min, max;
    void reset();
    void add(const QVariant& v);
    QVariant result() const;
};

struct Expr {
    enum Kind { Literal, Field, Variable, Special, Agg, Call, Empty };
    enum SpecialKind { Date, Time, DateTime, Page, TotalPages, Line };
    Kind kind = Empty;
    QVariant literal;
    int field = -1;
    QString name;              // variable (lower case) or function name
    SpecialKind special = Date;
    int slot = -1;             // aggregate slot
    QVector<Expr> args;
};

// What an expression is evaluated against.
struct EvalContext {
    const QVariantList* row = nullptr;    // the current row's values (none: fields are empty)
    const QHash<QString, QVariant>* variables = nullptr;   // keys in lower case
    const QVector<AggregateSlot>* aggregates = nullptr;
    int page = 0;
    int line = 0;
    QDateTime now;
};

// The marker that stands for the number of pages until the last page is known.
inline QChar totalPagesMarker() { return QChar(0xE000); }

class TextCompiler {
public:
    // fields: the cursor's field names; variables: the names the caller set (lower case);
    // declared: the template's variable names.
    TextCompiler(const QStringList& fields, const QHash<QString, QVariant>& variables, const QStringList& declared);

    struct Piece {
        QString literal;
        bool isExpr = false;
        Expr expr;
    };
    struct Compiled {
        QVector<Piece> pieces;
        bool constant = true;      // no expression at all
    };
    // Compiles a text; aggregates it contains get aggregates of `scope`.
    Compiled compile(const QString& text, int scope);
    // Compiles one expression (a group expression, a picture field).
    Expr compileExpr(const QString& content, int scope);

    QVector<AggregateSlot>& aggregates() { return m_aggregates; }
    const QVector<AggregateSlot>& aggregates() const { return m_aggregates; }
    const QVector<Expr>& aggregateArgs() const { return m_args; }

    static QVariant evaluate(const Expr& e, const EvalContext& ctx);
    // The text with its expressions' values; `html`: the values escaped for HTML.
    static QString text(const Compiled& c, const EvalContext& ctx, int decimals, bool html = false);
    static QString format(const QVariant& v, int decimals);

private:
    Expr name(const QString& content) const;
    bool parseCall(const QString& content, int scope, Expr* out);
    Expr arg(const QString& text, int scope);

    QStringList m_fields;
    const QHash<QString, QVariant>& m_vars;
    QStringList m_declared;
    QVector<AggregateSlot> m_aggregates;
    QVector<Expr> m_args;
};

}
