#pragma once

#include <QHash>
#include <QString>
#include <mutex>

// What the database layer has told its log in one run. The connections one factory opens share
// it, so that what every new connection meets (an index another program dropped, a table whose
// changes are not counted) is told once, and again only when what there is to tell changes. The
// object list's read ahead opens its connection on a thread of its own, so it is locked.
class DatabaseNotes {
public:
    // True the first time the note is given.
    bool once(const QString& note);
    // True when `state` is what there is to tell of `subject` now and not what was told of it
    // last. An empty state (nothing to tell) is remembered all the same, so that the next state is
    // told again.
    bool isNew(const QString& subject, const QString& state);

private:
    std::mutex m_mutex;
    QHash<QString, QString> m_told;
};
