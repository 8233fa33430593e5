#include "editor/MessageBar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MessageBar::MessageBar(const QString &text, QWidget *parent)
    : QFrame(parent)
    , label(new QLabel(text, this))
    , layout(new QHBoxLayout(this))
{
    // The bar belongs to the window around the text: it takes neither the
    // editor's fixed-width font, nor its zoom, nor its theme colours.
    setFont(QApplication::font());
    setPalette(QApplication::palette());
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // The colours of a tooltip set the bar apart from the text, whatever the theme.
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    label->setTextFormat(Qt::PlainText);
    layout->setContentsMargins(8, 2, 4, 2);
    layout->addWidget(label, 1);
}

MessageBar::~MessageBar() = default;

QPushButton *MessageBar::addButton(const QString &text, const std::function<void()> &action)
{
    auto *button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    layout->addWidget(button);
    return button;
}

QString MessageBar::text() const
{
    return label->text();
}
