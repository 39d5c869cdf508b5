#pragma once

#include <QStackedWidget>

class QVBoxLayout;

// The body of a form page: a scrolling column (padding 16) that the loading indicator replaces
// while a request runs. The form's widgets live on under the indicator, so what was typed is
// there again when the form comes back.
class FormBody : public QStackedWidget
{
    Q_OBJECT

public:
    explicit FormBody(QWidget *parent = nullptr);

    QVBoxLayout *column() const { return _column; }
    QWidget *form() const { return _form; }
    void setLoading(bool loading);
    bool isLoading() const;

private:
    QWidget *_scroll;
    QWidget *_form;
    QVBoxLayout *_column;
    QWidget *_loadingWidget;
};
