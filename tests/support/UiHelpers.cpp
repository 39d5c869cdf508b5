#include "UiHelpers.h"

#include <QLineEdit>
#include <QtTest>

#include "Component/InputStyles.h"
#include "TestApp.h"

QAbstractButton *findButton(QWidget *root, const char *name) { return findNamed<QAbstractButton>(root, name); }

QAbstractButton *overlayButton(TestApp &app, const char *name)
{
    return findButton(app.navigator()->topOverlay(), name);
}

InputStyles *findField(QWidget *root, const char *name) { return findNamed<InputStyles>(root, name); }

void typeText(InputStyles *field, const QString &text)
{
    QVERIFY2(field, "no such field");
    QLineEdit *edit = field->lineEdit();
    edit->setFocus();
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
}

void typeInto(QWidget *root, const char *fieldName, const QString &text)
{
    InputStyles *field = findField(root, fieldName);
    QVERIFY2(field, fieldName);
    typeText(field, text);
}
