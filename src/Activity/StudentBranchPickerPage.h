#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "ListItem/InstituteBranchList.h"

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class LoadingWidget;

// The branches of an institute, to choose the one a new student joins; a tap opens the student
// form for it. Closes with true once a student was added through it; the back action closes it
// without a value.
class StudentBranchPickerPage : public QWidget
{
    Q_OBJECT

public:
    explicit StudentBranchPickerPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _branches; }
    bool isLoading() const { return _loading; }

    QCoro::Task<> _load();
    QCoro::Task<> _choose(int branchId);
    void _setLoading(bool value);

    inline static const QString Title = QStringLiteral("انتخاب شعبه هنرجو");
    inline static const QString NoBranchesText = QStringLiteral("ابتدا یک شعبه ثبت کنید.");
    inline static const QString NoAddressText = QStringLiteral("آماده ثبت هنرجو");

private:
    QWidget *_buildBranchCard(const InstituteBranchList &branch);
    void rebuild();

    QList<InstituteBranchList> _branches;
    bool _loading = true;

    QStackedWidget *_stack;
    LoadingWidget *_loadingWidget;
    QLabel *_emptyText;
    QWidget *_list;
    QVBoxLayout *_listColumn;
};
