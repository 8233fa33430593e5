/*
 * Checks the built-in language catalogue from builtInLanguages(), a JSON array of records, against
 * the hand-written expectedCatalogue table and a set of rules that span the whole catalogue. The
 * record test compares each record with its table row at the same index, so both the field values
 * and the catalogue order are pinned. The other tests check things the table cannot hold: exact
 * keyword lists for some records, which records have no keywords, the keyword total and the
 * largest list, the spelling and order of keywords, and whether extensions, file names and display
 * names are unique. The helpers strings() and builtInRecord() read the JSON. Each test reads the
 * catalogue again and shares no state with the others.
 */
#include "TestSupport.h"

#include "languages/Catalogue.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <iterator>

namespace {

// One expected catalogue record. The record test compares id, name, grammar and both lists
// exactly, order included, but compares only the length of the keyword array with keywordCount,
// not its contents.
struct ExpectedLanguage
{
    const char *id;
    const char *name;
    const char *grammar;
    // Kept in the order the catalogue lists them, because QCOMPARE on QStringList is
    // order-sensitive.
    QStringList extensions;
    QStringList filenames;
    int keywordCount;
};

// The built-in catalogue as it must be shipped, in file order (which is also
// the order detection searches it).
const ExpectedLanguage expectedCatalogue[] = {
    {"c", "C", "c", {"c", "h"}, {}, 60},
    {"cpp", "C++", "cpp", {"cpp", "cxx", "cc", "hpp", "hxx", "hh"}, {}, 145},
    {"objectivec", "Objective-C", "objectivec", {"m"}, {}, 90},
    {"objectivecpp", "Objective-C++", "objectivec", {"mm"}, {}, 182},
    {"swift", "Swift", "swift", {"swift"}, {}, 92},
    {"applescript", "AppleScript", "applescript", {"applescript", "scptsrc"}, {}, 119},
    {"metal", "Metal", "cpp", {"metal"}, {}, 145},
    {"python", "Python", "python", {"py", "pyw", "pyi"}, {"SConstruct", "SConscript"}, 120},
    {"javascript", "JavaScript", "javascript", {"js", "mjs", "cjs"}, {}, 53},
    {"typescript", "TypeScript", "typescript", {"ts", "mts", "cts"}, {}, 75},
    {"jsx", "React JSX", "jsx", {"jsx"}, {}, 55},
    {"tsx", "React TSX", "tsx", {"tsx"}, {}, 77},
    {"markup", "HTML", "markup", {"html", "htm", "xhtml"}, {}, 42},
    {"xml", "XML", "markup", {"xml", "svg", "xsd", "xsl", "xslt", "rss", "atom"}, {}, 3},
    {"plist", "Property List", "markup", {"plist", "entitlements"}, {}, 11},
    {"css", "CSS", "css", {"css"}, {}, 15},
    {"scss", "SCSS", "scss", {"scss"}, {}, 6},
    {"sass", "Sass", "sass", {"sass"}, {}, 13},
    {"less", "Less", "less", {"less"}, {}, 13},
    {"json", "JSON", "json", {"json", "jsonc", "geojson", "ipynb"}, {".eslintrc", ".babelrc"}, 2},
    {"json5", "JSON5", "json5", {"json5"}, {}, 2},
    {"yaml", "YAML", "yaml", {"yaml", "yml"}, {".clang-format", ".clang-tidy"}, 5},
    {"toml", "TOML", "toml", {"toml"}, {"Cargo.lock"}, 2},
    {"ini", "INI", "ini", {"ini", "cfg"}, {".gitconfig"}, 0},
    {"properties", "Properties", "properties", {"properties"}, {}, 0},
    {"markdown", "Markdown", "markdown", {"md", "markdown", "mdown"}, {"README"}, 0},
    {"rest", "reStructuredText", "rest", {"rst"}, {}, 0},
    {"latex", "LaTeX", "latex", {"tex", "latex", "sty", "cls"}, {}, 0},
    {"bash", "Bash / Shell", "bash", {"sh", "bash"}, {".bashrc", ".bash_profile", ".profile"}, 164},
    {"zsh", "Zsh", "bash", {"zsh"}, {".zshrc", ".zprofile", ".zshenv"}, 164},
    {"powershell", "PowerShell", "powershell", {"ps1", "psm1", "psd1"}, {}, 35},
    {"batch", "Batch", "batch", {"bat", "cmd"}, {}, 17},
    {"java", "Java", "java", {"java"}, {}, 68},
    {"kotlin", "Kotlin", "kotlin", {"kt", "kts"}, {}, 67},
    {"scala", "Scala", "scala", {"scala", "sc"}, {}, 64},
    {"csharp", "C#", "csharp", {"cs"}, {}, 110},
    {"fsharp", "F#", "fsharp", {"fs", "fsx", "fsi"}, {}, 98},
    {"go", "Go", "go", {"go"}, {}, 49},
    {"rust", "Rust", "rust", {"rs"}, {}, 59},
    {"zig", "Zig", "zig", {"zig"}, {}, 60},
    {"dart", "Dart", "dart", {"dart"}, {}, 58},
    {"ruby", "Ruby", "ruby", {"rb", "rake", "gemspec"}, {"Gemfile", "Rakefile", "Podfile"}, 83},
    {"perl", "Perl", "perl", {"pl", "pm", "t"}, {}, 35},
    {"php", "PHP", "php", {"php", "phtml", "php8"}, {}, 86},
    {"lua", "Lua", "lua", {"lua"}, {}, 22},
    {"r", "R", "r", {"r", "rmd"}, {}, 17},
    {"julia", "Julia", "julia", {"jl"}, {}, 43},
    {"matlab", "MATLAB", "matlab", {"mlx"}, {}, 20},
    {"fortran", "Fortran", "fortran", {"f", "f90", "f95", "f03", "f08", "for"}, {}, 78},
    {"cobol", "COBOL", "cobol", {"cob", "cbl", "cpy"}, {}, 400},
    {"pascal", "Pascal", "pascal", {"pas", "pp", "dpr"}, {}, 122},
    {"basic", "BASIC", "basic", {"bas"}, {}, 86},
    {"visual-basic", "Visual Basic", "visual-basic", {"vb", "vbs"}, {}, 125},
    {"asm6502", "6502 Assembly", "asm6502", {"a65"}, {}, 112},
    {"nasm", "Assembly (NASM)", "nasm", {"asm", "s", "nasm"}, {}, 5},
    {"armasm", "ARM Assembly", "armasm", {"armasm"}, {}, 2},
    {"makefile", "Makefile", "makefile", {"mk"}, {"Makefile", "GNUmakefile"}, 12},
    {"cmake", "CMake", "cmake", {"cmake"}, {"CMakeLists.txt"}, 11},
    {"docker", "Dockerfile", "docker", {"dockerfile"}, {"Dockerfile", "Containerfile"}, 17},
    {"gradle", "Gradle", "gradle", {"gradle"}, {}, 17},
    {"groovy", "Groovy", "groovy", {"groovy", "gvy", "gy"}, {"Jenkinsfile"}, 56},
    {"sql", "SQL", "sql", {"sql"}, {}, 284},
    {"mysql", "MySQL", "sql", {"mysql"}, {}, 284},
    {"postgresql", "PostgreSQL", "sql", {"pgsql", "psql"}, {}, 284},
    {"sqlite", "SQLite", "sql", {"sqlite.sql"}, {}, 284},
    {"plsql", "PL/SQL", "plsql", {"pls", "pks", "pkb"}, {}, 337},
    {"graphql", "GraphQL", "graphql", {"graphql", "gql"}, {}, 20},
    {"protobuf", "Protocol Buffers", "protobuf", {"proto"}, {}, 25},
    {"clojure", "Clojure", "clojure", {"clj", "cljs", "cljc", "edn"}, {}, 3},
    {"commonlisp", "Common Lisp", "lisp", {"lisp", "lsp", "cl"}, {}, 17},
    {"scheme", "Scheme", "scheme", {"scm", "ss"}, {}, 13},
    {"racket", "Racket", "racket", {"rkt"}, {}, 10},
    {"haskell", "Haskell", "haskell", {"hs", "lhs"}, {}, 271},
    {"ocaml", "OCaml", "ocaml", {"ml", "mli"}, {}, 49},
    {"erlang", "Erlang", "erlang", {"erl", "hrl"}, {}, 13},
    {"elixir", "Elixir", "elixir", {"ex", "exs"}, {}, 28},
    {"elm", "Elm", "elm", {"elm"}, {}, 52},
    {"crystal", "Crystal", "crystal", {"cr"}, {}, 93},
    {"nim", "Nim", "nim", {"nim", "nims"}, {}, 57},
    {"d", "D", "d", {"d", "di"}, {}, 105},
    {"ada", "Ada", "ada", {"ada", "adb", "ads"}, {}, 75},
    {"awk", "AWK", "awk", {"awk"}, {}, 23},
    {"tcl", "Tcl", "tcl", {"tcl", "tk"}, {}, 102},
    {"coffeescript", "CoffeeScript", "coffeescript", {"coffee", "litcoffee"}, {}, 51},
    {"solidity", "Solidity", "solidity", {"sol"}, {}, 63},
    {"terraform", "Terraform / HCL", "hcl", {"tf", "tfvars", "hcl"}, {}, 2},
    {"nix", "Nix", "nix", {"nix"}, {}, 13},
    {"nginx", "Nginx", "nginx", {"nginx"}, {"nginx.conf"}, 11},
    {"apacheconf", "Apache Configuration", "apacheconf", {"htaccess"}, {".htaccess", "httpd.conf"}, 0},
    {"systemd", "systemd", "systemd", {"service", "socket", "timer", "target", "mount"}, {}, 13},
    {"editorconfig", "EditorConfig", "editorconfig", {}, {".editorconfig"}, 0},
    {"ignore", "Ignore files", "ignore", {"ignore"}, {".gitignore", ".dockerignore", ".npmignore"}, 0},
    {"regex", "Regular Expression", "regex", {"regex"}, {}, 0},
    {"diff", "Diff / Patch", "diff", {"diff", "patch"}, {}, 0},
    {"git", "Git commit message", "git", {}, {"COMMIT_EDITMSG", "MERGE_MSG"}, 0},
    {"http", "HTTP", "http", {"http", "restclient"}, {}, 0},
    {"csv", "CSV", "csv", {"csv"}, {}, 0},
    {"dot", "Graphviz DOT", "dot", {"dot", "gv"}, {}, 6},
    {"mermaid", "Mermaid", "mermaid", {"mmd", "mermaid"}, {}, 35},
    {"verilog", "Verilog", "verilog", {"v", "vh", "sv", "svh"}, {}, 221},
    {"vhdl", "VHDL", "vhdl", {"vhd", "vhdl"}, {}, 85},
    {"glsl", "GLSL", "glsl", {"glsl", "vert", "frag", "geom", "comp"}, {}, 110},
    {"hlsl", "HLSL", "hlsl", {"hlsl", "hlsli", "fx"}, {}, 148},
    {"wgsl", "WGSL", "wgsl", {"wgsl"}, {}, 167},
    {"opencl", "OpenCL", "opencl", {"clkernel"}, {}, 84},
    {"wasm", "WebAssembly (text)", "wasm", {"wat", "wast"}, {}, 35},
    {"llvm", "LLVM IR", "llvm", {"ll"}, {}, 16},
    {"qml", "QML", "qml", {"qml"}, {}, 3},
    {"mathematica", "Wolfram Language", "wolfram", {"wl", "wls"}, {}, 20},
    {"prolog", "Prolog", "prolog", {"pro", "prolog"}, {}, 4},
    {"smalltalk", "Smalltalk", "smalltalk", {"st"}, {}, 6},
    {"puppet", "Puppet", "puppet", {"puppet"}, {}, 21},
    {"robotframework", "Robot Framework", "robotframework", {"robot", "resource"}, {}, 10},
    {"gherkin", "Gherkin", "gherkin", {"feature"}, {}, 9},
    {"asciidoc", "AsciiDoc", "asciidoc", {"adoc", "asciidoc"}, {}, 0},
    {"textile", "Textile", "textile", {"textile"}, {}, 0},
    {"handlebars", "Handlebars", "handlebars", {"hbs", "handlebars"}, {}, 2},
    {"liquid", "Liquid", "liquid", {"liquid"}, {}, 36},
    {"twig", "Twig", "twig", {"twig"}, {}, 6},
    {"django", "Django Template", "django", {"djhtml"}, {}, 15},
    {"ejs", "EJS", "ejs", {"ejs"}, {}, 53},
    {"erb", "ERB", "erb", {"erb"}, {}, 83},
    {"pug", "Pug", "pug", {"pug", "jade"}, {}, 7},
    {"haml", "Haml", "haml", {"haml"}, {}, 0},
    {"smarty", "Smarty", "smarty", {"tpl"}, {}, 6},
    {"abap", "ABAP", "abap", {"abap"}, {}, 767},
    {"apex", "Apex", "apex", {"apex", "trigger"}, {}, 187},
    {"actionscript", "ActionScript", "actionscript", {"as"}, {}, 54},
    {"autohotkey", "AutoHotkey", "autohotkey", {"ahk"}, {}, 495},
    {"autoit", "AutoIt", "autoit", {"au3"}, {}, 30},
    {"brainfuck", "Brainfuck", "brainfuck", {"bf"}, {}, 0},
    {"coq", "Coq", "coq", {"coq"}, {}, 270},
    {"idris", "Idris", "idris", {"idr"}, {}, 76},
    {"purescript", "PureScript", "purescript", {"purs"}, {}, 105},
    {"reason", "Reason", "reason", {"re", "rei"}, {}, 49},
    {"rescript", "ReScript", "rescript", {"res", "resi"}, {}, 48},
    {"rustlog", "Log", "log", {"log"}, {}, 24},
    {"sas", "SAS", "sas", {"sas"}, {}, 147},
    {"stata", "Stata", "stata", {"do", "ado"}, {}, 242},
    {"sparql", "SPARQL", "sparql", {"rq", "sparql"}, {}, 52},
    {"xquery", "XQuery", "xquery", {"xq", "xquery", "xqm"}, {}, 48},
    {"yang", "YANG", "yang", {"yang"}, {}, 3},
    {"rego", "Rego", "rego", {"rego"}, {}, 11},
    {"cue", "CUE", "cue", {"cue"}, {}, 16},
};

// Turns a JSON array into a list of strings in the same order. A value that is not an array gives
// an empty list, and a non-string entry becomes an empty string, because QJsonValue::toArray and
// toString fall back to empty values. This is why record() checks the JSON types before it relies
// on this helper.
QStringList strings(const QJsonValue &value)
{
    QStringList list;
    for (const QJsonValue &entry : value.toArray())
        list.append(entry.toString());
    return list;
}

// Searches linearly for the first record whose id matches and returns an empty object when none
// does. Callers detect a missing id with isEmpty(). If an id were duplicated, only the first
// record with it would ever be returned here.
QJsonObject builtInRecord(const QString &id)
{
    for (const QJsonValue &value : builtInLanguages()) {
        if (value.toObject().value(QLatin1String("id")).toString() == id)
            return value.toObject();
    }
    return {};
}

// Accepts only UTF-16 code units from 0x20 (space) to 0x7e (tilde), so tabs, line breaks and any
// non-ASCII character, including each half of a surrogate pair, fail. An empty word passes, so the
// caller checks emptiness separately.
bool isPrintableAscii(const QString &word)
{
    for (QChar c : word) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

} // namespace

// Test functions with a _data partner run once per row that the partner adds. The others run once
// over the whole catalogue.
class CatalogueTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordCount();
    void record_data();
    void record();
    void tellingKeywordLists_data();
    void tellingKeywordLists();
    void recordsWithoutKeywords();
    void keywordTotals();
    void keywordSpelling_data();
    void keywordSpelling();
    void claimsAreUnique_data();
    void claimsAreUnique();
    void namesAreUnique();
};

// The size is compared both with the table and with a fixed 144, so adding or removing a record
// fails until both the table and this literal change.
void CatalogueTest::recordCount()
{
    QCOMPARE(builtInLanguages().size(), qsizetype(std::size(expectedCatalogue)));
    QCOMPARE(builtInLanguages().size(), 144);
}

// Each row is named after the expected id, which makes a failure point at a language, and carries
// the index so the record at that exact position is checked.
void CatalogueTest::record_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < int(std::size(expectedCatalogue)); ++index)
        QTest::newRow(expectedCatalogue[index].id) << index;
}

void CatalogueTest::record()
{
    QFETCH(int, index);
    const ExpectedLanguage &expected = expectedCatalogue[index];
    // Stops a shorter catalogue with a readable message before at() is called with an index past
    // its end.
    QVERIFY2(index < builtInLanguages().size(), "the catalogue ends early");
    const QJsonValue value = builtInLanguages().at(index);
    QVERIFY(value.isObject());
    const QJsonObject record = value.toObject();

    // QJsonObject keeps its keys sorted, so this alphabetical list is compared exactly and a
    // missing field or an extra field both fail.
    const QStringList keys = {"extensions", "filenames", "grammar", "id", "keywords", "name"};
    QCOMPARE(record.keys(), keys);
    // Types are checked before values, because toString() and strings() would quietly turn a
    // mistyped value into an empty one and make the failure harder to read.
    for (const char *key : {"id", "name", "grammar"})
        QVERIFY2(record.value(QLatin1String(key)).isString(), key);
    // Each list field must be an array, and every entry in it a string, for the same reason.
    for (const char *key : {"extensions", "filenames", "keywords"}) {
        QVERIFY2(record.value(QLatin1String(key)).isArray(), key);
        for (const QJsonValue &entry : record.value(QLatin1String(key)).toArray())
            QVERIFY2(entry.isString(), key);
    }

    QCOMPARE(record.value("id").toString(), QString::fromUtf8(expected.id));
    QCOMPARE(record.value("name").toString(), QString::fromUtf8(expected.name));
    QCOMPARE(record.value("grammar").toString(), QString::fromUtf8(expected.grammar));
    QCOMPARE(strings(record.value("extensions")), expected.extensions);
    QCOMPARE(strings(record.value("filenames")), expected.filenames);
    // Only the number of keywords is compared here. keywordSpelling checks their form and order,
    // and tellingKeywordLists checks the exact words for a few records.
    QCOMPARE(record.value("keywords").toArray().size(), expected.keywordCount);
}

// wholeList true means the keyword list must equal words exactly. False means only its first
// words.size() entries are compared, which is enough for a long list such as the 60 keywords of C.
void CatalogueTest::tellingKeywordLists_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("wholeList");

    // The five records in the loop below share this exact two-word list.
    const QStringList booleans = {"false", "true"};
    QTest::newRow("c begins") << "c" << QStringList{"EOF", "NULL", "SEEK_CUR", "SEEK_END", "SEEK_SET", "_Alignas"} << false;
    for (const char *id : {"json", "json5", "toml", "terraform", "handlebars"})
        QTest::newRow(id) << id << booleans << true;
    QTest::newRow("yaml") << "yaml" << QStringList{"false", "no", "null", "true", "yes"} << true;
    QTest::newRow("css") << "css"
                         << QStringList{"align-items", "background", "border", "color", "display", "flex", "font", "gap",
                                        "grid", "height", "justify-content", "margin", "padding", "position", "width"}
                         << true;
    QTest::newRow("xml") << "xml" << QStringList{"encoding", "version", "xmlns"} << true;
}

void CatalogueTest::tellingKeywordLists()
{
    QFETCH(QString, id);
    QFETCH(QStringList, words);
    QFETCH(bool, wholeList);

    const QJsonObject record = builtInRecord(id);
    QVERIFY2(!record.isEmpty(), qPrintable(id));
    const QStringList keywords = strings(record.value("keywords"));
    // For the "c begins" row, mid(0, 6) takes the first six keywords and compares them with the
    // six given words. If a list were shorter than words, mid would return fewer entries and the
    // comparison would fail.
    QCOMPARE(wholeList ? keywords : keywords.mid(0, words.size()), words);
}

// Collects, in catalogue order, the ids of records whose keyword array is empty. The comparison is
// exact, so this list must follow catalogue order and match the records whose keywordCount is 0 in
// the table.
void CatalogueTest::recordsWithoutKeywords()
{
    QStringList ids;
    for (const QJsonValue &value : builtInLanguages()) {
        if (value.toObject().value("keywords").toArray().isEmpty())
            ids.append(value.toObject().value("id").toString());
    }
    const QStringList expected = {"ini", "properties", "markdown", "rest", "latex", "apacheconf",
                                  "editorconfig", "ignore", "regex", "diff", "git", "http",
                                  "csv", "asciidoc", "textile", "haml", "brainfuck"};
    QCOMPARE(ids, expected);
}

// Sums every keyword array and tracks the longest one. The comparison is strictly greater, so on a
// tie the first record in catalogue order keeps the title.
void CatalogueTest::keywordTotals()
{
    qsizetype total = 0;
    qsizetype largest = 0;
    QString largestId;
    for (const QJsonValue &value : builtInLanguages()) {
        const qsizetype count = value.toObject().value("keywords").toArray().size();
        total += count;
        if (count > largest) {
            largest = count;
            largestId = value.toObject().value("id").toString();
        }
    }
    // If every record row passes, this total is the sum of the keywordCount column, so changing a
    // count in the table also means changing this literal.
    QCOMPARE(total, 10083);
    QCOMPARE(largest, 767);
    QCOMPARE(largestId, QStringLiteral("abap"));
}

// Looks each record up by id rather than by index, so spelling failures are reported for the right
// language even when the order is wrong.
void CatalogueTest::keywordSpelling_data()
{
    QTest::addColumn<QString>("id");
    for (const ExpectedLanguage &language : expectedCatalogue)
        QTest::newRow(language.id) << QString::fromUtf8(language.id);
}

void CatalogueTest::keywordSpelling()
{
    QFETCH(QString, id);
    const QJsonObject record = builtInRecord(id);
    QVERIFY2(!record.isEmpty(), "no such record");
    const QStringList keywords = strings(record.value("keywords"));
    for (qsizetype i = 0; i < keywords.size(); ++i) {
        const QString &word = keywords.at(i);
        // Each keyword must have 1 to 29 UTF-16 code units.
        QVERIFY2(!word.isEmpty() && word.size() <= 29, qPrintable(word));
        // Printable ASCII already rules out tabs and line breaks; the trimmed() comparison also
        // rules out a space at either end.
        QVERIFY2(isPrintableAscii(word) && word.trimmed() == word, qPrintable(word));
        // Neighbours must be strictly increasing in QString order. This compares code units with
        // case, so duplicates are rejected and uppercase sorts before lowercase. For example,
        // "SEEK_SET" comes before "_Alignas" because 'S' (0x53) is less than '_' (0x5f).
        if (i > 0)
            QVERIFY2(keywords.at(i - 1) < word, qPrintable(keywords.at(i - 1) + QLatin1String(" / ") + word));
    }
}

// One row checks the extensions arrays and one checks the filenames arrays. The two are checked
// separately, so docker may claim both the extension "dockerfile" and the file name "Dockerfile".
void CatalogueTest::claimsAreUnique_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("extensions") << "extensions";
    QTest::newRow("file names") << "filenames";
}

void CatalogueTest::claimsAreUnique()
{
    QFETCH(QString, key);
    // Guards against a pass with nothing checked when the catalogue is empty.
    QVERIFY(!builtInLanguages().isEmpty());
    // Maps each case-folded entry to the id of the first record that claimed it.
    QHash<QString, QString> owners;
    for (const QJsonValue &value : builtInLanguages()) {
        const QString id = value.toObject().value("id").toString();
        for (const QString &entry : strings(value.toObject().value(key))) {
            // Case folding makes entries such as "Makefile" and "makefile" count as the same
            // claim.
            const QString folded = entry.toCaseFolded();
            // Defaults to the current id, so an unseen entry, or one repeated within the same
            // record, passes. Only an entry already owned by a different record fails.
            const QString owner = owners.value(folded, id);
            QVERIFY2(owner == id, qPrintable(entry + QLatin1String(" is claimed by ") + owner + QLatin1String(" and ") + id));
            owners.insert(folded, id);
        }
    }
}

// Display names are compared case-folded, so two names that differ only in letter case also fail.
void CatalogueTest::namesAreUnique()
{
    QVERIFY(!builtInLanguages().isEmpty());
    QSet<QString> seen;
    for (const QJsonValue &value : builtInLanguages()) {
        const QString name = value.toObject().value("name").toString();
        QVERIFY2(!seen.contains(name.toCaseFolded()), qPrintable(name));
        seen.insert(name.toCaseFolded());
    }
}

TARNWICK_TEST_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
