#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary station folder that the programs take as their own folder while it lives.
class TestStation {
public:
    TestStation();
    ~TestStation();
    QString dir() const;                       // with trailing "/"
    QString path(const QString& relative) const;
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    void writeText(const QString& relative, const QString& text) const; // UTF-8
    QByteArray readFile(const QString& relative) const;
    bool exists(const QString& relative) const;
    // Copies a file or folder of the repository's station/ folder into the station.
    void copyFromRepo(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

// The repository's source folder (schema/, station/ ...).
QString repoPath(const QString& relative);
