#pragma once

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/EmptyState.h"
#include "Component/FontStyles.h"
#include "Component/RecordLoad.h"
#include "ListItem/LevelList.h"

class AppBarWidget;
class ListBody;
class QLabel;

// The levels of one institute as cards, with their add, edit and delete. Returns nothing to
// its opener.
class ShowAllLevelsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ShowAllLevelsPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<LevelList> &levels() const { return _levels; }
    bool isLoading() const { return _loads.isLoading(); }

    QCoro::Task<> _loadLevels();
    void _toggleLoading(bool value);
    QCoro::Task<> _showDeleteDialog(LevelList level);
    QCoro::Task<> _deleteLevel(LevelList level);
    QCoro::Task<> _goToAddLevel();
    QCoro::Task<> _goToEditLevel(LevelList level);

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
    QWidget *_buildHeader();
    EmptyState::Inputs _buildEmptyState();
    QWidget *_buildLevelCard(const LevelList &level);
    void rebuild();
    void setLevels(QList<LevelList> levels);

    QList<LevelList> _levels;
    PageLoads _loads;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;
    ColorStyles _colorStyles;

    AppBarWidget *_appBar;
    QLabel *_count;
    ListBody *_body;
};
