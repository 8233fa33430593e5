#pragma once

#include <QFrame>

#include <functional>

class QHBoxLayout;
class QLabel;
class QPushButton;

// A strip with a message and buttons that an editor shows above its text
// without stopping the user: unlike a message box it waits for no answer.
class MessageBar : public QFrame
{
    Q_OBJECT

public:
    explicit MessageBar(const QString &text, QWidget *parent = nullptr);
    ~MessageBar() override;

    // Appends a button that runs the action when clicked.
    QPushButton *addButton(const QString &text, const std::function<void()> &action);
    QString text() const;

private:
    QLabel *label;
    QHBoxLayout *layout;
};
