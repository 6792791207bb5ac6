#pragma once
// The whole module (EKycApp) in its phone window, a host answering its channels, and one local
// back end per test suite over real sockets. Helpers drive the screens with mouse and key events.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "support/BackendProcess.h"
#include "support/Toasts.h"
#include "app/EKycApp.h"
#include "platform/BinaryMessenger.h"
#include "platform/Navigator.h"
#include "platform/StandardCodec.h"
#include "support/TestSupport.h"
#include "support/Toasts.h"

namespace ekyc::test {

struct HostEvent {
    QString name;
    QString text;
};

class RegistrationFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Starts the module (the home screen asks the host for its configuration first).
    void startApp();
    // The host's side of the channels on `host`: by default the fixture answers them itself.
    virtual void installHost(BinaryMessenger& host);
    // The module as the test starts it.
    virtual std::unique_ptr<EKycApp> makeApp();
    // Starts it again (fresh state holders) with the host answering `config` to "set_config".
    void restartApp(const QString& config);

    static BackendProcess& backend() { return *backend_; }
    EKycApp& app() { return *app_; }
    BuildContext context() { return app_->buildContext(); }
    Navigator& navigator() { return app_->window().navigator(); }
    QWidget* window() { return &app_->window(); }
    template <class T>
    T& holder() {
        return app_->providers().read<T>();
    }

    // The content of the top route under any toasts, and the object names of every route's content
    // but toasts, bottom first.
    QWidget* top() const;
    QStringList routeNames() const;
    bool waitForTop(const QString& name, int ms = 8000);

    // The shown widget called `name` inside `root` (the top route when null).
    template <class T = QWidget>
    T* find(const QString& name, QWidget* root = nullptr) const {
        QWidget* in = root ? root : top();
        if (!in) return nullptr;
        for (T* w : in->findChildren<T*>(name))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // The shown widget called `name`, or a test failure.
    template <class T = QWidget>
    T* need(const QString& name, QWidget* root = nullptr) const {
        T* w = nullptr;
        waitUntil([&] { return (w = find<T>(name, root)) != nullptr; }, std::chrono::milliseconds(3000));
        EXPECT_TRUE(w) << "no visible " << name.toStdString() << " in " << (root ? root : top())->objectName().toStdString();
        return w;
    }

    static void click(QWidget* widget, QPoint at = {});
    // Clicks the text box inside `field` and types `text` at its end.
    void typeInto(QWidget* field, const QString& text);
    // The same after selecting what the field holds, so the typing replaces it.
    void replaceText(QWidget* field, const QString& text);
    // Keys typed where the keyboard focus is, one after another.
    static void typeKeys(const QString& text);
    // Scrolls the top page until `widget` shows, then clicks it there.
    void tap(QWidget* widget, QPoint at = {});
    // Text committed into a field as a phone keyboard does, replacing what it holds.
    void enter(QLineEdit* field, const QString& text);
    void typeDigitInOtpBox(int box, char digit);
    QString otpBoxes() const;  // the six boxes' texts, "_" for an empty box

    // Step one filled and submitted; returns once the OTP screen shows (or `expectTop` does).
    void submitStepOne(const QString& phone, const QString& pid, const QString& expectTop = "EKycOtp");
    // The code typed into the six boxes in order and confirmed.
    void confirmOtp(const QString& code);
    // A fresh lead through step one and the OTP to the account-number screen.
    void reachStepTwo(const QString& phone, const QString& pid);

    // Requests the client made to `path` (journal entries), in order.
    std::vector<nlohmann::json> requestsTo(const std::string& path) const;
    // The JSON body of such a request.
    static nlohmann::json body(const nlohmann::json& entry);
    // The texts of every label in the top route.
    QStringList labelTexts() const;
    static QString uniquePid();
    static QString uniquePhone();

    QString shot(const QString& name);
    // Scrolls the top page to its end (to show what lies below the fold).
    void scrollToEnd();

    std::vector<HostEvent> events;
    std::vector<Toast> toasts;
    std::vector<QVariant> closeRequests;
    // What the module handed over on channel "success", and the host's answer (it may throw).
    std::vector<QVariant> successes;
    std::function<QVariant()> successAnswer = [] { return QVariant(); };
    std::function<QVariant()> closeAnswer = [] { return QVariant(QStringLiteral("true")); };
    int moduleClosed = 0;
    QString configAnswer;
    std::unique_ptr<ConsoleCapture> console;

private:

    static inline std::unique_ptr<BackendProcess> backend_;
    std::unique_ptr<LocalBinaryMessenger> messenger_;
    std::unique_ptr<EKycApp> app_;
};

}  // namespace ekyc::test
