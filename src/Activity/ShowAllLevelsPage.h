#pragma once

#include "Component/RecordListPage.h"
#include "ListItem/LevelList.h"

// The levels of one institute as cards, with their add, edit and delete. Returns nothing to
// its opener.
class ShowAllLevelsPage : public RecordListHolder<LevelList>
{
    Q_OBJECT

public:
    explicit ShowAllLevelsPage(int instituteId, QWidget *parent = nullptr);

    const int instituteId;

    const QList<LevelList> &levels() const { return _list->records(); }
    QCoro::Task<> _loadLevels() { return _list->load(); }

private:
    QWidget *_buildLevelCard(const LevelList &level);
};
