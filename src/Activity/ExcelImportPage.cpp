/*
 * Builds the student-import page: its own bar, a branch drop-down, a pick button, a send button
 * and a note listing the CSV columns. The page starts busy (_busy is true), draws that state with
 * rebuild(), then loads the branches from the event loop and clears busy when the load ends.
 * pick() reads the chosen CSV into memory and keeps it in _picked. upload() sends that file with
 * the selected branch id as one multipart request, and showAnswer() turns the reply into a single
 * toast. Each change of state ends in rebuild(), which sets every widget from _busy, _branches,
 * _isBranchAdmin and _picked. Each coroutine holds a PageGuard and checks it after an await before
 * it touches the page again.
 */
#include "Activity/ExcelImportPage.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Component/AppBarWidget.h"
#include "Component/BoxLayouts.h"
#include "Component/ButtonStyles.h"
#include "Message/CircularProgress.h"
#include "Component/FontStyles.h"
#include "Component/PageFrame.h"
#include "Component/PlainLabel.h"
#include "Component/PageParts.h"
#include "Component/WheelGuard.h"
#include "Message/ShowToastError.h"
#include "Platform/BidiText.h"
#include "Platform/Digits.h"
#include "Platform/FilePicker.h"
#include "Platform/Navigator.h"
#include "Platform/PageGuard.h"
#include "Platform/Palette.h"
#include "Platform/StyleSheet.h"
#include "Server/Addresses.h"
#include "Server/AppPreferences.h"
#include "Server/GetData.h"
#include "Server/JsonFields.h"

namespace {
using Palette::Ink;
using Palette::Muted;
using Palette::Teal;

// The branches as this page reads them: an integer id and a text name each; anything else
// fails the whole list.
QList<ExcelImportPage::Branch> branchesFrom(const Json &answer)
{
    if (!answer.is_array())
        throw FormatFailure("answer: expected a list");
    QList<ExcelImportPage::Branch> branches;
    // Counts elements only so that a failure message can say which one failed.
    std::size_t index = 0;
    for (const Json &element : answer) {
        try {
            const Json &object = JsonFields::object(element, "branch");
            branches.append(
                {JsonFields::requiredInt(object, "instituteBranchId"), JsonFields::requiredText(object, "name")});
        } catch (const FormatFailure &e) {
            // Prefixes the inner failure with the element's position, so a bad third element
            // reports as "answer[2]: " followed by the inner detail.
            throw FormatFailure("answer[" + std::to_string(index) + "]: " + e.detail());
        }
        ++index;
    }
    return branches;
}

// "imported" as the toast shows it; nothing when there is none.
std::optional<QString> importedText(const Json &answer)
{
    const auto found = answer.find("imported");
    // An absent or null count gives nullopt, which showAnswer treats as a failed import.
    if (found == answer.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return Digits::persian(found->get<qint64>());
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    // Any other JSON value, such as a floating number, is shown as its JSON text.
    return QString::fromStdString(found->dump());
}
} // namespace

ExcelImportPage::ExcelImportPage(QWidget *parent) : QWidget(parent)
{
    FontStyles fonts;
    // A plain bar: the title and the standard back button.
    auto *bar = new QWidget;
    // The page draws its own bar and hands it to PageFrame as ownBar below.
    bar->setObjectName(QStringLiteral("importBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(barPalette);
    bar->setFixedHeight(56);
    auto *barRow = BoxLayouts::row(bar, 8, {8, 0, 16, 0});
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAccessibleName(AppBarWidget::BackName);
    back->setIcon(Icons::icon(QStringLiteral("arrow-right"), 24, Ink));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    // The back button closes this page through PageFrame::closer.
    connect(back, &QToolButton::clicked, this, PageFrame::closer(this));
    auto *title = plainLabel(Title, fonts.titleBold18(Ink), bar, "importTitle");
    // Stretch factor 1 lets the title take the free width, which pushes the back button to the
    // row's end.
    barRow->addWidget(title, 1);
    // At the bar's end, where the other pages' bars have it.
    barRow->addWidget(back);
    const PageFrame frame(this, {.objectName = QStringLiteral("ExcelImportPage"), .ownBar = bar});

    auto *content = new QWidget;
    auto *body = BoxLayouts::column(content, 16, {16, 16, 16, 16});
    // The horizontal scroll bar is off, so the wrapped labels wrap to the width of the view
    // instead of scrolling sideways.
    QScrollArea *scroll = frame.addScrollBody(content);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor the content fills its background, so the page's own background
    // shows through them.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *intro = wrappedLabel(IntroText, fonts.bodyRegular14(Ink), content);
    body->addWidget(intro);

    _progress = PageParts::busyBar(content, "importProgress");
    body->addWidget(_progress);

    _branchBox = new QWidget(content);
    auto *branchColumn = BoxLayouts::column(_branchBox, 6);
    auto *branchLabel = plainLabel(BranchLabel, fonts.bodyBold14(Ink), _branchBox);
    branchColumn->addWidget(branchLabel);
    _branchField = new QComboBox(_branchBox);
    _branchField->setObjectName(QStringLiteral("branchField"));
    // The label over the drop-down names it for a screen reader.
    _branchField->setAccessibleName(BranchLabel);
    // The buddy link sends the label's shortcut to the drop-down.
    branchLabel->setBuddy(_branchField);
    guardWheel(_branchField);
    _branchField->setMinimumHeight(44);
    branchColumn->addWidget(_branchField);
    // An index of -1 is out of range and changes nothing, so clearing the box or showing no choice
    // keeps the current selection. The index maps straight into _branches because _load adds the
    // items in that list's order.
    connect(_branchField, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < _branches.size())
            _selectedBranchId = _branches.at(index).instituteBranchId;
    });
    body->addWidget(_branchBox);

    _pickButton = new QPushButton(content);
    _pickButton->setObjectName(QStringLiteral("pickButton"));
    _pickButton->setIcon(Icons::icon(QStringLiteral("attach-file"), 20, Teal));
    _pickButton->setIconSize(QSize(20, 20));
    _pickButton->setMinimumHeight(48);
    _pickButton->setStyleSheet(StyleSheet::card(QStringLiteral("QPushButton"), 12, Teal)
                                   .color(Teal)
                                   .padding(0, 16)
                                   .iconBesideLabel()
                                   .disabledButton());
    connect(_pickButton, &QPushButton::clicked, this, [this] { pick(); });
    body->addWidget(_pickButton);

    _sendButton = new QPushButton(content);
    _sendButton->setObjectName(QStringLiteral("sendButton"));
    _sendButton->setMinimumHeight(48);
    _sendButton->setStyleSheet(StyleSheet::rounded(QStringLiteral("QPushButton"), Teal, 12)
                                   .noBorder()
                                   .rule(QStringLiteral("QPushButton:disabled"))
                                   .background(Palette::DisabledFill));
    // The icon, spinner and label sit in the button's own row between two stretches, so they stay
    // centred. They let mouse events through, so a click on any of them reaches the button.
    auto *sendRow = BoxLayouts::row(_sendButton, 8, {16, 0, 16, 0});
    sendRow->addStretch(1);
    _sendIcon = new QLabel(_sendButton);
    _sendIcon->setPixmap(Icons::pixmap(QStringLiteral("upload"), 20, Qt::white, 2.0));
    _sendIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    sendRow->addWidget(_sendIcon);
    _sendSpinner = new CircularProgress(_sendButton, 18, Qt::white);
    _sendSpinner->setValue(0.3);
    _sendSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    sendRow->addWidget(_sendSpinner);
    _sendLabel = plainLabel(QString(), fonts.bodyBold14(Qt::white), _sendButton, "sendLabel");
    _sendLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    sendRow->addWidget(_sendLabel);
    sendRow->addStretch(1);
    connect(_sendButton, &QPushButton::clicked, this, [this] { upload(); });
    body->addWidget(_sendButton);

    auto *columns = wrappedLabel(ColumnsText, fonts.bodySmallRegular12(Muted), content, "columnsText");
    // The header is Latin: read left to right.
    columns->setLayoutDirection(Qt::LeftToRight);
    columns->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    body->addWidget(columns);
    body->addStretch(1);

    // Draws the starting busy state: progress bar shown and every control disabled.
    rebuild();
    // With a zero delay, the load starts from the event loop after the constructor has returned.
    QTimer::singleShot(0, this, [this] { _load(); });
}

void ExcelImportPage::setBusy(bool busy)
{
    _busy = busy;
    rebuild();
}

// Derives every widget from the page's state. The branch box is hidden for a branch administrator,
// whose branch is fixed, and while no branches are loaded.
void ExcelImportPage::rebuild()
{
    _progress->setVisible(_busy);
    _branchBox->setVisible(!_isBranchAdmin && !_branches.isEmpty());
    _branchField->setEnabled(!_busy);
    _pickButton->setEnabled(!_busy);
    // The button shows the picked file's name once there is one, and the pick prompt before that.
    _pickButton->setText(_picked ? BidiText::fileName(_picked->name) : PickText);
    _sendButton->setEnabled(!_busy);
    _sendIcon->setVisible(!_busy);
    _sendSpinner->setVisible(_busy);
    _sendLabel->setText(_busy ? BusyText : SendText);
    // The text is a label laid over the button: the button is read by it.
    _sendButton->setAccessibleName(_sendLabel->text());
}

// Whatever the outcome, busy is cleared at the end while the page is still shown, so a failed load
// still enables the controls (with no branches, the box stays hidden).
QCoro::Task<> ExcelImportPage::_load()
{
    const PageGuard guard(this);
    std::optional<QString> failed;
    try {
        AppPreferences &preferences = AppPreferences::instance();
        JsonQuery query = JsonQuery::object();
        // Without a stored institute id, the query goes out as an empty object.
        if (const std::optional<int> instituteId = preferences.getInt(PrefKeys::InstituteId))
            query["instituteId"] = *instituteId;
        JsonHttpClient client(Addresses::BaseUrl + QStringLiteral("api/instituteBranches/filter"), [](bool) {});
        const Json answer = co_await client.sendJsonRequestGet(query, this, false);
        if (!guard)
            co_return;
        // The answer is parsed before any member changes, so a malformed answer throws and leaves
        // the page's state as it was.
        QList<Branch> branches = branchesFrom(answer);
        const bool branchAdmin = preferences.getBool(PrefKeys::IsBranchAdmin).value_or(false);
        std::optional<int> selected;
        // Non-administrators start with no branch and must choose one. An administrator gets the
        // stored id when it is above 0. With a stored 0, the selection stays empty, the box stays
        // hidden, and upload() reports MissingText.
        if (branchAdmin) {
            // Sign-in writes 0 for "no branch".
            const std::optional<int> stored = preferences.getInt(PrefKeys::BranchId);
            if (stored && *stored > 0)
                selected = *stored;
        }
        _branches = std::move(branches);
        _isBranchAdmin = branchAdmin;
        _selectedBranchId = selected;
        // Without the blocker, adding the first item to the empty box would make it current and
        // fire currentIndexChanged, which would silently select the first branch. Setting the
        // index to -1 afterwards shows no choice.
        const QSignalBlocker quiet(_branchField);
        _branchField->clear();
        for (const Branch &branch : std::as_const(_branches))
            _branchField->addItem(branch.name, branch.instituteBranchId);
        _branchField->setCurrentIndex(-1);
    } catch (const std::exception &e) {
        ShowToastError::showErrorIfShown(e, guard);
    }
    // Reached after both success and a caught failure.
    if (!guard)
        co_return;
    setBusy(false);
}

QCoro::Task<> ExcelImportPage::pick()
{
    const PageGuard guard(this);
    // Ignored while loading or uploading.
    if (_busy)
        co_return;
    try {
        FilePicker::Request request;
        request.title = PickText;
        request.extensions = QStringList{QStringLiteral("csv")};
        const std::optional<PickedFile> picked = co_await FilePicker::instance().pickFile(this, request);
        if (!guard || !picked)
            co_return;
        // Checks the size the picker reports before anything is read.
        if (picked->size > MaxFileBytes) {
            ShowToastError::showUnSuccess(JsonHttpClient::TooLargeText, this);
            co_return;
        }
        QFile file(picked->path);
        QByteArray content;
        if (file.open(QIODevice::ReadOnly))
            content = file.read(MaxFileBytes + 1);
        // A file that would not open and a failed read both end in the unreadable-file toast.
        if (!file.isOpen() || file.error() != QFileDevice::NoError) {
            ShowToastError::showUnSuccess(JsonHttpClient::FileUnreadableText, this);
            co_return;
        }
        // It may have grown since the picker looked.
        if (content.size() > MaxFileBytes) {
            ShowToastError::showUnSuccess(JsonHttpClient::TooLargeText, this);
            co_return;
        }
        // Only the base name is kept for display and for the upload's file name.
        _picked = PickedCsv{QFileInfo(picked->name).fileName(), std::move(content)};
        rebuild();
    } catch (const std::exception &e) {
        if (!guard)
            co_return;
        ShowToastError::showError(e, this);
    }
}

QCoro::Task<> ExcelImportPage::upload()
{
    const PageGuard guard(this);
    if (_busy)
        co_return;
    // A missing file or branch stops the upload before anything is sent, with one toast for both
    // cases.
    if (!_picked || !_selectedBranchId) {
        ShowToastError::showUnSuccess(MissingText, this);
        co_return;
    }
    // Before anything is awaited: a second press finds the page busy.
    setBusy(true);
    try {
        const TextFields fields{{QStringLiteral("instituteBranchId"), QString::number(*_selectedBranchId)}};
        MultipartFileData file;
        file.fieldName = QStringLiteral("file");
        // _picked is never cleared, so after either outcome the same file can be sent again.
        file.bytes = _picked->content;
        file.fileName = _picked->name;
        const QList<MultipartFileData> files{file};
        JsonHttpClient client(Addresses::BaseUrl + QStringLiteral("api/import/students"), [](bool) {});
        const Json answer = co_await client.sendMultipartRequest(this, fields, files, false);
        if (!guard)
            co_return;
        // showAnswer may throw FormatFailure, which the handler below reports like a failed
        // request.
        showAnswer(answer);
    } catch (const std::exception &e) {
        ShowToastError::showErrorIfShown(e, guard);
    }
    if (!guard)
        co_return;
    // Busy is cleared after both a reply and a failure while the page is still shown.
    setBusy(false);
}

void ExcelImportPage::showAnswer(const Json &answer)
{
    if (!answer.is_object())
        throw FormatFailure("answer: expected an object");
    const auto success = answer.find("isSuccess");
    const std::optional<QString> imported = importedText(answer);
    // The import failed when isSuccess is present and is anything but exactly true (1 or "true"
    // also count as failure), or when there is no count. An absent isSuccess with a count counts
    // as success. The unsuccessful toast uses the envelope's message when it has one, and
    // ImportFailedText otherwise.
    if ((success != answer.end() && *success != Json(true)) || !imported) {
        ShowToastError::showUnSuccess(ResultEnvelope::fromJson(answer).messageOr(ImportFailedText), this);
        return;
    }
    qsizetype rowsInError = 0;
    // An absent or null errors field counts as 0 rows in error. Any other non-list value is
    // rejected.
    if (const auto errors = answer.find("errors"); errors != answer.end() && !errors->is_null()) {
        if (!errors->is_array())
            throw FormatFailure("errors: expected a list");
        rowsInError = qsizetype(errors->size());
    }
    // For example, 12 imported and 3 rows in error give ImportedText, 12 in Persian digits,
    // RowsInErrorText and 3 in Persian digits.
    const QString text = ImportedText + *imported + RowsInErrorText + Digits::persian(rowsInError);
    // This find cannot miss, because importedText has already returned a value, which it does only
    // when the field is present and not null.
    const auto count = answer.find("imported");
    // Only an integer 0 counts as none imported; a string "0" does not.
    const bool noneImported = count->is_number_integer() && count->get<qint64>() == 0;
    // The unsuccessful toast appears only when nothing was imported and some rows failed. Zero
    // imported with zero errors still shows as success.
    if (noneImported && rowsInError > 0)
        ShowToastError::showUnSuccess(text, this);
    else
        ShowToastError::showSuccess(text, this);
}
