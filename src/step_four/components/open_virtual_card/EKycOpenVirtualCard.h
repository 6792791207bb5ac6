#pragma once
#include <QWidget>
#include <vector>

#include "components/EKycDropdownButton.h"
#include "platform/BuildContext.h"

namespace ekyc {

class EKycCheckedButtons;
class EKycEditText;
class EKycText;

// Whether the customer also wants a virtual card, and its activation data: a security question and
// the answer. It writes the answers into the step-four holder's 4.2 request and shows the holder's
// choice and errors; refresh() takes the holder's current values.
class EKycOpenVirtualCard : public QWidget {
    Q_OBJECT
public:
    explicit EKycOpenVirtualCard(BuildContext context, QWidget* parent = nullptr);

    // The security questions; the value is what the request's secretQuestion carries.
    static const std::vector<EKycDropDownButtonModel>& securityQuestions();

    void refresh();

    EKycCheckedButtons* answerChoice() const { return choice_; }
    EKycDropDownButton* question() const { return question_; }
    EKycEditText* answer() const { return answer_; }

private:
    // The position of the request's question; the first one when it holds none of them (the request
    // is left as it is: only a customer who wants the card answers the question shown).
    int shownQuestion();

    BuildContext context_;
    EKycCheckedButtons* choice_;
    QWidget* choiceError_;
    EKycText* choiceErrorText_;
    EKycDropDownButton* question_;
    EKycEditText* answer_;
    QWidget* answerRow_;
    QWidget* answerError_;
    EKycText* answerErrorText_;
};

}  // namespace ekyc
