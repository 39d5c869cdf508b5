#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

#include "Component/ButtonStyles.h"
#include "Component/FontStyles.h"
#include "Component/RecordForm.h"
#include "ListItem/ClassFileList.h"
#include "Platform/FilePicker.h"

class LabeledDropdown;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class StyledButton;

// Adds one exercise file to a class, or edits one: title, type, description and the file go
// to the server as one multipart form. Closes with true after a successful save.
class ClassFileFormPage : public QWidget
{
    Q_OBJECT

public:
    ClassFileFormPage(int classId, std::optional<ClassFileList> classFile, QWidget *parent = nullptr);

    const int classId;
    const std::optional<ClassFileList> classFile;

    bool isEditing() const { return classFile.has_value(); }
    RecordForm *form() const { return _form; }
    bool isLoading() const { return _form->isLoading(); }
    ClassFileType type() const { return _type; }
    const std::optional<PickedFile> &pickedFile() const { return _picked; }

    QCoro::Task<> _pickFile();

    // The download address of a class's file, built from the two ids alone.
    static QString downloadPath(int classId, int classFileId);
    // The entry a file's tile shows: the record, its stored name, and the download address.
    static Json tileEntry(const ClassFileList &file, int classId);

    static inline const QStringList Extensions{"pdf", "doc", "docx", "ppt",  "pptx", "xls", "xlsx",
                                               "zip", "rar", "jpg",  "jpeg", "png",  "mp4"};
    static inline const QStringList TypeLabels{QStringLiteral("تکلیف"), QStringLiteral("تمرین")};
    static inline const QString TitleLabel = QStringLiteral("نام تمرین");
    static inline const QString TitleError = QStringLiteral("نام تمرین را وارد کنید");
    static inline const QString TypeLabel = QStringLiteral("نوع تمرین");
    static inline const QString DescriptionLabel = QStringLiteral("توضیحات تمرین");
    static inline const QString DescriptionError = QStringLiteral("توضیحات تمرین را وارد کنید");
    static inline const QString PickText = QStringLiteral("فایل تمرین");
    static inline const QString ReplaceText = QStringLiteral("جایگزینی فایل");
    static inline const QString AddText = QStringLiteral("ثبت نهایی");
    static inline const QString EditText = QStringLiteral("ثبت ویرایش");
    static inline const QString NoFileText = QStringLiteral("فایل تمرین را انتخاب کنید");
    static inline const QString AddedText = QStringLiteral("تمرین با موفقیت ثبت شد");
    static inline const QString EditedText = QStringLiteral("تمرین با موفقیت ویرایش شد");
    static inline const QString FailedText = QStringLiteral("ثبت تمرین انجام نشد");

private:
    QWidget *_decoration(const QString &label, QWidget *editor, QLabel *error);
    void _showPicked();
    bool _check();
    MultipartBody _upload() const;

    ClassFileType _type = ClassFileType::homework;
    std::optional<PickedFile> _picked;
    FontStyles _fontStyles;
    ButtonStyles _buttonStyles;

    RecordForm *_form;
    QLineEdit *_title;
    QLabel *_titleError;
    LabeledDropdown *_typeBox;
    QPlainTextEdit *_description;
    QLabel *_descriptionError;
    StyledButton *_pickButton;
};
