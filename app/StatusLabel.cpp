#include "app/StatusLabel.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

const QString StatusLabel::separator = QStringLiteral("  |  ");

namespace {

QStaticText laidOut(const QString &text, const QFont &font)
{
    QStaticText staticText(text);
    staticText.setTextFormat(Qt::PlainText);
    staticText.prepare(QTransform(), font);
    return staticText;
}

} // namespace

StatusLabel::StatusLabel(QWidget *parent)
    : QWidget(parent)
{
    measure();
}

QString StatusLabel::text() const
{
    QStringList texts;
    for (const QStaticText &field : shown)
        texts.append(field.text());
    return texts.join(separator);
}

void StatusLabel::setFields(const QStringList &fields)
{
    QList<qreal> oldWidths;
    for (const QStaticText &field : std::as_const(shown))
        oldWidths.append(field.size().width());
    const bool sameCount = fields.size() == shown.size();
    QList<bool> changed(fields.size(), !sameCount);
    shown.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (!sameCount || shown.at(i).text() != fields.at(i)) {
            shown[i] = laidOut(fields.at(i), font());
            changed[i] = true;
        }
    }
    if (!changed.contains(true))
        return;
    setAccessibleName(text());

    const int needed = int(std::ceil(textWidth()));
    if (needed > reservedWidth || needed + spareWidth < reservedWidth) {
        reservedWidth = needed;
        updateGeometry();
        update();
        return;
    }
    update(sameCount ? changedArea(oldWidths, changed) : rect());
}

QSize StatusLabel::sizeHint() const
{
    return {reservedWidth, fontMetrics().height()};
}

QSize StatusLabel::minimumSizeHint() const
{
    return sizeHint();
}

void StatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? palette().currentColorGroup() : QPalette::Disabled, foregroundRole()));
    const qreal top = (height() - separatorText.size().height()) / 2;
    qreal x = leftOf(0);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            painter.drawStaticText(QPointF(x, top), separatorText);
            x += separatorText.size().width();
        }
        painter.drawStaticText(QPointF(x, top), shown.at(i));
        x += shown.at(i).size().width();
    }
}

void StatusLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        for (QStaticText &field : shown)
            field = laidOut(field.text(), font());
        measure();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

qreal StatusLabel::textWidth() const
{
    qreal width = separatorText.size().width() * std::max<qsizetype>(shown.size() - 1, 0);
    for (const QStaticText &field : shown)
        width += field.size().width();
    return width;
}

// Right-aligned: with the label's width kept, a text that shrinks leaves its
// room on the side away from the bar's end, and the fields after a changed
// one stay where they are.
qreal StatusLabel::leftOf(qsizetype field) const
{
    qreal right = width();
    for (qsizetype i = shown.size() - 1; i >= field; --i)
        right -= shown.at(i).size().width() + (i > 0 ? separatorText.size().width() : 0);
    return right + (field > 0 ? separatorText.size().width() : 0);
}

// What a change of some fields, each as many as before, leaves to repaint:
// those fields, and when one changed its width, everything left of it too,
// as that moved.
QRect StatusLabel::changedArea(const QList<qreal> &oldWidths, const QList<bool> &changed) const
{
    QRectF area;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!changed.at(i))
            continue;
        const qreal left = leftOf(i);
        const qreal width = shown.at(i).size().width();
        area |= oldWidths.at(i) == width ? QRectF(left, 0, width, height()) : QRectF(0, 0, left + width, height());
    }
    // Glyphs may reach a pixel past their advance.
    return area.toAlignedRect().adjusted(-1, 0, 1, 0) & rect();
}

void StatusLabel::measure()
{
    separatorText = laidOut(separator, font());
    reservedWidth = int(std::ceil(textWidth()));
    // A column or line number that loses a few digits keeps the width it had.
    spareWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
}
