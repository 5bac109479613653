/*
 * Wraps QSaveFile so that open, write and commit each record the first failure in m_failed and
 * m_error, and every later step then refuses.
 */
#include "platform/base/replacingfile.h"

ReplacingFile::ReplacingFile(const QString& target)
    : m_file(target)
{
}

ReplacingFile::~ReplacingFile() = default; // an uncommitted QSaveFile removes its temporary file

bool ReplacingFile::open()
{
    m_failed = !m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (m_failed)
        m_error = m_file.errorString();
    return !m_failed;
}

bool ReplacingFile::write(const QByteArray& bytes)
{
    if (m_failed || !m_file.isOpen())
        return false;
    // Each write may take fewer bytes than asked, so the loop resumes where the last one stopped;
    // a count of zero or less is a failure.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            m_error = m_file.errorString();
            m_failed = true;
            // Cancelling makes the QSaveFile's own commit fail as well, so a partly written file
            // can never replace the target.
            m_file.cancelWriting();
            return false;
        }
        done += n;
    }
    return true;
}

bool ReplacingFile::commit()
{
    if (m_failed || !m_file.isOpen())
        return false; // the temporary file goes with this object
    if (!m_file.commit()) {
        m_error = m_file.errorString();
        m_failed = true;
        return false;
    }
    return true;
}

QString ReplacingFile::writeWhole(const QString& target, const QByteArray& bytes)
{
    ReplacingFile f(target);
    if (f.open() && f.write(bytes) && f.commit())
        return QString();
    return f.errorString();
}
