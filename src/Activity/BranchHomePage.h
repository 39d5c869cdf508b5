#pragma once

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Platform/Navigator.h"

class QLabel;
class QPushButton;
class QStackedLayout;
#include "Activity/ShowMenuListPage.h"
class CircularProgress;

// The first page of a branch administrator: settles on one of the account's branches, stores
// it, then shows the administrators' hub for that branch as its own content.
class BranchHomePage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    explicit BranchHomePage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    QCoro::Task<> _load();
    bool handleBackRequest() override;

    ShowMenuListPage *hub() const { return _hub; }

    inline static const QString NoBranchText = QStringLiteral("شعبه\u200Cای به حساب شما اختصاص داده نشده است.");
    inline static const QString DefaultBranchName = QStringLiteral("شعبه");
    inline static const QString StoreFailedText = QStringLiteral("شعبه ذخیره نشد. دوباره تلاش کنید.");

private:
    void rebuild();

    std::optional<int> _branchId;
    std::optional<QString> _error;

    QStackedLayout *_stack;
    QWidget *_waiting;
    CircularProgress *_spinner;
    QWidget *_failed;
    QLabel *_errorLabel;
    QPointer<ShowMenuListPage> _hub;
};
