/*
 * Builds the first step of the flow: a banner, the step indicator, the phone and ID fields and the
 * continue button, all bound to EKycStepOneNotifier. The constructor hands the cameras to the
 * notifier, builds the widgets, listens to the notifier and starts loading the host's
 * configuration. refresh() copies the notifier's values back into the widgets. The back arrow and,
 * once the page has a route, the system back action both run onStepOneBackPressed, which on iOS
 * asks the host before leaving.
 */
#include "step_one/EKycStepOne.h"

#include <QPointer>
#include <QVBoxLayout>

#include "components/EKycBanner.h"
#include "components/EKycButtonAction.h"
#include "components/EKycEditText.h"
#include "components/EKycEditTextPhoneNumber.h"
#include "components/EKycStepIndicator.h"
#include "helpers/HostConfigReader.h"
#include "platform/Console.h"
#include "platform/MethodChannel.h"
#include "platform/Navigator.h"
#include "platform/Platform.h"
#include "step_one/EKycStepOneNotifier.h"

namespace ekyc {
namespace {

// The back arrow ignores whatever the back action throws.
void startBackAction(const BuildContext& context) {
    // The context is a parameter of the coroutine, not a capture, so the coroutine frame keeps its
    // own copy after this function returns.
    [](BuildContext c) -> QCoro::Task<void> {
        try {
            co_await onStepOneBackPressed(c);
        } catch (const std::exception& e) {
            Console::print(QString::fromUtf8(e.what()));
        }
    }(context);
}

}  // namespace

QCoro::Task<void> onStepOneBackPressed(BuildContext context) {
    if (!Platform::isIOS()) {
        context.navigator().systemPop();
        co_return;
    }
    // Named values only in the co_await: GCC 12 destroys temporaries there twice.
    QVariantMap message;
    message.insert(QStringLiteral("data"), QStringLiteral("EKyc Closing"));
    const QString method = QStringLiteral("close");
    MethodChannel channel(method);
    QVariant answer;
    try {
        const QVariant result = co_await channel.invokeMethod(method, message);
        answer = result;
    } catch (const PlatformException&) {
        co_return;  // the host refused: the module stays open
    }
    // Only the string "true" lets the module close; any other answer, a boolean included, keeps it
    // open.
    if (answer.typeId() == QMetaType::QString && answer.toString() == QLatin1String("true")) context.navigator().systemPop();
}

EKycStepOne::EKycStepOne(BuildContext context, std::vector<CameraDescription> cameras, QWidget* parent)
    : EKycPage(context, parent), cameras_(std::move(cameras)) {
    setObjectName(QStringLiteral("EKycStepOne"));
    auto& notifier = context.read<EKycStepOneNotifier>();
    notifier.setCameras(cameras_);
    build();
    listenTo(notifier);
    getConfig();
}

void EKycStepOne::showEvent(QShowEvent* event) {
    EKycPage::showEvent(event);
    // The handler is installed once, and later shows leave it alone. A show before the page is on
    // the navigator finds no route, so the next show tries again.
    if (backActionSet_) return;
    // The system back action on the first screen is the step's own back action.
    if (Route* own = route()) {
        backActionSet_ = true;
        const BuildContext c = context();
        own->setBackActionHandler([c] { startBackAction(c); });
    }
}

QCoro::Task<void> EKycStepOne::getConfig() {
    // The page may be gone by the time the request finishes, so it is tracked by QPointer and the
    // context is copied before the await.
    QPointer<EKycStepOne> self(this);
    const BuildContext c = context();
    // With no configuration the partner code is left unset, but the banner is still reloaded.
    if (const std::optional<HostConfig> config = co_await HostConfigReader::request()) {
        if (!self) co_return;
        // A configuration without a partner code sets an empty one.
        c.read<EKycStepOneNotifier>().setPartnerCode(config->partnerCode.value_or(QString()));
        HostConfigReader::apply(*config);
    }
    // The brand colour and the logo come with the configuration.
    if (self) {
        self->banner_->reload();
        self->update();
    }
}

void EKycStepOne::build() {
    auto& notifier = context().read<EKycStepOneNotifier>();
    QVBoxLayout* page = column();

    banner_ = new EKycBanner;
    page->addWidget(banner_);
    page->addSpacing(9);
    const BuildContext c = context();
    page->addWidget(new EKycStepIndicator(1, [c] { startBackAction(c); }));
    page->addSpacing(16);

    phone_ = new EKycEditTextPhoneNumber(
        notifier.errorPhoneNumber(), notifier.phoneNumber(), [&notifier](const QString& text) { notifier.setPhoneNumber(text); },
        [&notifier] { notifier.validatePhoneNumber(); });
    phone_->setObjectName(QStringLiteral("phoneField"));
    page->addWidget(sideGaps(phone_));
    page->addSpacing(16);

    id_ = new EKycEditText(notifier.idNumber(),
                           {.title = QStringLiteral("Nhập số CMND / CCCD"),
                            .subTitle = QStringLiteral("Vui lòng nhập số CMND/ CCCD  9 hoặc 12 ký tự"),
                            .hintText = QStringLiteral("187xxxxxxx"),
                            .errorText = notifier.errorIdNumber(),
                            .maxLength = EKycStepOneNotifier::kIdMaxLength,
                            .currentTextInputType = EKycKeyboardType::number,
                            .callback = [&notifier](const QString& text) { notifier.setIdNumber(text); }});
    id_->setObjectName(QStringLiteral("idField"));
    page->addWidget(sideGaps(id_));
    page->addSpacing(16);

    // The submission runs on the notifier with the page's context. The button starts with the
    // loading state the notifier had at build time, and refresh() keeps it current.
    submit_ = new EKycButtonAction(QStringLiteral("Tiếp tục"), true, notifier.isLoading(), [this] {
        context().read<EKycStepOneNotifier>().onSubmit(context());
    });
    submit_->setObjectName(QStringLiteral("submit"));
    submit_->setFocusPolicy(Qt::TabFocus);  // a tap leaves the focus (and the field's check) alone
    page->addWidget(sideGaps(submit_));
    page->addSpacing(16);
}

void EKycStepOne::refresh() {
    // Each field's text and error are set again from the notifier, together with the button's
    // loading state.
    const auto& notifier = context().read<EKycStepOneNotifier>();
    phone_->setText(notifier.phoneNumber());
    phone_->setErrorText(notifier.errorPhoneNumber());
    id_->setText(notifier.idNumber());
    id_->setErrorText(notifier.errorIdNumber());
    submit_->setLoading(notifier.isLoading());
}

}  // namespace ekyc
