/*
 * Checks a custom-language lexer, customLexerSpans, against a reference that colours the same text
 * with one regular expression built from the definition. It compares them on fixed cases, on 4,000
 * seeded random definitions and texts, and on long keyword lists. For lists whose single pattern
 * cannot compile, the expected spans are written out by hand. Two tests check the rules the lexer
 * must share with the regular-expression engine, over every code point: caseless matching pairs
 * exactly the letters of equal simple case folding, and the lexer ends words exactly where
 * [\p{L}\p{N}_] does. The helpers parse definitions, build random inputs from a shared set of
 * pieces, and format span lists for failure messages.
 */
#include "TestSupport.h"

#include "References.h"
#include "languages/Languages.h"
#include "syntax/CustomLexer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>

namespace {

// Renders spans as space-separated start,length,kind triples; for example, a keyword at 0 of
// length 4 gives "0,4,keyword". An empty list gives an empty string.
QString describe(const QList<TokenSpan> &spans)
{
    QStringList parts;
    for (const TokenSpan &span : spans)
        parts.append(QStringLiteral("%1,%2,%3").arg(span.start).arg(span.length).arg(tokenKindName(span.kind)));
    return parts.join(QLatin1Char(' '));
}

// Where the two lists part, with the text around it, for a failure message.
QString firstDifference(const QString &text, const QList<TokenSpan> &actual, const QList<TokenSpan> &expected)
{
    // Counts the leading spans both lists share, so i stops at the first mismatch or at the end of
    // the shorter list.
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual.at(i) == expected.at(i))
        ++i;
    // Anchors the excerpt at the first differing expected span, or at the extra actual span when
    // expected ran out, or at 0 when the lists are equal. For example, at = 25 shows 30 units
    // starting at 15, with line breaks escaped so the message stays on one line.
    const int at = i < expected.size() ? expected.at(i).start : i < actual.size() ? actual.at(i).start : 0;
    return QStringLiteral("span %1: got %2, expected %3, near \"%4\"")
        .arg(i)
        .arg(describe(actual.mid(i, 1)), describe(expected.mid(i, 1)))
        .arg(text.mid(std::max(0, at - 10), 30).replace(QLatin1Char('\n'), QLatin1String("\\n")));
}

// One character as a string; QString::fromUcs4() would drop U+FEFF as a byte-order mark.
QString character(char32_t c)
{
    return QStringView(QChar::fromUcs4(c)).toString();
}

// A JSON parse failure gives a null document, whose object() is empty, so Language receives an
// empty object rather than failing here.
Language languageFrom(const QString &json)
{
    return Language(QJsonDocument::fromJson(json.toUtf8()).object());
}

// Pieces the generated definitions and texts are made of: letters whose case
// rules go beyond ASCII (the Kelvin sign, the long s, the three sigmas, the
// dotted and dotless i, a letter outside the Basic Multilingual Plane),
// letters, digits and underscores that make words, and characters that end them.
const QStringList pieces{
    QStringLiteral("a"),      QStringLiteral("b"),      QStringLiteral("A"),      QStringLiteral("B"),
    QStringLiteral("k"),      QStringLiteral("K"),      QStringLiteral("\u212A"), QStringLiteral("s"),
    QStringLiteral("S"),      QStringLiteral("\u017F"), QStringLiteral("\u00DF"), QStringLiteral("\u1E9E"),
    QStringLiteral("\u03C3"), QStringLiteral("\u03C2"), QStringLiteral("\u03A3"), QStringLiteral("\u00E9"),
    QStringLiteral("\u00C9"), QStringLiteral("i"),      QStringLiteral("I"),      QStringLiteral("\u0130"),
    QStringLiteral("\u0131"), QStringLiteral("_"),      QStringLiteral("1"),      QStringLiteral("\u0663"),
    QStringLiteral("\U00010400"), QStringLiteral("\U00010428"), QStringLiteral("\U0001F600"),
    QStringLiteral("+"),      QStringLiteral("#"),      QStringLiteral("/"),      QStringLiteral("*"),
    QStringLiteral(" "),      QStringLiteral("."),      QStringLiteral("\t"),     QString(QChar(0)),
};
// Kept out of pieces so that only randomText's one-in-ten choice inserts them, and no keyword or
// marker built by randomWord ever contains a line break.
const QStringList lineBreaks{QStringLiteral("\n"), QStringLiteral("\r")};

QString randomWord(QRandomGenerator &random, int maximumPieces)
{
    QString word;
    // Draws between 1 and maximumPieces pieces, so a word is never empty. With 4, a word holds 1
    // to 4 pieces, and each piece may be a surrogate pair of two UTF-16 units.
    const int count = 1 + random.bounded(maximumPieces);
    for (int i = 0; i < count; ++i)
        word += pieces.at(random.bounded(int(pieces.size())));
    return word;
}

// A definition of a few short keywords, some of them prefixes of others or
// listed twice, and markers made of the same pieces.
QJsonObject randomDefinition(QRandomGenerator &random)
{
    QJsonArray keywords;
    // Draws up to seven keywords, possibly none.
    const int count = random.bounded(8);
    for (int i = 0; i < count; ++i) {
        QString word = randomWord(random, 4);
        // One time in three, once a keyword exists, the new one is built from an earlier keyword.
        // Either it extends that keyword with a fresh word, or, half of those times, it takes a
        // prefix 1 to its full length units long, which may equal it and so list it twice.
        if (!keywords.isEmpty() && random.bounded(3) == 0) {
            const QString other = keywords.at(random.bounded(int(keywords.size()))).toString();
            word = other + word;
            if (random.bounded(2)) {
                word = other.left(1 + random.bounded(int(other.size())));
                // A prefix that ends between the two units of a surrogate pair loses its last
                // unit. If the pair was the whole prefix, this leaves it empty.
                if (word.back().isHighSurrogate())
                    word.chop(1);
            }
        }
        keywords.append(word);
    }
    QJsonObject record{{QStringLiteral("keywords"), keywords}};
    if (random.bounded(2))
        record.insert(QStringLiteral("lineComment"), randomWord(random, 2));
    // The block start and end are inserted together, so a generated definition never has one
    // without the other.
    if (random.bounded(2)) {
        record.insert(QStringLiteral("blockCommentStart"), randomWord(random, 2));
        record.insert(QStringLiteral("blockCommentEnd"), randomWord(random, 2));
    }
    // caseInsensitive is only ever written as true; otherwise the key is left out.
    if (random.bounded(2))
        record.insert(QStringLiteral("caseInsensitive"), true);
    return record;
}

// A text made mostly of the definition's own keywords and markers, in any
// letter case, with other pieces and line breaks between them.
QString randomText(QRandomGenerator &random, const Language &language)
{
    QStringList words = language.keywords();
    // Markers the definition lacks come back empty, and removeAll drops them, so only real
    // keywords and markers are inserted into the text.
    words << language.lineComment() << language.blockCommentStart() << language.blockCommentEnd();
    words.removeAll(QString());
    QString text;
    const int count = random.bounded(40);
    for (int i = 0; i < count; ++i) {
        // This is a ten-way choice: 0 to 4 picks a known word, 5 to 8 a single piece, 9 a line
        // break. With no known words, choices below 5 fall through to a piece.
        const int choice = random.bounded(10);
        if (choice < 5 && !words.isEmpty()) {
            QString word = words.at(random.bounded(int(words.size())));
            // Keeps the word as defined half the time, and otherwise uses upper or lower case
            // equally. This exercises both case-sensitive and caseless definitions.
            text += random.bounded(2) ? word : random.bounded(2) ? word.toUpper() : word.toLower();
        } else if (choice < 9) {
            text += pieces.at(random.bounded(int(pieces.size())));
        } else {
            text += lineBreaks.at(random.bounded(int(lineBreaks.size())));
        }
    }
    return text;
}

// Distinct keywords of the given length made of letters only: a stem of "k"s
// ending in the number written in letters.
QStringList letterKeywords(int count, int length)
{
    QStringList words;
    for (int i = 0; i < count; ++i) {
        QString suffix;
        // Writes i in base 26 with a = 0, most significant letter first; the isEmpty test makes i
        // = 0 give "a". For example, i = 27 gives 27 % 26 = 1, "b", then n = 1, "b", so "bb",
        // padded to "kbb" for length 3. For i = 1999 the suffix is "cyx".
        for (int n = i; suffix.isEmpty() || n > 0; n /= 26)
            suffix.prepend(QChar(u'a' + n % 26));
        // Pads with k's on the left up to the requested length.
        words.append(QString(length - suffix.size(), QLatin1Char('k')) + suffix);
    }
    return words;
}

QByteArray definitionBytes(const QStringList &keywords, bool caseInsensitive)
{
    QJsonObject definition{{QStringLiteral("name"), QStringLiteral("Long List")},
                           {QStringLiteral("extensions"), QJsonArray()},
                           {QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)},
                           {QStringLiteral("lineComment"), QStringLiteral("#")},
                           {QStringLiteral("blockCommentStart"), QStringLiteral("/*")},
                           {QStringLiteral("blockCommentEnd"), QStringLiteral("*/")}};
    if (caseInsensitive)
        definition.insert(QStringLiteral("caseInsensitive"), true);
    return QJsonDocument(definition).toJson(QJsonDocument::Compact);
}

} // namespace

// Each private slot is a QtTest test, and a slot ending in _data supplies rows to the slot of the
// same name.
class CustomLexerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void agreesWithSinglePattern_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<QString>("text");

        // Shared by the first row and the unterminated-comment row.
        const QString blocks = QStringLiteral(R"({"keywords":["task"],"blockCommentStart":"/*","blockCommentEnd":"*/"})");
        QTest::newRow("comments win over keywords") << blocks << "task /* task */ task";
        QTest::newRow("keyword holding a comment marker")
            << R"({"keywords":["a#b","a"],"lineComment":"#"})" << "a#b a#c a #b";
        QTest::newRow("keyword holding a block start")
            << R"({"keywords":["a/*b"],"blockCommentStart":"/*","blockCommentEnd":"*/"})" << "a/*b a/*b */ x";
        QTest::newRow("earlier keyword wins where both match")
            << R"({"keywords":["c","c++"]})" << "c++ c+ c";
        QTest::newRow("keywords of punctuation")
            << R"({"keywords":["+","++","+++"]})" << "+++++ a+ +a ++";
        QTest::newRow("block comment without an end marker")
            << R"({"keywords":["x"],"blockCommentStart":"<"})" << "x<x<<x";
        QTest::newRow("same start and end marker")
            << R"({"keywords":[],"blockCommentStart":"|","blockCommentEnd":"|"})" << "a|b|c|d";
        QTest::newRow("unterminated block comment") << blocks << "task /* task";
        QTest::newRow("Kelvin sign and long s without case")
            << R"({"keywords":["kiss"]})" << QStringLiteral("kiss KISS \u212Ai\u017F\u017F");
        QTest::newRow("Kelvin sign and long s ignoring case")
            << R"({"keywords":["kiss"],"caseInsensitive":true})" << QStringLiteral("kiss KISS \u212Ai\u017F\u017F");
        QTest::newRow("sigmas ignoring case")
            << R"({"keywords":["σς"],"caseInsensitive":true})" << QStringLiteral("ΣΣ σσ ςς");
        QTest::newRow("dotted and dotless i ignoring case")
            << R"({"keywords":["if"],"caseInsensitive":true})" << QStringLiteral("if IF \u0130F \u0131f");
        QTest::newRow("sharp s ignoring case")
            << R"({"keywords":["ß"],"caseInsensitive":true})" << QStringLiteral("ß \u1E9E ss SS");
        QTest::newRow("letters outside the Basic Multilingual Plane ignoring case")
            << R"({"keywords":["𐐀x"],"lineComment":"𐐨","caseInsensitive":true})"
            << QStringLiteral("\U00010428X \U00010400x \U00010400 note\n\U00010428x\U00010400x");
        QTest::newRow("word characters outside the Basic Multilingual Plane")
            << R"({"keywords":["x"]})" << QStringLiteral("\U00010400x x\U00010400 \U0001F600x\U0001F600");
        QTest::newRow("marker in capitals ignoring case")
            << R"({"keywords":[],"lineComment":"REM","blockCommentStart":"<A","blockCommentEnd":"B>","caseInsensitive":true})"
            << "rem x\n<a comment b> x";
        QTest::newRow("null character") << QStringLiteral("{\"keywords\":[\"a\\u0000\"],\"lineComment\":\"\\u0000\"}")
                                        << QStringLiteral("a%1 b%1c").arg(QChar(0));
        // Ends in a lone high surrogate, U+D800, with no low surrogate after it.
        QTest::newRow("text that is not whole UTF-16")
            << R"({"keywords":["task"],"lineComment":"#"})" << QStringLiteral("task # x ") + QChar(0xD800);
    }

    void agreesWithSinglePattern()
    {
        QFETCH(QString, definition);
        QFETCH(QString, text);

        const Language language = languageFrom(definition);
        const QRegularExpression pattern = Reference::customLanguagePattern(language);
        // The expected spans are only meaningful when the reference pattern built from this
        // Language compiled, so validity is checked first.
        QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));
        const QList<TokenSpan> expected = Reference::customLanguageSpans(text, pattern);
        const QList<TokenSpan> actual = customLexerSpans(text, language);
        QVERIFY2(actual == expected, qPrintable(firstDifference(text, actual, expected)));
    }

    void agreesWithSinglePatternOnGeneratedInput()
    {
        // The fixed seed 13 makes every run draw the same 4,000 definitions and texts, so a
        // failure reproduces.
        QRandomGenerator random(13);
        for (int run = 0; run < 4000; ++run) {
            const QJsonObject record = randomDefinition(random);
            const Language language(record);
            const QString text = randomText(random, language);
            const QRegularExpression pattern = Reference::customLanguagePattern(language);
            // Validity is checked only for a non-empty pattern; an empty one is still passed to
            // the reference for its spans.
            if (!pattern.pattern().isEmpty())
                QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));
            const QList<TokenSpan> expected = Reference::customLanguageSpans(text, pattern);
            const QList<TokenSpan> actual = customLexerSpans(text, language);
            // The failure message starts with the definition as compact JSON, followed by the
            // first differing span.
            QVERIFY2(actual == expected, qPrintable(QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact))
                                                    + QLatin1Char(' ') + firstDifference(text, actual, expected)));
        }
    }

    // Long lists that the single pattern still fits, over longer texts.
    void agreesWithSinglePatternOnLongLists_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("caseInsensitive");

        QTest::newRow("300 keywords of 100 characters") << 300 << 100 << false;
        QTest::newRow("1,000 keywords of 16 characters, ignoring case") << 1000 << 16 << true;
        QTest::newRow("2,000 keywords of 3 characters") << 2000 << 3 << false;
    }

    void agreesWithSinglePatternOnLongLists()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(bool, caseInsensitive);

        const QStringList keywords = letterKeywords(count, length);
        // The definition goes through validateDefinition, and an empty result is treated as
        // refusal, so the list must be one validation accepts.
        const Language language(validateDefinition(definitionBytes(keywords, caseInsensitive)));
        QVERIFY(!language.isEmpty());
        const QRegularExpression pattern = Reference::customLanguagePattern(language);
        QVERIFY2(pattern.isValid(), qPrintable(pattern.errorString()));

        // Seeding with the count gives each row its own repeatable text.
        QRandomGenerator random(count);
        QString text;
        // Appends keyword variants until the text holds at least 200,000 units. Each variant is
        // equally likely to be one unit short, in capitals, followed by x, inside a line comment,
        // inside a block comment, or unchanged. Each is followed by one random piece.
        while (text.size() < 200000) {
            const QString &word = keywords.at(random.bounded(int(keywords.size())));
            switch (random.bounded(6)) {
            case 0: text += word.chopped(1); break;
            case 1: text += word.toUpper(); break;
            case 2: text += word + QLatin1Char('x'); break;
            case 3: text += QStringLiteral("# ") + word + QLatin1Char('\n'); break;
            case 4: text += QStringLiteral("/* ") + word + QStringLiteral(" */"); break;
            default: text += word;
            }
            text += pieces.at(random.bounded(int(pieces.size())));
        }
        const QList<TokenSpan> expected = Reference::customLanguageSpans(text, pattern);
        // Guards that the text produced real work for the comparison: more than 500 expected
        // spans.
        QVERIFY(expected.size() > 500);
        const QList<TokenSpan> actual = customLexerSpans(text, language);
        QVERIFY2(actual == expected, qPrintable(firstDifference(text, actual, expected)));
    }

    // Lists that validation accepts but that make a pattern too large for
    // the engine: comments and keywords are coloured all the same.
    void longListsTheSinglePatternCannotHold_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("caseInsensitive");

        QTest::newRow("324 keywords of 100 characters, ignoring case") << 324 << 100 << true;
        QTest::newRow("1,925 keywords of 16 characters") << 1925 << 16 << false;
        QTest::newRow("2,000 keywords of 100 characters") << 2000 << 100 << false;
        QTest::newRow("2,000 keywords of 100 characters, ignoring case") << 2000 << 100 << true;
    }

    void longListsTheSinglePatternCannotHold()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(bool, caseInsensitive);

        const QStringList keywords = letterKeywords(count, length);
        const Language language(validateDefinition(definitionBytes(keywords, caseInsensitive)));
        QVERIFY(!language.isEmpty());
        // For these lists the reference pattern must fail to compile, so the expected spans are
        // written out below instead of taken from it.
        QVERIFY(!Reference::customLanguagePattern(language).isValid());

        const QString &first = keywords.first();
        const QString &last = keywords.last();
        // The text is: first, then x, then last (in capitals when ignoring case), then last
        // followed by y, then a line comment holding first, then a block comment holding last.
        const QString text = first + QStringLiteral(" x ") + (caseInsensitive ? last.toUpper() : last)
                             + QStringLiteral(" ") + last + QStringLiteral("y # ") + first + QStringLiteral("\n/* ")
                             + last + QStringLiteral(" */");
        const int l = length;
        // With l = 100: a keyword at 0 of length 100, and the second keyword at 103 of length 100.
        // "lasty" is not a whole word, so it gives no span. # starts at 306, so that comment runs
        // 102 units and stops before the line break. The block comment starts at 409 and runs 106
        // units.
        const QString expected = QStringLiteral("0,%1,keyword %2,%1,keyword %3,%4,comment %5,%6,comment")
                                     .arg(l)
                                     .arg(l + 3)
                                     .arg(3 * l + 6)
                                     .arg(l + 2)
                                     .arg(4 * l + 9)
                                     .arg(l + 6);
        QCOMPARE(describe(customLexerSpans(text, language)), expected);
    }

    // Caseless matching is the engine's: letters of equal simple case
    // folding match each other, and nothing else does.
    void caseRulesAreTheEngines()
    {
        QHash<char32_t, QList<char32_t>> classes;
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            // Groups every non-surrogate code point under its simple case folding. At this point a
            // class holds only the letters that fold to the key, not the key itself.
            const char32_t folded = QChar::toCaseFolded(c);
            // Folding must never move a letter into or out of the Basic Multilingual Plane, so a
            // folded letter keeps its UTF-16 length.
            QCOMPARE(QChar::requiresSurrogates(folded), QChar::requiresSurrogates(c));
            if (folded != c)
                classes[folded].append(c);
        }
        QString cased;
        QSet<char32_t> casedSet;
        for (auto entry = classes.begin(); entry != classes.end(); ++entry) {
            // Adds the key, completing each class. For example, under k the class becomes K, the
            // Kelvin sign, and k.
            entry->append(entry.key());
            // cased joins every class into one string, the text each letter is searched in below.
            for (const char32_t c : std::as_const(*entry)) {
                cased += character(c);
                casedSet.insert(c);
            }
        }
        for (const char32_t c : std::as_const(casedSet)) {
            const QString letter = character(c);
            // Escaping makes characters such as . or * match only themselves.
            const QRegularExpression caseless(QRegularExpression::escape(letter), QRegularExpression::CaseInsensitiveOption);
            QSet<char32_t> matched;
            QRegularExpressionMatchIterator matches = caseless.globalMatch(cased);
            while (matches.hasNext())
                matched.insert(matches.next().captured().toUcs4().constFirst());
            const QList<char32_t> same = classes.value(QChar::toCaseFolded(c));
            // A letter must match exactly the letters of its own class; the failure message names
            // the letter in hex.
            QVERIFY2(matched == QSet<char32_t>(same.cbegin(), same.cend()), qPrintable(QString::number(c, 16)));
        }

        // No letter outside those classes matches one inside them.
        QString pattern = QStringLiteral("[");
        // Puts every cased letter into one caseless character class.
        for (const char32_t c : std::as_const(casedSet))
            pattern += QRegularExpression::escape(character(c));
        pattern += QLatin1Char(']');
        QString others;
        // others holds every non-surrogate code point outside the classes.
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (!QChar::isSurrogate(c) && !casedSet.contains(c))
                others += character(c);
        }
        const QRegularExpression anyCased(pattern, QRegularExpression::CaseInsensitiveOption);
        QVERIFY(!anyCased.match(others).hasMatch());
        // Proves the pattern compiled, since an invalid pattern would also report no match above.
        QVERIFY(anyCased.match(others).isValid());
    }

    // Word characters are those of the engine's [\p{L}\p{N}_]: a keyword
    // between two of the same character is a whole word exactly when that
    // character is none.
    void wordCharactersAreTheEngines()
    {
        QString text;
        QList<char32_t> characters;
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            if (QChar::isSurrogate(c))
                continue;
            characters.append(c);
            const QString around = character(c);
            // Each line is c, x, c and a line break, so x is flanked by the same character on both
            // sides. A line is 4 units long, or 6 when c needs a surrogate pair.
            text += around + QLatin1Char('x') + around + QLatin1Char('\n');
        }
        // A single keyword x and no comment markers, so every span reported marks an x taken as a
        // whole word.
        const Language language(QJsonObject{{QStringLiteral("keywords"), QJsonArray{QStringLiteral("x")}}});
        const QList<TokenSpan> spans = customLexerSpans(text, language);
        QSet<int> keywordStarts;
        for (const TokenSpan &span : spans)
            keywordStarts.insert(span.start);

        // The starts of this class's matches mark where a word character begins in the text.
        const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}_]"));
        QSet<int> wordStarts;
        QRegularExpressionMatchIterator matches = word.globalMatch(text);
        while (matches.hasNext())
            wordStarts.insert(int(matches.next().capturedStart()));

        int position = 0;
        // Walks the lines in step with the text: c starts at position and x at position + width.
        // For example, c = a at 0 gives "axa\n"; a is a word character, so no keyword may start at
        // 1. A space instead gives a keyword at 1. The next line starts at 4.
        for (const char32_t c : std::as_const(characters)) {
            const bool isWord = wordStarts.contains(position);
            const int width = QChar::requiresSurrogates(c) ? 2 : 1;
            QVERIFY2(keywordStarts.contains(position + width) == !isWord, qPrintable(QString::number(c, 16)));
            position += 2 * width + 2;
        }
    }
};

TARNWICK_TEST_MAIN(CustomLexerTest)

#include "tst_customlexer.moc"
