/*
 * Tests detectLanguage, which returns a language id from a path and a text, or an empty id when
 * nothing fits. It runs first with the built-in rules alone, then with custom languages stored in
 * the application settings. The data rows pin file names, extensions, the MATLAB or Objective-C
 * choice for .m files, interpreter lines and markup sniffing, including the exact unit where each
 * search stops. init clears the settings before every test, so records stored by one row never
 * reach another. Custom rows store their records and check the custom answer, then remove the
 * setting and check the built-in answer.
 */
#include "TestSupport.h"

#include "languages/Detection.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace {

// Runs a minimal definition with no keywords through validateDefinition, the same path a user's
// definition takes.
QJsonObject customLanguage(const QString &name, const QStringList &extensions, const QStringList &filenames = {})
{
    const QJsonObject definition{
        {"name", name},
        {"extensions", QJsonArray::fromStringList(extensions)},
        {"filenames", QJsonArray::fromStringList(filenames)},
        {"keywords", QJsonArray()},
    };
    return validateDefinition(QJsonDocument(definition).toJson());
}

} // namespace

// Each private slot is a QtTest test, and init runs before each one.
class DetectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void builtIn_data();
    void builtIn();
    void customFirst_data();
    void customFirst();
    void customFromIndentedSetting();
};

void DetectionTest::init()
{
    // Stored customLanguages from an earlier row would otherwise change what detection returns
    // here.
    TestEnvironment::clearSettings();
}

void DetectionTest::builtIn_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    // An empty id means no language is expected.
    QTest::addColumn<QString>("id");

    // File names, in any case, and with directories in front.
    QTest::newRow("Makefile") << "Makefile" << "" << "makefile";
    QTest::newRow("makefile") << "makefile" << "" << "makefile";
    QTest::newRow("MAKEFILE") << "MAKEFILE" << "" << "makefile";
    // Directories in front do not matter; only the last path component is matched.
    QTest::newRow("GNUmakefile") << "/src/GNUmakefile" << "" << "makefile";
    QTest::newRow("CMakeLists.txt") << "/src/project/CMakeLists.txt" << "" << "cmake";
    QTest::newRow("cmakelists.TXT") << "cmakelists.TXT" << "" << "cmake";
    QTest::newRow("notes.txt") << "notes.txt" << "just words" << "";
    QTest::newRow(".bashrc") << "/home/me/.bashrc" << "" << "bash";
    QTest::newRow(".zshrc") << "/home/me/.zshrc" << "" << "zsh";
    QTest::newRow(".profile") << ".profile" << "" << "bash";
    QTest::newRow(".gitignore") << ".gitignore" << "" << "ignore";
    QTest::newRow("README") << "README" << "" << "markdown";
    QTest::newRow("Cargo.lock") << "Cargo.lock" << "" << "toml";
    QTest::newRow("SConstruct") << "SConstruct" << "" << "python";
    // The dot in conf.d is not taken as an extension, because it lies in a directory rather than
    // the file name.
    QTest::newRow("dot in a directory name only") << "/etc/conf.d/hosts" << "" << "";

    // Dockerfile variants.
    QTest::newRow("Dockerfile") << "Dockerfile" << "" << "docker";
    QTest::newRow("Dockerfile.dev") << "Dockerfile.dev" << "" << "docker";
    QTest::newRow("DOCKERFILE.prod") << "/app/DOCKERFILE.prod" << "" << "docker";
    QTest::newRow("app.dockerfile") << "app.dockerfile" << "" << "docker";
    QTest::newRow("Containerfile") << "Containerfile" << "" << "docker";
    // A plural name is expected to match no Docker rule, unlike the Dockerfile.name and
    // name.dockerfile forms above.
    QTest::newRow("Dockerfiles") << "Dockerfiles" << "" << "";

    // Extensions, SQL flavours.
    QTest::newRow("x.PY") << "x.PY" << "" << "python";
    QTest::newRow("a.h") << "a.h" << "" << "c";
    QTest::newRow("archive.tar.gz") << "archive.tar.gz" << "" << "";
    // The two-part .sqlite.sql suffix picks sqlite in any case, but only with a base name before
    // it; sqlite.sql alone is plain SQL.
    QTest::newRow("db.sqlite.sql") << "db.sqlite.sql" << "" << "sqlite";
    QTest::newRow("DB.SQLite.SQL") << "DB.SQLite.SQL" << "" << "sqlite";
    QTest::newRow("sqlite.sql") << "sqlite.sql" << "" << "sql";
    QTest::newRow("db.sql") << "db.sql" << "" << "sql";
    QTest::newRow("q.mysql") << "q.mysql" << "" << "mysql";

    // MATLAB or Objective-C.
    QTest::newRow("m with function") << "a.m" << "x = 1;\nfunction y = f(x)\n  y = x;\nend\n" << "matlab";
    // For .m the text decides. A line that starts, after blanks, with the word function, or a
    // per-cent comment, means MATLAB. But @interface or #import anywhere, function mid-line or
    // inside a longer word, and an empty text all give Objective-C.
    QTest::newRow("m with indented function") << "a.m" << "\n\t  function f()\n" << "matlab";
    QTest::newRow("m with per cent and #import")
        << "a.m" << "% header\n#import <Foundation/Foundation.h>\n" << "objectivec";
    QTest::newRow("m with per cent") << "a.m" << "  % just a comment\nx = 3;\n" << "matlab";
    QTest::newRow("m with @interface") << "a.m" << "@interface Foo : NSObject\n@end\n" << "objectivec";
    QTest::newRow("m with function and @interface") << "a.m" << "function f()\n@interface X\n" << "objectivec";
    QTest::newRow("m with functional") << "a.m" << "functional = 1;\n" << "objectivec";
    QTest::newRow("m with function mid-line") << "a.m" << "x = 1; function f()\n" << "objectivec";
    QTest::newRow("m empty") << "a.m" << "" << "objectivec";
    QTest::newRow("M with function") << "A.M" << "function y = f(x)\n" << "matlab";
    QTest::newRow("M with @interface") << "a.M" << "@interface Foo\n@end\n" << "objectivec";
    // A function line does not turn .mm into MATLAB.
    QTest::newRow("mm with function") << "a.mm" << "function f()\n" << "objectivecpp";

    // Interpreter lines.
    QTest::newRow("env node") << "" << "#!/usr/bin/env node\nconsole.log(1)\n" << "javascript";
    QTest::newRow("/bin/sh") << "" << "#!/bin/sh\necho hi\n" << "bash";
    QTest::newRow("/bin/bash") << "" << "#!/bin/bash" << "bash";
    QTest::newRow("env zsh") << "" << "#!/usr/bin/env zsh\n" << "zsh";
    QTest::newRow("perl then python") << "" << "#!/usr/bin/env perl -x python\n" << "python";
    QTest::newRow("osascript") << "" << "#!/usr/bin/osascript\n" << "applescript";
    QTest::newRow("pythonista") << "" << "#!/usr/bin/env pythonista\n" << "python";
    QTest::newRow("ruby") << "" << "#!/usr/bin/ruby -w\n" << "ruby";
    QTest::newRow("perl") << "" << "#!/usr/bin/perl\n" << "perl";
    QTest::newRow("swift") << "" << "#!/usr/bin/swift\n" << "swift";
    QTest::newRow("lua") << "" << "#!/usr/local/bin/lua5.4\n" << "lua";
    // #! counts only at the very start of the text, with nothing before it.
    QTest::newRow("blank before #!") << "" << " #!/bin/sh\n" << "";
    QTest::newRow("#! on the second line") << "" << "\n#!/bin/sh\n" << "";
    QTest::newRow("interpreter case-sensitive") << "" << "#!/usr/bin/env PYTHON\n" << "";
    QTest::newRow("unknown interpreter") << "" << "#!/usr/bin/env fish\n" << "";
    QTest::newRow("needle on the second line") << "" << "#!/usr/bin/env fish\n# python\n" << "";
    // 2 + 504 + 6 = 512 units, so python ends exactly at unit 512 and is found. One more x moves
    // its end to 513, outside the searched prefix.
    QTest::newRow("needle ends at unit 512") << "" << "#!" + QString(504, 'x') + "python" << "python";
    QTest::newRow("needle ends at unit 513") << "" << "#!" + QString(505, 'x') + "python" << "";
    QTest::newRow("no suffix, interpreter") << "/usr/local/bin/tool" << "#!/usr/bin/python3\n" << "python";
    // A trailing dot gives no extension, so the interpreter line decides.
    QTest::newRow("notes. has no suffix") << "notes." << "#!/usr/bin/python\n" << "python";
    QTest::newRow("notes. plain") << "notes." << "plain" << "";
    // The md extension outranks the interpreter line, while txt names no language and falls back
    // to it.
    QTest::newRow("notes.md with python line") << "notes.md" << "#!/usr/bin/env python\n" << "markdown";
    QTest::newRow("notes.txt with sh line") << "notes.txt" << "#!/bin/sh\n" << "bash";

    // Markup sniffing.
    QTest::newRow("indented xml after blank line") << "" << "\n   <?xml version=\"1.0\"?>\n<a/>" << "xml";
    QTest::newRow("DOCTYPE HTML") << "" << "<!DOCTYPE HTML>\n<p>" << "markup";
    QTest::newRow("doctype html") << "" << "<!doctype html>" << "markup";
    QTest::newRow("HTML") << "" << "<HTML>\n" << "markup";
    QTest::newRow("html lang") << "" << "\t<html lang=\"en\">" << "markup";
    QTest::newRow("XML in capitals") << "" << "<?XML version=\"1.0\"?>" << "";
    QTest::newRow("other doctype") << "" << "<!DOCTYPE svg>" << "";
    // 1,019 spaces plus <?xml end at unit 1,024 and are found; 1,020 spaces push the end to 1,025,
    // past the searched prefix.
    QTest::newRow("xml ends at unit 1024") << "" << QString(1019, ' ') + "<?xml" << "xml";
    QTest::newRow("xml ends at unit 1025") << "" << QString(1020, ' ') + "<?xml" << "";
    // Expects an interpreter line, even an unknown one, to rule out markup sniffing.
    QTest::newRow("#! line before xml") << "" << "#!/usr/bin/env fish\n<?xml?>" << "";
    QTest::newRow("name rule beats content") << "page.txt.css" << "<html>" << "css";

    QTest::newRow("nothing at all") << "" << "" << "";
    QTest::newRow("directory path") << "/tmp/" << "" << "";
}

void DetectionTest::builtIn()
{
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, id);
    QCOMPARE(detectLanguage(path, text), id);
}

void DetectionTest::customFirst_data()
{
    QTest::addColumn<QJsonArray>("custom");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("id");
    // builtInId is what detection must return once the stored custom records are removed.
    QTest::addColumn<QString>("builtInId");

    const QJsonObject snake = customLanguage("Snake", {"py"});
    const QJsonObject viper = customLanguage("Viper", {"PY"});
    const QJsonObject builds = customLanguage("Builds", {"txt"}, {"Makefile", "Dockerfile.dev"});
    const QJsonObject octave = customLanguage("Octave Sketch", {"m", "md"});
    const QJsonObject example = validateDefinition(R"({"name":"Example DSL","extensions":["exampledsl"],"keywords":["task"],"lineComment":"#"})");

    QTest::newRow("custom py beats Python") << QJsonArray{snake} << "x.py" << "" << "custom:snake" << "python";
    QTest::newRow("extension ignoring case") << QJsonArray{viper} << "x.py" << "" << "custom:viper" << "python";
    // Both records claim py in any case, and the first in the stored list wins.
    QTest::newRow("first custom record wins") << QJsonArray{viper, snake} << "x.Py" << "" << "custom:viper" << "python";
    QTest::newRow("custom file name beats built-in") << QJsonArray{builds} << "/src/makefile" << "" << "custom:builds" << "makefile";
    QTest::newRow("custom file name beats Dockerfile rule") << QJsonArray{builds} << "Dockerfile.dev" << "" << "custom:builds" << "docker";
    // A built-in file name beats a custom extension, while a custom file name, as in the two rows
    // above, beats built-in names.
    QTest::newRow("built-in file name beats custom extension") << QJsonArray{builds} << "CMakeLists.txt" << "" << "cmake" << "cmake";
    QTest::newRow("custom extension") << QJsonArray{builds} << "notes.txt" << "#!/bin/sh" << "custom:builds" << "bash";
    // The MATLAB content test runs before custom extensions, so a function line still gives
    // matlab; without such lines the custom m applies.
    QTest::newRow("MATLAB test before custom m") << QJsonArray{octave} << "a.m" << "function f()\n" << "matlab" << "matlab";
    QTest::newRow("custom m without MATLAB lines") << QJsonArray{octave} << "a.m" << "@interface X\n" << "custom:octave sketch" << "objectivec";
    QTest::newRow("custom md with python line") << QJsonArray{octave} << "notes.md" << "#!/usr/bin/python\n" << "custom:octave sketch" << "markdown";
    // Custom ids are expected as custom: followed by the name in lower case, so Example DSL
    // becomes custom:example dsl.
    QTest::newRow("Example DSL") << QJsonArray{example} << "sample.exampledsl" << "task" << "custom:example dsl" << "";
    QTest::newRow("other files unaffected") << QJsonArray{snake, example} << "main.rs" << "" << "rust" << "rust";
}

void DetectionTest::customFirst()
{
    QFETCH(QJsonArray, custom);
    QFETCH(QString, path);
    QFETCH(QString, text);
    QFETCH(QString, id);
    QFETCH(QString, builtInId);

    for (const QJsonValue &record : custom) {
        // An empty object would mean validation refused the definition, and the row would test
        // nothing.
        QVERIFY(!record.toObject().isEmpty());
        storeCustomLanguage(record.toObject());
    }
    QCOMPARE(detectLanguage(path, text), id);

    // Removing the setting drops every custom language at once, so the second answer comes from
    // the built-in rules alone.
    appSettings().remove(QStringLiteral("customLanguages"));
    QCOMPARE(detectLanguage(path, text), builtInId);
}

void DetectionTest::customFromIndentedSetting()
{
    const QJsonObject example = validateDefinition(R"({"name":"Example DSL","extensions":["exampledsl"],"keywords":["task"],"lineComment":"#"})");
    // Stores the list as indented, multi-line JSON text and expects detection to read it the same.
    appSettings().setValue(QStringLiteral("customLanguages"), QJsonDocument(QJsonArray{example}).toJson(QJsonDocument::Indented));
    QCOMPARE(detectLanguage("sample.exampledsl", "task"), QStringLiteral("custom:example dsl"));
}

TARNWICK_TEST_MAIN(DetectionTest)
#include "tst_detection.moc"
