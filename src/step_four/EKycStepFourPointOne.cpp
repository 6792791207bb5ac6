/*
 * Builds and keeps in step the personal-details form of step four: gender, whether the customer is
 * a United States person, the permanent and current addresses and the purpose of the account. The
 * input widgets hand each choice to EKycStepFourNotifier, either writing into its request or lead
 * models or calling its setters, and refresh reads the notifier back into the widgets, enabling
 * them only once the lead has loaded. The constructor has to build every widget before it listens
 * and refreshes, because refresh touches each of them. Loading, failure and submission state all
 * come from the notifier. The page itself only shows the global loading cover while the load runs,
 * and hides it again when the load ends or the page is destroyed.
 */
#include "step_four/EKycStepFourPointOne.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "apis/ApiHelper.h"
#include "app/StepRouter.h"
#include "components/EKycButtonAction.h"
#include "components/EKycColors.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycStepIndicator.h"
#include "helpers/EventHelper.h"
#include "platform/ImageAssets.h"
#include "platform/LoadingOverlay.h"
#include "platform/Navigator.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_four/components/EKycStepFourTitleText.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_address/EKycChooseAddress.h"
#include "step_four/components/choose_address/EKycChooseAddressLoading.h"
#include "step_three/EKycStepThreeLiveness.h"

namespace ekyc {
namespace {

// The two check-box images, loaded at 12 x 12 by EKycCheckBoxRow::setChecked for the checked and
// unchecked states.
const QString kCheckedImage = QStringLiteral("assets/images/ic_checkbox_checked.png");
const QString kUncheckedImage = QStringLiteral("assets/images/ic_checkbox_unchecked.png");

// The new label has no parent until a layout takes it, so each caller must add it to a layout.
EKycText* errorLine(const QString& text) {
    return new EKycText(text, EKycFonts::font(EKycFonts::kMedium, 12), colors::color(colors::kError));
}

// A spacer of 8 above a red error line.
QWidget* errorBlock(const QString& text, const QString& name) {
    auto* block = new QWidget;
    block->setObjectName(name);
    auto* column = new QVBoxLayout(block);
    // The top margin of 8 is the spacer above the line, and the side margins of 16 keep the line
    // off the page edges.
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(0);
    column->addWidget(errorLine(text));
    return block;
}

// Each model is an index, a label and a tag. The gender callback stores the tag ("0" or "1"), and
// refresh selects by the index that genderIndexOf returns.
std::vector<EKycCheckedButtonModel> genderChoices() {
    return {{0, QStringLiteral("Nam   "), QStringLiteral("0")}, {1, QStringLiteral("Nữ"), QStringLiteral("1")}};
}

// Index 0 carries the tag "false" and index 1 carries "true". refresh depends on this order when
// it turns isUSCitizen into 1 or 0.
std::vector<EKycCheckedButtonModel> usPersonChoices() {
    return {{0, QStringLiteral("Không"), QStringLiteral("false")}, {1, QStringLiteral("Có"), QStringLiteral("true")}};
}

// The ids count up from 0 in accountPurposes order, so a dropdown id is also a position in
// accountPurposes, which is how the purpose callback looks up the code.
std::vector<EKycDropDownButtonModel> purposeChoices() {
    std::vector<EKycDropDownButtonModel> items;
    int id = 0;
    for (const auto& purpose : EKycStepFourNotifier::accountPurposes())
        items.push_back({id++, QString::fromUtf8(purpose.label), QString::fromLatin1(purpose.code)});
    return items;
}

// Casts the 0, 1 or 2 given by the address callbacks to AddressLevel as it is, with no range
// check.
AddressLevel levelOf(int level) { return static_cast<AddressLevel>(level); }

}  // namespace

// "Use the permanent address as the current one": a 12 x 12 check box, a gap of 8 and the text;
// the whole row reacts to a tap.
class EKycCheckBoxRow : public QWidget {
public:
    // setChecked(true) is called only after box_ exists. Because checked_ already starts true,
    // only the empty pixmap lets that first call through.
    EKycCheckBoxRow(const QString& text, std::function<void()> onTap) : onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        box_ = new QLabel;
        box_->setFixedSize(12, 12);
        row->addWidget(box_, 0, Qt::AlignVCenter);
        row->addWidget(new EKycMediumText(text), 1);
        setChecked(true);
    }
    bool isChecked() const { return checked_; }
    void setChecked(bool checked) {
        // Example: at construction checked_ is true and box_ has no pixmap, so setChecked(true)
        // still loads the checked image. After that, asking again for the current state returns
        // without reloading the image.
        if (checked == checked_ && !box_->pixmap().isNull()) return;
        checked_ = checked;
        box_->setPixmap(ImageAssets::pixmap(checked ? kCheckedImage : kUncheckedImage, QSize(12, 12), devicePixelRatioF()));
    }

protected:
    // Fires only if the release lands inside the row, so a press dragged off the row does nothing.
    // The row never flips itself: onTap_ reports to the notifier, and refresh later sets the box
    // from the notifier's state.
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
    QLabel* box_;
    bool checked_ = true;
};


// The order matters: build creates the widgets that refresh reads, and reload starts the load so
// that refresh already sees it running and shows the cover.
EKycStepFourPointOne::EKycStepFourPointOne(BuildContext context, QWidget* parent) : EKycPage(context, parent) {
    setObjectName(QStringLiteral("EKycStepFourPointOne"));
    auto& notifier = context.read<EKycStepFourNotifier>();
    build();
    listenTo(notifier);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &EKycStepFourPointOne::didChangeAppLifecycleState);
    reload();
    refresh();
}

// If the page goes away while its load is still running, the cover it showed is hidden. A QPointer
// that has gone null, because the overlay was destroyed first, skips the call.
EKycStepFourPointOne::~EKycStepFourPointOne() {
    if (cover_) cover_->hideOverlay();
}

// Starts the 4.1 lead load through the notifier. The page learns how the load went only through
// the notifier's state in refresh.
void EKycStepFourPointOne::reload() { context().read<EKycStepFourNotifier>().loadLeadInfo41(context()); }

void EKycStepFourPointOne::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // Covered by later pages, the screen keeps what the customer entered: those pages load their own.
    if (state == Qt::ApplicationActive && isTopPage()) reload();
}

// A non-null cover_ means this page is showing the cover, so a request that matches the current
// state returns early. Example: two refreshes in a row while loading show the overlay once; when
// loading becomes false it is hidden and cleared. An invalid context also leaves everything
// unchanged.
void EKycStepFourPointOne::coverWhileLoading(bool loading) {
    if (loading == bool(cover_) || !context().isValid()) return;
    if (loading) {
        cover_ = &context().loadingOverlay();
        cover_->showOverlay();
    } else {
        cover_->hideOverlay();
        cover_ = nullptr;
    }
}

// Lays the page out from top to bottom. loadError_ and form_ are alternatives that refresh shows
// one at a time.
void EKycStepFourPointOne::build() {
    QVBoxLayout* page = column();
    page->addSpacing(27);
    page->addWidget(new EKycStepIndicator(4, [this] { onBack(); }));
    page->addSpacing(8);
    page->addWidget(sideGaps(new EKycMediumText(kTitle, 16)));
    // A load that failed says so in place of the form; the back arrow stays usable.
    loadError_ = errorBlock(QString::fromUtf8(ApiHelper::kGenericError), QStringLiteral("loadError"));
    page->addWidget(loadError_);

    form_ = new QWidget;
    auto* form = new QVBoxLayout(form_);
    form->setContentsMargins(0, 24, 0, 0);
    form->setSpacing(0);
    form->addWidget(buildPersonalSection());
    form->addSpacing(24);
    form->addWidget(buildAddressSection());
    form->addSpacing(12);
    form->addWidget(buildPurposeSection());
    form->addSpacing(24);

    submit_ = new EKycButtonAction(QStringLiteral("Tiếp tục"), false, false, [this] {
        auto& notifier = context().read<EKycStepFourNotifier>();
        // Taps are ignored before the lead has loaded, even though refresh also disables the
        // action until then.
        if (!notifier.isFourPointOneLoaded()) return;
        clearFocusIn(this);  // the detail lines report their loss of focus first
        notifier.submitFourPointOne(context());
    });
    submit_->setObjectName(QStringLiteral("submit"));
    submit_->setFocusPolicy(Qt::TabFocus);
    form->addWidget(sideGaps(submit_));
    form->addSpacing(24);
    page->addWidget(form_);
}

QWidget* EKycStepFourPointOne::buildPersonalSection() {
    auto& notifier = context().read<EKycStepFourNotifier>();
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sideGaps(new EKycStepFourTitleText(QStringLiteral("I. Thông tin bổ sung"))));
    column->addSpacing(8);
    column->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Giới tính"))));
    column->addSpacing(8);
    // -1 starts with no gender selected. A tap stores the choice's tag in the request and then
    // calls setErrorGender.
    gender_ = new EKycCheckedButtons(genderChoices(), [&notifier](const EKycCheckedButtonModel& choice) {
        notifier.fourPointOneRequestModel().gender = choice.tag;
        notifier.setErrorGender();
    }, -1);
    gender_->setObjectName(QStringLiteral("gender"));
    column->addWidget(sideGaps(gender_));
    // Hidden or shown by refresh, following notifier.errorGender().
    genderError_ = errorBlock(EKycStepFourNotifier::kRequiredField, QStringLiteral("genderError"));
    column->addWidget(genderError_);
    column->addSpacing(16);
    column->addWidget(sideGaps(new EKycMediumText(
        QStringLiteral("Là công dân Hoa Kỳ, có thẻ thường trú nhân tại Hoa Kỳ (Thẻ Xanh) hoặc là cá nhân cư trú tại Hoa Kỳ?"))));
    column->addSpacing(8);
    // Any tag other than "false" counts as a United States person, so only index 1 ("true") sets
    // isUSCitizen.
    usPerson_ = new EKycCheckedButtons(usPersonChoices(), [&notifier](const EKycCheckedButtonModel& choice) {
        notifier.fourPointOneRequestModel().isUSCitizen = choice.tag != QLatin1String("false");
    }, -1);
    usPerson_->setObjectName(QStringLiteral("usPerson"));
    column->addWidget(sideGaps(usPerson_));
    return section;
}

QWidget* EKycStepFourPointOne::buildAddressSection() {
    auto& notifier = context().read<EKycStepFourNotifier>();
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sideGaps(new EKycStepFourTitleText(QStringLiteral("II. Thông tin địa chỉ"))));
    column->addSpacing(16);
    column->addWidget(sideGaps(new EKycMediumText(QStringLiteral("1. Địa chỉ thường trú"))));
    column->addSpacing(16);

    // The permanent address: the lead record keeps its codes and the typed line for the submission.
    auto onLevel = [&notifier](int level) {
        return [&notifier, level](const EKycSearchableListModel& item) {
            notifier.chooseResidentialAddress(levelOf(level), item.code, item.name);
        };
    };
    // Unlike the current address, the typed detail line goes into the lead model's
    // residentialAddress. Leaving the line flags an error exactly when that text is empty.
    permanent_ = new EKycChooseAddress(
        context().navigator(),
        {.onDetailFocusLost =
             [&notifier] {
                 notifier.setResidentalFourPointOneAddressError(
                     notifier.leadInfoResponseModel41().data.residentialAddress.isEmpty());
             },
         .onDetailChanged =
             [&notifier](const QString& text) { notifier.leadInfoResponseModel41().data.residentialAddress = text; },
         .onProvinceSelected = onLevel(0),
         .onDistrictSelected = onLevel(1),
         .onWardSelected = onLevel(2)});
    permanent_->setObjectName(QStringLiteral("permanentAddress"));
    // Placeholder shown instead of the chooser until the lead has loaded; refresh swaps the two.
    permanentLoading_ = new EKycChooseAddressLoading;
    permanentLoading_->setObjectName(QStringLiteral("permanentAddressLoading"));
    column->addWidget(sideGaps(permanent_));
    column->addWidget(sideGaps(permanentLoading_));
    column->addSpacing(16);

    column->addWidget(sideGaps(new EKycMediumText(QStringLiteral("2. Địa chỉ nơi ở hiện tại"))));
    column->addSpacing(16);
    // The tap only notifies the holder. The box shows whatever usePermantAddressAsCurrentAddress
    // reports at the next refresh.
    useResidential_ = new EKycCheckBoxRow(QStringLiteral("Sử dụng địa chỉ thường trú làm địa chỉ hiện tại"),
                                          [&notifier] { notifier.checkUsePermantAddressAsCurrentAddress(); });
    useResidential_->setObjectName(QStringLiteral("useResidential"));
    column->addWidget(sideGaps(useResidential_));
    column->addSpacing(16);

    // The whole current-address block; refresh hides it while the permanent address stands in for
    // the current one.
    currentSection_ = new QWidget;
    auto* current = new QVBoxLayout(currentSection_);
    current->setContentsMargins(0, 0, 0, 0);
    current->setSpacing(0);
    auto onCurrentLevel = [&notifier](int level) {
        return [&notifier, level](const EKycSearchableListModel& item) {
            notifier.chooseCurrentAddress(levelOf(level), item.code, item.name);
        };
    };
    // The current address writes its detail line into the request model's currentAddress, and its
    // levels go through chooseCurrentAddress.
    current_ = new EKycChooseAddress(
        context().navigator(),
        {.onDetailFocusLost =
             [&notifier] {
                 notifier.setCurrentFourPointOneAddressError(notifier.fourPointOneRequestModel().currentAddress.isEmpty());
             },
         .onDetailChanged = [&notifier](const QString& text) { notifier.fourPointOneRequestModel().currentAddress = text; },
         .onProvinceSelected = onCurrentLevel(0),
         .onDistrictSelected = onCurrentLevel(1),
         .onWardSelected = onCurrentLevel(2)});
    current_->setObjectName(QStringLiteral("currentAddress"));
    currentLoading_ = new EKycChooseAddressLoading;
    currentLoading_->setObjectName(QStringLiteral("currentAddressLoading"));
    current->addWidget(sideGaps(current_));
    current->addWidget(sideGaps(currentLoading_));
    column->addWidget(currentSection_);
    return section;
}

QWidget* EKycStepFourPointOne::buildPurposeSection() {
    auto& notifier = context().read<EKycStepFourNotifier>();
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(sideGaps(new EKycStepFourTitleText(QStringLiteral("III. Thông tin giao dịch"))));
    column->addSpacing(16);
    column->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Mục đích sử dụng tài khoản Korvel"))));
    column->addSpacing(16);
    // -1 starts with no purpose selected. The callback ignores a cleared choice (nullopt), taps
    // before the load and ids outside accountPurposes. Otherwise it stores the purpose code and
    // the index, so refresh can select it again.
    purpose_ = new EKycDropDownButton(purposeChoices(), -1, [&notifier](std::optional<int> id) {
        if (!id || !notifier.isFourPointOneLoaded()) return;
        const auto& purposes = EKycStepFourNotifier::accountPurposes();
        if (*id < 0 || *id >= int(purposes.size())) return;
        notifier.fourPointOneRequestModel().uses = QString::fromLatin1(purposes[size_t(*id)].code);
        notifier.setSelectedUsesIndex(*id);
    });
    purpose_->setObjectName(QStringLiteral("purpose"));
    column->addWidget(sideGaps(purpose_));
    return section;
}

// Pushes the notifier's whole state into the widgets. It can run many times, so each step is
// written to be repeatable.
void EKycStepFourPointOne::refresh() {
    auto& notifier = context().read<EKycStepFourNotifier>();
    const bool loaded = notifier.isFourPointOneLoaded();
    // Runs on every refresh; coverWhileLoading ignores repeated requests for the state it already
    // has.
    coverWhileLoading(notifier.isFourPointOneLoading());
    loadError_->setVisible(notifier.fourPointOneLoadFailed());
    // The form and the load error always take opposite visibility, so a failed load replaces the
    // whole form.
    form_->setVisible(!notifier.fourPointOneLoadFailed());

    // Until the lead is there nothing is chosen and nothing can be.
    int gender = -1, usPerson = -1;
    if (loaded) {
        const FourPointOneRequestModel& request = notifier.fourPointOneRequestModel();
        gender = EKycStepFourNotifier::genderIndexOf(request.gender);
        // Example: isUSCitizen true selects index 1 ("Có", tag "true"), and false selects index 0.
        usPerson = request.isUSCitizen ? 1 : 0;
    }
    gender_->setSelectedIndex(gender);
    gender_->setEnabled(loaded);
    genderError_->setVisible(notifier.errorGender());
    usPerson_->setSelectedIndex(usPerson);
    usPerson_->setEnabled(loaded);

    const bool useResidential = notifier.usePermantAddressAsCurrentAddress();
    useResidential_->setChecked(useResidential);
    currentSection_->setVisible(!useResidential);
    // Hides the chooser's parent, the row that carries its side gaps, so the gaps disappear with
    // it. The loading placeholder takes its place until the load completes.
    permanent_->parentWidget()->setVisible(loaded);
    permanentLoading_->parentWidget()->setVisible(!loaded);
    current_->parentWidget()->setVisible(loaded);
    currentLoading_->parentWidget()->setVisible(!loaded);
    if (!loaded) {
        // Clearing the flag makes the next completed load seed the choosers again.
        addressesShown_ = false;
    } else {
        auto& lead = notifier.leadInfoResponseModel41().data;
        const FourPointOneRequestModel& request = notifier.fourPointOneRequestModel();
        // The province, district and ward codes are given to the choosers once per load. The
        // detail lines below are fed again on every refresh.
        if (!addressesShown_) {
            // A new load: the choosers show what it brought.
            addressesShown_ = true;
            permanent_->setAddress(notifier.provinceInfos(), lead.residentialProvinceCode, lead.residentialDistrictCode,
                                   lead.residentialWardCode);
            current_->setAddress(notifier.provinceInfos(), request.currentProvinceCode, request.currentDistrictCode,
                                 request.currentWardCode);
        }
        permanent_->setDetailAddress(lead.residentialAddress);
        current_->setDetailAddress(request.currentAddress);
    }
    // The permanent address shows only its detail-line error; its three levels are never flagged
    // here.
    permanent_->setErrors(false, false, false, notifier.residentalFourPointOneAddressError());
    current_->setErrors(notifier.currentFourPointOneCityError(), notifier.currentFourPointOneDistrictError(),
                        notifier.currentFourPointOneWardError(), notifier.currentFourPointOneAddressError());

    // Shows the stored purpose index once loaded, and no selection before that.
    purpose_->setSelectedIndex(loaded ? notifier.selectedUsesIndex() : -1);
    purpose_->setEnabled(loaded);
    submit_->setActionEnabled(loaded);
    // The notifier's general isLoading state, the one shown while submitting, drives the button's
    // spinner.
    submit_->setLoading(notifier.isLoading());
}

void EKycStepFourPointOne::onBack() {
    // The order matters: a new liveness page is pushed first when the page below is not one, and
    // only then is this page's own route removed. A null route skips the removal.
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_INFORMATION_BACK"));
    // Back to the video page whose accepted video opened this page; a resumed lead, who came straight
    // here, gets a new one in this page's place, whatever shows above it for the moment. Either way one
    // video page stays.
    const BuildContext c = context();
    Route* own = route();
    if (!qobject_cast<EKycStepThreeLiveness*>(c.navigator().contentBelow(own))) c.navigator().push(createStepScreen(c, {StepScreen::stepThreeLiveness, {}}));
    if (own) c.navigator().removeRoute(own);
}

}  // namespace ekyc
