#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "Component/InputStyles.h"
#include "FakeServer.h"
#include "Server/Addresses.h"
#include "TestApp.h"

// Types into one of a page's labelled fields as a user would.
inline void typeInto(QWidget *page, const char *fieldName, const QString &text)
{
    auto *field = page->findChild<InputStyles *>(QString::fromLatin1(fieldName));
    QVERIFY(field);
    // Appends as typing does; keyClicks cannot carry Persian text.
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();
    edit->setText(edit->text() + text);
    Q_EMIT edit->textEdited(edit->text());
}

inline QPushButton *button(QWidget *root, const char *name)
{
    return root->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The confirm dialog's buttons, wherever it is shown.
inline QPushButton *dialogButton(TestApp &app, const char *name)
{
    QWidget *overlay = app.navigator()->topOverlay();
    return overlay ? overlay->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
}
