// Draws the application icon: a rounded tile with a pair of angle brackets
// framing a cursor bar, 1254 x 1254 pixels with a transparent surround.

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

// Every coordinate below is in this 1254-pixel space; main draws at this size and only scales down
// afterwards.
constexpr int iconSize = 1254;

void drawTile(QPainter &painter)
{
    // A 77-pixel inset on each side leaves the transparent surround: 1254 - 154 = 1100, so the
    // tile spans 77 to 1177.
    const QRectF tile(77, 77, iconSize - 154, iconSize - 154);
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0.0, QColor("#2b4a6f"));
    gradient.setColorAt(1.0, QColor("#13233a"));
    QPainterPath path;
    path.addRoundedRect(tile, 220, 220);
    painter.fillPath(path, gradient);
    // The translucent outline is stroked after the fill so that it stays visible on top of the
    // gradient.
    painter.setPen(QPen(QColor(255, 255, 255, 40), 12));
    painter.drawPath(path);
}

void drawBrackets(QPainter &painter)
{
    QPen pen(QColor("#8ab7ff"), 86, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal middle = iconSize / 2.0;
    // The vertex sits at x = 300 on the vertical centre and the arms end at x = 470, y = 400 and
    // 854; the right bracket mirrors this through iconSize - x.
    painter.drawPolyline(QPolygonF({QPointF(470, 400), QPointF(300, middle), QPointF(470, iconSize - 400)}));
    painter.drawPolyline(QPolygonF({QPointF(iconSize - 470, 400), QPointF(iconSize - 300, middle),
                                    QPointF(iconSize - 470, iconSize - 400)}));
}

void drawCursor(QPainter &painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor("#f0cd82"));
    // The bar is 80 wide, centred, and runs from y = 360 to 894; a radius of 40, half the width,
    // fully rounds its ends.
    painter.drawRoundedRect(QRectF(iconSize / 2.0 - 40, 360, 80, iconSize - 720), 40, 40);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make-icon OUTPUT.png [SIZE]\n");
        return 2;
    }
    // atoi gives 0 for non-numeric text, and the range check then rejects it.
    const int size = argc == 3 ? std::atoi(argv[2]) : iconSize;
    if (size < 16 || size > iconSize) {
        std::fprintf(stderr, "make-icon: size must be between 16 and %d\n", iconSize);
        return 2;
    }
    QImage image(iconSize, iconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawTile(painter);
        drawBrackets(painter);
        drawCursor(painter);
    }
    if (size != iconSize)
        image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
