#pragma once

#include <QString>
#include <QWidget>

class ChatConversationPage;

// The conversation of one class, as the class hub and the communication centre open it: the
// conversation page alone, filling the page.
class ClassChatPage : public QWidget
{
    Q_OBJECT

public:
    ClassChatPage(int classId, QString title, QWidget *parent = nullptr);

    const int classId;
    const QString title;

    ChatConversationPage *conversation() const { return _conversation; }

private:
    ChatConversationPage *_conversation;
};
