#pragma once
#include <QString>

#include "apis/models/JsonFields.h"

namespace ekyc {

// One choice box of a yes/no or either/or question.
struct EKycCheckedButtonModel {
    int index = 0;
    QString name;  // shown
    QString tag;   // the caller's code

    OrderedJson toJson() const { return {{"index", index}, {"name", name.toStdString()}, {"tag", tag.toStdString()}}; }
};

}  // namespace ekyc
