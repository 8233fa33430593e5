#pragma once

#include <QList>
#include <QStaticText>
#include <QWidget>

// The status bar's line about the current document: cursor place, language,
// line endings, each a field with a separator between. It changes on every
// keystroke, and a QLabel asks the status bar to lay itself out again on
// every change of its text, which measures and repaints the whole bar, and
// lays its text out again for every paint. This label lays out only the
// fields that changed, repaints only them where the others stay in place,
// and keeps its width while the new text fits: it asks for a new layout
// only when the text outgrows it or would leave more than a few digits of it
// empty.
class StatusLabel : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLabel(QWidget *parent = nullptr);

    static const QString separator;

    void setFields(const QStringList &fields);
    // The fields joined by the separator.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal textWidth() const;
    qreal leftOf(qsizetype field) const;
    QRect changedArea(const QList<qreal> &oldWidths, const QList<bool> &changed) const;
    void measure();

    QList<QStaticText> shown;
    QStaticText separatorText;
    int reservedWidth = 0;
    int spareWidth = 0;
};
