#pragma once
// The module started as the host starts it, the host answering its channels. Helpers drive the
// registration screens with mouse and key events.
#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "platform/StandardCodec.h"
#include "support/ModuleFixture.h"

namespace ekyc::test {

class RegistrationFixture : public ModuleFixture {
protected:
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

    template <class T>
    T& holder() {
        return app().providers().read<T>();
    }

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

    // The JSON body of such a request.
    static nlohmann::json body(const nlohmann::json& entry);
    // The texts of every label in the top route.
    QStringList labelTexts() const;
    static QString uniquePid();
    static QString uniquePhone();

    // Scrolls the top page to its end (to show what lies below the fold).
    void scrollToEnd();

    std::vector<QVariant> closeRequests;
    // What the module handed over on channel "success", and the host's answer (it may throw).
    std::vector<QVariant> successes;
    std::function<QVariant()> successAnswer = [] { return QVariant(); };
    std::function<QVariant()> closeAnswer = [] { return QVariant(QStringLiteral("true")); };
    int moduleClosed = 0;
    QString configAnswer;
};

}  // namespace ekyc::test
