/*
 * Qt Test suite for find and replace. It checks how search options become a regular expression,
 * how "$" is rewritten to "\z" (tested against PCRE2 compiled with end-only dollars), and how "$n"
 * references expand. It then runs findMatch, replaceCurrent and replaceAll on Editor objects,
 * comparing them with a reference search, with each other and with hand-made edits. Runner
 * subclasses take the plain runner's place to report a stop or to limit Replace All to a set
 * number of slices, which shows what a stopped operation leaves behind. The dialog tests answer
 * the modal find dialog through DialogAnswers, finding its fields and buttons by their visible
 * text.
 */
#include "TestSupport.h"

#include "DialogAnswers.h"
#include "References.h"
#include "app/Window.h"
#include "documents/TextFileCodec.h"
#include "editor/Editor.h"
#include "editor/Folding.h"
#include "search/FindReplace.h"
#include "search/ReplacementExpander.h"
#include "search/SearchRunner.h"
#include "search/TextEndAnchors.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>

// pcre2.h needs the code unit width before it is included; 16 picks the UTF-16 functions, whose
// units match QString's, so utf16() data can be passed straight in.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

// Lets SearchOptions be a Qt Test data column.
Q_DECLARE_METATYPE(SearchOptions)

class FindReplaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears stored settings before each slot so every slot starts from the same settings.
    void init() { TestEnvironment::clearSettings(); }

    void searchExpressionOptions();
    void dollarsAnchoredAtTextEnd_data();
    void dollarsAnchoredAtTextEnd();
    void expandReplacement_data();
    void expandReplacement();
    void expanderAgreesWithStepByStep_data();
    void expanderAgreesWithStepByStep();

    void findMatch_data();
    void findMatch();
    void findMatchAgreesWithTheDocumentSearch();
    void findMatchInLongDocuments_data();
    void findMatchInLongDocuments();
    void replaceCurrent_data();
    void replaceCurrent();
    void replaceAll_data();
    void replaceAll();
    void replaceAllKeepsTheTextBetweenMatches_data();
    void replaceAllKeepsTheTextBetweenMatches();
    void operationsAgreeOnMatches_data();
    void operationsAgreeOnMatches();
    void replaceAgreesWithReplaceAllOnSelections_data();
    void replaceAgreesWithReplaceAllOnSelections();
    void replacementsUndoInOneStep_data();
    void replacementsUndoInOneStep();
    void replaceAllMovesCursorWithTheText_data();
    void replaceAllMovesCursorWithTheText();
    void replaceAllInSlices_data();
    void replaceAllInSlices();
    void stoppedOperationsChangeNothing_data();
    void stoppedOperationsChangeNothing();

    void findDialogFields_data();
    void findDialogFields();
    void replaceDialogRunsEachOperation();
    void keyboardPressesKeepTheFocus();
    void dialogReportsWhatEndsAnOperation_data();
    void dialogReportsWhatEndsAnOperation();
    void replaceOnPreviewOpensNoDialog();
};

namespace {

// Builds SearchOptions in field order, with defaults for the common case: no replacement, case
// ignored, find text taken literally.
SearchOptions options(const QString &findText, const QString &replacementText = QString(), bool caseSensitive = false,
                      bool regularExpression = false)
{
    return SearchOptions{findText, replacementText, caseSensitive, regularExpression};
}

// Sets the anchor first and then moves the position with KeepAnchor, so a position below the
// anchor gives a backward selection, as (8, 6) does below.
void select(Editor *editor, int anchor, int position)
{
    QTextCursor cursor(editor->document());
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

// The widgets of the find dialog, looked up by what the user sees.
struct FindDialog
{
    // A widget that is not a QDialog leaves every field null. Labels with a buddy are matched by
    // their text to the Find and Replace fields; a label with no buddy is taken for the status
    // line, and when there are several, the last one found wins.
    explicit FindDialog(QWidget *widget)
        : dialog(qobject_cast<QDialog *>(widget))
    {
        if (!dialog)
            return;
        const QList<QLabel *> labels = dialog->findChildren<QLabel *>();
        for (QLabel *label : labels) {
            if (!label->buddy())
                status = label;
            else if (label->text() == QLatin1String("Find"))
                findField = qobject_cast<QLineEdit *>(label->buddy());
            else if (label->text() == QLatin1String("Replace"))
                replaceField = qobject_cast<QLineEdit *>(label->buddy());
        }
        // Check boxes are likewise found by their visible text, and the first button box found is
        // taken to hold the dialog's buttons.
        const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
        for (QCheckBox *box : boxes) {
            if (box->text() == QLatin1String("Case sensitive"))
                caseSensitive = box;
            else if (box->text() == QLatin1String("Regular expression"))
                regularExpression = box;
        }
        buttonBox = dialog->findChild<QDialogButtonBox *>();
    }

    // Texts of the buttons with the action role, in the box's order; Close has a standard role and
    // is not among them.
    QStringList actionButtons() const
    {
        QStringList texts;
        const QList<QAbstractButton *> buttons = buttonBox->buttons();
        for (QAbstractButton *button : buttons) {
            if (buttonBox->buttonRole(button) == QDialogButtonBox::ActionRole)
                texts.append(button->text());
        }
        return texts;
    }

    // The first button with that text, or null when none has it.
    QAbstractButton *button(const QString &text) const
    {
        const QList<QAbstractButton *> buttons = buttonBox->buttons();
        for (QAbstractButton *button : buttons) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Clicks every button with that text, and does nothing if none has it.
    void click(const QString &text) const
    {
        const QList<QAbstractButton *> buttons = buttonBox->buttons();
        for (QAbstractButton *button : buttons) {
            if (button->text() == text)
                button->click();
        }
    }

    // Clicks the box's standard Close button.
    void close() const { buttonBox->button(QDialogButtonBox::Close)->click(); }

    // Each pointer stays null when the dialog has no matching widget, which the tests check before
    // use.
    QDialog *dialog = nullptr;
    QLineEdit *findField = nullptr;
    QLineEdit *replaceField = nullptr;
    QCheckBox *caseSensitive = nullptr;
    QCheckBox *regularExpression = nullptr;
    QLabel *status = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

// Lines of "a"s ending in "!", on which "(a|a)+$" backtracks through every
// way of splitting the run: with 30 the engine gives up on each line, with 20
// it takes about a hundredth of a second for each.
QString backtrackingLines(int lines, int letters)
{
    // Each line is letters "a"s followed by "!" and a line break, letters + 2 characters in all:
    // backtrackingLines(3, 30) is 96 characters, its lines starting at 0, 32 and 64.
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QString(letters, QLatin1Char('a')) + QStringLiteral("!\n");
    return text;
}

// Status expected when the regular expression engine gives up; Replace All adds " Nothing was
// replaced." to it.
const QString tooComplex = QStringLiteral("The pattern is too complex to search this text.");

// Runs the work at once, like the plain runner, but says it was stopped.
class StoppingRunner : public SearchRunner
{
public:
    // Because the work has run to its end when the stop is reported, the operation must throw away
    // what it found or made rather than keep it.
    bool run(const std::function<void(const std::atomic_bool &)> &work) override
    {
        SearchRunner::run(work);
        return false;
    }
};

// Lets the edit go on for the given number of slices, recording each call.
class SlicingRunner : public SearchRunner
{
public:
    // Allows that many calls to advance to go on; the next call stops the edit.
    explicit SlicingRunner(int slicesAllowed)
        : allowed(slicesAllowed)
    {
    }
    // Records each call's (done, total) and goes on while the call count is within the allowance:
    // with an allowance of 1, the first call goes on and the second stops.
    bool advance(qsizetype done, qsizetype total) override
    {
        calls.append({done, total});
        return calls.size() <= allowed;
    }

    int allowed;
    // Every advance call in order, as (done, total).
    QList<std::pair<qsizetype, qsizetype>> calls;
};

using Matches = QList<std::pair<qsizetype, qsizetype>>;

// Every match as (start, length), left to right, empty matches included.
Matches matchesOf(const QRegularExpression &expression, const QString &subject)
{
    // Qt's iterator steps past an empty match before trying again, so each empty position yields
    // one match.
    Matches matches;
    QRegularExpressionMatchIterator iterator = expression.globalMatch(subject);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        matches.append({match.capturedStart(), match.capturedLength()});
    }
    return matches;
}

// The same, from PCRE2 itself with "$" matching only at the very end, which
// is what the rewritten patterns must do. Empty matches advance the way
// Qt's iterator does. False when the pattern does not compile.
bool endOnlyMatchesOf(const QString &pattern, const QString &subject, Matches *matches)
{
    // Compiled for UTF with PCRE2_DOLLAR_ENDONLY, so "$" matches only at the very end of the
    // subject and never before a final line break.
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                     PCRE2_UTF | PCRE2_DOLLAR_ENDONLY, &error, &errorOffset, nullptr);
    if (!code)
        return false;
    // Match data sized for the pattern's groups and reused for every attempt.
    pcre2_match_data *data = pcre2_match_data_create_from_pattern(code, nullptr);
    const auto text = reinterpret_cast<PCRE2_SPTR>(subject.utf16());
    const auto size = PCRE2_SIZE(subject.size());
    PCRE2_SIZE offset = 0;
    uint32_t options = 0;
    // The loop runs while the offset is at most the size, so an empty match at the very end can
    // still be found.
    while (offset <= size) {
        // A failed plain attempt, or any failure at the end, ends the search. A failure after an
        // empty match only means nothing non-empty starts there, so the offset moves one character
        // on, two units for a surrogate pair, and the next attempt is a plain one.
        if (pcre2_match(code, text, size, offset, options, data, nullptr) < 0) {
            if (options == 0 || offset == size)
                break;
            offset += subject.at(qsizetype(offset)).isHighSurrogate() ? 2 : 1;
            options = 0;
            continue;
        }
        const PCRE2_SIZE *found = pcre2_get_ovector_pointer(data);
        // Each match is stored as start and length, the same shape matchesOf gives.
        matches->append({qsizetype(found[0]), qsizetype(found[1] - found[0])});
        offset = found[1];
        // After an empty match the next try stays at the same offset but must be non-empty and
        // anchored there; "x*" on "ab" thus gives empty matches at 0, 1 and 2 and nothing else.
        options = found[0] == found[1] ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    // Both are freed whether or not anything matched; false comes only from a pattern that fails
    // to compile.
    pcre2_match_data_free(data);
    pcre2_code_free(code);
    return true;
}

} // namespace

void FindReplaceTest::searchExpressionOptions()
{
    // Plain find text is escaped so "." and "(" match themselves, and case is ignored by default.
    const QRegularExpression plain = searchExpression(options(QStringLiteral("a.b(")));
    QCOMPARE(plain.pattern(), QRegularExpression::escape(QStringLiteral("a.b(")));
    QCOMPARE(plain.patternOptions(), QRegularExpression::CaseInsensitiveOption);

    // A case-sensitive regular expression keeps its pattern exactly and sets no options.
    const QRegularExpression pattern = searchExpression(options(QStringLiteral("a.b"), {}, true, true));
    QCOMPARE(pattern.pattern(), QStringLiteral("a.b"));
    QCOMPARE(pattern.patternOptions(), QRegularExpression::NoPatternOption);

    // Find text taken from a selection is read as the document is read; a
    // pattern is not.
    const QString selected = QStringLiteral("a\u00a0b\u2029c\u2028");
    QCOMPARE(searchExpression(options(selected)).pattern(), QRegularExpression::escape(QStringLiteral("a b\nc\u2028")));
    QCOMPARE(searchExpression(options(selected, {}, false, true)).pattern(), selected);
}

void FindReplaceTest::dollarsAnchoredAtTextEnd_data()
{
    // Each row pairs a pattern with what anchorDollarsAtTextEnd must make of it. A "$" that is an
    // end anchor outside multi-line mode becomes "\z". One that is escaped, in a class, quoted, in
    // a comment, verb name or callout, or under (?m) stays.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("anchored");

    QTest::newRow("dollar") << "x$" << "x\\z";
    QTest::newRow("dollar alone") << "$" << "\\z";
    QTest::newRow("escaped dollar") << "\\$" << "\\$";
    // An escaped backslash followed by a real anchor: the backslash pair is kept and the dollar
    // after it becomes "\z".
    QTest::newRow("escaped backslash, then dollar") << "\\\\$" << "\\\\\\z";
    // "\c" takes the next character as its argument, so the first dollar belongs to it and only
    // the second is an anchor.
    QTest::newRow("control escape of a dollar") << "\\c$$" << "\\c$\\z";
    QTest::newRow("dollar in a class") << "[$]$" << "[$]\\z";
    QTest::newRow("bracket first in a class") << "[]$]$" << "[]$]\\z";
    // In "[^]$]" the bracket right after the caret is literal, so the class runs to the last
    // bracket and holds the dollar; nothing is left to rewrite.
    QTest::newRow("bracket first in a negated class") << "[^]$]" << "[^]$]";
    // "\E" with no "\Q" before it is ignored, so the bracket after it is still the class's first
    // character and literal.
    QTest::newRow("bracket after an empty quote") << "[\\E]$]" << "[\\E]$]";
    QTest::newRow("escaped bracket in a class") << "[\\]$]" << "[\\]$]";
    QTest::newRow("POSIX name in a class") << "[[:alpha:]$]$" << "[[:alpha:]$]\\z";
    QTest::newRow("opening bracket in a class") << "[[$]$" << "[[$]\\z";
    QTest::newRow("quoted bracket in a class") << "[\\Q]$\\E]$" << "[\\Q]$\\E]\\z";
    QTest::newRow("quoted run") << "\\Q$\\E$" << "\\Q$\\E\\z";
    QTest::newRow("quoted to the end") << "x\\Q$" << "x\\Q$";
    QTest::newRow("multi-line mode") << "(?m)x$" << "(?m)x$";
    // (?-m) switches multi-line mode off for the rest of its level, so only "y$" after it is
    // rewritten.
    QTest::newRow("multi-line mode switched off") << "(?m)x$(?-m)|y$" << "(?m)x$(?-m)|y\\z";
    QTest::newRow("multi-line group") << "(?m:x$)|y$" << "(?m:x$)|y\\z";
    // A mode set inside a group ends with that group, so "y$" outside is back in the default mode.
    QTest::newRow("multi-line mode ends with its group") << "((?m)x$)|y$" << "((?m)x$)|y\\z";
    // The reverse: multi-line is on outside and off inside the non-capturing group, so only the
    // inner dollar changes.
    QTest::newRow("off inside, on outside") << "(?m)(?:(?-m)x$)|y$" << "(?m)(?:(?-m)x\\z)|y$";
    QTest::newRow("off with other letters") << "(?m)(?i-sm:x$)|y$" << "(?m)(?i-sm:x\\z)|y$";
    // "(?^" resets the options to their defaults, which turns multi-line off again.
    QTest::newRow("options reset") << "(?m)(?^i)x$" << "(?m)(?^i)x\\z";
    QTest::newRow("reset, then multi-line") << "(?^m:x$)|y$" << "(?^m:x$)|y\\z";
    QTest::newRow("lookahead") << "x(?=$)" << "x(?=\\z)";
    QTest::newRow("lookbehind") << "(?<=x$)" << "(?<=x\\z)";
    QTest::newRow("named group") << "(?<name>x$)" << "(?<name>x\\z)";
    QTest::newRow("conditional on an assertion") << "(?(?=x$)x|y$)" << "(?(?=x\\z)x|y\\z)";
    QTest::newRow("assertion by name") << "(*pla:x$)x" << "(*pla:x\\z)x";
    QTest::newRow("verb name") << "(*MARK:[$)x$" << "(*MARK:[$)x\\z";
    // "(?#" starts a comment that runs to the first closing parenthesis, so "(?m$" inside it sets
    // nothing.
    QTest::newRow("comment group") << "(?#(?m$)x$" << "(?#(?m$)x\\z";
    // Within a callout string a doubled "$" stands for one "$", and none of these dollars is an
    // anchor.
    QTest::newRow("callout string") << "(?C$a$$b$)x$" << "(?C$a$$b$)x\\z";
    QTest::newRow("number sign without extended mode") << "x#$" << "x#\\z";
    // In extended mode "#" starts a comment to the end of the line, so "$ (?m [" is skipped and
    // the dollar on the next line is the anchor.
    QTest::newRow("comment in extended mode") << "(?x)x # $ (?m [\n$" << "(?x)x # $ (?m [\n\\z";
    // Extended mode set by a group ends with it; the "#" comment inside ends at the line break,
    // the group closes, and the final dollar is rewritten.
    QTest::newRow("extended mode ends with its group") << "(?x:x # )\n)$" << "(?x:x # )\n)\\z";
    QTest::newRow("number sign in a class in extended mode") << "(?x)[#]$" << "(?x)[#]\\z";
    // In xx mode blanks inside a class are ignored, so the bracket after the blank still counts as
    // first and literal, and the class holds the dollar.
    QTest::newRow("blank before a first bracket in xx mode") << "(?xx)[ ]$]" << "(?xx)[ ]$]";
    // In plain x mode the blank in a class is literal, so "[ ]" is a whole class and the dollar
    // after it is an anchor.
    QTest::newRow("blank in a class in x mode") << "(?x)[ ]$]" << "(?x)[ ]\\z]";
}

// The rewritten pattern must match exactly where PCRE2, asked for "$" at the
// end only, matches with the pattern as written.
void FindReplaceTest::dollarsAnchoredAtTextEnd()
{
    QFETCH(QString, pattern);
    QFETCH(QString, anchored);

    // The rewrite is checked as text first, then by what it matches.
    QCOMPARE(anchorDollarsAtTextEnd(pattern), anchored);
    // The rewrite is compiled with Qt's defaults, where "$" would also match before a final line
    // break, so only the "\z" it holds keeps matches at the very end.
    const QRegularExpression expression(anchored);
    QVERIFY2(expression.isValid(), qPrintable(expression.errorString()));
    // Subjects with and without final line breaks, with literal "$" and "]", and one empty, so
    // both anchor and literal readings are exercised.
    const QStringList subjects = {"", "\n", "x", "x\n", "x\nx\n", "x\ny\n", "x\ny", "$\nx$\n", "]$\n", "d\n", "a x\n"};
    for (const QString &subject : subjects) {
        Matches expected;
        QVERIFY(endOnlyMatchesOf(pattern, subject, &expected));
        // A failure names the subject with its line breaks shown as "\n".
        QVERIFY2(matchesOf(expression, subject) == expected, qPrintable(QString(subject).replace("\n", "\\n")));
    }
}

void FindReplaceTest::expandReplacement_data()
{
    // Rows list a pattern, a subject, the replacement text, whether it is a regular expression,
    // and the expected expansion.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<QString>("expected");

    QTest::newRow("swap groups") << "(\\w+)-(\\w+)" << "left-right" << "$2-$1" << true << "right-left";
    QTest::newRow("whole match") << "(a)(b)" << "ab" << "[$0]" << true << "[ab]";
    // "$3" names no captured group, so it stays as typed.
    QTest::newRow("group above the last captured") << "(a)(b)" << "ab" << "$3$2$1" << true << "$3ba";
    // With two groups, "$10" is group 1 followed by "0".
    QTest::newRow("two digits below twelve groups") << "(a)(b)" << "ab" << "$10" << true << "a0";
    // With twelve groups the two-digit reference is taken whole.
    QTest::newRow("twelve groups") << "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)" << "abcdefghijkl" << "$12|$1"
                                   << true << "l|a";
    // (a)|(b) on "b": group 1 took no part and adds nothing, and group 2 gives "b".
    QTest::newRow("group that took no part") << "(a)|(b)" << "b" << "[$1$2]" << true << "[b]";
    // On "a" the last captured group is 1, so "$2" stays as typed even though the pattern has a
    // second group.
    QTest::newRow("group after the last captured") << "(a)|(b)" << "a" << "[$1$2]" << true << "[a$2]";
    QTest::newRow("plain mode keeps dollars") << "(a)(b)" << "ab" << "$2$1" << false << "$2$1";
    // The match runs on the searchable form, where the no-break space is a space, yet what is
    // inserted comes from the subject itself.
    QTest::newRow("groups hold what the text holds")
        << "(a) (b)" << QStringLiteral("a\u00a0b") << "$0|$2 $1" << true << QStringLiteral("a\u00a0b|b a");
    QTest::newRow("line break in a group") << "(a\\sb\\n)" << QStringLiteral("a\u00a0b\u2029") << "<$1>" << true
                                          << QStringLiteral("<a\u00a0b\u2029>");
}

void FindReplaceTest::expandReplacement()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, replacement);
    QFETCH(bool, regularExpression);
    QFETCH(QString, expected);

    // searchableText gives the form searches run on, while expandReplacement also gets the raw
    // subject, which is how group text comes back as the document holds it in the last two rows.
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(searchableText(subject));
    QVERIFY(match.hasMatch());
    QCOMPARE(::expandReplacement(replacement, match, subject, options(pattern, replacement, false, regularExpression)),
             expected);
}

void FindReplaceTest::expanderAgreesWithStepByStep_data()
{
    // Each row's replacement is expanded for every match by both ReplacementExpander and
    // expandReplacement, which must agree.
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("replacement");

    const QString twelve = QStringLiteral("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)");
    QTest::newRow("whole match and groups") << "(\\w)(\\w)" << "ab cd" << "$0:$2$1";
    QTest::newRow("adjacent references") << "(\\w)(\\w)" << "ab cd" << "$2$1$0$2";
    QTest::newRow("beyond the last group") << "(a)(b)" << "ab" << "$3|$2|$30";
    QTest::newRow("two digits, few groups") << "(a)(b)" << "ab" << "$10$12$21";
    QTest::newRow("two digits, twelve groups") << twelve << "abcdefghijkl" << "$12$10$1$13$120";
    QTest::newRow("leading zero") << "(a)(b)" << "ab" << "$01$00$1";
    QTest::newRow("dollar without digits") << "(a)" << "a" << "$ $x $";
    QTest::newRow("dollar at the end") << "(a)" << "a" << "$1$";
    QTest::newRow("dollar before a reference") << "(\\d)(x)" << "0x 1x" << "$$1 $$2";
    QTest::newRow("dollar before an empty group") << "(a)(b?)" << "a" << "$$20";
    QTest::newRow("captured reference") << "(\\w)(\\$\\d)" << "Q$1 R$0" << "[$2]";
    QTest::newRow("captured digits after a kept dollar") << "(\\d+)" << "7 10" << "$9$1";
    QTest::newRow("group that took no part") << "(a)|(b)" << "a b" << "[$1|$2]";
    QTest::newRow("last captured group varies") << "(a)(b)?(c)?" << "a abc ab" << "$3$2$1$32";
    QTest::newRow("no reference") << "a" << "aa" << "plain";
    QTest::newRow("empty replacement") << "(a)" << "aa" << "";
    // U+0661 is a digit from another script; it must not be read as part of a group number.
    QTest::newRow("other digits are not group numbers") << "(a)" << "a" << QStringLiteral("$\u0661$1\u0661");
    QTest::newRow("groups over no-break spaces") << "(\\w)\\s(\\w)" << QStringLiteral("a\u00a0b c d") << "$2$0$1";
    QTest::newRow("no-break space, step by step") << "(\\d) (x)" << QStringLiteral("0\u00a0x") << "$$1 $0";
}

void FindReplaceTest::expanderAgreesWithStepByStep()
{
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, replacement);

    // Case-sensitive regular-expression options, the mode in which references are expanded.
    const SearchOptions search = options(pattern, replacement, true, true);
    // One expander serves every match, so anything it keeps from one match must not change the
    // next; the row where the last captured group varies gives matches with different last groups.
    ReplacementExpander expander(replacement, true);
    // Matches are taken from the searchable text, as the operations take them.
    QRegularExpressionMatchIterator matches = QRegularExpression(pattern).globalMatch(searchableText(subject));
    QVERIFY(matches.hasNext());
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QCOMPARE(expander.expand(match, subject), ::expandReplacement(replacement, match, subject, search));
    }
}

void FindReplaceTest::findMatch_data()
{
    // Columns give the document, the search, the direction, the selection before, and the status
    // and selection expected after.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("regularExpression");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");

    QTest::newRow("plain dot is literal") << "axb a.b" << "a.b" << false << false << false << 0 << 0
                                          << "Match found" << 4 << 7;
    // "axb" holds no literal "a.b", so the selection stays where it was.
    QTest::newRow("plain dot finds no axb") << "axb" << "a.b" << false << false << false << 1 << 1 << "No match"
                                            << 1 << 1;
    QTest::newRow("plain parenthesis") << "f(x)" << "(" << false << false << false << 0 << 0 << "Match found" << 1
                                       << 2;
    QTest::newRow("next ignores case") << "xx ABC" << "abc" << false << false << false << 0 << 0 << "Match found"
                                       << 3 << 6;
    QTest::newRow("next keeps case") << "xx ABC" << "abc" << true << false << false << 0 << 0 << "No match" << 0
                                     << 0;
    QTest::newRow("previous ignores case") << "ABC xx" << "abc" << false << false << true << 6 << 6
                                           << "Match found" << 0 << 3;
    QTest::newRow("previous keeps case") << "ABC xx" << "abc" << true << false << true << 6 << 6 << "No match" << 6
                                         << 6;
    QTest::newRow("expression ignores case") << "ABC" << "a.c" << false << true << false << 0 << 0
                                             << "Match found" << 0 << 3;
    QTest::newRow("expression keeps case") << "ABC" << "a.c" << true << true << false << 0 << 0 << "No match" << 0
                                           << 0;
    // Next begins after the selection, so the selected "foo" at 4 is passed over for the one at 8.
    QTest::newRow("next starts after the selection") << "foo foo foo" << "foo" << false << false << false << 4
                                                     << 7 << "Match found" << 8 << 11;
    // The only match is the one selected; Next wraps round the document and selects it again.
    QTest::newRow("next wraps to the only match") << "xx foo xx" << "foo" << false << false << false << 3 << 6
                                                  << "Match found" << 3 << 6;
    QTest::newRow("previous before the selection") << "foo bar foo" << "foo" << false << false << true << 8 << 11
                                                   << "Match found" << 0 << 3;
    QTest::newRow("previous wraps to the last match") << "foo bar foo" << "foo" << false << false << true << 0
                                                      << 0 << "Match found" << 8 << 11;
    // Searching back from the end of the text finds the nearest earlier match, at 8 on the second
    // line.
    QTest::newRow("previous on a later line") << "foo\nbar foo x" << "foo" << false << false << true << 13 << 13
                                              << "Match found" << 8 << 11;
    // Next and Previous search one line at a time, so "\n" in a pattern can match nothing.
    QTest::newRow("no match across lines") << "a\nb" << "a\\nb" << false << true << false << 0 << 0 << "No match"
                                           << 0 << 0;
    // Line-by-line searching lets "^" match at each line's start and "$" at each line's end,
    // unlike Replace All, whose rows below treat the text as one subject.
    QTest::newRow("caret at every line start") << "ax\nxb" << "^x" << false << true << false << 0 << 0
                                               << "Match found" << 3 << 4;
    QTest::newRow("dollar at every line end") << "x x\nx x" << "x$" << false << true << false << 0 << 0
                                              << "Match found" << 2 << 3;
    QTest::newRow("dollar at every line end, backward") << "x x\nx x\n" << "x$" << false << true << true << 8
                                                        << 8 << "Match found" << 6 << 7;
    // An empty find text or a pattern that does not compile leaves the selection and reports the
    // same status.
    QTest::newRow("empty find text") << "abc" << "" << false << false << false << 1 << 2
                                     << "Enter a valid search pattern." << 1 << 2;
    QTest::newRow("broken expression") << "a(b" << "(" << false << true << false << 0 << 0
                                       << "Enter a valid search pattern." << 0 << 0;

    const QString lines = backtrackingLines(3, 30);
    // Three lines of 30 "a"s: the engine gives up, the status says so and the selection stays; 40
    // lies on the second line.
    QTest::newRow("engine gives up") << lines << "(a|a)+$" << false << true << false << 2 << 2 << tooComplex << 2 << 2;
    QTest::newRow("engine gives up, backward") << lines << "(a|a)+$" << false << true << true << 40 << 40 << tooComplex
                                               << 40 << 40;
    // A match on a line before the one the engine gives up on is still reported.
    QTest::newRow("match before the line the engine gives up on")
        << QStringLiteral("b\n") + lines << "b|(a|a)+$" << false << true << false << 0 << 0 << "Match found" << 0 << 1;
    // "a", an unpaired high surrogate, a line break, then "xa": the first line is not whole UTF-16
    // and yields no match, so the "a" found is at 4, on the second line.
    QTest::newRow("line that is not whole UTF-16 has no match")
        << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("\nxa") << "a" << false << false << false << 0 << 0
        << "Match found" << 4 << 5;
}

void FindReplaceTest::findMatch()
{
    QFETCH(QString, text);
    QFETCH(QString, findText);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, regularExpression);
    QFETCH(bool, backward);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, status);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);

    Editor editor;
    editor.setPlainText(text);
    select(&editor, anchor, position);

    // findMatch returns the status text to show and moves the editor's selection to any match.
    QCOMPARE(::findMatch(&editor, options(findText, {}, caseSensitive, regularExpression), backward), status);
    const QTextCursor cursor = editor.textCursor();
    QCOMPARE(cursor.selectionStart(), selectionStart);
    QCOMPARE(cursor.selectionEnd(), selectionEnd);
    // Whichever way the search went, a match is left with the cursor at its end.
    if (cursor.hasSelection())
        QCOMPARE(cursor.position(), selectionEnd);
}

// Next and Previous search line by line as the text widgets' own document
// search does, and must find the same matches wherever it finds any.
void FindReplaceTest::findMatchAgreesWithTheDocumentSearch()
{
    // The line break appears twice among the pieces so it turns up more often in the random texts.
    const QStringList pieces{"a", "b", "A", "ab", "x", " ", "\n", "\n", QStringLiteral("\u00a0"), QStringLiteral("\u2028"),
                             QStringLiteral("\u00e9"), QStringLiteral("\U0001F600")};
    const QStringList patterns{"a", "b+", "^a", "a$", "x*", "(?<=a)b", "\\bab\\b", "A.", "\\Ga", "$", "^", "(?m)^b",
                               "a|$", " ", "\\s", ".", "b?", "a\\b", QStringLiteral("\u00e9")};
    // A fixed seed makes every run build the same 3,000 cases, so a failure can be repeated.
    QRandomGenerator random(6);
    for (int run = 0; run < 3000; ++run) {
        QString text;
        // Up to 15 pieces, so the text may be empty.
        const int count = random.bounded(16);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(int(pieces.size())));
        // The case flag is a coin toss, and three searches in four read the pattern as a regular
        // expression.
        const SearchOptions search = options(patterns.at(random.bounded(int(patterns.size()))), {},
                                             random.bounded(2) == 1, random.bounded(4) != 0);
        const bool backward = random.bounded(2) == 1;

        Editor editor;
        editor.setPlainText(text);
        // A document counts one character past its text, so the last valid position is
        // characterCount() - 1; anchor and position are drawn from 0 to it.
        const int end = editor.document()->characterCount() - 1;
        select(&editor, random.bounded(end + 1), random.bounded(end + 1));
        Editor reference;
        reference.setPlainText(text);
        // The reference gets the same anchor and position on its own document.
        reference.setTextCursor(editor.textCursor().isNull() ? QTextCursor() : [&] {
            QTextCursor cursor(reference.document());
            cursor.setPosition(editor.textCursor().anchor());
            cursor.setPosition(editor.textCursor().position(), QTextCursor::KeepAnchor);
            return cursor;
        }());

        // The failure message gives the pattern, the text with its line breaks shown, the
        // selection and the direction.
        const QString what = QStringLiteral("%1 in \"%2\" from %3-%4%5")
                                 .arg(search.findText, QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")))
                                 .arg(editor.textCursor().anchor())
                                 .arg(editor.textCursor().position())
                                 .arg(backward ? QStringLiteral(" backward") : QString());
        // Statuses must agree first, then the selections the two searches left.
        QVERIFY2(::findMatch(&editor, search, backward) == Reference::findMatch(&reference, search, backward),
                 qPrintable(what));
        QVERIFY2(editor.textCursor().anchor() == reference.textCursor().anchor()
                     && editor.textCursor().position() == reference.textCursor().position(),
                 qPrintable(what));
    }
}

// Long documents are searched in batches of lines; matches on either side of
// a batch's end are found as the document search finds them.
void FindReplaceTest::findMatchInLongDocuments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("cursor");

    // 40,000 lines of 12 characters, 480,000 characters in all, long enough to be searched in
    // several batches.
    const QString filler = QStringLiteral("filler line\n").repeated(40000);
    const QString longLine = QString(200000, QLatin1Char('y')) + QLatin1Char('\n');
    QTest::newRow("match far after the cursor") << filler + "needle\n" + filler << "needle" << false << 0;
    // The cursor sits at the very end: two fillers and "needle\n" make 960,007 characters.
    QTest::newRow("match far before the cursor") << filler + "needle\n" + filler << "needle" << true
                                                 << int(2 * filler.size() + 7);
    // The cursor at 10 is past the needle at 0, so Next must wrap round the whole filler to find
    // it.
    QTest::newRow("wrapping forward") << "needle\n" + filler << "needle" << false << 10;
    // The cursor at 5 is before the only needle, at the end, so Previous must wrap.
    QTest::newRow("wrapping backward") << filler + "needle\n" << "needle" << true << 5;
    // A single 200,000-character line comes before the match.
    QTest::newRow("after one long line") << longLine + "needle\n" << "needle" << false << 0;
    // With no match anywhere, both searches must give the same status and leave the cursor alike.
    QTest::newRow("no match at all") << filler << "needle" << false << 100;
}

void FindReplaceTest::findMatchInLongDocuments()
{
    QFETCH(QString, text);
    QFETCH(QString, findText);
    QFETCH(bool, backward);
    QFETCH(int, cursor);

    Editor editor;
    editor.setPlainText(text);
    select(&editor, cursor, cursor);
    Editor reference;
    reference.setPlainText(text);
    select(&reference, cursor, cursor);
    const SearchOptions search = options(findText);
    QCOMPARE(::findMatch(&editor, search, backward), Reference::findMatch(&reference, search, backward));
    QCOMPARE(editor.textCursor().anchor(), reference.textCursor().anchor());
    QCOMPARE(editor.textCursor().position(), reference.textCursor().position());
}

void FindReplaceTest::replaceCurrent_data()
{
    // Columns: the text, the selection before, the search, and the text, status and selection
    // expected after one Replace.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");

    // With nothing selected, Replace does not replace; it selects the first match.
    QTest::newRow("no selection only finds") << "a b a" << 0 << 0 << options("a", "X") << "a b a" << "Match found"
                                             << 0 << 1;
    // The selection is a match, so it becomes "XY" and the next "a", now at 5, is selected.
    QTest::newRow("selected match is replaced") << "a b a" << 0 << 1 << options("a", "XY") << "XY b a"
                                                << "Match found" << 5 << 6;
    // The selection "abc" is not a match of "b" as a whole, so nothing is replaced and the next
    // match after it, at 4, is selected.
    QTest::newRow("selection longer than the match") << "abc b" << 0 << 3 << options("b", "X") << "abc b"
                                                     << "Match found" << 4 << 5;
    // "ABC" matches "abc" when case is ignored, so it becomes "x"; nothing else matches and the
    // cursor is left after the "x".
    QTest::newRow("selection matched ignoring case") << "ABC" << 0 << 3 << options("abc", "x") << "x" << "No match"
                                                     << 1 << 1;
    QTest::newRow("selection not matched with case") << "ABC" << 0 << 3 << options("abc", "x", true) << "ABC"
                                                     << "No match" << 0 << 3;
    QTest::newRow("groups expanded") << "left-right; up-down" << 0 << 10 << options("(\\w+)-(\\w+)", "$2-$1", false, true)
                                     << "right-left; up-down" << "Match found" << 12 << 19;
    // The selected "x" is at the end of the first line, so "x$" matches it there; after it becomes
    // "y", the "x" at the end of the second line is found.
    QTest::newRow("match at a line end found by Next") << "x x\nx x" << 2 << 3 << options("x$", "y", false, true)
                                                      << "x y\nx x" << "Match found" << 6 << 7;
    // Replacing the last match by the same text wraps round to the first "a".
    QTest::newRow("last match wraps to the replacement") << "a b a" << 4 << 5 << options("a", "a") << "a b a"
                                                         << "Match found" << 0 << 1;
    // An empty find text or a broken pattern changes nothing and reports an empty status.
    QTest::newRow("empty find text does nothing") << "abc" << 0 << 1 << options("", "X") << "abc" << "" << 0 << 1;
    QTest::newRow("broken expression does nothing") << "a(b" << 1 << 2 << options("(", "X", false, true) << "a(b"
                                                    << "" << 1 << 2;
    const QString line = backtrackingLines(1, 30);
    // The selection covers the line's 30 "a"s and its "!", and the engine gives up on it: nothing
    // changes and the selection stays.
    QTest::newRow("engine gives up on the selection") << line << 0 << 31 << options("(a|a)+$", "X", false, true)
                                                      << line << tooComplex << 0 << 31;
}

void FindReplaceTest::replaceCurrent()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(SearchOptions, search);
    QFETCH(QString, expectedText);
    QFETCH(QString, status);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);

    Editor editor;
    editor.setPlainText(text);
    select(&editor, anchor, position);

    // replaceCurrent returns the status; the document and selection are checked after it.
    QCOMPARE(::replaceCurrent(&editor, search), status);
    QCOMPARE(editor.toPlainText(), expectedText);
    QCOMPARE(editor.textCursor().selectionStart(), selectionStart);
    QCOMPARE(editor.textCursor().selectionEnd(), selectionEnd);
}

void FindReplaceTest::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("status");

    // Replace All reports its count as "N replacements", one included.
    QTest::newRow("plain dot is literal") << "axb a.b" << options("a.b", "!") << "axb !" << "1 replacements";
    QTest::newRow("ignoring case") << "abc ABC" << options("abc", "x") << "x x" << "2 replacements";
    QTest::newRow("keeping case") << "abc ABC" << options("abc", "x", true) << "x ABC" << "1 replacements";
    QTest::newRow("expression keeping case") << "abc ABC" << options("a.c", "x", true, true) << "x ABC"
                                             << "1 replacements";
    // Replace All searches the whole text as one subject, so a pattern can match across a line
    // break.
    QTest::newRow("match across a line break") << "a\nb" << options("a\\nb", "X", false, true) << "X"
                                               << "1 replacements";
    // Without (?m), "^" matches only at the start of the text.
    QTest::newRow("caret only at the very start") << "x\nx\nx" << options("^x", "y", false, true) << "y\nx\nx"
                                                  << "1 replacements";
    QTest::newRow("caret at every line in multi-line mode")
        << "x\nx\nax" << options("(?m)^x", "y", false, true) << "y\ny\nax" << "2 replacements";
    // Empty matches at each line start, including the empty middle line, each get the insertion.
    QTest::newRow("insert at every line start") << "a\n\nb" << options("(?m)^", "// ", false, true)
                                                << "// a\n// \n// b" << "3 replacements";
    // "$" matches only at the very end, not before the final line break, so neither "x" here is at
    // the end.
    QTest::newRow("dollar not before a final line break") << "x\nx\n" << options("x$", "y", false, true) << "x\nx\n"
                                                          << "0 replacements";
    QTest::newRow("dollar at the very end") << "x\nx" << options("x$", "y", false, true) << "x\ny"
                                            << "1 replacements";
    // Only one empty match, at the very end after the final line break.
    QTest::newRow("empty dollar match only at the end") << "a\nb\n" << options("$", "!", false, true) << "a\nb\n!"
                                                        << "1 replacements";
    // With (?m) there are three line ends: after "a", after "b", and on the empty last line.
    QTest::newRow("dollar at every line end in multi-line mode")
        << "a\nb\n" << options("(?m)$", "!", false, true) << "a!\nb!\n!" << "3 replacements";
    // Multi-line mode in the group applies only to "x$"; "y$" outside it needs the very end, which
    // is a line break away.
    QTest::newRow("dollar outside a multi-line group")
        << "x\ny\n" << options("(?m:x$)|y$", "!", false, true) << "!\ny\n" << "1 replacements";
    // Empty matches before "a", before "b" and at the end give three insertions.
    QTest::newRow("empty matches count") << "ab" << options("x*", "-", false, true) << "-a-b-" << "3 replacements";
    QTest::newRow("groups expanded") << "left-right up-down" << options("(\\w+)-(\\w+)", "$2-$1", false, true)
                                     << "right-left down-up" << "2 replacements";
    // Without the regular expression option the pattern is literal and the replacement keeps its
    // dollars.
    QTest::newRow("plain mode takes the pattern literally")
        << "(\\w+)-(\\w+) left-right" << options("(\\w+)-(\\w+)", "$2-$1") << "$2-$1 left-right"
        << "1 replacements";
    QTest::newRow("replacement grows the text") << "a a a" << options("a", "aaa") << "aaa aaa aaa"
                                                << "3 replacements";
    QTest::newRow("replacement repeats the match") << "yy\nyy" << options("(y)(y)", "$2$1$0", false, true)
                                                   << "yyyy\nyyyy" << "2 replacements";
    QTest::newRow("replacement shares both ends") << "abc abc\nabc" << options("abc", "aXYc") << "aXYc aXYc\naXYc"
                                                  << "3 replacements";
    QTest::newRow("replacement ends like the match") << "a-b a-b" << options("a-b", "b") << "b b" << "2 replacements";
    QTest::newRow("replacement within a longer match") << "xaax" << options("a+", "a", false, true) << "xax"
                                                       << "1 replacements";
    QTest::newRow("no match") << "abc" << options("z", "y") << "abc" << "0 replacements";
    QTest::newRow("empty find text does nothing") << "abc" << options("", "y") << "abc" << "";
    QTest::newRow("broken expression does nothing") << "a(b" << options("(", "y", false, true) << "a(b" << "";
    // A match comes before the line the engine gives up on, yet nothing is replaced: Replace All
    // changes the document wholly or not at all.
    QTest::newRow("engine gives up after a match")
        << "x\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\nx\n" << options("x|(a|a)+$", "y", false, true)
        << "x\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\nx\n" << tooComplex + " Nothing was replaced.";
}

void FindReplaceTest::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(SearchOptions, search);
    QFETCH(QString, expectedText);
    QFETCH(QString, status);

    Editor editor;
    editor.setPlainText(text);
    // A cursor with no selection; afterwards there must still be none, and the document counts as
    // modified only when its text changed.
    select(&editor, 1, 1);

    QCOMPARE(::replaceAll(&editor, search), status);
    QCOMPARE(editor.toPlainText(), expectedText);
    QVERIFY(!editor.textCursor().hasSelection());
    QCOMPARE(editor.document()->isModified(), expectedText != text);
}

// The plain text that Replace All searches shows a non-breaking space as a
// space and a line separator as a line break; the document must keep them.
void FindReplaceTest::replaceAllKeepsTheTextBetweenMatches_data()
{
    // Expected raw text, as toRawText gives it, where blocks are divided by paragraph separators
    // and no-break spaces and line separators are kept.
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<QString>("expectedRawText");

    QTest::newRow("non-breaking space between matches")
        << QStringLiteral("a\u00a0a") << options("a", "b") << QStringLiteral("b\u00a0b");
    QTest::newRow("line separator between matches")
        << QStringLiteral("a\u2028a") << options("a", "bc") << QStringLiteral("bc\u2028bc");
    // Removing every "a" leaves the no-break space, the paragraph separator between blocks, the
    // line separator and "x".
    QTest::newRow("both, over several lines")
        << QStringLiteral("a\u00a0a\na\u2028xa") << options("a", "") << QStringLiteral("\u00a0\u2029\u2028x");
}

void FindReplaceTest::replaceAllKeepsTheTextBetweenMatches()
{
    QFETCH(QString, text);
    QFETCH(SearchOptions, search);
    QFETCH(QString, expectedRawText);

    Editor editor;
    editor.setPlainText(text);
    // The block count must not change: the replacement neither splits nor joins blocks.
    const int blocks = editor.blockCount();
    ::replaceAll(&editor, search);
    QCOMPARE(editor.document()->toRawText(), expectedRawText);
    QCOMPARE(editor.blockCount(), blocks);
}

// Next, Replace and Replace All read the document alike: a no-break space
// as a space, a line separator as itself. Pressing Replace once for each
// match replaces what Replace All replaces, and what either inserts for a
// group is what the document had there.
void FindReplaceTest::operationsAgreeOnMatches_data()
{
    // Columns: the search, the first match Next selects, the text expected once Replace has
    // replaced every match, and how many matches there are.
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<int>("firstStart");
    QTest::addColumn<int>("firstEnd");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("replacements");

    QTest::newRow("no-break spaces read as spaces")
        << QStringLiteral("a\u00a0b and a\u00a0b") << options("a b", "c") << 0 << 3 << "c and c" << 2;
    QTest::newRow("ordinary and no-break spaces alike")
        << QStringLiteral("a b, a\u00a0b") << options("a b", "c") << 0 << 3 << "c, c" << 2;
    QTest::newRow("ignoring case")
        << QStringLiteral("A\u00a0B a\u00a0b") << options("a b", "c") << 0 << 3 << "c c" << 2;
    // Only the no-break space inside "a b" is matched; those around it are left.
    QTest::newRow("no-break spaces around the match stay")
        << QStringLiteral("x\u00a0a\u00a0b\u00a0x") << options("a b", "c") << 2 << 5
        << QStringLiteral("x\u00a0c\u00a0x") << 1;
    // A no-break space typed in the find text matches both kinds of space.
    QTest::newRow("no-break space in the find text")
        << QStringLiteral("a b a\u00a0b") << options(QStringLiteral("a\u00a0b"), "c") << 0 << 3 << "c c" << 2;
    QTest::newRow("expression: \\s") << QStringLiteral("a\u00a0b a\u00a0b") << options("a\\sb", "-", false, true) << 0
                                     << 3 << "- -" << 2;
    QTest::newRow("expression: group over a no-break space")
        << QStringLiteral("a\u00a0b") << options("(a.b)", "[$1]", false, true) << 0 << 3
        << QStringLiteral("[a\u00a0b]") << 1;
    QTest::newRow("expression: whole match over a no-break space")
        << QStringLiteral("a\u00a0b") << options("a b", "<$0>", false, true) << 0 << 3
        << QStringLiteral("<a\u00a0b>") << 1;
    // "$2 $1" puts a typed space between the groups, so the result holds an ordinary space.
    QTest::newRow("expression: typed space between groups")
        << QStringLiteral("a\u00a0b") << options("(a)\\s(b)", "$2 $1", false, true) << 0 << 3 << "b a" << 1;
    QTest::newRow("expression ignoring case")
        << QStringLiteral("A\u00a0B") << options("(a) (b)", "$2$1", false, true) << 0 << 3 << "BA" << 1;
    // A line separator is not matched by "\s", so only the later "a b" is.
    QTest::newRow("line separator is no space")
        << QStringLiteral("a\u2028b a b") << options("a\\sb", "c", false, true) << 4 << 7
        << QStringLiteral("a\u2028b c") << 1;
    // "." matches the line separator, and the group puts it back unchanged.
    QTest::newRow("line separator is no line break")
        << QStringLiteral("a\u2028b") << options("(a.b)", "[$1]", false, true) << 0 << 3
        << QStringLiteral("[a\u2028b]") << 1;
}

void FindReplaceTest::operationsAgreeOnMatches()
{
    QFETCH(QString, text);
    QFETCH(SearchOptions, search);
    QFETCH(int, firstStart);
    QFETCH(int, firstEnd);
    QFETCH(QString, expectedText);
    QFETCH(int, replacements);

    Editor stepwise;
    stepwise.setPlainText(text);
    // With no selection, Next from the start must select the first match.
    QCOMPARE(::findMatch(&stepwise, search, false), QStringLiteral("Match found"));
    QCOMPARE(stepwise.textCursor().selectionStart(), firstStart);
    QCOMPARE(stepwise.textCursor().selectionEnd(), firstEnd);
    // Each press must change the text; after the last one the status is not checked, since nothing
    // may be left to find.
    for (int press = 1; press <= replacements; ++press) {
        const QString before = documentText(stepwise.document());
        const QString status = ::replaceCurrent(&stepwise, search);
        QVERIFY2(documentText(stepwise.document()) != before, qPrintable(QStringLiteral("press %1").arg(press)));
        if (press < replacements)
            QCOMPARE(status, QStringLiteral("Match found"));
    }
    QCOMPARE(documentText(stepwise.document()), expectedText);

    Editor all;
    all.setPlainText(text);
    // Replace All must reach the same text and report the same count.
    QCOMPARE(::replaceAll(&all, search), QStringLiteral("%1 replacements").arg(replacements));
    QCOMPARE(documentText(all.document()), expectedText);
}

// A selection over several lines can only be made by hand; Replace must then
// take it for a match exactly when Replace All, on a text where it is the
// only one, does, and insert the same text for it.
void FindReplaceTest::replaceAgreesWithReplaceAllOnSelections_data()
{
    // Columns: the text, a hand-made selection, the search, and the text expected after Replace.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<QString>("expectedText");

    const QString twoLines = QStringLiteral("a\u00a0b\nc");
    QTest::newRow("no-break space read as a space")
        << twoLines << 0 << 5 << options("a b\\nc", "X", false, true) << "X";
    // The selection runs backward, from 5 to 0.
    QTest::newRow("no-break space, ignoring case")
        << QStringLiteral("A\u00a0B\nC") << 5 << 0 << options("a b\\nc", "x", false, true) << "x";
    QTest::newRow("groups keep the no-break space")
        << twoLines << 0 << 5 << options("(a.b)\\n(c)", "$2 $1", false, true) << QStringLiteral("c a\u00a0b");
    QTest::newRow("whole match keeps its line break and no-break space")
        << twoLines + "\n" << 0 << 5 << options("a\\sb\\nc", "[$0]", false, true) << QStringLiteral("[a\u00a0b\nc]\n");
    // Find text copied from such a selection holds a paragraph separator where the line break was,
    // which plain find text reads as a line break.
    QTest::newRow("find text taken from the selection")
        << twoLines << 0 << 5 << options(QStringLiteral("a\u00a0b\u2029c"), "X") << "X";
    // A line separator is not matched by "\n", so neither operation changes anything.
    QTest::newRow("line separator is no line break")
        << QStringLiteral("a\u2028b") << 0 << 3 << options("a\\nb", "X", false, true) << QStringLiteral("a\u2028b");
}

void FindReplaceTest::replaceAgreesWithReplaceAllOnSelections()
{
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(SearchOptions, search);
    QFETCH(QString, expectedText);

    Editor selected;
    selected.setPlainText(text);
    select(&selected, anchor, position);
    // Replace reports "No match" in every row: either the selection was replaced and no other
    // match is left, or it was no match at all.
    QCOMPARE(::replaceCurrent(&selected, search), QStringLiteral("No match"));
    QCOMPARE(documentText(selected.document()), expectedText);

    Editor all;
    all.setPlainText(text);
    // One replacement where the text changes, none where it does not.
    const int replacements = expectedText == text ? 0 : 1;
    QCOMPARE(::replaceAll(&all, search), QStringLiteral("%1 replacements").arg(replacements));
    QCOMPARE(documentText(all.document()), expectedText);
}

void FindReplaceTest::replacementsUndoInOneStep_data()
{
    // Columns: the search, whether Replace All or Replace is used, and the text expected.
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("replaced");

    QTest::newRow("Replace All at every line start") << options("(?m)^", "// ", false, true) << true
                                                     << "// one\n// two\n// three";
    QTest::newRow("Replace All of words") << options("o", "0") << true << "0ne\ntw0\nthree";
    QTest::newRow("Replace of the selected line") << options("one", "1") << false << "1\ntwo\nthree";
    // Replacing by the same text must still leave one step to undo.
    QTest::newRow("Replace All by the same text") << options("o", "o") << true << "one\ntwo\nthree";
}

void FindReplaceTest::replacementsUndoInOneStep()
{
    QFETCH(SearchOptions, search);
    QFETCH(bool, all);
    QFETCH(QString, replaced);

    const QString text = QStringLiteral("one\ntwo\nthree");
    Editor editor;
    editor.setPlainText(text);
    // "one" is selected so that Replace has a match to replace.
    select(&editor, 0, 3);

    if (all)
        ::replaceAll(&editor, search);
    else
        ::replaceCurrent(&editor, search);
    QCOMPARE(editor.toPlainText(), replaced);
    QVERIFY(editor.document()->isUndoAvailable());
    // One undo must bring the whole text back and leave nothing more to undo.
    editor.undo();
    QCOMPARE(editor.toPlainText(), text);
    QVERIFY(!editor.document()->isUndoAvailable());
}

void FindReplaceTest::replaceAllMovesCursorWithTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");

    // Matches of "ab" are at 0, 6 and 12; the cursor positions fall before, inside, on the ends of
    // and between them.
    const QString words = QStringLiteral("ab cd ab ef ab");
    const SearchOptions longer = options("ab", "xyz");
    const SearchOptions shorter = options("ab", "");
    for (int position : {0, 1, 2, 3, 6, 7, 8, 12, 14}) {
        QTest::addRow("longer, cursor at %d", position) << words << longer << position << position;
        QTest::addRow("shorter, cursor at %d", position) << words << shorter << position << position;
    }
    QTest::newRow("found match selected") << words << longer << 6 << 8;
    QTest::newRow("found match selected backwards") << words << shorter << 8 << 6;
    QTest::newRow("selection across matches") << words << longer << 1 << 13;
    // Adjacent matches share their ends.
    QTest::newRow("adjacent matches") << QStringLiteral("ababab") << longer << 2 << 2;
    QTest::newRow("empty matches") << QStringLiteral("one\ntwo\nthree") << options("(?m)^", "// ", false, true) << 4 << 4;
    QTest::newRow("lines joined") << QStringLiteral("a\nb\nc") << options("\\n", "", false, true) << 3 << 3;

    const QString lines = QStringLiteral("ab ab\ncd ab\n\nab");
    for (int position : {2, 5, 6, 9, 11, 13, 15})
        QTest::addRow("several lines, cursor at %d", position) << lines << longer << position << position;
    // A selection from 4 to 14 covers matches on several lines.
    QTest::newRow("several lines, selection across lines") << lines << shorter << 4 << 14;
    QTest::newRow("matches on a line and across lines")
        << QStringLiteral("a b\na b\nc a") << options("a|b\\n", "<>", false, true) << 3 << 9;
    // Two hundred "a\n" lines with every line break matched, and a selection across the middle of
    // them.
    QTest::newRow("more line breaks than one edit takes")
        << QStringLiteral("a\n").repeated(200) << options("\\n", "-", false, true) << 190 << 301;
}

// Replace All makes one edit for speed; the editor's cursor must still end
// where replacing the matches one by one, from the last, would leave it.
void FindReplaceTest::replaceAllMovesCursorWithTheText()
{
    QFETCH(QString, text);
    QFETCH(SearchOptions, search);
    QFETCH(int, anchor);
    QFETCH(int, position);

    Editor editor;
    editor.setPlainText(text);
    select(&editor, anchor, position);
    ::replaceAll(&editor, search);

    Editor reference;
    reference.setPlainText(text);
    select(&reference, anchor, position);
    QList<QRegularExpressionMatch> matches;
    // Matches are collected on the searchable text, as Replace All finds them.
    QRegularExpressionMatchIterator iterator = searchExpression(search).globalMatch(searchableText(text));
    while (iterator.hasNext())
        matches.append(iterator.next());
    QTextCursor cursor(reference.document());
    // Going from the last match back keeps the earlier matches' offsets valid while later text
    // changes.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        cursor.setPosition(int(match->capturedStart()));
        cursor.setPosition(int(match->capturedEnd()), QTextCursor::KeepAnchor);
        // Each edit through a document cursor moves the reference editor's own cursor as Qt moves
        // cursors past edits, which is where the editor's cursor must end up too.
        cursor.insertText(::expandReplacement(search.replacementText, *match, text, search));
    }

    QCOMPARE(editor.toPlainText(), reference.toPlainText());
    QCOMPARE(editor.textCursor().anchor(), reference.textCursor().anchor());
    QCOMPARE(editor.textCursor().position(), reference.textCursor().position());
}

void FindReplaceTest::replaceAllInSlices_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SearchOptions>("search");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QList<qsizetype>>("slicesDone");

    // 2,500 lines each with a match: advance is called once 1,000 and once 2,000 edits are done.
    const QString lines = QStringLiteral("ab\n").repeated(2500);
    QTest::newRow("a match on each of 2,500 lines") << lines << options("b", "xyz")
                                                    << QString(lines).replace("b", "xyz") << QList<qsizetype>{1000, 2000};
    // A run of matches over 64 line breaks at most makes one edit, 1,000
    // edits a slice.
    const QString joined = QStringLiteral("a\n").repeated(64 * 1001);
    // 64,064 line breaks in runs of 64 make 1,001 edits, so advance is called once, after 1,000.
    QTest::newRow("64,064 lines joined") << joined << options("\\n", "", false, true) << QString(joined).remove('\n')
                                         << QList<qsizetype>{1000};
    // 100,000 matches on one line form a single edit, so advance is never called.
    const QString line = QStringLiteral("ab ").repeated(100000);
    QTest::newRow("100,000 matches on one line, one edit") << line << options("b", "xyz")
                                                          << QString(line).replace("b", "xyz") << QList<qsizetype>{};
}

// A long Replace All is edited in slices, between which the user may stop
// it; the slices make one edit all the same.
void FindReplaceTest::replaceAllInSlices()
{
    QFETCH(QString, text);
    QFETCH(SearchOptions, search);
    QFETCH(QString, expectedText);
    QFETCH(QList<qsizetype>, slicesDone);

    Editor editor;
    editor.setPlainText(text);
    // The allowance equals the expected number of calls, so one call too many would stop the edit
    // and the status would say so.
    SlicingRunner runner(int(slicesDone.size()));
    QVERIFY(!::replaceAll(&editor, search, runner).contains(QLatin1String("stopped")));
    QList<qsizetype> done;
    // Only the edits done are compared; the totals are ignored.
    for (const auto &[edits, total] : std::as_const(runner.calls))
        done.append(edits);
    QCOMPARE(done, slicesDone);
    QCOMPARE(editor.toPlainText(), expectedText);
    // The slices undo as one step.
    editor.undo();
    QCOMPARE(editor.toPlainText(), text);
    QVERIFY(!editor.document()->isUndoAvailable());
}

void FindReplaceTest::stoppedOperationsChangeNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("status");

    QTest::newRow("Next") << "next" << "Search stopped.";
    QTest::newRow("Previous") << "previous" << "Search stopped.";
    QTest::newRow("Replace") << "replace" << "Search stopped.";
    QTest::newRow("Replace All while matching") << "all" << "Replace All stopped. Nothing was replaced.";
    QTest::newRow("Replace All while editing") << "sliced" << "Replace All stopped. Nothing was replaced.";
}

// An operation the user stops leaves the text, the selection and the undo
// history as they were, even when part of its edit was made.
void FindReplaceTest::stoppedOperationsChangeNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, status);

    // 2,500 lines give Replace All enough edits to reach its slices.
    const QString text = QStringLiteral("ab\n").repeated(2500);
    Editor editor;
    editor.setPlainText(text);
    // The selection is the "b" on the second line, from 4 to 5, so Next, Previous and Replace all
    // have matches to find.
    select(&editor, 4, 5);
    const SearchOptions search = options("b", "xyz");

    StoppingRunner stopping;
    // With an allowance of 1, Replace All goes on at the first advance and stops at the second,
    // after 2,000 edits, so part of its edit was made before the stop.
    SlicingRunner slicing(1);
    QString reported;
    if (operation == QLatin1String("next"))
        reported = ::findMatch(&editor, search, false, stopping);
    else if (operation == QLatin1String("previous"))
        reported = ::findMatch(&editor, search, true, stopping);
    else if (operation == QLatin1String("replace"))
        reported = ::replaceCurrent(&editor, search, stopping);
    else if (operation == QLatin1String("all"))
        reported = ::replaceAll(&editor, search, stopping);
    else
        reported = ::replaceAll(&editor, search, slicing);

    QCOMPARE(reported, status);
    // Text, selection, undo and redo history, and modified state must all be as before.
    QCOMPARE(editor.toPlainText(), text);
    QCOMPARE(editor.textCursor().anchor(), 4);
    QCOMPARE(editor.textCursor().position(), 5);
    QVERIFY(!editor.document()->isUndoAvailable());
    QVERIFY(!editor.document()->isRedoAvailable());
    QVERIFY(!editor.document()->isModified());
}

void FindReplaceTest::findDialogFields_data()
{
    // Columns: which dialog opens, the selection, and the title, prefilled find text and action
    // buttons expected.
    QTest::addColumn<bool>("replace");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("prefilled");
    QTest::addColumn<QStringList>("actions");

    const QStringList findActions{QStringLiteral("Next"), QStringLiteral("Previous")};
    const QStringList replaceActions = findActions + QStringList{QStringLiteral("Replace"), QStringLiteral("Replace All")};
    // The selected "foo" fills the find field in either direction; with no selection it starts
    // empty.
    QTest::newRow("find with a selection") << false << 4 << 7 << "Find" << "foo" << findActions;
    QTest::newRow("find without a selection") << false << 2 << 2 << "Find" << "" << findActions;
    QTest::newRow("replace with a selection") << true << 7 << 4 << "Find and Replace" << "foo" << replaceActions;
}

void FindReplaceTest::findDialogFields()
{
    QFETCH(bool, replace);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(QString, title);
    QFETCH(QString, prefilled);
    QFETCH(QStringList, actions);

    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("bar foo bar"));
    select(editor, anchor, position);

    // The answer runs while the dialog is open, inside showFindDialog, so what it sees is recorded
    // here and checked after the call.
    bool seen = false;
    QPointer<QDialog> shown;
    DialogAnswers answers;
    answers.answer<QDialog>([&](QDialog *widget) {
        const FindDialog dialog(widget);
        QVERIFY(dialog.dialog);
        seen = true;
        shown = dialog.dialog;
        // The dialog belongs to the window.
        QCOMPARE(dialog.dialog->parentWidget(), static_cast<QWidget *>(&window));
        QCOMPARE(dialog.dialog->windowTitle(), title);
        QVERIFY(dialog.findField);
        QCOMPARE(dialog.findField->text(), prefilled);
        QCOMPARE(dialog.replaceField != nullptr, replace);
        if (dialog.replaceField)
            QVERIFY(dialog.replaceField->text().isEmpty());
        QVERIFY(dialog.caseSensitive && !dialog.caseSensitive->isChecked());
        QVERIFY(dialog.regularExpression && !dialog.regularExpression->isChecked());
        QVERIFY(dialog.status && dialog.status->text().isEmpty());
        QCOMPARE(dialog.actionButtons(), actions);
        QVERIFY(dialog.buttonBox->button(QDialogButtonBox::Close));

        // "BAR" with case ignored finds a "bar"; once case counts, Previous finds none.
        dialog.findField->setText(QStringLiteral("BAR"));
        dialog.click(QStringLiteral("Next"));
        QCOMPARE(dialog.status->text(), QStringLiteral("Match found"));
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("bar"));
        dialog.caseSensitive->setChecked(true);
        dialog.click(QStringLiteral("Previous"));
        QCOMPARE(dialog.status->text(), QStringLiteral("No match"));
        dialog.close();
    });
    window.showFindDialog(replace);
    QVERIFY(seen);
    // Once closed, the dialog has been deleted and no modal widget is left.
    QVERIFY(shown.isNull());
    QVERIFY(!QApplication::activeModalWidget());
}

void FindReplaceTest::replaceDialogRunsEachOperation()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("cat dog\ncat bird"));

    // Statuses after each press, checked once the dialog is closed.
    QStringList statuses;
    DialogAnswers answers;
    answers.answer<QDialog>([&](QDialog *widget) {
        const FindDialog dialog(widget);
        QVERIFY(dialog.dialog && dialog.replaceField);
        const auto press = [&](const QString &button) {
            dialog.click(button);
            statuses.append(dialog.status->text());
        };
        // The find field is still empty, so the first Replace does nothing and reports an empty
        // status.
        press(QStringLiteral("Replace"));
        dialog.findField->setText(QStringLiteral("(\\w+) (\\w+)"));
        dialog.replaceField->setText(QStringLiteral("$2 $1"));
        dialog.regularExpression->setChecked(true);
        // Nothing is selected yet, so this Replace only selects "cat dog"; the next replaces it
        // with "dog cat" and selects "cat bird".
        press(QStringLiteral("Replace"));
        press(QStringLiteral("Replace"));
        dialog.findField->setText(QStringLiteral("CAT"));
        dialog.replaceField->setText(QStringLiteral("cow"));
        dialog.regularExpression->setChecked(false);
        // Replace All then turns both "cat"s into "cow", case ignored, giving "dog cow\ncow bird".
        press(QStringLiteral("Replace All"));
        dialog.close();
    });
    window.showFindDialog(true);

    QCOMPARE(statuses, (QStringList{QString(), QStringLiteral("Match found"), QStringLiteral("Match found"),
                                    QStringLiteral("2 replacements")}));
    QCOMPARE(editor->toPlainText(), QStringLiteral("dog cow\ncow bird"));
}

// A button pressed from the keyboard keeps the focus while its operation
// runs, so that pressing Space again presses it again: the first press of
// Replace finds, each further one replaces and finds the next.
void FindReplaceTest::keyboardPressesKeepTheFocus()
{
    Window window;
    Editor *editor = window.currentEditor();
    // "a b" matches both phrases through their no-break spaces.
    editor->setPlainText(QStringLiteral("a\u00a0b and a\u00a0b"));

    QStringList statuses;
    DialogAnswers answers;
    answers.answer<QDialog>([&](QDialog *widget) {
        const FindDialog dialog(widget);
        QVERIFY(dialog.dialog && dialog.replaceField);
        dialog.findField->setText(QStringLiteral("a b"));
        dialog.replaceField->setText(QStringLiteral("ab"));
        QAbstractButton *replace = dialog.button(QStringLiteral("Replace"));
        // The dialog must be the active window before the button can take the focus.
        QVERIFY(QTest::qWaitForWindowActive(dialog.dialog));
        replace->setFocus();
        // The first press selects the first match, the second replaces it and selects the next,
        // and the third replaces that one and finds nothing more.
        for (int press = 1; press <= 3; ++press) {
            QCOMPARE(QApplication::focusWidget(), replace);
            QTest::keyClick(replace, Qt::Key_Space);
            statuses.append(dialog.status->text());
        }
        dialog.close();
    });
    window.showFindDialog(true);

    QCOMPARE(statuses, (QStringList{QStringLiteral("Match found"), QStringLiteral("Match found"), QStringLiteral("No match")}));
    QCOMPARE(documentText(editor->document()), QStringLiteral("ab and ab"));
}

void FindReplaceTest::dialogReportsWhatEndsAnOperation_data()
{
    // Columns: the text, the pattern, the button pressed, whether the progress dialog is stopped,
    // and the status expected.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("findText");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("status");

    // A thousand 30-letter lines, on which the engine gives up.
    QTest::newRow("engine gives up on Next") << backtrackingLines(1000, 30) << "(a|a)+$" << "Next" << false
                                             << tooComplex;
    QTest::newRow("engine gives up on Replace All") << "x\naaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!\nx\n" << "x|(a|a)+$"
                                                    << "Replace All" << false << tooComplex + " Nothing was replaced.";
    // Each line takes the engine about a hundredth of a second: the whole
    // search would take half a minute.
    QTest::newRow("Next stopped") << backtrackingLines(3000, 20) << "(a|a)+$" << "Next" << true << "Search stopped.";
    // 400,000 lines, each with a match, give Replace All enough work to show the progress dialog.
    QTest::newRow("Replace All stopped") << QStringLiteral("x\n").repeated(400000) << "x" << "Replace All" << true
                                         << "Replace All stopped. Nothing was replaced.";
}

// A long search shows its progress after a moment and can be stopped there;
// what ended an operation, the user or the engine, shows in the dialog.
void FindReplaceTest::dialogReportsWhatEndsAnOperation()
{
    QFETCH(QString, text);
    QFETCH(QString, findText);
    QFETCH(QString, button);
    QFETCH(bool, stop);
    QFETCH(QString, status);

    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(text);

    QString shown;
    QString progressLabel;
    DialogAnswers answers;
    answers.answer<QDialog>([&](QDialog *widget) {
        const FindDialog dialog(widget);
        QVERIFY(dialog.findField && dialog.replaceField);
        dialog.findField->setText(findText);
        // Every row presses its button in the replace dialog with regular expressions on.
        dialog.replaceField->setText(QStringLiteral("y"));
        dialog.regularExpression->setChecked(true);
        dialog.click(button);
        shown = dialog.status->text();
        dialog.close();
    });
    if (stop) {
        // Only the stopped rows answer the progress dialog, recording its label and clicking its
        // push button.
        answers.answer<QProgressDialog>([&](QProgressDialog *progress) {
            progressLabel = progress->labelText();
            progress->findChild<QPushButton *>()->click();
        });
    }
    window.showFindDialog(true);

    // Whatever ended the operation, the text, the selection and the undo history are left
    // untouched.
    QCOMPARE(shown, status);
    QCOMPARE(editor->toPlainText(), text);
    QVERIFY(!editor->textCursor().hasSelection());
    QVERIFY(!editor->document()->isUndoAvailable());
    if (stop)
        QVERIFY(progressLabel == QStringLiteral("Searching…") || progressLabel == QStringLiteral("Replacing…"));
}

void FindReplaceTest::replaceOnPreviewOpensNoDialog()
{
    Window window;
    Editor *editor = window.currentEditor();
    editor->setPlainText(QStringLiteral("a {\n  b\n}"));
    // Folding at least one block puts the editor in a state that, as the last check shows, is
    // read-only.
    QVERIFY(foldBlocks(editor, true) > 0);

    {
        // While the editor is read-only, asking for the replace dialog opens no dialog at all.
        DialogAnswers noDialog;
        window.showFindDialog(true);
        QCOMPARE(noDialog.shown(), 0);
    }

    // Find still works on the same editor: Next must find "b".
    bool found = false;
    DialogAnswers answers;
    answers.answer<QDialog>([&](QDialog *widget) {
        const FindDialog dialog(widget);
        QVERIFY(dialog.findField && dialog.status);
        dialog.findField->setText(QStringLiteral("b"));
        dialog.click(QStringLiteral("Next"));
        found = dialog.status->text() == QLatin1String("Match found");
        dialog.close();
    });
    window.showFindDialog(false);
    QVERIFY(found);
    QVERIFY(editor->isReadOnly());
}

// Hands this class to the test main macro; the moc include after it supplies the meta-object code
// a Q_OBJECT class declared in a .cpp file needs.
TARNWICK_TEST_MAIN(FindReplaceTest)

#include "tst_findreplace.moc"
