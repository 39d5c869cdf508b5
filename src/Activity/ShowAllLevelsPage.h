#pragma once

#include <QWidget>

#include "Component/RecordListPage.h"
#include "ListItem/LevelList.h"

// The levels of one institute as cards, with their add, edit and delete. Returns nothing to
// its opener.
class ShowAllLevelsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShowAllLevelsPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<LevelList> &levels() const { return _list->records(); }
    bool isLoading() const { return _list->isLoading(); }
    QCoro::Task<> _loadLevels() { return _list->load(); }

    inline static const QString Title = QStringLiteral("سطح کلاس");
    inline static const QString CountWord = QStringLiteral("مقطع");
    inline static const QString HeaderTitle = QStringLiteral("مقاطع آموزشی");
    inline static const QString HeaderSubtitle = QStringLiteral("مدیریت مقاطع موسسه");
    inline static const QString EmptyTitle = QStringLiteral("هیچ مقطعی وجود ندارد");
    inline static const QString EmptySubtitle = QStringLiteral("برای شروع یک مقطع جدید اضافه کنید");
    inline static const QString EmptyAction = QStringLiteral("افزودن مقطع");
    inline static const QString DeleteTitle = QStringLiteral("حذف مقطع");
    inline static const QString DeletedText = QStringLiteral("مقطع با موفقیت حذف شد");
    inline static const QString DeleteFailedText = QStringLiteral("خطا در حذف");
    inline static const QString LoadErrorPrefix = QStringLiteral("Load Level Error : ");

private:
    QWidget *_buildLevelCard(const LevelList &level);

    RecordList<LevelList> *_list;
};
