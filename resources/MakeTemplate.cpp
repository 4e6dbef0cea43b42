// Builds the empty library database from its schema at build time:
//     MakeTemplate <schema.sql> <database>
// The schema holds one statement per line end that follows a ";"; lines starting with "--" are
// comments. The database is written under a temporary name and renamed when complete.
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 3) {
        err << "usage: MakeTemplate <schema.sql> <database>\n";
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly | QIODevice::Text)) {
        err << schema.fileName() << ": " << schema.errorString() << '\n';
        return 1;
    }
    QStringList lines;
    for (const QString& line : QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines.append(line);
    }
    const QStringList statements =
        lines.join(QLatin1Char('\n')).split(QRegularExpression(QStringLiteral(";[ \\t]*\\n")), Qt::SkipEmptyParts);

    const QString target = QString::fromLocal8Bit(argv[2]);
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("template"));
        db.setDatabaseName(partial);
        ok = db.open();
        if (!ok)
            err << partial << ": " << db.lastError().text() << '\n';
        for (const QString& s : statements) {
            if (!ok || s.trimmed().isEmpty())
                continue;
            QSqlQuery q(db);
            if (!q.exec(s.trimmed())) {
                err << "schema statement failed: " << q.lastError().text() << "\n" << s << '\n';
                ok = false;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("template"));
    if (!ok) {
        QFile::remove(partial);
        return 1;
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        err << "cannot rename " << partial << " to " << target << '\n';
        return 1;
    }
    return 0;
}
