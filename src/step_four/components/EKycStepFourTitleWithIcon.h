#pragma once
#include <QSize>
#include <QWidget>

namespace ekyc {

// A section title led by an icon: the icon box, a gap of 8 and the texts (14, grey), centred
// vertically. The four titles of step four differ only by their icon and an optional remark.
class EKycStepFourTitleWithIcon : public QWidget {
    Q_OBJECT
public:
    EKycStepFourTitleWithIcon(const QString& icon, QSize iconBox, const QString& title, const QString& remark = {},
                              QWidget* parent = nullptr);
};

class EKycStepFourTitleWithPointer : public EKycStepFourTitleWithIcon {
    Q_OBJECT
public:
    explicit EKycStepFourTitleWithPointer(const QString& title, QWidget* parent = nullptr);
};

class EKycStepFourTitleWithHouse : public EKycStepFourTitleWithIcon {
    Q_OBJECT
public:
    EKycStepFourTitleWithHouse(const QString& title, const QString& remark, QWidget* parent = nullptr);
};

class EKycStepFourTitleWithPerson : public EKycStepFourTitleWithIcon {
    Q_OBJECT
public:
    explicit EKycStepFourTitleWithPerson(const QString& title, QWidget* parent = nullptr);
};

class EKycStepFourTitleWithCard : public EKycStepFourTitleWithIcon {
    Q_OBJECT
public:
    explicit EKycStepFourTitleWithCard(const QString& title, QWidget* parent = nullptr);
};

}  // namespace ekyc
