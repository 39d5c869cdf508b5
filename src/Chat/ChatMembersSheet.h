#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include "Server/Json.h"

// The sheet that lists a class conversation's members, each with their role; the title alone
// while the list is not known.
class ChatMembersSheet : public QFrame
{
    Q_OBJECT

public:
    explicit ChatMembersSheet(const QList<Json> &members, QWidget *parent = nullptr);

    static inline const QString MembersTitle = QStringLiteral("اعضای کلاس");
};
