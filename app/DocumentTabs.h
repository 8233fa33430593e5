#pragma once

#include <QTabWidget>

// The window's editor tabs. A tab's title changes when the first edit after
// a save marks it modified; QTabWidget then lays itself out again and
// repaints itself and everything on it that is not opaque, such as the
// editor's frame and scroll bars. Here, when the new layout would leave the
// pages where they are, only the tab strip is placed and repainted.
class DocumentTabs : public QTabWidget
{
    Q_OBJECT

public:
    explicit DocumentTabs(QWidget *parent = nullptr);

    // Sets the tab's title through the tab strip: QTabWidget::setTabText
    // always lays out and repaints the whole tab widget.
    void setTabTitle(int index, const QString &title);

protected:
    bool event(QEvent *event) override;

private:
    bool placeTabStripAlone();
};
