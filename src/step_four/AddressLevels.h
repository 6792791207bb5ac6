#pragma once
#include <QString>
#include <array>

namespace ekyc {

// The three levels of an address, from the top.
enum class AddressLevel { province, district, ward };

// Where one address keeps the name and code of each level in a record.
template <class Record>
struct AddressMembers {
    struct Level {
        QString Record::*name;
        QString Record::*code;
    };
    std::array<Level, 3> levels;  // province, district, ward
};

// Stores a choice of `level` in `record`. A choice that differs from the stored one clears the
// levels under it: they belonged to the old choice.
template <class Record>
void storeAddressChoice(Record& record, const AddressMembers<Record>& members, AddressLevel level,
                        const QString& code, const QString& name) {
    const auto index = static_cast<size_t>(level);
    const auto& chosen = members.levels[index];
    const bool changed = record.*chosen.code != code;
    record.*chosen.code = code;
    record.*chosen.name = name;
    if (!changed) return;
    for (size_t below = index + 1; below < members.levels.size(); ++below) {
        (record.*members.levels[below].code).clear();
        (record.*members.levels[below].name).clear();
    }
}

}  // namespace ekyc
