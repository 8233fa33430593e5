#include "app/DocumentTabs.h"

#include <QEvent>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

DocumentTabs::DocumentTabs(QWidget *parent)
    : QTabWidget(parent)
{
}

void DocumentTabs::setTabTitle(int index, const QString &title)
{
    // The strip then asks for a new layout, which event() below meets.
    tabBar()->setTabText(index, title);
}

bool DocumentTabs::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && placeTabStripAlone())
        return QWidget::event(event);
    return QTabWidget::event(event);
}

// Places the tab strip where QTabWidget's own layout would, when that layout
// moves nothing else; returns false, having done nothing, otherwise.
bool DocumentTabs::placeTabStripAlone()
{
    QWidget *page = currentWidget();
    if (!isVisible() || !page || cornerWidget(Qt::TopLeftCorner) || cornerWidget(Qt::TopRightCorner))
        return false;
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    QWidget *pages = page->parentWidget();
    if (style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this) != pages->geometry())
        return false;

    const QRect oldStrip = tabBar()->geometry();
    const QRect strip = style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this);
    tabBar()->setGeometry(strip);
    // The pane's frame shows where the strip no longer covers it.
    update(strip.united(oldStrip));
    updateGeometry();
    return true;
}
