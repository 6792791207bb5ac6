/*
 * Builds the virtual-card section of step four from the step-four notifier: a yes/no choice, a
 * security question and an answer field, with error lines under the choice and the answer. Every
 * control writes straight into the notifier's 4.2 request model, and only while that request is
 * loaded. refresh() copies the notifier's choice, question, answer and errors back into the
 * controls, and hides the answer field while nothing is loaded. The constructor ends with
 * refresh(), so the controls start from the notifier's state.
 */
#include "step_four/components/open_virtual_card/EKycOpenVirtualCard.h"

#include <QVBoxLayout>

#include "components/EKycColors.h"
#include "components/EKycEditText.h"
#include "components/EKycFonts.h"
#include "components/EKycMediumText.h"
#include "step_four/EKycStepFourNotifier.h"
#include "step_four/components/EKycStepFourTitleWithIcon.h"
#include "step_four/components/checked_buttons/EKycCheckedButtons.h"

namespace ekyc {
namespace {

// A red error line 8 below what it follows; hidden while there is no error.
QWidget* errorLine(EKycText*& text) {
    // Sets the caller's text pointer to the new label, so the section can change the message later
    // without searching for it.
    auto* line = new QWidget;
    auto* column = new QVBoxLayout(line);
    column->setContentsMargins(0, 8, 0, 0);
    column->setSpacing(0);
    text = new EKycText(QString(), EKycFonts::font(EKycFonts::kMedium, 12), colors::color(colors::kError));
    column->addWidget(text);
    line->hide();
    return line;
}

void showError(QWidget* line, EKycText* text, const QString& error) {
    // A message is set only when it changes, and the line shows only while the message is not
    // empty.
    if (text->text() != error) text->setText(error);
    line->setVisible(!error.isEmpty());
}

QWidget* between16(QWidget* item) {
    auto* row = new QWidget;
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(item);
    return row;
}

}  // namespace

const std::vector<EKycDropDownButtonModel>& EKycOpenVirtualCard::securityQuestions() {
    // Built once, on first use, from the notifier's list in its order, with ids 0, 1, 2 and so on.
    // An id is therefore also the question's position in this list.
    static const std::vector<EKycDropDownButtonModel> questions = [] {
        std::vector<EKycDropDownButtonModel> items;
        int id = 0;
        for (const auto& question : EKycStepFourNotifier::securityQuestions())
            items.push_back({id++, QString::fromUtf8(question.label), QString::fromLatin1(question.code)});
        return items;
    }();
    return questions;
}

EKycOpenVirtualCard::EKycOpenVirtualCard(BuildContext context, QWidget* parent)
    : QWidget(parent), context_(context) {
    setObjectName(QStringLiteral("EKycOpenVirtualCard"));
    auto& holder = context_.read<EKycStepFourNotifier>();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(between16(new EKycMediumText(QStringLiteral("Tôi muốn nhận thêm thẻ phi vật lý (Thẻ ảo) không?"))));
    column->addSpacing(16);
    const std::vector<EKycCheckedButtonModel> answers = {{0, QStringLiteral("Có"), QStringLiteral("true")},
                                                         {1, QStringLiteral("Không"), QStringLiteral("false")}};
    // Without a loaded request there is nothing to answer into.
    choice_ = new EKycCheckedButtons(answers, [this, &holder](const EKycCheckedButtonModel& c) {
        // A tap while the request is not loaded is undone: refresh() puts the notifier's own
        // choice back.
        if (!holder.isFourPointTwoLoaded()) return refresh();
        // Answer 0 is the yes entry, so it sets isRegisterCardVirtual; answer 1 clears it.
        holder.fourPointTwoRequestModel().isRegisterCardVirtual = c.index == 0;
        holder.setOpenVirtualCard(c.index);
        holder.setErrorVirtualCard();
    }, holder.openVirtualCard());
    choice_->setObjectName(QStringLiteral("virtualCardChoice"));
    column->addWidget(between16(choice_));
    choiceError_ = errorLine(choiceErrorText_);
    choiceErrorText_->setObjectName(QStringLiteral("virtualCardError"));
    column->addWidget(between16(choiceError_));
    column->addSpacing(16);

    column->addWidget(between16(new EKycStepFourTitleWithCard(QStringLiteral("Thông tin kích hoạt thẻ"))));
    column->addSpacing(16);
    column->addWidget(between16(new EKycMediumText(QStringLiteral("Lựa chọn câu hỏi bảo mật"))));
    column->addSpacing(16);
    // The dropdown starts at 0; the refresh() at the end moves it to the request's question.
    question_ = new EKycDropDownButton(securityQuestions(), 0, [this, &holder](std::optional<int> id) {
        if (!id || !holder.isFourPointTwoLoaded()) return;
        for (const EKycDropDownButtonModel& q : securityQuestions())
            if (q.id == *id) holder.fourPointTwoRequestModel().secretQuestion = q.value;
        // The id is used as the selected position, which works because securityQuestions() numbers
        // ids by position.
        question_->setSelectedIndex(*id);
    });
    question_->setObjectName(QStringLiteral("securityQuestion"));
    column->addWidget(between16(question_));
    column->addSpacing(16);

    // The answer is capped at 35 characters and written into the request on each change, but it is
    // dropped while the request is not loaded.
    answer_ = new EKycEditText(QString(), {.title = QStringLiteral("Nhập câu trả lời"),
                                           .hintText = QStringLiteral("Nhập thông tin"),
                                           .maxLength = 35,
                                           .callback = [&holder](const QString& text) {
                                               if (holder.isFourPointTwoLoaded())
                                                   holder.fourPointTwoRequestModel().answerQuestion = text;
                                           }});
    answer_->setObjectName(QStringLiteral("securityAnswer"));
    answerRow_ = between16(answer_);
    column->addWidget(answerRow_);
    answerError_ = errorLine(answerErrorText_);
    answerErrorText_->setObjectName(QStringLiteral("answerError"));
    column->addWidget(between16(answerError_));
    refresh();
}

int EKycOpenVirtualCard::shownQuestion() {
    auto& holder = context_.read<EKycStepFourNotifier>();
    const QString& stored = holder.fourPointTwoRequestModel().secretQuestion;
    for (const EKycDropDownButtonModel& q : securityQuestions())
        if (q.value == stored) return q.id;
    // Nothing stored: the first question shows, and the request takes it only once the customer wants
    // the card (the holder's request to send).
    return securityQuestions().front().id;
}

void EKycOpenVirtualCard::refresh() {
    auto& holder = context_.read<EKycStepFourNotifier>();
    choice_->setSelectedIndex(holder.openVirtualCard());
    showError(choiceError_, choiceErrorText_, holder.errorVirtualCard());
    const bool loaded = holder.isFourPointTwoLoaded();
    // The question and the answer are read from the request only while it is loaded, as the
    // controls' callbacks write to it only then. Otherwise the answer row is hidden, though its
    // error line still follows the notifier.
    if (loaded) question_->setSelectedIndex(shownQuestion());
    answerRow_->setVisible(loaded);
    if (loaded) answer_->setText(holder.fourPointTwoRequestModel().answerQuestion);
    showError(answerError_, answerErrorText_, holder.errorAnswerQuestion());
}

}  // namespace ekyc
