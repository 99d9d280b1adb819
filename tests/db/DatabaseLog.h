#pragma once

#include "db/Sqlite.h"

#include <QLoggingCategory>
#include <QStringList>

// What the database layer writes to its log, debug lines included, while one of these lives.
class DatabaseLog {
public:
    DatabaseLog()
        : m_outer(s_active),
          m_debugWasOn(lcDatabase().isDebugEnabled())
    {
        category().setEnabled(QtDebugMsg, true);
        m_previous = qInstallMessageHandler(&DatabaseLog::handle);
        s_active = this;
    }
    ~DatabaseLog()
    {
        qInstallMessageHandler(m_previous);
        s_active = m_outer;
        category().setEnabled(QtDebugMsg, m_debugWasOn);
    }
    DatabaseLog(const DatabaseLog&) = delete;
    DatabaseLog& operator=(const DatabaseLog&) = delete;

    // The lines that contain the text.
    QStringList linesWith(const QString& text) const { return m_lines.filter(text); }
    void clear() { m_lines.clear(); }

private:
    // The category is a static object that its declaration only hands out as const.
    static QLoggingCategory& category() { return const_cast<QLoggingCategory&>(lcDatabase()); }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_active && context.category && qstrcmp(context.category, lcDatabase().categoryName()) == 0) {
            s_active->m_lines << text;
            return;
        }
        if (s_active && s_active->m_previous)
            s_active->m_previous(type, context, text);
    }

    static inline DatabaseLog* s_active = nullptr;
    DatabaseLog* m_outer = nullptr;
    QtMessageHandler m_previous = nullptr;
    bool m_debugWasOn = false;
    QStringList m_lines;
};
