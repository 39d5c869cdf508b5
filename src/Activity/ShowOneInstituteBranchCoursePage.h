#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/RecordLoad.h"
#include "Platform/FilePicker.h"
#include "Platform/Navigator.h"
#include "Server/Json.h"

class InputStyles;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;
class StyledButton;
class CircularProgress;

// One course as the portal tells it: its teacher, description and learning files, each a
// downloadable tile. Every user who reaches it may add and remove files.
class ShowOneInstituteBranchCoursePage : public QWidget
{
    Q_OBJECT

public:
    ShowOneInstituteBranchCoursePage(int courseId, QString title, QWidget *parent = nullptr);

    const int courseId;
    const QString title;

    const std::optional<Json> &course() const { return _course; }
    bool isLoading() const { return _loads.isLoading(); }
    bool isBusy() const { return _busy; }

    QCoro::Task<> load();
    QCoro::Task<> addFile();
    QCoro::Task<> removeFile(Json file);

    // The course answer as the page reads it; a "files" that is not a list of objects fails.
    static void checkCourse(const Json &answer);

    inline static const QString TeacherPrefix = QStringLiteral("استاد: ");
    inline static const QString NoneText = QStringLiteral("—");
    inline static const QString RetryText = QStringLiteral("تلاش دوباره");
    inline static const QString AddFileText = QStringLiteral("افزودن فایل آموزشی");
    inline static const QString NoFilesText = QStringLiteral("هنوز فایلی برای این دوره ثبت نشده است.");
    inline static const QString RemoveFileText = QStringLiteral("حذف فایل");
    inline static const QString RemoveTitle = QStringLiteral("حذف فایل آموزشی");
    inline static const QString RemovedText = QStringLiteral("فایل حذف شد");
    inline static const QString RemoveFailedText = QStringLiteral("خطا در حذف فایل");

private:
    void _buildContent();
    void rebuild();

    std::optional<Json> _course;
    PageLoads _loads;
    quint64 _shownLoad = 0; // the load whose answer is on screen
    bool _busy = false;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;

    PageFrame _frame;
    QStackedWidget *_stack;
    QWidget *_loadingView;
    QWidget *_retryView;
    QWidget *_contentView;
    QWidget *_content = nullptr;
    QAbstractButton *_addButton = nullptr;
    QProgressBar *_busyBar = nullptr;
    QList<QAbstractButton *> _removeButtons;
};

// The form that adds one learning file of any type to a course. Closes with true after the
// upload; while it runs, neither the back action nor a back request leaves the page.
class CourseFileFormPage : public QWidget, public BackHandler
{
    Q_OBJECT

public:
    explicit CourseFileFormPage(int courseId, QWidget *parent = nullptr);

    const int courseId;

    bool isSaving() const { return _saving; }
    const std::optional<PickedFile> &pickedFile() const { return _picked; }

    bool handleBackRequest() override { return _saving; }

    QCoro::Task<> pick();
    QCoro::Task<> save();

    inline static const QString Title = QStringLiteral("افزودن فایل دوره");
    inline static const QString TitleLabel = QStringLiteral("عنوان فایل");
    inline static const QString TitleError = QStringLiteral("عنوان را وارد کنید");
    inline static const QString DescriptionLabel = QStringLiteral("توضیحات");
    inline static const QString DescriptionError = QStringLiteral("توضیحات را وارد کنید");
    inline static const QString PickText = QStringLiteral("انتخاب فایل");
    inline static const QString SaveText = QStringLiteral("ثبت فایل");
    inline static const QString NoFileText = QStringLiteral("فایل را انتخاب کنید");
    inline static const QString SavedText = QStringLiteral("فایل ثبت شد");
    inline static const QString SaveFailedText = QStringLiteral("خطا در ثبت فایل");

private:
    void _toggleSaving(bool value);
    void rebuild();

    std::optional<PickedFile> _picked;
    bool _saving = false;
    ButtonStyles _buttonStyles;

    InputStyles *_titleField;
    InputStyles *_descriptionField;
    StyledButton *_pickButton;
    StyledButton *_saveButton;
    CircularProgress *_saveRing;
};
