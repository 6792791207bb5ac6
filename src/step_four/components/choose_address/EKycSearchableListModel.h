#pragma once
#include <QMetaType>
#include <QString>

#include "utils/RemoveDiacritics.h"

namespace ekyc {

// One entry of a list page: a province, district, ward or branch.
struct EKycSearchableListModel {
    EKycSearchableListModel() = default;
    EKycSearchableListModel(QString code, QString name)
        : code(std::move(code)), name(std::move(name)), nameWithoutAccents(removeDiacritics(this->name)) {}

    QString code;
    QString name;
    QString nameWithoutAccents;
};

}  // namespace ekyc

Q_DECLARE_METATYPE(ekyc::EKycSearchableListModel)
