/*
 * Tests the custom-language layer end to end. validateDefinition turns raw JSON bytes into an
 * accepted record or, on any rejection, an empty object. An accepted record has a trimmed name, an
 * id of customIdPrefix plus the case-folded name, and grammar "custom". storeCustomLanguage and
 * loadCustomLanguages keep records in the "customLanguages" setting, which findLanguage,
 * allLanguages and detectLanguage merge with the built-ins. The helpers copy one sample definition
 * and change a single key, so each data row tests one rule while everything else stays valid.
 */
#include "TestSupport.h"

#include "languages/Catalogue.h"
#include "languages/Detection.h"
#include "languages/Languages.h"
#include "settings/Preferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <functional>

namespace {

// {"name":"Example DSL","extensions":["exampledsl"],"keywords":["task"],"lineComment":"#"}
QJsonObject sampleDefinition()
{
    // Minimal definition that the "sample" rows show is accepted: it has the three keys whose
    // absence is rejected (name, extensions, keywords) plus an optional line comment and no
    // filenames.
    return QJsonObject{
        {"name", "Example DSL"},
        {"extensions", QJsonArray{"exampledsl"}},
        {"keywords", QJsonArray{"task"}},
        {"lineComment", "#"},
    };
}

QByteArray toBytes(const QJsonObject &object)
{
    // Compact JSON gives the exact bytes the validator reads, with no layout whitespace beyond
    // what padded adds later.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The sample definition with one change applied.
QByteArray sampleWith(const std::function<void(QJsonObject &)> &change)
{
    // Each call starts from a fresh copy of the sample, so one row's change never carries into
    // another row.
    QJsonObject definition = sampleDefinition();
    change(definition);
    return toBytes(definition);
}

QByteArray sampleWithKey(const QString &key, const QJsonValue &value)
{
    // insert replaces the key when the sample already has it (name, keywords) and adds it
    // otherwise (filenames, blockCommentStart, caseInsensitive).
    return sampleWith([&](QJsonObject &definition) { definition.insert(key, value); });
}

QByteArray sampleWithout(const QString &key)
{
    return sampleWith([&](QJsonObject &definition) { definition.remove(key); });
}

// Builds count distinct strings, each exactly length units long: "w" followed by i zero-padded to
// length-1 digits. For example, words(3) gives w00000, w00001, w00002, and words(2001) stays at
// six units up to w02000, so only the count crosses a limit.
QJsonArray words(int count, int length = 6)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("w%1").arg(i, length - 1, 10, QLatin1Char('0')));
    return list;
}

// Pads JSON text with trailing blanks to exactly the given size.
QByteArray padded(const QByteArray &json, qsizetype size)
{
    // Trailing blanks are JSON whitespace, so the padded text parses to the same object and only
    // its byte count changes. For example, compact sample bytes padded to 256000 gain 256000 minus
    // their length in spaces.
    return json + QByteArray(size - json.size(), ' ');
}

void storeCustomSetting(const QVariant &value)
{
    // Writes the setting directly rather than through storeCustomLanguage, so tests can plant
    // values of any type or content, including ones the store would never write.
    appSettings().setValue(QStringLiteral("customLanguages"), value);
}

QString nameOf(const QJsonObject &record)
{
    return record.value(QLatin1String("name")).toString();
}

// Converts records in array order, so a comparison with allLanguages checks ordering as well as
// content.
QList<Language> languagesOf(const QJsonArray &records)
{
    QList<Language> languages;
    for (const QJsonValue &record : records)
        languages.append(Language(record.toObject()));
    return languages;
}

} // namespace

// The first group of slots checks validateDefinition alone; the second checks the stored setting
// and the lookups built on it.
class LanguagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void validation_data();
    void validation();
    void sizeLimit_data();
    void sizeLimit();
    void acceptedRecord_data();
    void acceptedRecord();
    void badInput_data();
    void badInput();
    void oddUnicode_data();
    void oddUnicode();
    void shippedExample_data();
    void shippedExample();

    void lookups_data();
    void lookups();
    void corruptSetting_data();
    void corruptSetting();
    void settingWrittenAsText();
    void allLanguagesPutsCustomFirst();
    void storeReplacesSameIdAtEnd_data();
    void storeReplacesSameIdAtEnd();
    void storeOverwritesCorruptSetting();
};

void LanguagesTest::init()
{
    // Runs before each test, so custom languages and other settings stored by one test cannot
    // change the results of another.
    TestEnvironment::clearSettings();
}

// Each row pairs definition bytes with whether they must be accepted. Names may have at most 80
// units after trimming, may contain CR but not LF, and may not equal "Plain Text" or a built-in
// display name under case-insensitive, trimmed comparison. A built-in id such as "cpp" is still
// allowed as a name, and a built-in name used only as a prefix is allowed too.
void LanguagesTest::validation_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<bool>("valid");

    QTest::newRow("sample") << toBytes(sampleDefinition()) << true;

    // name
    QTest::newRow("name of 80 units") << sampleWithKey("name", QString(80, 'n')) << true;
    QTest::newRow("name of 81 units") << sampleWithKey("name", QString(81, 'n')) << false;
    QTest::newRow("name of 80 units inside blanks") << sampleWithKey("name", "  " + QString(80, 'n') + " \t") << true;
    QTest::newRow("name with LF") << sampleWithKey("name", "Example\nDSL") << false;
    QTest::newRow("name with CR") << sampleWithKey("name", "Example\rDSL") << true;
    QTest::newRow("name only blanks") << sampleWithKey("name", " \t ") << false;
    QTest::newRow("name empty") << sampleWithKey("name", "") << false;
    QTest::newRow("name missing") << sampleWithout("name") << false;
    QTest::newRow("name a number") << sampleWithKey("name", 42) << false;
    QTest::newRow("name an array") << sampleWithKey("name", QJsonArray{"Example DSL"}) << false;
    QTest::newRow("PLAIN TEXT") << sampleWithKey("name", "PLAIN TEXT") << false;
    QTest::newRow("plain text") << sampleWithKey("name", "plain text") << false;
    QTest::newRow("Plain text in blanks") << sampleWithKey("name", " Plain Text ") << false;
    QTest::newRow("Plain texts") << sampleWithKey("name", "Plain texts") << true;
    QTest::newRow("built-in Rust in blanks") << sampleWithKey("name", " Rust ") << false;
    QTest::newRow("built-in python") << sampleWithKey("name", "python") << false;
    QTest::newRow("built-in c++") << sampleWithKey("name", "c++") << false;
    QTest::newRow("built-in bash / shell") << sampleWithKey("name", "bash / shell") << false;
    QTest::newRow("built-in name as prefix") << sampleWithKey("name", "Rust Script") << true;
    QTest::newRow("built-in id is not a name") << sampleWithKey("name", "cpp") << true;

    // extensions, keywords, filenames
    QTest::newRow("extensions missing") << sampleWithout("extensions") << false;
    QTest::newRow("extensions a string") << sampleWithKey("extensions", "exampledsl") << false;
    QTest::newRow("extensions an object") << sampleWithKey("extensions", QJsonObject{{"a", "b"}}) << false;
    QTest::newRow("100 extensions") << sampleWithKey("extensions", words(100)) << true;
    QTest::newRow("101 extensions") << sampleWithKey("extensions", words(101)) << false;
    QTest::newRow("keywords missing") << sampleWithout("keywords") << false;
    QTest::newRow("keywords a string") << sampleWithKey("keywords", "task") << false;
    QTest::newRow("keywords null") << sampleWithKey("keywords", QJsonValue::Null) << false;
    QTest::newRow("2000 keywords") << sampleWithKey("keywords", words(2000)) << true;
    QTest::newRow("2001 keywords") << sampleWithKey("keywords", words(2001)) << false;
    // The required arrays may be empty; only their presence and type are checked.
    QTest::newRow("keywords and extensions empty") << sampleWith([](QJsonObject &d) {
        d.insert("keywords", QJsonArray());
        d.insert("extensions", QJsonArray());
    }) << true;
    QTest::newRow("empty keyword") << sampleWithKey("keywords", QJsonArray{"task", ""}) << false;
    QTest::newRow("keyword of 100 units") << sampleWithKey("keywords", QJsonArray{QString(100, 'k')}) << true;
    QTest::newRow("keyword of 101 units") << sampleWithKey("keywords", QJsonArray{QString(101, 'k')}) << false;
    QTest::newRow("number keyword") << sampleWithKey("keywords", QJsonArray{"task", 7}) << false;
    QTest::newRow("null keyword") << sampleWithKey("keywords", QJsonArray{QJsonValue::Null}) << false;
    QTest::newRow("keyword with LF") << sampleWithKey("keywords", QJsonArray{"ta\nsk"}) << false;
    QTest::newRow("keyword with CR") << sampleWithKey("keywords", QJsonArray{"ta\rsk"}) << false;
    QTest::newRow("empty extension") << sampleWithKey("extensions", QJsonArray{""}) << false;
    QTest::newRow("extension of 101 units") << sampleWithKey("extensions", QJsonArray{QString(101, 'e')}) << false;
    QTest::newRow("100 filenames") << sampleWithKey("filenames", words(100)) << true;
    QTest::newRow("101 filenames") << sampleWithKey("filenames", words(101)) << false;
    QTest::newRow("filenames a string") << sampleWithKey("filenames", "Taskfile") << false;
    QTest::newRow("filenames null") << sampleWithKey("filenames", QJsonValue::Null) << false;
    QTest::newRow("filename with CR") << sampleWithKey("filenames", QJsonArray{"Task\rfile"}) << false;
    QTest::newRow("filename an object") << sampleWithKey("filenames", QJsonArray{QJsonObject()}) << false;

    // comment markers
    QTest::newRow("block start without end") << sampleWithKey("blockCommentStart", "/*") << false;
    QTest::newRow("block end without start") << sampleWithKey("blockCommentEnd", "*/") << false;
    QTest::newRow("block start and end") << sampleWith([](QJsonObject &d) {
        d.insert("blockCommentStart", "/*");
        d.insert("blockCommentEnd", "*/");
    }) << true;
    QTest::newRow("block markers empty") << sampleWith([](QJsonObject &d) {
        d.insert("blockCommentStart", "");
        d.insert("blockCommentEnd", "");
    }) << false;
    QTest::newRow("block end with LF") << sampleWith([](QJsonObject &d) {
        d.insert("blockCommentStart", "(*");
        d.insert("blockCommentEnd", "*\n)");
    }) << false;
    QTest::newRow("line comment missing") << sampleWithout("lineComment") << true;
    QTest::newRow("line comment empty") << sampleWithKey("lineComment", "") << false;
    QTest::newRow("line comment null") << sampleWithKey("lineComment", QJsonValue::Null) << false;
    QTest::newRow("line comment a number") << sampleWithKey("lineComment", 35) << false;
    QTest::newRow("line comment of 20 units") << sampleWithKey("lineComment", QString(20, '#')) << true;
    QTest::newRow("line comment of 21 units") << sampleWithKey("lineComment", QString(21, '#')) << false;
    QTest::newRow("line comment with CR") << sampleWithKey("lineComment", "#\r") << false;

    // caseInsensitive and keys that are not validated
    QTest::newRow("caseInsensitive \"yes\"") << sampleWithKey("caseInsensitive", "yes") << false;
    QTest::newRow("caseInsensitive 1") << sampleWithKey("caseInsensitive", 1) << false;
    QTest::newRow("caseInsensitive null") << sampleWithKey("caseInsensitive", QJsonValue::Null) << false;
    QTest::newRow("caseInsensitive false") << sampleWithKey("caseInsensitive", false) << true;
    QTest::newRow("caseInsensitive true") << sampleWithKey("caseInsensitive", true) << true;
    QTest::newRow("completions with odd entries") << sampleWithKey("completions", QJsonArray{"", 3, QString(300, 'c')}) << true;
    QTest::newRow("completions a number") << sampleWithKey("completions", 3) << true;
    QTest::newRow("unknown keys") << sampleWithKey("author", QJsonObject{{"x", QJsonArray{1, 2}}}) << true;
}

void LanguagesTest::validation()
{
    QFETCH(QByteArray, definition);
    QFETCH(bool, valid);
    // validateDefinition reports rejection with an empty object, so non-emptiness is the verdict.
    QCOMPARE(!validateDefinition(definition).isEmpty(), valid);
}

// The size cap applies to the raw input bytes and is inclusive: 256,000 bytes pass and one more
// fails, even though the padded text is otherwise the accepted sample.
void LanguagesTest::sizeLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("valid");
    QTest::newRow("256,000 bytes") << qsizetype(256000) << true;
    QTest::newRow("256,001 bytes") << qsizetype(256001) << false;
    QTest::newRow("300,000 bytes") << qsizetype(300000) << false;
}

void LanguagesTest::sizeLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(bool, valid);
    const QByteArray definition = padded(toBytes(sampleDefinition()), size);
    // Confirms that padded produced the exact size, so a failing row reflects the limit rather
    // than the helper.
    QCOMPARE(definition.size(), size);
    QCOMPARE(!validateDefinition(definition).isEmpty(), valid);
}

// Each row pairs input bytes with the full record expected back. Input keys are kept, including
// unknown ones and completions. The name is trimmed, and any id or grammar in the file is replaced
// by the derived ones.
void LanguagesTest::acceptedRecord_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<QJsonObject>("expected");

    QJsonObject sample = sampleDefinition();
    sample.insert("id", "custom:example dsl");
    sample.insert("grammar", "custom");
    QTest::newRow("sample") << toBytes(sampleDefinition()) << sample;

    QTest::newRow("file's own id and grammar") << sampleWith([](QJsonObject &d) {
        d.insert("id", "cpp");
        d.insert("grammar", "python");
        d.insert("author", "someone");
        d.insert("completions", QJsonArray{"taskbar"});
    }) << QJsonObject{
        {"name", "Example DSL"}, {"id", "custom:example dsl"}, {"grammar", "custom"},
        {"extensions", QJsonArray{"exampledsl"}}, {"keywords", QJsonArray{"task"}}, {"lineComment", "#"},
        {"author", "someone"}, {"completions", QJsonArray{"taskbar"}},
    };

    // Trimming removes only the outer blanks, tabs and newline, so the inner runs of spaces
    // survive into both the name and the id, giving "custom:build   steps".
    QTest::newRow("trimmed name keeps inner blanks") << sampleWithKey("name", " \t Build   Steps \n") << QJsonObject{
        {"name", "Build   Steps"}, {"id", "custom:build   steps"}, {"grammar", "custom"},
        {"extensions", QJsonArray{"exampledsl"}}, {"keywords", QJsonArray{"task"}}, {"lineComment", "#"},
    };

    QTest::newRow("case folded beyond ASCII") << sampleWithKey("name", QStringLiteral("ÉTUDE ΣΟΦΙΑ")) << QJsonObject{
        {"name", QStringLiteral("ÉTUDE ΣΟΦΙΑ")}, {"id", QStringLiteral("custom:étude σοφια")}, {"grammar", "custom"},
        {"extensions", QJsonArray{"exampledsl"}}, {"keywords", QJsonArray{"task"}}, {"lineComment", "#"},
    };

    // The id uses full case folding, so one character may fold to several. Here "ß" becomes "ss",
    // so "Straße" gives "custom:strasse", while the name keeps its original spelling.
    QTest::newRow("full case folding of sharp s") << sampleWithKey("name", QStringLiteral("Straße")) << QJsonObject{
        {"name", QStringLiteral("Straße")}, {"id", "custom:strasse"}, {"grammar", "custom"},
        {"extensions", QJsonArray{"exampledsl"}}, {"keywords", QJsonArray{"task"}}, {"lineComment", "#"},
    };

    QTest::newRow("full case folding of a ligature") << sampleWithKey("name", QStringLiteral("O\uFB03ce Script"))
        << QJsonObject{
        {"name", QStringLiteral("O\uFB03ce Script")}, {"id", "custom:office script"}, {"grammar", "custom"},
        {"extensions", QJsonArray{"exampledsl"}}, {"keywords", QJsonArray{"task"}}, {"lineComment", "#"},
    };

    QTest::newRow("capital I with dot above folds to i and the dot")
        << sampleWithKey("name", QStringLiteral("\u0130stanbul")) << QJsonObject{
        {"name", QStringLiteral("\u0130stanbul")}, {"id", QStringLiteral("custom:i\u0307stanbul")}, {"grammar", "custom"},
        {"extensions", QJsonArray{"exampledsl"}}, {"keywords", QJsonArray{"task"}}, {"lineComment", "#"},
    };

    // A definition using every optional key, written as raw text with a line break between
    // members, shows that the record keeps them all unchanged.
    QTest::newRow("every optional key") << QByteArray(R"({"name":"Ledger","extensions":["ldg"],"filenames":["LEDGER"],
        "keywords":["account","balance"],"completions":["assets"],"lineComment":";","blockCommentStart":"comment",
        "blockCommentEnd":"end comment","caseInsensitive":true})") << QJsonObject{
        {"name", "Ledger"}, {"id", "custom:ledger"}, {"grammar", "custom"}, {"extensions", QJsonArray{"ldg"}},
        {"filenames", QJsonArray{"LEDGER"}}, {"keywords", QJsonArray{"account", "balance"}},
        {"completions", QJsonArray{"assets"}}, {"lineComment", ";"}, {"blockCommentStart", "comment"},
        {"blockCommentEnd", "end comment"}, {"caseInsensitive", true},
    };
}

void LanguagesTest::acceptedRecord()
{
    QFETCH(QByteArray, definition);
    QFETCH(QJsonObject, expected);
    QCOMPARE(validateDefinition(definition), expected);
    // Validation must not store anything: the setting stays empty after an accepted definition.
    QVERIFY(loadCustomLanguages().isEmpty());
}

// Every row must yield an empty object. The inputs cover empty input, text that is not one JSON
// object, malformed or mixed encodings, very deep nesting (200,000 arrays, 50,000 objects), a
// 5,000,000-byte document past the size cap, and a name made only of Unicode blanks.
void LanguagesTest::badInput_data()
{
    QTest::addColumn<QByteArray>("input");

    const QByteArray sample = toBytes(sampleDefinition());
    QTest::newRow("nothing") << QByteArray();
    QTest::newRow("plain text") << QByteArray("name = Example DSL\nextensions = exampledsl\n");
    QTest::newRow("truncated") << sample.left(sample.size() - 1);
    QTest::newRow("trailing garbage") << sample + "}";
    QTest::newRow("two documents") << sample + sample;
    QTest::newRow("array") << QByteArray("[" + sample + "]");
    QTest::newRow("number") << QByteArray("42");
    QTest::newRow("string") << QByteArray("\"Example DSL\"");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("boolean") << QByteArray("true");
    QTest::newRow("nested garbage") << QByteArray(R"({"name":{"name":"Example DSL"},"extensions":[[[]]],"keywords":{"0":"task"}})");
    QTest::newRow("deeply nested arrays") << QByteArray(200000, '[') + QByteArray(200000, ']');
    QTest::newRow("deeply nested objects") << QByteArray(R"({"name":)").repeated(50000) + "1" + QByteArray(50000, '}');
    QTest::newRow("enormous") << QByteArray(R"({"name":"Big","extensions":[],"keywords":[")") + QByteArray(5000000, 'k') + "\"]}";
    QTest::newRow("invalid UTF-8") << QByteArray("{\"name\":\"Ex\xff\xfe\",\"extensions\":[],\"keywords\":[]}");
    QTest::newRow("overlong UTF-8") << QByteArray("{\"name\":\"Ex\xc0\xaf\",\"extensions\":[],\"keywords\":[]}");
    QTest::newRow("UTF-8 encoded surrogate") << QByteArray("{\"name\":\"Ex\xed\xa0\x80\",\"extensions\":[],\"keywords\":[]}");
    // Reinterprets the QString's UTF-16 buffer as bytes, giving the sample in host-order UTF-16 at
    // twice its byte length.
    QTest::newRow("UTF-16 text") << QByteArray(reinterpret_cast<const char *>(QString::fromLatin1(sample).utf16()), sample.size() * 2);
    QTest::newRow("name only blank Unicode") << QByteArray(R"({"name":"\u3000\u00a0\u2003","extensions":[],"keywords":[]})");
}

void LanguagesTest::badInput()
{
    QFETCH(QByteArray, input);
    QCOMPARE(validateDefinition(input), QJsonObject());
}

// Unusual code points are accepted as long as the length and line-break rules hold. Length is
// counted in UTF-16 units. For example, 40 pairs of "e" plus a combining mark make 80 units and
// pass, while 41 pairs make 82 and fail. Likewise 40 surrogate pairs pass and 41 fail. Only
// escaped LF or CR is rejected; U+2028 is not.
void LanguagesTest::oddUnicode_data()
{
    QTest::addColumn<QByteArray>("definition");
    QTest::addColumn<bool>("valid");

    // Both builders splice already-escaped text into otherwise valid JSON, so the escape itself
    // reaches the parser.
    const auto withName = [](const QByteArray &escapedName) {
        return QByteArray(R"({"name":")") + escapedName + R"(","extensions":["odd"],"keywords":["x"]})";
    };
    const auto withKeyword = [](const QByteArray &escapedKeyword) {
        return QByteArray(R"({"name":"Odd","extensions":["odd"],"keywords":[")") + escapedKeyword + R"("]})";
    };

    QTest::newRow("lone high surrogate in name") << withName(R"(\ud800x)") << true;
    QTest::newRow("lone low surrogate in keyword") << withKeyword(R"(\udc00)") << true;
    QTest::newRow("U+FFFF name") << withName(R"(\uffff)") << true;
    QTest::newRow("right-to-left marks around name") << withName(R"(\u200fEx\u200f)") << true;
    QTest::newRow("NUL inside name") << withName(R"(a\u0000b)") << true;
    QTest::newRow("NUL keyword") << withKeyword(R"(\u0000)") << true;
    QTest::newRow("only a combining mark") << withName(R"(\u0301)") << true;
    QTest::newRow("line separator inside name") << withName(R"(Ex\u2028DSL)") << true;
    QTest::newRow("no-break space inside Plain text") << withName(R"(Plain\u00a0text)") << true;
    QTest::newRow("80 units of combining pairs") << withName(QByteArray(R"(e\u0301)").repeated(40)) << true;
    QTest::newRow("82 units of combining pairs") << withName(QByteArray(R"(e\u0301)").repeated(41)) << false;
    QTest::newRow("40 astral characters") << withName(QByteArray(R"(\ud834\udd1e)").repeated(40)) << true;
    QTest::newRow("41 astral characters") << withName(QByteArray(R"(\ud834\udd1e)").repeated(41)) << false;
    QTest::newRow("escaped LF in name") << withName(R"(Ex\u000aDSL)") << false;
    QTest::newRow("escaped CR in keyword") << withKeyword(R"(a\u000db)") << false;
}

void LanguagesTest::oddUnicode()
{
    QFETCH(QByteArray, definition);
    QFETCH(bool, valid);

    const QJsonObject record = validateDefinition(definition);
    QCOMPARE(!record.isEmpty(), valid);
    // For accepted rows the stored name must already be trimmed, and the id must be exactly the
    // prefix plus the name's case fold, whatever code points it holds.
    if (valid) {
        const QString name = nameOf(record);
        QCOMPARE(name, name.trimmed());
        QCOMPARE(record.value("id").toString(), QLatin1String(customIdPrefix) + name.toCaseFolded());
    }
}

// The example definition is checked both in the source tree and as copied next to the built
// program.
void LanguagesTest::shippedExample_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("source tree") << QStringLiteral(TARNWICK_SOURCE_DIR "/Examples/ExampleLanguage.json");
    QTest::newRow("beside the program") << QStringLiteral(TARNWICK_BINARY_DIR "/Examples/ExampleLanguage.json");
}

void LanguagesTest::shippedExample()
{
    QFETCH(QString, path);
    const QByteArray bytes = readFile(path);
    QVERIFY2(!bytes.isEmpty(), qPrintable(path));
    // The copy beside the program must be byte-identical to the source, so a stale copy fails.
    QCOMPARE(bytes, readFile(QStringLiteral(TARNWICK_SOURCE_DIR "/Examples/ExampleLanguage.json")));

    // The example must be accepted and must use every optional key, with non-empty keyword and
    // completion lists, so it shows each feature a user can copy.
    const QJsonObject record = validateDefinition(bytes);
    QVERIFY(!record.isEmpty());
    for (const char *key : {"lineComment", "blockCommentStart", "blockCommentEnd", "caseInsensitive", "filenames", "completions"})
        QVERIFY2(record.contains(QLatin1String(key)), key);
    QVERIFY(!record.value("keywords").toArray().isEmpty());
    QVERIFY(!record.value("completions").toArray().isEmpty());
}

// Lookup rows pair an id with the expected display name, where empty means no language is found.
// Matching is exact and case-sensitive. An id outside the custom prefix resolves only to a
// built-in. Among records sharing an id the first wins, and a custom id that names a built-in
// ("custom:python") matches nothing.
void LanguagesTest::lookups_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("built-in cpp") << "cpp" << "C++";
    QTest::newRow("built-in python") << "python" << "Python";
    QTest::newRow("custom named cpp") << "custom:cpp" << "cpp";
    QTest::newRow("custom, first of two with one id") << "custom:example dsl" << "Example DSL";
    QTest::newRow("prefix compared case-sensitively") << "Custom:cpp" << "";
    QTest::newRow("custom id not folded") << "custom:Example DSL" << "";
    QTest::newRow("custom id with trailing blank") << "custom:example dsl " << "";
    QTest::newRow("built-in id in capitals") << "CPP" << "";
    QTest::newRow("built-in id behind the prefix") << "custom:python" << "";
    QTest::newRow("bare prefix") << "custom:" << "";
    QTest::newRow("empty id") << "" << "";
}

void LanguagesTest::lookups()
{
    QFETCH(QString, id);
    QFETCH(QString, name);

    // A hand-edited setting: a custom record that pretends to be "cpp", two
    // records sharing an id, and one with an empty id.
    const QJsonArray custom = {
        QJsonObject{{"id", "cpp"}, {"name", "Fake C++"}, {"grammar", "custom"}},
        QJsonObject{{"id", "custom:cpp"}, {"name", "cpp"}, {"grammar", "custom"}},
        QJsonObject{{"id", "custom:example dsl"}, {"name", "Example DSL"}, {"grammar", "custom"}},
        QJsonObject{{"id", "custom:example dsl"}, {"name", "Shadow"}, {"grammar", "custom"}},
        QJsonObject{{"id", ""}, {"name", "Nameless"}, {"grammar", "custom"}},
    };
    // Stored as compact bytes, the same form storeCustomLanguage writes, as
    // storeReplacesSameIdAtEnd checks.
    storeCustomSetting(QJsonDocument(custom).toJson(QJsonDocument::Compact));

    const Language language = findLanguage(id);
    QCOMPARE(language.name(), name);
    // An empty result must mean no match, and a match must carry exactly the id asked for.
    QCOMPARE(language.isEmpty(), name.isEmpty());
    if (!language.isEmpty())
        QCOMPARE(language.id(), id);
}

// Each row is a setting value that holds no usable array: broken JSON, JSON of another kind, empty
// bytes, bad encoding, or a variant of another type. The "object" row claims the py extension,
// which detection would pick up if the object were accepted.
void LanguagesTest::corruptSetting_data()
{
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("not JSON") << QVariant(QByteArray("[{\"id\":\"custom:x\""));
    QTest::newRow("object") << QVariant(QByteArray(R"({"id":"custom:x","extensions":["py"]})"));
    QTest::newRow("number") << QVariant(QByteArray("17"));
    QTest::newRow("string") << QVariant(QByteArray("\"custom:x\""));
    QTest::newRow("null") << QVariant(QByteArray("null"));
    QTest::newRow("empty") << QVariant(QByteArray());
    QTest::newRow("invalid UTF-8") << QVariant(QByteArray("[{\"id\":\"custom:\xff\"}]"));
    QTest::newRow("an integer setting") << QVariant(7);
    QTest::newRow("a list setting") << QVariant(QStringList{"custom:x"});
}

void LanguagesTest::corruptSetting()
{
    QFETCH(QVariant, stored);
    storeCustomSetting(stored);

    // A corrupt setting must read as no custom languages, leaving the built-in list, lookups and
    // extension detection as if nothing were stored.
    QCOMPARE(loadCustomLanguages(), QJsonArray());
    QCOMPARE(allLanguages(), languagesOf(builtInLanguages()));
    QVERIFY(findLanguage("custom:x").isEmpty());
    QCOMPARE(detectLanguage("x.py", QString()), QStringLiteral("python"));
}

void LanguagesTest::settingWrittenAsText()
{
    const QJsonObject record = validateDefinition(toBytes(sampleDefinition()));
    // Stores indented JSON as a QString rather than bytes, as a hand-edited settings file might,
    // and expects the same record to load.
    storeCustomSetting(QString::fromUtf8(QJsonDocument(QJsonArray{record}).toJson(QJsonDocument::Indented)));

    QCOMPARE(loadCustomLanguages(), QJsonArray{record});
    QCOMPARE(findLanguage("custom:example dsl"), Language(record));
}

void LanguagesTest::allLanguagesPutsCustomFirst()
{
    // The names sort the opposite way to the order they are stored, so the check shows storage
    // order is kept, not alphabetical order.
    const QJsonObject first = validateDefinition(sampleWithKey("name", "Zebra"));
    const QJsonObject second = validateDefinition(sampleWithKey("name", "Aardvark"));
    storeCustomLanguage(first);
    storeCustomLanguage(second);

    QJsonArray expected = {first, second};
    // Built-ins follow all custom records, in their own order.
    for (const QJsonValue &record : builtInLanguages())
        expected.append(record);
    QCOMPARE(allLanguages(), languagesOf(expected));
}

// Each row stores two names that fold to the same id; the second store must replace the first.
void LanguagesTest::storeReplacesSameIdAtEnd_data()
{
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("secondName");
    QTest::addColumn<QString>("id");

    QTest::newRow("names differing in case") << "Example DSL" << "example dsl" << "custom:example dsl";
    QTest::newRow("double s, then sharp s") << "STRASSE" << QStringLiteral("Straße") << "custom:strasse";
    QTest::newRow("letters, then a ligature") << "OFFICE SCRIPT" << QStringLiteral("O\uFB03ce Script")
                                             << "custom:office script";
}

void LanguagesTest::storeReplacesSameIdAtEnd()
{
    QFETCH(QString, firstName);
    QFETCH(QString, secondName);
    QFETCH(QString, id);

    const QJsonObject original = validateDefinition(sampleWithKey("name", firstName));
    const QJsonObject other = validateDefinition(sampleWithKey("name", "Other"));
    // The replacement also changes keywords, so the comparison proves the whole record was
    // replaced, not just the name.
    const QJsonObject renamed = validateDefinition(sampleWith([&](QJsonObject &d) {
        d.insert("name", secondName);
        d.insert("keywords", QJsonArray{"job"});
    }));
    QCOMPARE(original.value("id").toString(), id);
    QCOMPARE(renamed.value("id").toString(), id);

    storeCustomLanguage(original);
    storeCustomLanguage(other);
    storeCustomLanguage(renamed);

    // "Other" was stored between the two, yet the replacement ends up last: a store removes the
    // record with the same id and appends the new one.
    QCOMPARE(loadCustomLanguages(), (QJsonArray{other, renamed}));
    QCOMPARE(findLanguage(id).name(), secondName);

    const QVariant stored = appSettings().value(QStringLiteral("customLanguages"));
    // The store writes the setting as a QByteArray of compact JSON, not as a string.
    QCOMPARE(stored.typeId(), QMetaType::QByteArray);
    QCOMPARE(stored.toByteArray(), QJsonDocument(QJsonArray{other, renamed}).toJson(QJsonDocument::Compact));
}

void LanguagesTest::storeOverwritesCorruptSetting()
{
    // Planting unparsable text first shows that a store treats a corrupt setting as empty and
    // overwrites it instead of failing.
    storeCustomSetting(QByteArray("[{\"id\": oops"));
    const QJsonObject record = validateDefinition(toBytes(sampleDefinition()));
    storeCustomLanguage(record);
    QCOMPARE(loadCustomLanguages(), QJsonArray{record});
}

TARNWICK_TEST_MAIN(LanguagesTest)
#include "tst_languages.moc"
