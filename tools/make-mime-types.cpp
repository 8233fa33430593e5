// Lists the media types of the files the language catalogue colours, one a
// line, for the desktop entry and the AppStream metadata. Each extension of
// the catalogue is looked up as "*.ext" and each file name as it is, through
// the globs of the shared MIME database. Only text types are kept: the
// program opens nothing else, and a glob can also stand for something quite
// different ("*.ts" is an MPEG transport stream as well as TypeScript). On
// standard output it says how many types came out, which names of the
// catalogue the database does not know and which types it left out.

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>
#include <set>

namespace {

// What the catalogue names: each extension as a sample file name, so that
// "*.ext" matches it, and each file name as it stands. The patterns are kept
// beside them for the report.
struct CataloguedName
{
    QString pattern;
    QString sampleFileName;
};

QList<CataloguedName> cataloguedNames(const QJsonArray &catalogue)
{
    QList<CataloguedName> names;
    for (const QJsonValue &record : catalogue) {
        for (const QJsonValue &extension : record[QLatin1String("extensions")].toArray())
            names.append({QLatin1String("*.") + extension.toString(), QLatin1String("file.") + extension.toString()});
        for (const QJsonValue &fileName : record[QLatin1String("filenames")].toArray())
            names.append({fileName.toString(), fileName.toString()});
    }
    return names;
}

bool isText(const QMimeType &type)
{
    return type.inherits(QStringLiteral("text/plain"));
}

bool writeLines(const QString &path, const std::set<QString> &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: make-mime-types CATALOGUE.json OUTPUT\n");
        return 2;
    }

    QFile catalogueFile(arguments.at(1));
    if (!catalogueFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make-mime-types: cannot read %s\n", qPrintable(arguments.at(1)));
        return 1;
    }
    const QJsonArray catalogue = QJsonDocument::fromJson(catalogueFile.readAll()).array();
    if (catalogue.isEmpty()) {
        std::fprintf(stderr, "make-mime-types: %s holds no languages\n", qPrintable(arguments.at(1)));
        return 1;
    }

    const QMimeDatabase database;
    std::set<QString> types;
    QStringList unknown;
    QStringList notText;
    for (const CataloguedName &name : cataloguedNames(catalogue)) {
        const QList<QMimeType> found = database.mimeTypesForFileName(name.sampleFileName);
        if (found.isEmpty())
            unknown.append(name.pattern);
        for (const QMimeType &type : found) {
            if (isText(type))
                types.insert(type.name());
            else
                notText.append(name.pattern + QLatin1String(" (") + type.name() + QLatin1Char(')'));
        }
    }

    if (!writeLines(arguments.at(2), types)) {
        std::fprintf(stderr, "make-mime-types: cannot write %s\n", qPrintable(arguments.at(2)));
        return 1;
    }
    std::printf("make-mime-types: %zu media types\n", types.size());
    std::printf("  not in the MIME database (%lld): %s\n", static_cast<long long>(unknown.size()),
                qPrintable(unknown.join(QLatin1Char(' '))));
    std::printf("  left out as not text (%lld): %s\n", static_cast<long long>(notText.size()),
                qPrintable(notText.join(QLatin1String(", "))));
    return 0;
}
