#pragma once

#include <QString>
#include <QWidget>

#include "Component/RecordListPage.h"
#include "ListItem/EmployeeList.h"
#include "Server/BranchAdminApi.h"
#include "Server/Json.h"

// The staff accounts of one branch, read from the branch-administrator endpoint, with their edit
// and delete and the creation of a new account. Returns nothing to its opener.
class BranchEmployeesPage : public QWidget
{
    Q_OBJECT

public:
    // `branchId` below 1: the branch of the first account the server lists.
    BranchEmployeesPage(int branchId, QString branchName, QWidget *parent = nullptr);

    const int branchId;
    const QString branchName;

    int shownBranchId() const { return _branchId; }
    const QList<EmployeeList> &staff() const { return _list->records(); }
    bool isLoading() const { return _list->isLoading(); }
    bool isBranchAdmin() const { return _isBranchAdmin; }
    QCoro::Task<> _load() { return _list->load(); }

    // One answer element as a record; the endpoint leaves out what the record needs.
    EmployeeList _toEmployee(const Json &element) const;

    inline static const QString Title = QStringLiteral("کارمندان شعبه");
    inline static const QString EmptyTitle = QStringLiteral("هنوز کارمندی برای این شعبه ثبت نشده");
    inline static const QString RoleLine = QStringLiteral("ادمین شعبه / کارمند");
    inline static const QString LoadFailedText = QStringLiteral("خطا در دریافت کارمندان");
    inline static const QString DeleteTitle = QStringLiteral("حذف کارمند");
    inline static const QString DeletedText = QStringLiteral("کارمند با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("حذف کارمند انجام نشد");

private:
    // One load of the staff; answers nothing on a failure it reported.
    QCoro::Task<std::optional<QList<EmployeeList>>> _fetch();
    // Steps of a load that read the answer; throws what the user is told.
    QList<EmployeeList> _readStaff(const BranchAdminApi::Answer &answer);
    QWidget *_buildEmployeeCard(const EmployeeList &employee);
    void _openMenu(QWidget *button, const EmployeeList &employee);

    bool _isBranchAdmin = false;
    int _storedInstituteId = 0;
    int _branchId;
    RecordList<EmployeeList> *_list;
};
