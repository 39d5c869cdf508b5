/*
 * Builds the add and edit forms of a level from one single-field description. Each constructor
 * then gives its form its own title, button text, address, verb, messages and body. The add form
 * starts empty and posts the institute's id with the trimmed name. The edit form starts from the
 * level's name and puts back its levelId and instituteId unchanged with the new name.
 */
#include "Activity/AddLevelPage.h"

#include "Server/Addresses.h"
#include "Server/GetData.h"

namespace {
const QString LevelName = QStringLiteral("levelNameField");

// The one-field form both pages show: the name 32 below the top, the save button 32 below it.
RecordForm::Inputs levelForm(const QString &title, const QString &saveText, const QString &name)
{
    RecordForm::Inputs form;
    // Both level pages set their own bar title and turn off the bar's profile option; the branch
    // and student forms leave the bar as it comes.
    form.frame.bar.title = title;
    form.frame.bar.showProfile = false;
    form.fields = {{LevelName, QStringLiteral("نام مقطع"), QStringLiteral("نام مقطع را وارد کنید"), KeyboardKind::text,
                    name, false, 32}};
    // The only check refuses a blank name; any other name is sent trimmed.
    form.checks = {{LevelName, RecordForm::filled(), QStringLiteral("لطفاً نام مقطع را وارد کنید")}};
    form.saveText = saveText;
    return form;
}
} // namespace

AddLevelPage::AddLevelPage(int instituteId, QWidget *parent) : RecordFormPage(parent), instituteId(instituteId)
{
    setObjectName(QStringLiteral("AddLevelPage"));
    // An empty QString() leaves the name field blank for a new level.
    RecordForm::Inputs form = levelForm(QStringLiteral("افزودن سطح کلاس"), QStringLiteral("ثبت مقطع"), QString());
    form.write =
        RecordWrite::of(Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("add"), RecordWrite::Verb::Post,
                        QStringLiteral("مقطع با موفقیت اضافه شد"), QStringLiteral("خطا در ثبت مقطع"));
    form.body = [this] {
        return Json{{"instituteId", this->instituteId}, {"name", JsonText::toStd(_form->trimmed(LevelName))}};
    };
    makeForm(std::move(form));
}

EditLevelPage::EditLevelPage(LevelList level, QWidget *parent) : RecordFormPage(parent), level(std::move(level))
{
    setObjectName(QStringLiteral("EditLevelPage"));
    // The code reads this->level rather than the moved-from parameter for the starting name.
    RecordForm::Inputs form =
        levelForm(QStringLiteral("ویرایش سطح کلاس"), QStringLiteral("ویرایش مقطع"), this->level.name);
    form.write =
        RecordWrite::of(Addresses::BaseUrl + Addresses::LevelsPath + QStringLiteral("update"), RecordWrite::Verb::Put,
                        QStringLiteral("مقطع با موفقیت ویرایش شد"), QStringLiteral("خطا در ویرایش مقطع"));
    // This runs at save time: the ids come from the record passed in, and the name comes from the
    // field as it is then.
    form.body = [this] {
        return Json{{"levelId", this->level.levelId},
                    {"instituteId", this->level.instituteId},
                    {"name", JsonText::toStd(_form->trimmed(LevelName))}};
    };
    makeForm(std::move(form));
}
