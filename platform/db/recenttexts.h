#pragma once
#include <QList>
#include <QString>

#include <utility>

// The few statement texts seen last, each with what was found for it. A statement run again
// (the same text, often the very same string) is found without hashing or scanning its text:
// by its length first, then by the string itself or its characters. The texts are held, so a
// string found by its address is never another string put at a freed one.
template <typename T>
class RecentTexts {
public:
    static constexpr qsizetype kKept = 16;

    const T* find(const QString& text) const
    {
        for (const auto& [kept, value] : m_entries)
            if (kept.size() == text.size() && (kept.constData() == text.constData() || kept == text))
                return &value;
        return nullptr;
    }
    // The newest goes first; the oldest is forgotten when there are too many.
    const T& add(const QString& text, T value)
    {
        if (m_entries.size() >= kKept)
            m_entries.removeLast();
        m_entries.prepend({text, std::move(value)});
        return m_entries.constFirst().second;
    }
    void clear() { m_entries.clear(); }

private:
    QList<std::pair<QString, T>> m_entries;
};
