/*
 * Builds and refreshes the second step-four page: the account number and its fee, the
 * online-banking user name and email, whether to open a card and which offer, where to receive it
 * (at the current address or at a branch) and the referrer code. Edits go into
 * EKycStepFourNotifier's FourPointTwoRequestModel, and only once the 4.2 lead has loaded. refresh
 * then redraws every section from the notifier, using openPrimeCard (set to the card question's
 * index, 0 yes and 1 no) and receiveCardAt (0 home, 1 branch) to decide which rows show. The
 * constructor builds the app bar and the sections, listens to the notifier, starts the lead and
 * card-offer loads and refreshes once. The card picker is rebuilt only when the offer list
 * changes, and loaded values are pushed into the fields once per load.
 */
#include "step_four/EKycStepFourPointTwo.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include "apis/ApiHelper.h"
#include "app/StepRouter.h"
#include "components/EKycButtonAction.h"
#include "components/EKycColors.h"
#include "components/EKycEditText.h"
#include "components/EKycFieldError.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycSpinner.h"
#include "helpers/EventHelper.h"
#include "platform/ImageAssets.h"
#include "platform/LoadingOverlay.h"
#include "platform/Navigator.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_four/EKycStepFourPointOne.h"
#include "step_four/components/DetailKorvelZuv.h"
#include "step_four/components/EKycDetailButton.h"
#include "step_four/components/EKycStepFourTitleContentWithDot.h"
#include "step_four/components/EKycStepFourTitleWithIcon.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"
#include "step_four/components/choose_address/EKycChooseAddress.h"
#include "step_four/components/choose_address/EKycChooseAddressLoading.h"
#include "step_four/components/choose_branch/EKycChooseBranch.h"
#include "step_four/components/multiple_cards/EKycCardOffer.h"
#include "step_four/components/multiple_cards/EKycMultipleCards.h"
#include "step_four/components/open_virtual_card/EKycOpenVirtualCard.h"
#include "step_four/components/single_card/EKycSingleCard.h"
#include "step_two/EKycStepTwoNotifier.h"

namespace ekyc {
namespace {

using Request = FourPointTwoRequestModel;

// One title text used by both branch headings: the one under the delivery address and the one that
// stands alone.
const QString kBranchTitle = QStringLiteral("Lựa chọn chi nhánh thuận tiện giao dịch");

// What a new branch province empties; a new district empties the last three (the branch).
QString Request::* const kBranchBelowProvince[] = {
    &Request::receiveCardBranchDistrict, &Request::receiveCardBranchDistrictCode, &Request::receiveCardBranchCode,
    &Request::receiveCardBranchName,     &Request::receiveCardBranchAddress,
};
// The number of trailing kBranchBelowProvince entries that belong to the branch. With five
// entries, the district handler starts clearing at 5 - 3 = 2, which covers the branch code, name
// and address.
constexpr size_t kBranchMembers = 3;

// The amount format of the fee: "#,##0" in en_US.
const QLocale& oCcy() {
    // Built once on the first call and shared afterwards.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// A fixed-height widget instead of layout spacing, so that refresh can hide the gap together with
// the row it belongs to.
QWidget* gap(int height) {
    auto* spacer = new QWidget;
    spacer->setFixedHeight(height);
    return spacer;
}

QVBoxLayout* columnOf(QWidget* widget) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Starts empty; the text is set later, either once or on every refresh through setShown.
EKycText* errorText() {
    return new EKycText(QString(), EKycFonts::font(EKycFonts::kMedium, 12), colors::color(colors::kError));
}

void setShown(EKycText* label, const QString& text) {
    // Skips setText when the text is already shown, so a repeated refresh does not reset the
    // label.
    if (label->text() != text) label->setText(text);
}

// A field shows the holder's text unless it holds the same up to the blanks the holder trims away
// (so a blank being typed stays).
void showTrimmed(EKycEditText* field, const QString& text) {
    if (field->text().trimmed() != text) field->setText(text);
}

// "Yes" comes first. The card question treats index 0 as wanting a card, and setOpenPrimeCard
// receives this index.
std::vector<EKycCheckedButtonModel> yesNo() {
    return {{0, QStringLiteral("Có"), QStringLiteral("true")}, {1, QStringLiteral("Không"), QStringLiteral("false")}};
}

// The back arrow of the app bar: the icon at 24 with 8 around it.
class BackButton : public QAbstractButton {
public:
    BackButton() {
        // 40 is the 24-pixel icon plus 8 on each side.
        setFixedSize(40, 40);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRect icon(8, 8, 24, 24);
        const QPixmap image = ImageAssets::pixmap(QStringLiteral("./assets/images/ic_back.png"), icon.size(),
                                                  devicePixelRatioF());
        QPainter painter(this);
        // While the button is held down, a faint dark tint covers its whole area; a missing image
        // leaves just that tint.
        if (isDown()) painter.fillRect(rect(), QColor(0, 0, 0, 0x14));
        if (!image.isNull()) painter.drawPixmap(icon, image);
    }
};

// Serializes the offers to JSON as a comparison key, so the picker is rebuilt only when the list
// really changes. An empty list gives "[]", which differs from the initially empty shownOffers_,
// so the first refresh always runs the rebuild step.
QByteArray offersKey(const std::vector<EKycCard>& cards) {
    OrderedJson all = OrderedJson::array();
    for (const EKycCard& card : cards) all.push_back(card.toJson());
    return QByteArray::fromStdString(all.dump());
}

}  // namespace

// An empty fee or "0" reads as free. A fee that readFee cannot parse is shown as it was given.
QString EKycStepFourPointTwo::feeText(const QString& fee, const QString& currency) {
    if (fee.isEmpty() || fee == QLatin1String("0")) return QStringLiteral("Miễn phí");
    const std::optional<double> amount = EKycStepTwoNotifier::readFee(fee);
    if (!amount) return fee;
    QString text = oCcy().toString(*amount, 'f', 0);
    // en_US groups with commas and, with 0 decimals, adds no point. Example: if readFee gives
    // 50000 and the currency is "VND", the text becomes "50,000", then "50 000", and finally "50
    // 000 VND".
    text.replace(QLatin1Char(','), QLatin1Char(' ')).replace(QLatin1Char('.'), QLatin1Char(' '));
    return text + QLatin1Char(' ') + currency;
}

// Keeps the base URL used for card images and the window's loading overlay, both taken once at
// construction.
EKycStepFourPointTwo::EKycStepFourPointTwo(BuildContext context, QWidget* parent)
    : EKycPage(context, parent), baseUrl_(ApiHelper().getUrl()), overlay_(&context.loadingOverlay()) {
    setObjectName(QStringLiteral("EKycStepFourPointTwo"));
    setFixedHeader(buildAppBar());
    loadError_ = errorText();
    loadError_->setObjectName(QStringLiteral("loadError"));
    loadError_->setText(QString::fromUtf8(ApiHelper::kGenericError));
    column()->addWidget(sideGaps(loadError_));
    buildAccountSection();
    buildOnlineBankingSection();
    buildCardSection();
    buildDeliverySection();
    buildReferrerSection();

    EKycStepFourNotifier& four = holder();
    listenTo(four);
    // Both loads start after every widget exists. The final refresh shows whatever state they
    // leave, such as a running load and its cover.
    four.loadLeadInfo42(this->context());
    four.getListCards(this->context());
    refresh();
}

// Hides the cover only if this page is the one showing it (covering_), so a page destroyed
// mid-load does not leave the overlay up.
EKycStepFourPointTwo::~EKycStepFourPointTwo() { coverWhileLoading(false); }

EKycStepFourNotifier& EKycStepFourPointTwo::holder() const { return context().read<EKycStepFourNotifier>(); }

// Null when the picker is a single card or when there is no picker at all.
EKycMultipleCards* EKycStepFourPointTwo::multipleCards() const { return qobject_cast<EKycMultipleCards*>(picker_); }

QWidget* EKycStepFourPointTwo::buildAppBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    row->setSpacing(0);
    auto* back = new BackButton;
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QAbstractButton::clicked, this, [this] { onBack(); });
    row->addWidget(back, 0, Qt::AlignVCenter);
    row->addSpacing(24);
    row->addWidget(new EKycMediumText(kTitle, 16), 1, Qt::AlignVCenter);
    return bar;
}

void EKycStepFourPointTwo::buildAccountSection() {
    QVBoxLayout* page = column();
    page->addSpacing(24);
    page->addWidget(sideGaps(new EKycStepFourTitleWithPointer(QStringLiteral("TÀI KHOẢN THANH TOÁN"))));
    page->addSpacing(16);
    account_ = new EKycStepFourTitleContentWithDot(QStringLiteral("Số tài khoản:"), QString());
    account_->setObjectName(QStringLiteral("accountNumber"));
    page->addWidget(sideGaps(account_));
    page->addSpacing(16);
    fee_ = new EKycStepFourTitleContentWithDot(QStringLiteral("Phí mở tài khoản số đẹp:\n(đã bao gồm VAT)"), QString());
    fee_->setObjectName(QStringLiteral("fee"));
    feeRow_ = new QWidget;
    QVBoxLayout* feeColumn = columnOf(feeRow_);
    feeColumn->addWidget(sideGaps(fee_));
    page->addWidget(feeRow_);
    page->addSpacing(16);
    page->addWidget(sideGaps(new EKycStepFourTitleContentWithDot(QStringLiteral("Phí duy trì tài khoản:"),
                                                                 QStringLiteral("Miễn phí trong năm đầu tiên"))));
    page->addSpacing(24);
}

void EKycStepFourPointTwo::buildOnlineBankingSection() {
    QVBoxLayout* page = column();
    auto* heading = new QWidget;
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(16, 0, 16, 0);
    headingRow->setSpacing(0);
    headingRow->addWidget(new EKycStepFourTitleWithPointer(QStringLiteral("NGÂN HÀNG SỐ KORVEL ZUV")), 1);
    auto* detail = new EKycDetailButton(QStringLiteral("Chi tiết"), [this] {
        // Toggles the package details, which start hidden.
        packageDetail_->setVisible(packageDetail_->isHidden());
    });
    detail->setObjectName(QStringLiteral("packageDetailButton"));
    detail->setFixedSize(63, 29);
    headingRow->addWidget(detail, 0, Qt::AlignVCenter);
    page->addWidget(heading);

    packageDetail_ = new QWidget;
    packageDetail_->setObjectName(QStringLiteral("packageDetail"));
    QVBoxLayout* detailColumn = columnOf(packageDetail_);
    detailColumn->addSpacing(16);
    detailColumn->addWidget(sideGaps(new DetailKorvelZuv));
    packageDetail_->hide();
    page->addWidget(packageDetail_);
    page->addSpacing(16);

    page->addWidget(sideGaps(new EKycStepFourTitleContentWithDot(QStringLiteral("Tên đăng nhập Korvel ZUV"), QString())));
    page->addSpacing(8);
    userName_ = new EKycEditText(QString(), {.hintText = QStringLiteral("Vui lòng nhập tên đăng nhập Korvel ZUV"),
                                             .maxLength = 50,
                                             .callback = [this](const QString& text) {
                                                 // Typing before the load leaves the request
                                                 // untouched. Afterwards the trimmed text is stored,
                                                 // so blanks at either end never reach the request.
                                                 if (holder().isFourPointTwoLoaded())
                                                     holder().fourPointTwoRequestModel().userNameRegisterZuv = text.trimmed();
                                             },
                                             .onEditTextLostFocus = [this] {
                                                 // Validation runs on leaving the field, not on every
                                                 // keystroke, and only once the lead is loaded.
                                                 if (holder().isFourPointTwoLoaded()) holder().validateUsernameZUV();
                                             }});
    userName_->setObjectName(QStringLiteral("userName"));
    page->addWidget(sideGaps(userName_));
    page->addSpacing(16);
    page->addWidget(sideGaps(new EKycStepFourTitleContentWithDot(QStringLiteral("Phương thức nhập OTP"),
                                                                 QStringLiteral("Smart OTP"))));
    page->addSpacing(16);
    page->addWidget(sideGaps(new EKycStepFourTitleContentWithDot(QStringLiteral("Gói dịch vụ"), QStringLiteral("eKYC"))));
    page->addSpacing(16);
    page->addWidget(sideGaps(new EKycStepFourTitleContentWithDot(QStringLiteral("Email đăng ký dịch vụ"), QString(), true)));
    page->addSpacing(8);
    email_ = new EKycEditText(QString(), {.hintText = QStringLiteral("Vui lòng nhập email để nhận thông tin giao dịch"),
                                          .maxLength = 35,
                                          .callback = [this](const QString& text) {
                                              // Same pattern as the user name: the trimmed text is
                                              // stored once loaded, and validateEmail runs on
                                              // leaving the field.
                                              if (holder().isFourPointTwoLoaded())
                                                  holder().fourPointTwoRequestModel().email = text.trimmed();
                                          },
                                          .onEditTextLostFocus = [this] {
                                              if (holder().isFourPointTwoLoaded()) holder().validateEmail();
                                          }});
    email_->setObjectName(QStringLiteral("email"));
    page->addWidget(sideGaps(email_));
    page->addSpacing(24);
}

void EKycStepFourPointTwo::buildCardSection() {
    QVBoxLayout* page = column();
    page->addWidget(sideGaps(new EKycStepFourTitleWithPointer(QStringLiteral("THẺ RÚT TIỀN VÀ THANH TOÁN QUỐC TẾ"))));
    page->addSpacing(16);
    page->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Tôi muốn mở thẻ rút tiền và thanh toán"))));
    page->addSpacing(16);
    cardQuestion_ = new EKycCheckedButtons(yesNo(), [this](const EKycCheckedButtonModel& choice) {
        EKycStepFourNotifier& four = holder();
        // Before the load, a tap only redraws the page, so the buttons go back to what
        // openPrimeCard says and the tap does not stick.
        if (!four.isFourPointTwoLoaded()) return refresh();
        Request& request = four.fourPointTwoRequestModel();
        const bool wanted = choice.index == 0;
        request.isRegisterCard = wanted;
        // Choosing a card resets delivery to the first place, at home, both in the notifier and in
        // the request.
        if (wanted) {
            four.setReceiveCardAt(0);
            request.isReceiveAtHome = true;
        }
        four.setOpenPrimeCard(choice.index);
        four.setErrCardRegister();
        // A single offer has no picker: answering is choosing it.
        if (four.listCards().size() == 1) request.cardRegister = wanted ? four.listCards().front().cardType : QString();
    }, -1);
    cardQuestion_->setObjectName(QStringLiteral("cardQuestion"));
    page->addWidget(sideGaps(cardQuestion_));
    // The wrapper holds the 8-pixel gap and the text, so hiding it when there is no error removes
    // the gap as well.
    cardError_ = new QWidget;
    QVBoxLayout* errorColumn = columnOf(cardError_);
    errorColumn->addSpacing(8);
    cardErrorText_ = errorText();
    cardErrorText_->setObjectName(QStringLiteral("cardError"));
    errorColumn->addWidget(cardErrorText_);
    page->addWidget(sideGaps(cardError_));

    // Shown by refresh only when a card is wanted (openPrimeCard 0).
    nameInCardRow_ = new QWidget;
    QVBoxLayout* nameColumn = columnOf(nameInCardRow_);
    nameColumn->addSpacing(16);
    nameInCard_ = new EKycStepFourTitleContentWithDot(QStringLiteral("Tên in trên thẻ:"), QString(), false, true);
    nameInCard_->setObjectName(QStringLiteral("nameInCard"));
    nameColumn->addWidget(sideGaps(nameInCard_));
    page->addWidget(nameInCardRow_);

    gapBeforePicker_ = gap(16);
    page->addWidget(gapBeforePicker_);
    pickerSlot_ = new QWidget;
    QVBoxLayout* slot = columnOf(pickerSlot_);
    auto* spinner = new EKycSpinner;
    spinner->setObjectName(QStringLiteral("cardSpinner"));
    // The spinner and the offers error sit in the slot, and the rebuilt picker is appended after
    // them.
    pickerSpinner_ = centredRow(spinner);
    slot->addWidget(pickerSpinner_);
    offersError_ = errorText();
    offersError_->setObjectName(QStringLiteral("cardOffersError"));
    offersError_->setText(QString::fromUtf8(ApiHelper::kGenericError));
    slot->addWidget(sideGaps(offersError_));
    page->addWidget(pickerSlot_);

    gapBeforeVirtualCard_ = gap(16);
    page->addWidget(gapBeforeVirtualCard_);
    virtualCard_ = new EKycOpenVirtualCard(context());
    page->addWidget(virtualCard_);
    page->addSpacing(16);
}

void EKycStepFourPointTwo::buildDeliverySection() {
    QVBoxLayout* page = column();
    EKycStepFourNotifier& four = holder();
    delivery_ = new QWidget;
    delivery_->setObjectName(QStringLiteral("delivery"));
    QVBoxLayout* deliveryColumn = columnOf(delivery_);
    deliveryColumn->addWidget(sideGaps(new EKycStepFourTitleWithHouse(QStringLiteral("Lựa chọn địa chỉ nhận thẻ"),
                                                                      QStringLiteral(" (Miễn phí vận chuyển)"))));
    deliveryColumn->addSpacing(16);
    deliveryColumn->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Tôi muốn nhận thẻ tại"))));
    deliveryColumn->addSpacing(16);
    // The tags go unused here: the index alone decides receiveCardAt and isReceiveAtHome.
    const std::vector<EKycCheckedButtonModel> places = {
        {0, QStringLiteral("Tại địa chỉ hiện tại"), QStringLiteral("current_address")},
        {1, QStringLiteral("Tại chi nhánh"), QStringLiteral("branch")}};
    deliveryChoice_ = new EKycCheckedButtons(places, [this](const EKycCheckedButtonModel& place) {
        EKycStepFourNotifier& h = holder();
        if (!h.isFourPointTwoLoaded()) return refresh();
        h.setReceiveCardAt(place.index);
        h.fourPointTwoRequestModel().isReceiveAtHome = place.index == 0;
    }, four.receiveCardAt());
    deliveryChoice_->setObjectName(QStringLiteral("deliveryChoice"));
    deliveryColumn->addWidget(sideGaps(deliveryChoice_));
    deliveryColumn->addSpacing(16);

    addressArea_ = new QWidget;
    QVBoxLayout* addressColumn = columnOf(addressArea_);
    EKycChooseAddress::Callbacks onAddress;
    // Leaving the detail line flags an error exactly when the home delivery detail is empty.
    // Nothing happens before the load.
    onAddress.onDetailFocusLost = [this] {
        EKycStepFourNotifier& h = holder();
        if (h.isFourPointTwoLoaded())
            h.setIsReceiveAtCurrentAddressAddressError(h.fourPointTwoRequestModel().receiveAtHomeDetail.isEmpty());
    };
    onAddress.onDetailChanged = [this](const QString& text) {
        if (holder().isFourPointTwoLoaded()) holder().fourPointTwoRequestModel().receiveAtHomeDetail = text;
    };
    // Each level's callback forwards the chosen code and name to chooseReceiveAtHomeAddress, and
    // only once the lead is loaded.
    auto levelChosen = [this](AddressLevel level) {
        return [this, level](const EKycSearchableListModel& item) {
            if (holder().isFourPointTwoLoaded()) holder().chooseReceiveAtHomeAddress(level, item.code, item.name);
        };
    };
    onAddress.onProvinceSelected = levelChosen(AddressLevel::province);
    onAddress.onDistrictSelected = levelChosen(AddressLevel::district);
    onAddress.onWardSelected = levelChosen(AddressLevel::ward);
    address_ = new EKycChooseAddress(context().navigator(), std::move(onAddress));
    address_->setObjectName(QStringLiteral("deliveryAddress"));
    addressColumn->addWidget(sideGaps(address_));
    addressLoading_ = new EKycChooseAddressLoading;
    addressColumn->addWidget(sideGaps(addressLoading_));
    addressColumn->addSpacing(16);
    // This title sits inside addressArea_, so it shows only for home delivery, and refresh also
    // hides it until the load completes.
    branchTitleAfterAddress_ = new QWidget;
    QVBoxLayout* titleColumn = columnOf(branchTitleAfterAddress_);
    titleColumn->addWidget(sideGaps(new EKycStepFourTitleWithHouse(kBranchTitle, QString())));
    titleColumn->addSpacing(16);
    addressColumn->addWidget(branchTitleAfterAddress_);
    deliveryColumn->addWidget(addressArea_);
    page->addWidget(delivery_);

    // The second copy of the branch title, shown when no card is wanted or the card question is
    // unanswered.
    branchTitleAlone_ = new QWidget;
    QVBoxLayout* aloneColumn = columnOf(branchTitleAlone_);
    aloneColumn->addSpacing(16);
    aloneColumn->addWidget(sideGaps(new EKycStepFourTitleWithHouse(kBranchTitle, QString())));
    aloneColumn->addSpacing(16);
    page->addWidget(branchTitleAlone_);

    EKycChooseBranch::Callbacks onBranch;
    // A new province stores its name and code and then clears all five fields below it, so a
    // branch from the old province cannot survive.
    onBranch.onProvinceChanged = [this](const EKycSearchableListModel& p) {
        if (!holder().isFourPointTwoLoaded()) return;
        Request& request = holder().fourPointTwoRequestModel();
        request.receiveCardBranchProvince = p.name;
        request.receiveCardBranchProvinceCode = p.code;
        for (QString Request::*member : kBranchBelowProvince) (request.*member).clear();
    };
    // A new district clears only the branch fields, from index 2 onward, and keeps the province.
    onBranch.onDistrictChanged = [this](const EKycSearchableListModel& d) {
        if (!holder().isFourPointTwoLoaded()) return;
        Request& request = holder().fourPointTwoRequestModel();
        request.receiveCardBranchDistrict = d.name;
        request.receiveCardBranchDistrictCode = d.code;
        for (size_t i = std::size(kBranchBelowProvince) - kBranchMembers; i < std::size(kBranchBelowProvince); ++i)
            (request.*kBranchBelowProvince[i]).clear();
    };
    // The branch code, address and name are stored together, and setErrorReceiveCardBrannchCode is
    // called after them.
    onBranch.onBranchChanged = [this](const EKycSearchableListModel& b, const QString& address, const QString& name) {
        EKycStepFourNotifier& h = holder();
        if (!h.isFourPointTwoLoaded()) return;
        Request& request = h.fourPointTwoRequestModel();
        request.receiveCardBranchCode = b.code;
        request.receiveCardBranchAddress = address;
        request.receiveCardBranchName = name;
        h.setErrorReceiveCardBrannchCode();
    };
    branch_ = new EKycChooseBranch(context().navigator(), std::move(onBranch));
    branchRow_ = sideGaps(branch_);
    page->addWidget(branchRow_);
    gapAfterBranch_ = gap(16);
    page->addWidget(gapAfterBranch_);
}

void EKycStepFourPointTwo::buildReferrerSection() {
    QVBoxLayout* page = column();
    page->addWidget(sideGaps(new EKycStepFourTitleWithPerson(QStringLiteral("NGƯỜI GIỚI THIỆU"))));
    page->addSpacing(8);
    // Starts from the notifier's stored code. Every keystroke goes to setDaoNumber, including
    // before the load.
    referrer_ = new EKycEditText(holder().daoNumber(), {.hintText = QStringLiteral("Nhập mã người giới thiệu"),
                                                        .maxLength = 10,
                                                        .callback = [this](const QString& text) { holder().setDaoNumber(text); },
                                                        .onEditTextLostFocus = [this] {
                                                            // Nothing is looked up for entries on their way (the
                                                            // next page taking the focus included).
                                                            if (holder().isLoading()) return;
                                                            // The lookup acts for this page: it is dropped once the page is gone.
                                                            QPointer<EKycStepFourPointTwo> self(this);
                                                            // The lookup runs through referrerLookup_, so submit
                                                            // can cancel it. The guarded pointer turns a run
                                                            // after the page is gone into a no-op.
                                                            referrerLookup_.run([self] {
                                                                if (self) self->holder().getDAO(self->context());
                                                            });
                                                        }});
    referrer_->setObjectName(QStringLiteral("referrer"));
    page->addWidget(sideGaps(referrer_));
    page->addSpacing(8);
    auto* result = new QWidget;
    auto* resultRow = new QHBoxLayout(result);
    resultRow->setContentsMargins(16, 0, 16, 0);
    resultRow->setSpacing(0);
    referrerName_ = new EKycMediumText(QString());
    referrerName_->setObjectName(QStringLiteral("referrerName"));
    resultRow->addWidget(referrerName_);
    // The lookup's verdict is about the code in the field: the field's own error line, in this row.
    referrerError_ = new EKycFieldError(referrer_->input(), result);
    referrerError_->setObjectName(QStringLiteral("referrerError"));
    resultRow->addWidget(referrerError_, 1);
    page->addWidget(result);
    page->addSpacing(24);

    // Clearing the focus first lets the fields' lost-focus handlers (validation, and the referrer
    // lookup request) run before the check and the submission.
    submit_ = new EKycButtonAction(QStringLiteral("Tiếp tục"), false, false, [this] {
        clearFocusIn(this);
        EKycStepFourNotifier& four = holder();
        if (!four.isFourPointTwoLoaded()) return;
        four.submitFourPointTwo(context());
        // The entries passed and are on their way with the code as typed: a lookup now, the one that
        // leaving the field has just asked for included, would come after them.
        if (four.isLoading()) referrerLookup_.cancel();
    });
    submit_->setObjectName(QStringLiteral("submit"));
    submit_->setFocusPolicy(Qt::TabFocus);
    page->addWidget(sideGaps(submit_));
    page->addSpacing(24);
}

// covering_ records whether this page is showing the overlay, so repeated calls and the destructor
// change it only on a real transition.
void EKycStepFourPointTwo::coverWhileLoading(bool loading) {
    if (loading == covering_ || !overlay_) return;
    covering_ = loading;
    if (loading) overlay_->showOverlay();
    else overlay_->hideOverlay();
}

// The personal-details page is pushed first when it is not below this page, and only then does
// close() remove this page.
void EKycStepFourPointTwo::onBack() {
    EventHelper::registerEventOnly(QStringLiteral("REGISTER_eKYC_VAS_BACK"));
    Navigator& navigator = context().navigator();
    // Back to the personal details that opened this page; a resumed lead, who came straight here, gets
    // them in this page's place. Either way one personal-details page stays.
    if (!qobject_cast<EKycStepFourPointOne*>(navigator.contentBelow(route()))) {
        const StepTarget personalDetails{StepScreen::stepFourPointOne, {}};
        navigator.push(createStepScreen(context(), personalDetails));
    }
    close();
}

// Copies the loaded request into the text fields and the choosers, and gives the choosers the
// province lists with the stored codes.
void EKycStepFourPointTwo::showLoadedData() {
    EKycStepFourNotifier& four = holder();
    const Request& request = four.fourPointTwoRequestModel();
    userName_->setText(request.userNameRegisterZuv);
    email_->setText(request.email);
    address_->setAddress(four.provinceInfos(), request.receiveAtHomeProvinceCode, request.receiveAtHomeDistrictCode,
                         request.receiveAtHomeWardsCode);
    branch_->setBranch(four.provinceInfosHasBrannch(), request.receiveCardBranchProvinceCode,
                       request.receiveCardBranchDistrictCode, request.receiveCardBranchCode);
}

// Redraws the whole page from the notifier. Visibility follows openPrimeCard and receiveCardAt.
void EKycStepFourPointTwo::refresh() {
    EKycStepFourNotifier& four = holder();
    const bool loaded = four.isFourPointTwoLoaded();
    coverWhileLoading(four.isFourPointTwoLoading());
    loadError_->setVisible(four.fourPointTwoLoadFailed());
    // Runs only on a transition. Example: a refresh with loaded true after one with false calls
    // showLoadedData once, the next one does not, and a reload that clears loaded re-arms it.
    if (loaded && !showsLoadedData_) showLoadedData();
    showsLoadedData_ = loaded;

    QString accountText, fee, nameInCard;
    if (loaded) {
        const LeadInfoResponseModel::Data& lead = four.leadInfoResponseModel().data;
        // Only a lead of type "SPECIAL" shows its account number; any other type shows a note
        // instead.
        accountText = lead.type == QLatin1String("SPECIAL") ? lead.accountNumber
                                                            : QStringLiteral("Số tài khoản sẽ gửi về số\nđiện thoại bạn đăng ký");
        fee = feeText(lead.onlineFeeAmount, lead.feeCurrency);
        nameInCard = lead.nameInCard;
        // Later refreshes compare the trimmed text, so a blank being typed at the end is not
        // wiped.
        showTrimmed(userName_, four.fourPointTwoRequestModel().userNameRegisterZuv);
        showTrimmed(email_, four.fourPointTwoRequestModel().email);
    }
    account_->setContent(accountText);
    fee_->setContent(fee);
    feeRow_->setVisible(loaded);
    // Whether the user-name field can be edited is decided by the notifier, not by the load alone.
    userName_->setFieldEnabled(four.shouldEnableUserNameRegisterZuv());
    userName_->setErrorText(four.errorUserName());
    email_->setErrorText(four.errorEmail());

    const int card = four.openPrimeCard();
    cardQuestion_->setSelectedIndex(card);
    setShown(cardErrorText_, four.errCardRegister());
    cardError_->setVisible(!four.errCardRegister().isEmpty());
    nameInCard_->setContent(nameInCard);
    nameInCardRow_->setVisible(card == 0);
    // Example: card -1 (unanswered) shows the gap, the picker and the virtual card but hides the
    // name row. Card 1 hides all four, and card 0 shows all of them.
    gapBeforePicker_->setVisible(card <= 0);
    refreshCardPicker();
    gapBeforeVirtualCard_->setVisible(card <= 0);
    virtualCard_->setVisible(card <= 0);
    // The virtual-card block redraws itself even when hidden, so it is current when it appears.
    virtualCard_->refresh();
    refreshDelivery(loaded);

    referrer_->setText(four.daoNumber());
    setShown(referrerName_, four.daoName());
    referrerError_->setError(four.errorDao());
    submit_->setActionEnabled(loaded);
    submit_->setLoading(four.isLoading());
}

// Rebuilds the picker only when the offers key changes, then refreshes its visibility, status rows
// and selection on every call.
void EKycStepFourPointTwo::refreshCardPicker() {
    EKycStepFourNotifier& four = holder();
    const std::vector<EKycCard>& offers = four.listCards();
    const QByteArray key = offersKey(offers);
    if (key != shownOffers_) {
        shownOffers_ = key;
        // Deleting the old picker removes it from the slot's layout. With zero offers picker_
        // stays null, and only the spinner or the error can show.
        delete picker_;
        picker_ = nullptr;
        std::vector<EKycCardModel> cards = EKycCardModel::fromCards(offers);
        if (cards.size() > 1) {
            // With several offers a tap stores that card's type as cardRegister, but only once the
            // lead is loaded.
            picker_ = new EKycMultipleCards(std::move(cards), baseUrl_, [this](const EKycCardModel& card, int) {
                if (holder().isFourPointTwoLoaded()) holder().fourPointTwoRequestModel().cardRegister = card.cardType;
            });
        } else if (cards.size() == 1) {
            const EKycCardModel& only = cards.front();
            // A single offer gets a display with no choice to make. The card question stores its
            // type when answered yes.
            picker_ = new EKycSingleCard(only.cardName, cardImageUrl(baseUrl_, only.cardImage), cards);
        }
        if (picker_) pickerSlot_->layout()->addWidget(picker_);
    }
    const int card = four.openPrimeCard();
    pickerSlot_->setVisible(card <= 0);
    // The spinner while the offers are on their way; a read that failed says so instead.
    pickerSpinner_->setVisible(offers.empty() && four.isListCardsLoading());
    offersError_->parentWidget()->setVisible(offers.empty() && four.listCardsLoadFailed());
    // Keeps the multiple-card picker's highlight in line with the stored cardRegister on every
    // refresh.
    if (EKycMultipleCards* several = multipleCards(); several && four.isFourPointTwoLoaded())
        several->selectCardType(four.fourPointTwoRequestModel().cardRegister);
}

// Shows the delivery block only when a card is wanted. Inside it, the address area shows only for
// home delivery (receiveCardAt 0).
void EKycStepFourPointTwo::refreshDelivery(bool loaded) {
    EKycStepFourNotifier& four = holder();
    const int card = four.openPrimeCard();
    const bool atHome = four.receiveCardAt() == 0;
    delivery_->setVisible(card == 0);
    deliveryChoice_->setSelectedIndex(four.receiveCardAt());
    addressArea_->setVisible(atHome);
    address_->parentWidget()->setVisible(loaded);
    addressLoading_->parentWidget()->setVisible(!loaded);
    if (loaded) {
        address_->setErrors(four.isReceiveAtCurrentAddressProvinceError(), four.isReceiveAtCurrentAddressDistrictError(),
                            four.isReceiveAtCurrentAddressWardError(), four.isReceiveAtCurrentAddressAddressError());
        address_->setDetailAddress(four.fourPointTwoRequestModel().receiveAtHomeDetail);
    }
    branchTitleAfterAddress_->setVisible(loaded);
    branchTitleAlone_->setVisible(card != 0);
    // With a card the branch stands under the delivery address (once loaded) or alone for collection;
    // without one, under its own title once loaded.
    const bool branchShown = card == 0 ? (!atHome || loaded) : loaded;
    branchRow_->setVisible(branchShown);
    branch_->setErrorBranch(four.errorReceiveCardBrannchCode());
    // The gap after the branch shows only when the card question has been answered, and is hidden
    // while it is -1.
    gapAfterBranch_->setVisible(card == 0 || card == 1);
}

}  // namespace ekyc
