/*
 * Shows one class's conversation as a page: the class id and title go to
 * ChatConversationPage::filling, which builds the conversation inside this widget.
 */
#include "Activity/ClassChatPage.h"

#include "Chat/ChatConversationPage.h"

ClassChatPage::ClassChatPage(int pageClassId, QString pageTitle, QWidget *parent)
    : QWidget(parent), classId(pageClassId), title(std::move(pageTitle))
{
    setObjectName(QStringLiteral("ClassChatPage"));
    ChatConversationPage::Inputs inputs;
    inputs.classId = classId;
    inputs.title = title;
    _conversation = ChatConversationPage::filling(this, inputs);
}
