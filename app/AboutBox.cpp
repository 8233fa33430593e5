/*
 * Fills a message box with the About title, an icon scaled to fit 128 by 128 pixels with its
 * aspect kept, and rich text giving the version and the maker.
 */
#include "app/AboutBox.h"

#include <QMessageBox>
#include <QPixmap>

void fillAboutBox(QMessageBox &box)
{
    box.setWindowTitle(QStringLiteral("About Tarnwick"));
    box.setIconPixmap(QPixmap(QStringLiteral(":/resources/tarnwick.png"))
                          .scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    box.setTextFormat(Qt::RichText);
    const QString site = QString::fromLatin1(makerWebsite);
    // Both %1 are replaced by the site, so it is the link's target and its visible text alike.
    box.setText(QStringLiteral("<h3>Tarnwick 2.1</h3>"
                               "<p>A fast editor for plain text and source code.</p>"
                               "<p>Developed by Ostravel<br><a href=\"%1\">%1</a></p>")
                    .arg(site));
}
