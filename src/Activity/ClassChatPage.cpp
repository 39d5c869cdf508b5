#include "Activity/ClassChatPage.h"

#include <QVBoxLayout>

#include "Chat/ChatConversationPage.h"

ClassChatPage::ClassChatPage(int pageClassId, QString pageTitle, QWidget *parent)
    : QWidget(parent), classId(pageClassId), title(std::move(pageTitle))
{
    setObjectName(QStringLiteral("ClassChatPage"));
    ChatConversationPage::Inputs inputs;
    inputs.classId = classId;
    inputs.title = title;
    // A child: when this page goes, the conversation's guard sees it gone too.
    _conversation = new ChatConversationPage(inputs, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_conversation);
    setFocusProxy(_conversation);
}
