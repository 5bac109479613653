#pragma once
#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written beside its target and put in the target's place only once every byte has been
// written and the file closed: a full disk, a quota or any other failure leaves the earlier file
// whole and nothing behind under a temporary name. Writes go straight to the file system
// (unbuffered), so a short write is seen at the write that meets it.
class ReplacingFile {
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile(); // not committed: the temporary file is removed

    bool open();
    // Writes every byte or fails; after a failure later writes do nothing and commit() fails.
    bool write(const QByteArray& bytes);
    // Puts the new file in the target's place; false (and the target unchanged) after any failure.
    bool commit();
    // Why the last step failed (the file system's words).
    QString errorString() const { return m_error; }

    // One whole file written at once; an empty text on success, else the reason.
    static QString writeWhole(const QString& target, const QByteArray& bytes);

private:
    QSaveFile m_file;
    QString m_error;
    bool m_failed = false;
};
