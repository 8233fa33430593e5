#include "app/StatusLabel.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

StatusLabel::StatusLabel(QWidget *parent)
    : QWidget(parent)
{
    shown.setTextFormat(Qt::PlainText);
    measure();
}

QString StatusLabel::text() const
{
    return shown.text();
}

void StatusLabel::setText(const QString &text)
{
    if (text == shown.text())
        return;
    shown.setText(text);
    setAccessibleName(text);
    const int needed = layOutText();
    if (needed > reservedWidth || needed + spareWidth < reservedWidth) {
        reservedWidth = needed;
        updateGeometry();
    }
    update();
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
    // Right-aligned: with the label's width kept, a text that shrinks leaves
    // its room on the side away from the bar's end.
    const QSizeF size = shown.size();
    painter.drawStaticText(QPointF(width() - size.width(), (height() - size.height()) / 2), shown);
}

void StatusLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measure();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

// Lays the text out in the label's font, as it is drawn; gives its width.
int StatusLabel::layOutText()
{
    shown.prepare(QTransform(), font());
    return int(std::ceil(shown.size().width()));
}

void StatusLabel::measure()
{
    reservedWidth = layOutText();
    // A column or line number that loses a few digits keeps the width it had.
    spareWidth = fontMetrics().horizontalAdvance(QStringLiteral("0000"));
}
