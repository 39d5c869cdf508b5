#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "ListItem/InstituteBranchList.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class LoadingWidget;

// The institute's branches as check boxes, to choose where a new teacher works before the
// teacher's form opens. Closes with true once a teacher was created through it; the back action
// closes it without a value.
class TeacherBranchPickerPage : public QWidget
{
    Q_OBJECT

public:
    explicit TeacherBranchPickerPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<InstituteBranchList> &branches() const { return _branches; }
    // In the order they were ticked.
    const QList<int> &selectedBranchIds() const { return _selectedBranchIds; }
    bool isLoading() const { return _loading; }

    QCoro::Task<> _loadBranches();
    QCoro::Task<> _continue();
    void _setLoading(bool value);

    inline static const QString Title = QStringLiteral("شعبه\u200Cهای استاد");
    inline static const QString Heading = QStringLiteral("شعبه\u200Cهای محل فعالیت استاد را انتخاب کنید");
    inline static const QString NoBranchesText = QStringLiteral("ابتدا یک شعبه ثبت کنید.");
    inline static const QString NoAddressText = QStringLiteral("بدون آدرس");
    inline static const QString ContinueText = QStringLiteral("ادامه و افزودن استاد");

private:
    QWidget *_branchTile(const InstituteBranchList &branch);
    void _toggleBranch(int branchId, bool checked);
    void rebuild();

    QList<int> _selectedBranchIds;
    QList<InstituteBranchList> _branches;
    bool _loading = true;

    QStackedWidget *_stack;
    LoadingWidget *_loadingWidget;
    QLabel *_emptyText;
    QWidget *_listPage;
    QVBoxLayout *_listColumn;
    QAbstractButton *_continueButton;
};
