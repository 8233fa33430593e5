/*
 * Tests PieceText, a string kept as pieces that are replaced in place, and DocumentMirror, which
 * keeps a PieceText equal to a QTextDocument's text as the document is edited. PieceText is
 * checked against QString's own replace, for the piece count and sharing of the loaded buffer
 * while typing, and for a copy that must not change while the original is edited on another
 * thread. DocumentMirror is checked after single edits of each kind, after seeded random sequences
 * in a highlighted editor, on a bare document, and when loading. Every comparison uses
 * documentText, which renders block separators as LF, as the reference.
 */
#include "TestSupport.h"

#include "syntax/DocumentMirror.h"
#include "syntax/PieceText.h"
#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "syntax/Syntax.h"

#include <QClipboard>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Where two texts first differ, with some of each around it, for a failure
// message; empty when they are equal.
QString firstDifference(const QString &actual, const QString &expected)
{
    if (actual == expected)
        return {};
    // Length of the common prefix; for texts differing first at index 30 the message shows 24
    // characters of each starting at 18.
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual.at(at) == expected.at(at))
        ++at;
    const auto around = [at](const QString &text) {
        // Newlines are escaped so the failure message stays on one line.
        return QString(text.mid(qMax<qsizetype>(0, at - 12), 24)).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    };
    return QStringLiteral("at %1 of %2/%3: \"%4\" where the document has \"%5\"")
        .arg(at)
        .arg(actual.size())
        .arg(expected.size())
        .arg(around(actual), around(expected));
}

// The reference: the document's raw text with LF for each block separator.
// The document never holds LF itself, so nothing else can compare equal.
QString documentTextOf(const Editor &editor)
{
    return documentText(editor.document());
}

void select(Editor *editor, int from, int to)
{
    // The anchor goes to from and the position to to, so from greater than to gives a backward
    // selection.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

void placeCursor(Editor *editor, int position)
{
    select(editor, position, position);
}

int lengthOf(const Editor *editor)
{
    // characterCount includes the separator after the last block, so "ab" counts 3 and its length
    // here is 2, the last valid cursor position.
    return editor->document()->characterCount() - 1;
}

// Several edits as one undo step at places far apart, as Replace All makes
// them: the document reports one change from the first to the last.
void compoundEdit(Editor *editor, const QList<std::pair<int, QString>> &replacements)
{
    QTextCursor cursor(editor->document());
    cursor.beginEditBlock();
    for (const auto &[position, text] : replacements) {
        // Clamped to the length, so a position past the end inserts there instead of failing.
        cursor.setPosition(qMin(position, lengthOf(editor)));
        // Selects the character at the position, so each replacement replaces one character, or
        // none at the very end.
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
}

// Several lines with indentation, an empty line, a tab and non-ASCII characters, one of which
// takes two UTF-16 units, so positions and characters do not line up.
const QString manyLines = QStringLiteral("alpha();\n    beta = 1;\n\n\tgamma 😀 é\n}\n");

// Whether the string's characters lie inside the buffer of another: a piece
// that shares the text it was loaded with rather than a copy of it.
bool liesInside(QStringView piece, const QString &buffer)
{
    // Compares addresses only: true when the view's whole range lies in the buffer's storage.
    return piece.data() >= buffer.constData() && piece.data() + piece.size() <= buffer.constData() + buffer.size();
}

} // namespace

class DocumentMirrorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears settings before every test, so the editors built here start from defaults.
    void init() { TestEnvironment::clearSettings(); }

    void pieceTextReplaces_data();
    void pieceTextReplaces();
    void pieceTextMatchesAStringThroughRandomEdits();
    void typingKeepsFewPiecesAndCopiesNothingLong();
    void aCopyStaysAsItWasOnAnotherThread();

    void followsEachKindOfEdit_data();
    void followsEachKindOfEdit();
    void matchesTheDocumentThroughRandomEdits_data();
    void matchesTheDocumentThroughRandomEdits();
    void followsADocumentOfItsOwn();
    void loadSharesTheText();
    void loadReadsBackATextTheDocumentChanged();
};

// Each step "position,removed,text" replaces as QString::replace would,
// with positions past the end taken as the end.
void DocumentMirrorTest::pieceTextReplaces_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    // Rows are worked by hand; "remove across pieces" goes "abcdef", then "ab123cdef", then
    // "ab12__3cdef", and removing four from 1 gives "a_3cdef".
    QTest::newRow("insert inside") << "abcdef" << QStringList{"3,0,XY"} << "abcXYdef";
    QTest::newRow("insert at the start and the end") << "abc" << QStringList{"0,0,<", "4,0,>"} << "<abc>";
    QTest::newRow("remove across pieces") << "abcdef" << QStringList{"2,0,123", "4,0,__", "1,4,"} << "a_3cdef";
    QTest::newRow("replace what was inserted") << "abc" << QStringList{"1,0,xyz", "2,1,Y"} << "axYzbc";
    QTest::newRow("remove everything") << "abc" << QStringList{"1,0,x", "0,4,"} << "";
    // Inserting at 10 appends "Z" to make "abcZ"; removing 99 from 2 clips at the end to leave
    // "ab".
    QTest::newRow("past the end") << "abc" << QStringList{"10,0,Z", "2,99,"} << "ab";
    QTest::newRow("from empty") << "" << QStringList{"0,0,one", "3,0,two", "0,3,"} << "two";
}

void DocumentMirrorTest::pieceTextReplaces()
{
    QFETCH(QString, start);
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    PieceText text(start);
    for (const QString &step : std::as_const(steps)) {
        const QStringList fields = step.split(QLatin1Char(','));
        // Each step is parsed as position, count removed and text inserted.
        text.replace(fields[0].toInt(), fields[1].toInt(), fields[2]);
    }
    QCOMPARE(text.toString(), expected);
    QCOMPARE(text.size(), expected.size());
    // Asks for one character past the end, so mid must clip as QString::mid does.
    QCOMPARE(text.mid(1, expected.size()), expected.mid(1));
    for (qsizetype i = 0; i < expected.size(); ++i)
        QCOMPARE(text.at(i), expected.at(i));
}

// Random replacements of every length, short ones among long pieces and
// long ones beside short pieces, against the same on a QString.
void DocumentMirrorTest::pieceTextMatchesAStringThroughRandomEdits()
{
    // A fixed seed, so a failure repeats with the same edits.
    QRandomGenerator random(20250301);
    QString expected;
    // Starts longer than three short pieces, so the loaded text lies in long pieces from the first
    // step.
    for (int i = 0; expected.size() < 3 * PieceText::shortPiece; ++i)
        expected += QStringLiteral("line %1 of the start\n").arg(i);
    PieceText text(expected);

    for (int step = 0; step < 3000; ++step) {
        // Up to nine positions past the end, which PieceText must take as the end.
        const qsizetype position = random.bounded(int(expected.size()) + 10);
        // One removal in eight and one addition in ten spans up to twice a short piece; the rest
        // are a few characters.
        const qsizetype removed = random.bounded(8) == 0 ? random.bounded(2 * PieceText::shortPiece) : random.bounded(6);
        const qsizetype addedLength =
            random.bounded(10) == 0 ? random.bounded(2 * PieceText::shortPiece) : random.bounded(4);
        const QString added(addedLength, QChar(u'a' + step % 26));

        text.replace(position, removed, added);
        // The QString side clamps position and count by hand, matching how PieceText treats values
        // past the end.
        const qsizetype at = qMin(position, expected.size());
        expected.replace(at, qMin(removed, expected.size() - at), added);
        QCOMPARE(text.size(), expected.size());
        // The whole text is compared every fifty steps or while it is short; size is checked every
        // step.
        if (step % 50 == 0 || expected.size() < 100) {
            QCOMPARE(text.toString(), expected);
            const qsizetype from = random.bounded(int(expected.size()) + 1);
            QCOMPARE(text.mid(from, 100), expected.mid(from, 100));
        }
    }
    QCOMPARE(text.toString(), expected);
}

// A keystroke splits the long piece it lands in and adds to a short one:
// the long text is never copied, and the pieces stay few however much is
// typed and deleted at one place.
void DocumentMirrorTest::typingKeepsFewPiecesAndCopiesNothingLong()
{
    const QString loaded(4 * PieceText::shortPiece, QLatin1Char('x'));
    PieceText text(loaded);
    QString expected = loaded;
    // Typing starts in the middle of the loaded text, splitting its one long piece in two.
    qsizetype cursor = loaded.size() / 2;
    constexpr int keystrokes = 5 * PieceText::shortPiece;
    for (int i = 0; i < keystrokes; ++i) {
        // Every seventh keystroke is a Backspace that removes the character before the cursor.
        if (i % 7 == 6) {
            text.replace(--cursor, 1, {});
            expected.remove(cursor, 1);
        } else {
            const QString typed(QChar(u'a' + i % 26));
            text.replace(cursor, 0, typed);
            expected.insert(cursor++, typed);
        }
    }
    QCOMPARE(text.toString(), expected);
    // Two halves of the loaded text, one piece per shortPiece characters typed, plus one: with
    // five times shortPiece keystrokes the bound is 2 + 5 + 1 = 8.
    QVERIFY2(text.pieceCount() <= 2 + keystrokes / PieceText::shortPiece + 1, qPrintable(QString::number(text.pieceCount())));
    // The first and last pieces still point into the loaded string, so it was never copied.
    QVERIFY(liesInside(text.piece(0), loaded));
    QVERIFY(liesInside(text.piece(text.pieceCount() - 1), loaded));
}

// The copy a writer thread reads while the original goes on changing, and
// short pieces shared by both grow: the copy reads the text it was taken
// with throughout.
void DocumentMirrorTest::aCopyStaysAsItWasOnAnotherThread()
{
    PieceText original(QString(100000, QLatin1Char('-')));
    // Fifty small insertions leave short pieces between long ones, and the copy below shares them.
    for (int i = 0; i < 50; ++i)
        original.replace(i * 1000, 0, QStringLiteral("abc"));
    const PieceText copy = original;
    const QString taken = copy.toString();

    std::atomic<bool> done = false;
    std::atomic<int> mismatches = 0;
    // The reader compares the whole copy and a slice of it, over and over, until the edits end;
    // mismatches are counted and checked after the join.
    std::thread reader([&] {
        while (!done) {
            if (copy.toString() != taken || copy.mid(500, 2000) != taken.mid(500, 2000))
                ++mismatches;
        }
    });
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i)
        original.replace(random.bounded(int(original.size()) + 1), random.bounded(3), QStringLiteral("typed"));
    done = true;
    reader.join();
    QCOMPARE(mismatches.load(), 0);
    QCOMPARE(copy.toString(), taken);
}

// One edit of each kind on a short text; the reports of some cover more
// than what changed.
void DocumentMirrorTest::followsEachKindOfEdit_data()
{
    QTest::addColumn<std::function<void(Editor *)>>("edit");

    // Wraps newRow so each edit reads as one name and one function.
    const auto row = [](const char *name, std::function<void(Editor *)> edit) { QTest::newRow(name) << edit; };
    row("type inside a line", [](Editor *editor) {
        placeCursor(editor, 3);
        typeAsUser(editor, QStringLiteral("xy"));
    });
    row("type at the start", [](Editor *editor) {
        placeCursor(editor, 0);
        typeAsUser(editor, QStringLiteral("// "));
    });
    row("type at the end", [](Editor *editor) {
        editor->moveCursor(QTextCursor::End);
        typeAsUser(editor, QStringLiteral("tail\nmore"));
    });
    row("Enter after an indented line", [](Editor *editor) {
        placeCursor(editor, 21);
        QTest::keyClick(editor, Qt::Key_Return);
    });
    row("Backspace joins two lines", [](Editor *editor) {
        placeCursor(editor, 9);
        QTest::keyClick(editor, Qt::Key_Backspace);
    });
    row("Delete the last line break", [](Editor *editor) {
        placeCursor(editor, lengthOf(editor) - 1);
        QTest::keyClick(editor, Qt::Key_Delete);
    });
    row("Backspace at the end", [](Editor *editor) {
        editor->moveCursor(QTextCursor::End);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Backspace);
    });
    row("selection typed over", [](Editor *editor) {
        select(editor, 2, 15);
        typeAsUser(editor, QStringLiteral("Z"));
    });
    row("everything typed over", [](Editor *editor) {
        editor->selectAll();
        typeAsUser(editor, QStringLiteral("new"));
    });
    row("paste of many lines", [](Editor *editor) {
        QGuiApplication::clipboard()->setText(manyLines + manyLines);
        select(editor, 5, 12);
        editor->paste();
    });
    row("cut across lines", [](Editor *editor) {
        select(editor, 4, 20);
        editor->cut();
    });
    row("undo of edits far apart", [](Editor *editor) {
        compoundEdit(editor, {{1, QStringLiteral("ONE")}, {lengthOf(editor) - 2, QStringLiteral("TWO\n")}});
        // The compound edit reports one change spanning from its first replacement to its last,
        // and its undo reports that span again.
        editor->undo();
    });
    row("undo and redo of typing", [](Editor *editor) {
        placeCursor(editor, 10);
        typeAsUser(editor, QStringLiteral("word\nnext"));
        editor->undo();
        editor->redo();
        // Three reports in a row over the same place after the typing: undo, redo and undo.
        editor->undo();
    });
    row("undo of a paste at the end", [](Editor *editor) {
        QGuiApplication::clipboard()->setText(manyLines);
        editor->moveCursor(QTextCursor::End);
        editor->paste();
        editor->undo();
    });
    // Replaces the whole text at once, as does the emptied row.
    row("whole text set", [](Editor *editor) { editor->setPlainText(manyLines); });
    row("emptied", [](Editor *editor) { editor->setPlainText(QString()); });
}

void DocumentMirrorTest::followsEachKindOfEdit()
{
    QFETCH(std::function<void(Editor *)>, edit);
    Editor editor;
    // Six lines, the last without a break, so edits at the end touch a block with no separator
    // after it.
    editor.setPlainText(QStringLiteral("int main()\n{\n    return 0;\n}\n\nlast line"));
    DocumentMirror mirror(editor.document());
    // Checked before the edit, so a later failure belongs to the edit alone.
    QCOMPARE(mirror.text().toString(), documentTextOf(editor));

    edit(&editor);
    const QString expected = documentTextOf(editor);
    // On failure the message shows where the mirror and the document first differ.
    QVERIFY2(mirror.text().toString() == expected, qPrintable(firstDifference(mirror.text().toString(), expected)));
}

void DocumentMirrorTest::matchesTheDocumentThroughRandomEdits_data()
{
    QTest::addColumn<quint32>("seed");
    // Eight seeds, each a separate row, so each failing sequence can be rerun by name.
    for (quint32 seed = 1; seed <= 8; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

// Random edits of every kind the editor makes, in a C++ document that the
// highlighter colours as it goes, as in a tab: the copy equals the
// document's text after every step.
void DocumentMirrorTest::matchesTheDocumentThroughRandomEdits()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Words include line breaks, a multi-line comment, a tab, a character taking two UTF-16 units,
    // and U+00A0 and U+2028, so edits are not only plain ASCII.
    const QStringList words = {QStringLiteral("x"), QStringLiteral("if (a) {"), QStringLiteral("}"), QStringLiteral("\n"),
                               QStringLiteral("é"), QStringLiteral("😀"), QStringLiteral("\t"), QStringLiteral("// note\n"),
                               QStringLiteral("\"s\""), QStringLiteral("\u00A0\u2028")};
    const auto word = [&] { return words.at(random.bounded(words.size())); };
    // Any position from 0 to the length, both ends included.
    const auto anywhere = [&](Editor *editor) { return int(random.bounded(lengthOf(editor) + 1)); };

    Editor editor;
    editor.setPlainText(manyLines + manyLines);
    // With a language set, the highlighter recolours blocks as text changes, so formatting changes
    // come between the text edits.
    editor.syntax->setLanguage(QStringLiteral("cpp"));
    DocumentMirror mirror(editor.document());

    // Only the last six entries go into a failure message, naming the steps that led to it.
    QStringList log;
    for (int step = 0; step < 300; ++step) {
        // Sixteen outcomes: typing and undo each take two, and the default branch takes the rest.
        switch (random.bounded(16)) {
        case 0:
        case 1:
            placeCursor(&editor, anywhere(&editor));
            log.append(QStringLiteral("type at %1").arg(editor.textCursor().position()));
            typeAsUser(&editor, word());
            break;
        case 2:
            log.append(QStringLiteral("Enter"));
            QTest::keyClick(&editor, Qt::Key_Return);
            break;
        case 3:
            log.append(QStringLiteral("Backspace"));
            QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        case 4:
            log.append(QStringLiteral("Delete"));
            QTest::keyClick(&editor, Qt::Key_Delete);
            break;
        case 5: {
            const int from = anywhere(&editor);
            const int to = anywhere(&editor);
            log.append(QStringLiteral("type over %1..%2").arg(from).arg(to));
            select(&editor, from, to);
            typeAsUser(&editor, word());
            break;
        }
        case 6:
            log.append(QStringLiteral("paste at %1").arg(editor.textCursor().position()));
            // Pasted at the current cursor, replacing any selection left by an earlier step.
            QGuiApplication::clipboard()->setText(random.bounded(2) ? manyLines : manyLines + word() + manyLines);
            editor.paste();
            break;
        case 7:
        case 8:
            log.append(QStringLiteral("undo"));
            editor.undo();
            break;
        case 9:
            log.append(QStringLiteral("redo"));
            editor.redo();
            break;
        case 10:
            log.append(QStringLiteral("type at 0"));
            placeCursor(&editor, 0);
            typeAsUser(&editor, word());
            break;
        case 11:
            log.append(QStringLiteral("at the end"));
            editor.moveCursor(QTextCursor::End);
            if (random.bounded(2))
                typeAsUser(&editor, word());
            else
                QTest::keyClick(&editor, Qt::Key_Backspace);
            break;
        case 12: {
            QList<std::pair<int, QString>> replacements;
            for (int i = int(random.bounded(1, 4)); i > 0; --i)
                replacements.append({anywhere(&editor), word()});
            // Sorted highest first, so each replacement leaves the positions of those still to
            // come unshifted.
            std::sort(replacements.begin(), replacements.end(),
                      [](const auto &a, const auto &b) { return a.first > b.first; });
            log.append(QStringLiteral("compound edit at %1").arg(replacements.first().first));
            compoundEdit(&editor, replacements);
            break;
        }
        case 13: {
            const int from = anywhere(&editor);
            log.append(QStringLiteral("cut from %1").arg(from));
            select(&editor, from, anywhere(&editor));
            editor.cut();
            break;
        }
        case 14:
            log.append(QStringLiteral("select all, Delete"));
            // Only one time in four does it select all and delete; the log entry is written either
            // way.
            if (random.bounded(4) == 0) {
                editor.selectAll();
                QTest::keyClick(&editor, Qt::Key_Delete);
            }
            break;
        default:
            // One time in six the whole text is set; otherwise pending events run, so queued
            // colouring lands and must leave the copy untouched.
            if (random.bounded(6) == 0) {
                log.append(QStringLiteral("whole text set"));
                editor.setPlainText(manyLines + word());
            } else {
                log.append(QStringLiteral("colours applied"));
                QCoreApplication::processEvents();
            }
        }
        // Compared after every step, so the first step that breaks the copy is the one reported.
        const QString expected = documentTextOf(editor);
        const QString actual = mirror.text().toString();
        if (actual != expected) {
            QFAIL(qPrintable(QStringLiteral("after step %1 (%2): %3")
                                 .arg(step)
                                 .arg(log.mid(qMax(0, log.size() - 6)).join(QStringLiteral(", ")),
                                      firstDifference(actual, expected))));
        }
    }
}

// A document outside an editor, without a layout until the copy follows
// it, and then given another layout, which reports the whole text as added
// while nothing changed.
void DocumentMirrorTest::followsADocumentOfItsOwn()
{
    QTextDocument document(QStringLiteral("first\nsecond"));
    // The mirror is made while the document has no layout and must still follow its edits.
    DocumentMirror mirror(&document);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\nthird"));
    cursor.setPosition(2);
    cursor.deleteChar();
    // Deleting at 2 drops the "r" of "first", and the inserted text adds a third line.
    QCOMPARE(mirror.text().toString(), QStringLiteral("fist\nsecond\nthird"));

    // The new layout reports the whole text as added; the copy must not take that as new text.
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    QCOMPARE(mirror.text().toString(), QStringLiteral("fist\nsecond\nthird"));
}

// Opening hands the decoded text over: the copy is that string itself, and
// after a keystroke its long pieces still are.
void DocumentMirrorTest::loadSharesTheText()
{
    QString loaded;
    // Built past two hundred thousand characters, so the text is far longer than any short piece.
    for (int i = 0; loaded.size() < 200000; ++i)
        loaded += QStringLiteral("line %1 of a long file\n").arg(i);
    Editor editor;
    DocumentMirror mirror(editor.document());
    // load takes the text and a function that puts it into the document; afterwards the copy is
    // one piece lying in that same string.
    mirror.load(loaded, [&] { editor.setPlainText(loaded); });
    QCOMPARE(documentTextOf(editor), loaded);
    QCOMPARE(mirror.text().pieceCount(), 1);
    QVERIFY(liesInside(mirror.text().piece(0), loaded));

    placeCursor(&editor, 100000);
    // Typing in the middle splits the loaded piece; at most three pieces remain, and both end
    // pieces still lie in the loaded string.
    typeAsUser(&editor, QStringLiteral("typed"));
    QCOMPARE(mirror.text().toString(), documentTextOf(editor));
    QVERIFY(liesInside(mirror.text().piece(0), loaded));
    QVERIFY(liesInside(mirror.text().piece(mirror.text().pieceCount() - 1), loaded));
    QVERIFY(mirror.text().pieceCount() <= 3);
}

// A text with CR LF line breaks becomes another text in the document,
// which the copy must then follow rather than the text given.
void DocumentMirrorTest::loadReadsBackATextTheDocumentChanged()
{
    const QString given = QStringLiteral("one\r\ntwo\r\n");
    Editor editor;
    DocumentMirror mirror(editor.document());
    mirror.load(given, [&] { editor.setPlainText(given); });
    // The document turns the CR LF breaks into block breaks, and the copy holds that text, not the
    // one given to load.
    QCOMPARE(mirror.text().toString(), QStringLiteral("one\ntwo\n"));
    QCOMPARE(mirror.text().toString(), documentTextOf(editor));
}

TARNWICK_TEST_MAIN(DocumentMirrorTest)

#include "tst_documentmirror.moc"
