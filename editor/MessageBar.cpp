#include "editor/MessageBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

MessageBar::MessageBar(const QString &text, QWidget *parent)
    : QFrame(parent)
    , label(new QLabel(text, this))
    , layout(new QHBoxLayout(this))
{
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
