#pragma once

#include <QWidget>

#include "Activity/Links.h"
#include "Component/ButtonStyles.h"
#include "Component/ColorStyles.h"
#include "Component/FontStyles.h"
#include "Platform/Navigator.h"

// The home of the institute administrator and, inside BranchHomePage, of a branch
// administrator: one card per area of the institute's data. Going back from it never leaves
// it: it asks whether to sign out.
class ShowMenuListPage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    explicit ShowMenuListPage(int instituteId, int branchId = 0, bool isBranchAdmin = false, QWidget *parent = nullptr);

    const int instituteId;
    const int branchId;
    const bool isBranchAdmin;

    bool handleBackRequest() override;

private:
    // One card; a page not built yet leaves its button disabled.
    QWidget *_menuItem(const QString &objectName, Links::PageLink onAdd, const QString &image, const QString &title,
                       Links::PageLink onView);

    FontStyles _fontStyles;
    ColorStyles _colorStyles;
    ButtonStyles _buttonStyles;
};
