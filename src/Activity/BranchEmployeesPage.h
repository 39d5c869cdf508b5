#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ColorStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/EmployeeList.h"
#include "Server/BranchAdminApi.h"
#include "Server/Json.h"

class AppBarWidget;
class ListBody;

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
    const QList<EmployeeList> &staff() const { return _staff; }
    bool isLoading() const { return !_started || _loads.isLoading(); }
    bool isBranchAdmin() const { return _isBranchAdmin; }

    QCoro::Task<> _load();
    // One answer element as a record; the endpoint leaves out what the record needs.
    EmployeeList _toEmployee(const Json &element) const;
    QCoro::Task<> _edit(EmployeeList employee);
    QCoro::Task<> _confirmDelete(EmployeeList employee);
    QCoro::Task<> _delete(EmployeeList employee);
    QCoro::Task<> _add();

    inline static const QString Title = QStringLiteral("کارمندان شعبه");
    inline static const QString EmptyTitle = QStringLiteral("هنوز کارمندی برای این شعبه ثبت نشده");
    inline static const QString RoleLine = QStringLiteral("ادمین شعبه / کارمند");
    inline static const QString LoadFailedText = QStringLiteral("خطا در دریافت کارمندان");
    inline static const QString DeleteTitle = QStringLiteral("حذف کارمند");
    inline static const QString DeletedText = QStringLiteral("کارمند با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("حذف کارمند انجام نشد");

private:
    // Steps of a load that read the answer; throws what the user is told.
    QList<EmployeeList> _readStaff(const BranchAdminApi::Answer &answer);
    EmptyState::Inputs _buildEmptyState();
    QWidget *_buildEmployeeCard(const EmployeeList &employee);
    void _openMenu(QWidget *button, const EmployeeList &employee);
    void rebuild();

    QList<EmployeeList> _staff;
    PageLoads _loads;
    bool _started = false; // the page opens loading, until its first load has ended
    bool _isBranchAdmin = false;
    int _storedInstituteId = 0;
    int _branchId;
    FontStyles _fontStyles;
    ColorStyles _colorStyles;

    AppBarWidget *_appBar;
    ListBody *_body;
};
