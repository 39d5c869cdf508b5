#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QApplication;
class Navigator;
class ToastHost;
class AppUpdateGate;
class ResponsiveLayout;

// The stored account state as start-up reads it.
struct StoredAccountState {
    std::optional<bool> isLogin;
    std::optional<bool> isTeacher;
    std::optional<bool> isBranchAdmin;
    std::optional<int> instituteId;
    std::optional<int> employeeId;
    bool hasToken = false;
};

struct FirstPage {
    enum class Kind { Login, TeacherMenu, BranchHome, MenuList };
    Kind kind = Kind::Login;
    int instituteId = 0;
    int employeeId = 0;

    bool operator==(const FirstPage &) const = default;
};

// Which page a start opens, from the stored account state alone.
FirstPage decideFirstPage(const StoredAccountState &state);

// The application window: the toast host over everything, and inside it, once for the whole
// life of the application, the update gate, the responsive frame and the navigator.
class MyApp : public QWidget
{
    Q_OBJECT

public:
    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    Navigator *navigator() const { return _navigator; }
    ToastHost *toastHost() const { return _toastHost; }
    AppUpdateGate *updateGate() const { return _gate; }
    ResponsiveLayout *frame() const { return _frame; }

    // Where the window opens on a screen whose free area is `available`: its preferred size
    // (OpenSize), smaller where the screen is, centred; the smallest size it may be given
    // shrinks with it, so a small or scaled screen still holds the whole window.
    static QRect openingGeometry(const QRect &available);
    void openWithin(const QRect &available);

    // A start of the client, in two steps: the application's names, locale, direction, private
    // files, font and Qt's translations; then the window, sized for its screen and not yet shown.
    static void prepareApplication(QApplication &application);
    static MyApp *openWindow();

    static constexpr QSize OpenSize{1280, 800};
    static constexpr QSize SmallestSize{360, 480};
    // What a window manager's title bar and borders take around the window.
    static constexpr QSize FrameAllowance{16, 40};

    inline static const QString Title = QStringLiteral("وسک موسسه");

private:
    ToastHost *_toastHost;
    Navigator *_navigator;
    ResponsiveLayout *_frame;
    AppUpdateGate *_gate;
};

// The first page: a spinner while start-up decides where to go.
class SplashScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SplashScreen(QWidget *parent = nullptr);

    static constexpr int PauseMs = 500;

private:
    QCoro::Task<> _checkLogin();
};
