/*
 * Remembers, for each subject, the last state told, under a lock, so each note is told once.
 */
#include "db/DatabaseNotes.h"

bool DatabaseNotes::once(const QString& note)
{
    return isNew(note, note);
}

bool DatabaseNotes::isNew(const QString& subject, const QString& state)
{
    const std::lock_guard lock(m_mutex);
    QString& told = m_told[subject];
    if (told == state)
        return false;
    told = state;
    return !state.isEmpty();
}
