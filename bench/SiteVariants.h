#pragma once

// The large site as another program may leave it, beside the site as written: without the
// planner's statistics for the call handlers, and with the call handlers' table rebuilt by copy,
// drop and rename (which drops its statistics too), once with its indexes and triggers made again
// and once without. Each is a copy of the server root's files in a folder of its own; the copies'
// registry still names the original's stream files.
#include "db/Sqlite.h"
#include "fixtures/TableRebuild.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <functional>
#include <vector>

namespace bench {

struct SiteVariant {
    const char* name;
    QString root;
};

// The site as written first, then each variant; an empty list when a copy could not be made.
inline std::vector<SiteVariant> siteVariants(const QString& root, const QString& folder)
{
    const struct {
        const char* name;
        const char* folder;
        std::function<void(SqliteDb&)> change;
    } variants[] = {
        {"no statistics for CallHandler", "nostats",
         [](SqliteDb& db) { db.exec(QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl = 'CallHandler'")); }},
        {"CallHandler rebuilt, indexes and triggers made again", "rebuilt",
         [](SqliteDb& db) { rebuildTable(db, QStringLiteral("CallHandler"), true); }},
        {"CallHandler rebuilt, nothing made again", "rebuiltbare",
         [](SqliteDb& db) { rebuildTable(db, QStringLiteral("CallHandler"), false); }},
    };
    std::vector<SiteVariant> sites{{"as written", root}};
    for (const auto& v : variants) {
        const QString copy = QDir(folder).filePath(QString::fromLatin1(v.folder));
        QDir().mkpath(copy);
        for (const QString& file : QDir(root).entryList(QDir::Files)) {
            QFile::remove(QDir(copy).filePath(file));
            if (!QFile::copy(QDir(root).filePath(file), QDir(copy).filePath(file))) {
                std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(file), qPrintable(copy));
                return {};
            }
        }
        SqliteDb db(QDir(copy).filePath(QStringLiteral("TalvoDb.sqlite3")), SqliteDb::Mode::ReadWrite);
        v.change(db);
        sites.push_back({v.name, copy});
    }
    return sites;
}

} // namespace bench
