// Writes every standard grade-file variant into a folder, so that the independent readers can
// check that our fixtures are valid Jet files.
//
//   write_grade_fixtures DIR PASSWORD

#include "fixtures/GradeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_grade_fixtures DIR PASSWORD\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);
    try {
        for (const QString &name : fixtures::variantNames()) {
            const QString path = QDir(dir).filePath(name + QStringLiteral(".gvq"));
            QFile::remove(path);
            fixtures::variant(name).write(path, QString::fromLocal8Bit(argv[2]));
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
