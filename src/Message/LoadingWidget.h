#pragma once

#include <QWidget>

// The placeholder a page shows while it loads: a spinner and "... در حال بارگذاری", centred.
class LoadingWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingWidget(QWidget *parent = nullptr);
};
