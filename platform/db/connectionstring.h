#pragma once
#include <QMap>
#include <QString>

// "Key=Value;Key=Value" connection strings. Keys compare without case; a value may be
// quoted ("" or '') and then holds ';' and '='.
class ConnectionString {
public:
    static ConnectionString parse(const QString& text);
    QString value(const QString& key, const QString& defaultValue = {}) const;
    bool has(const QString& key) const;

    // The strings the programs build for their two drivers.
    // `commitsWaitForDisk` false: synchronous NORMAL (a commit no longer waits for the disk; a
    // power cut may take back the last commits, never corrupt the file).
    // `busyTimeoutMs`: how long a statement waits while another connection holds the file.
    static QString sqlite(const QString& file, bool commitsWaitForDisk = true, int busyTimeoutMs = 5000);
    static QString postgres(const QString& server, const QString& catalog,
                            const QString& user, const QString& password);

private:
    QMap<QString, QString> m_values; // lower-case key -> value
};
