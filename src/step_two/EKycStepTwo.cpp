/*
 * Builds the step-two page, where the user picks a phone-number account or searches for a
 * wished-for account-number tail. Each user action goes to EKycStepTwoNotifier, and refresh()
 * copies the notifier's state back into the widgets. The constructor prepares the notifier before
 * building the three sections, because they read its tail types and selection. refresh() runs only
 * after all widgets exist, since it touches every stored pointer. Tail mode shows the length
 * dropdown and labels the action button "Tìm kiếm"; phone mode hides the dropdown and shows "Tiếp
 * tục".
 */
#include "step_two/EKycStepTwo.h"

#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "components/EKycBanner.h"
#include "components/EKycButtonAction.h"
#include "components/EKycColors.h"
#include "components/EKycDropdownButton.h"
#include "components/EKycEditText.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "components/EKycRadio.h"
#include "components/EKycSpinner.h"
#include "components/EKycStepIndicator.h"
#include "components/EKycTextInput.h"
#include "helpers/app_config.h"
#include "platform/AssetImage.h"
#include "platform/Console.h"
#include "platform/Navigator.h"
#include "step_one/EKycStepOneNotifier.h"
#include "components/EKycTextButton.h"
#include "step_two/EKycStepTwoNotifier.h"
#include "step_two/account_list/EKycAccountList.h"
#include "step_two/fee_modal/FeeDetailModal.h"
#include "step_two/select_buttons/EKycStepTwoSelectButtons.h"

namespace ekyc {
namespace {

// A zero or negative gap adds nothing.
void addGap(QVBoxLayout* column, int gap) {
    if (gap > 0) column->addSpacing(gap);
}

// The tail field takes focus events to switch the mode; it calls back on gaining the focus.
class TailField : public EKycTextInput {
public:
    explicit TailField(std::function<void()> onFocused) : onFocused_(std::move(onFocused)) {}

protected:
    // The base handler runs first. Clicking into the tail field then switches to tail mode,
    // exactly like its radio.
    void focusInEvent(QFocusEvent* event) override {
        EKycTextInput::focusInEvent(event);
        if (hasFocus() && onFocused_) onFocused_();
    }

private:
    std::function<void()> onFocused_;
};

}  // namespace

EKycStepTwo::EKycStepTwo(BuildContext context, QString lastStep, QWidget* parent)
    : EKycPage(context, parent), lastStep_(std::move(lastStep)) {
    setObjectName(QStringLiteral("EKycStepTwo"));
    auto& notifier = context.read<EKycStepTwoNotifier>();
    // The dropdown list is filled before buildBottom reads tailNumberTypes() for the range
    // selector.
    notifier.setLastStep(lastStep_);
    notifier.initTailNumberTypeDropDownButtonList();

    column()->addWidget(buildTop());
    column()->addWidget(buildTail());
    column()->addWidget(buildBottom());
    // refresh must follow all three builders; any earlier call would dereference widget pointers
    // that are still null.
    refresh();
    // Prints the id, name and value of each chip the notifier holds at construction.
    announceChips();

    listenTo(notifier);
    listenTo(context.read<EKycStepOneNotifier>());
}

void EKycStepTwo::announceChips() {
    for (const auto& chip : context().read<EKycStepTwoNotifier>().lstEKycStepTwoSelectButtonModel()) {
        Console::print(QStringLiteral("id: ") + QString::number(chip.id));
        Console::print(QStringLiteral("name: ") + chip.name);
        Console::print(QStringLiteral("value: ") + chip.value);
    }
}

void EKycStepTwo::refresh() {
    const auto& notifier = context().read<EKycStepTwoNotifier>();
    const bool tailMode = notifier.isTailMode();
    phoneRadio_->setChecked(!tailMode);
    tailRadio_->setChecked(tailMode);
    phoneField_->setText(context().read<EKycStepOneNotifier>().phoneNumber());
    tailField_->showText(notifier.tailNumber());

    rangeSection_->setVisible(tailMode);
    range_->setSelectedIndex(notifier.selectedTailNumberType());
    // In both modes the button calls searchSpecialAccount; only the label changes.
    search_->setText(tailMode ? QStringLiteral("Tìm kiếm") : QStringLiteral("Tiếp tục"));
    search_->setLoading(notifier.isLoading());
    chips_->setChips(notifier.lstEKycStepTwoSelectButtonModel(), notifier.selectedEKycStepTwoSelectButtonIndex());
    offers_->refresh();

    // Exactly one of the two shows: the spinner while the decline request loads, the decline row
    // otherwise.
    const bool declining = notifier.isLoadingUnselectedAccount();
    declineSpinner_->setVisible(declining);
    decline_->setVisible(!declining);
}

QWidget* EKycStepTwo::buildTop() {
    auto& notifier = context().read<EKycStepTwoNotifier>();
    auto* top = new QWidget;
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(new EKycBanner);
    addGap(column, 9);
    // Step 2 is highlighted, and the indicator's back action closes this page.
    column->addWidget(new EKycStepIndicator(2, [this] { close(); }));
    addGap(column, 16);
    column->addWidget(sideGaps(new EKycMediumText(
        QStringLiteral("Korvel tặng bạn 1 số tài khoản như ý: số ngày sinh nhật, số điện thoại"), 14, QFont::Normal,
        QFont::StyleNormal, Qt::AlignHCenter)));
    addGap(column, 8);

    auto* feeLink = new EKycTextButton(QStringLiteral("Chi tiết biểu phí"), EKycFonts::defaultFont(14),
                                       AppConfig::instance().getColor());
    feeLink->setObjectName(QStringLiteral("feeDetail"));
    // The fee modal is pushed onto this page's own navigator.
    connect(feeLink, &QAbstractButton::clicked, this, [this] { context().navigator().push(new FeeDetailModal(context())); });
    column->addWidget(centredRow(feeLink));
    addGap(column, 16);

    phoneRadio_ = new EKycRadio(!notifier.isTailMode(), QStringLiteral("Tôi muốn chọn số điện thoại làm số tài khoản"),
                                [&notifier] {
                                    notifier.setSpecialNumberType(EKycStepTwoNotifier::kPhoneNumberType);
                                    notifier.clearSearchWhenSelectPhoneNumber();
                                });
    phoneRadio_->setObjectName(QStringLiteral("radioPhone"));
    column->addWidget(sideGaps(phoneRadio_));
    addGap(column, 16);

    // The field is read-only here, and refresh() resets it to step one's phone number.
    phoneField_ = new EKycEditText(context().read<EKycStepOneNotifier>().phoneNumber(), {.enabled = false});
    phoneField_->setObjectName(QStringLiteral("phoneField"));
    column->addWidget(sideGaps(phoneField_));

    tailRadio_ = new EKycRadio(notifier.isTailMode(), QStringLiteral("Chọn đuôi số tài khoản mong muốn"), [&notifier] {
        notifier.setSpecialNumberType(EKycStepTwoNotifier::kTailNumberType);
    });
    tailRadio_->setObjectName(QStringLiteral("radioTail"));
    column->addWidget(sideGaps(tailRadio_));
    addGap(column, 16);
    return top;
}

QWidget* EKycStepTwo::buildTail() {
    auto& notifier = context().read<EKycStepTwoNotifier>();
    tailField_ = new TailField([&notifier] { notifier.setSpecialNumberType(EKycStepTwoNotifier::kTailNumberType); });
    tailField_->setObjectName(QStringLiteral("tailField"));
    tailField_->setKeyboardType(EKycKeyboardType::number);
    // The validator is parented to the field, so it is deleted with it. It accepts digits only,
    // including an empty text, and the length cap comes from kTailMaxLength.
    tailField_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), tailField_));
    tailField_->setMaxLength(EKycStepTwoNotifier::kTailMaxLength);
    tailField_->setPlaceholderText(QStringLiteral("Ví dụ: 686868"));
    // textEdited fires only on user typing, not on the programmatic text set by refresh(), so
    // refreshing never echoes back to the notifier.
    connect(tailField_, &QLineEdit::textEdited, this,
            [&notifier](const QString& text) { notifier.onTailNumberChanged(text); });
    auto* tailRow = new QWidget;
    auto* tailLayout = new QHBoxLayout(tailRow);
    tailLayout->setContentsMargins(16, 0, 16, 6);
    tailLayout->addWidget(tailField_);
    return tailRow;
}

QWidget* EKycStepTwo::buildBottom() {
    auto& notifier = context().read<EKycStepTwoNotifier>();
    auto* bottom = new QWidget;
    auto* column = new QVBoxLayout(bottom);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The hint promises 3 to 15 characters, but here only digits and the maximum length are
    // enforced.
    column->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Nhập dãy số từ 3 đến 15 ký tự "), 12)));
    addGap(column, 16);

    rangeSection_ = new QWidget;
    auto* rangeColumn = new QVBoxLayout(rangeSection_);
    rangeColumn->setContentsMargins(0, 0, 0, 0);
    rangeColumn->setSpacing(0);
    rangeColumn->addWidget(sideGaps(new EKycMediumText(QStringLiteral("Chọn độ dài số tài khoản"), 14)));
    addGap(rangeColumn, 8);
    // A cleared selection (no id) leaves the notifier's tail type unchanged.
    range_ = new EKycDropDownButton(notifier.tailNumberTypes(), notifier.selectedTailNumberType(),
                                    [&notifier](std::optional<int> id) {
                                        if (id) notifier.setSelectedTailNumberType(*id);
                                    });
    range_->setObjectName(QStringLiteral("range"));
    rangeColumn->addWidget(sideGaps(range_));
    addGap(rangeColumn, 16);
    column->addWidget(rangeSection_);

    // The label starts empty because refresh() sets it. The notifier is read at click time, after
    // focus leaves the page's fields.
    search_ = new EKycButtonAction(QString(), true, notifier.isLoading(), [this] {
        clearFocusIn(this);
        context().read<EKycStepTwoNotifier>().searchSpecialAccount(context());
    });
    search_->setObjectName(QStringLiteral("search"));
    // TabFocus lets a mouse click leave focus where it is, so only Tab reaches the button.
    search_->setFocusPolicy(Qt::TabFocus);
    column->addWidget(sideGaps(search_));
    addGap(column, 16);

    // The chips start empty and refresh() fills them. A tap passes the chip's id, not its
    // position, to the notifier.
    chips_ = new EKycStepTwoSelectButtons(
        {}, 0, [&notifier](const EKycStepTwoSelectButtonModel& chip) { notifier.setSelectedEKycStepTwoSelectButtonIndex(chip.id); });
    chips_->setObjectName(QStringLiteral("chips"));
    column->addWidget(sideGaps(chips_));
    addGap(column, 19);
    offers_ = new EKycAccountList(context());
    column->addWidget(sideGaps(offers_));
    addGap(column, 19);

    auto* spinner = new EKycSpinner;
    spinner->setObjectName(QStringLiteral("declineSpinner"));
    // The stored pointer is the centred row, so hiding it hides the whole spinner row.
    declineSpinner_ = centredRow(spinner);
    column->addWidget(declineSpinner_);

    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new EKycText(QStringLiteral("Tôi không muốn sử dụng số đẹp"), EKycFonts::font(EKycFonts::kMedium, 12),
                                colors::color(colors::kButtonBorder), Qt::AlignHCenter));
    row->addWidget(new AssetImage(QStringLiteral("assets/images/ic_arrow_right.png"), QSize(24, 24)));
    // The label and arrow form the button's content, so the whole row is clickable.
    auto* decline = new EKycTextButton(content);
    decline->setObjectName(QStringLiteral("decline"));
    connect(decline, &QAbstractButton::clicked, this,
            [this] { context().read<EKycStepTwoNotifier>().uselectedSpecialAccount(context()); });
    decline_ = centredRow(decline);
    column->addWidget(decline_);
    addGap(column, 16);
    return bottom;
}

}  // namespace ekyc
