/*
 * Records each text under a mutex, in order; spoken returns a copy of the list, and clear empties
 * it.
 */
#include "platform/speech/recordingspeaker.h"

void RecordingSpeaker::speak(const QString& text)
{
    QMutexLocker lock(&m_mutex);
    m_spoken.append(text);
}

QStringList RecordingSpeaker::spoken() const
{
    QMutexLocker lock(&m_mutex);
    return m_spoken;
}

void RecordingSpeaker::clear()
{
    QMutexLocker lock(&m_mutex);
    m_spoken.clear();
}
