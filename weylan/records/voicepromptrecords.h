#pragma once
#include <QString>
#include <optional>
#include "platform/base/ruleoutcome.h"

class DbConnection;

// The spoken prompt texts of dict_yysz, one row per prompt number, for the voice-prompt screen.
// Values are bound; the prompt number is stored trimmed and is unique among the rows.
class VoicePromptRecords {
public:
    explicit VoicePromptRecords(DbConnection& c) : m_conn(c) {}

    struct Prompt {
        QString key;    // 流水号
        QString number; // 语音使用顺序号
        QString point;  // 使用点
        QString text;   // 语音文本
    };
    // The row of key `key` (流水号), or nothing. Raises DbError.
    std::optional<Prompt> load(const QString& key) const;

    enum class Field { None, Number, Point, Text };
    struct [[nodiscard]] Outcome : RuleOutcome {
        Field focus = Field::None;  // the field a check refused (a warning); None: the store failed
        bool duplicate = false;     // refused because another row has the number (an information box)
        QString key;                // the row written
        Prompt stored;              // the row as it stands after the save
    };
    // Checks and writes the typed prompt: a new row when `key` is empty, else the row of `key`.
    // No other row may hold the trimmed number. With `loaded` (the row of `key` as it was read),
    // only the fields that differ from it are checked and written, so that a field the operator
    // did not touch stays exactly as stored (and a save without a change writes nothing).
    Outcome save(const QString& key, const QString& number, const QString& point, const QString& text,
                 const std::optional<Prompt>& loaded = std::nullopt) const;
    // Deletes the row of `key`; empty on success, else the failure.
    QString remove(const QString& key) const;

private:
    DbConnection& m_conn;
};
