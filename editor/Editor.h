#pragma once

#include "syntax/Themes.h"

#include <QByteArray>
#include <QColor>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

class Syntax;

// The editing view of one tab: the text, a line-number gutter, the document
// state that opening and saving need, and the document's highlighter.
class Editor : public QPlainTextEdit
{
    Q_OBJECT

public:
    class Gutter;

    Editor();
    ~Editor() override;

    // One line number as the gutter draws it.
    struct GutterRow
    {
        int number;
        int top;
        bool current;
    };

    // Applies the theme's colours to the text, the gutter and the
    // highlighter, with the stored font, wrap and active row, and keeps them
    // for painting until the next call.
    void applyAppearance(const Theme &theme);
    const Theme &theme() const { return appliedTheme; }

    int gutterWidth() const;
    QList<GutterRow> gutterRows() const;
    // Sets the viewport margins for the gutter and the top bar, and places them.
    void updateGutterGeometry();
    void paintGutter(const QRect &area);
    void updateExtraSelections();
    // Where the active row's background goes in the viewport.
    QRectF activeRowArea() const;
    void selectLine();

    // A bar shown above the text, such as the notice that the file changed on
    // disk. The editor takes it over and deletes the bar it replaces; null
    // removes the bar.
    void setTopBar(QWidget *bar);
    QWidget *topBar() const;

    Gutter *gutter;
    QString filePath;
    QString lineEnding = QStringLiteral("\n");
    bool hasBom = false;
    QByteArray diskBytes;
    // True while the bytes the text was based on are not known, as for a
    // tab recovered after its file changed on disk: saving in place then
    // asks before it overwrites, whatever the disk holds.
    bool diskBytesUnknown = false;
    Syntax *syntax;

protected:
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct ShownBlock
    {
        QTextBlock block;
        QRectF box;
    };
    QList<ShownBlock> shownBlocks() const;
    void colourVisibleParts(const QList<ShownBlock> &shown);
    void keepShapesOf(const QList<ShownBlock> &shown);
    void paintActiveRow(const QRect &area);
    void repaintActiveRowIfMoved();
    bool insertIndentation(QKeyEvent *event);
    int topBarHeight() const;
    void placeMarginWidgets();
    void measureNumberInk();

    QWidget *bar = nullptr;
    Theme appliedTheme;
    bool activeRowShown = false;
    QColor activeRowBackground;
    QRectF paintedRowArea;
    QColor paintedRowColour;
    int gutterCurrentBlock = -1;
    QRect numberInk;
    // The first and last of the blocks whose layouts keep their shapes, and
    // how many they are. Shown blocks follow each other, so two cursors,
    // which move with the text, find them all: the document moves each of
    // its cursors that an edit shifts, at a cost, on every keystroke.
    QTextCursor firstKept;
    QTextCursor lastKept;
    qsizetype keptCount = 0;
};

// The strip left of the text that shows line numbers.
class Editor::Gutter : public QWidget
{
    Q_OBJECT

public:
    explicit Gutter(Editor *editor);
    ~Gutter() override;

    Editor *editor;

protected:
    void paintEvent(QPaintEvent *event) override;
};
