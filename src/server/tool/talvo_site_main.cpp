/*
 * Passes the command-line arguments after the program name, with stdout and stderr streams, to
 * runTalvoSite and returns its result.
 */
#include "server/SiteWriter.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runTalvoSite(app.arguments().mid(1), out, err);
}
