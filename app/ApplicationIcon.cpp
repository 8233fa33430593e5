/*
 * Sets the window icon once, reading the picture on a pool thread so that start-up need not wait
 * for it.
 */
#include "app/ApplicationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QThreadPool>

void useApplicationIcon()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QThreadPool::globalInstance()->start([] {
        const QImage picture(QStringLiteral(":/resources/tarnwick.png"));
        // The pixmap and icon are made on the GUI thread, through this queued call.
        QMetaObject::invokeMethod(
            qApp, [picture] { QApplication::setWindowIcon(QIcon(QPixmap::fromImage(picture))); }, Qt::QueuedConnection);
    });
}
