#pragma once

#include <QStaticText>
#include <QWidget>

// The status bar's line about the current document: cursor place, language
// and line endings. It changes on every keystroke, and a QLabel asks the
// status bar to lay itself out again on every change of its text, which
// measures and repaints the whole bar, and lays its text out again for every
// paint. This label lays out each text once, keeps its width while the new
// text fits, and asks for a new layout only when the text outgrows it or
// would leave more than a few digits of it empty.
class StatusLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLabel(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int layOutText();
    void measure();

    QStaticText shown;
    int reservedWidth = 0;
    int spareWidth = 0;
};
