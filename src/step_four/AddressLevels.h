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

// Forgets the levels of `record` whose saved code the list the page reads does not hold (`listed`
// says which it holds): such a code shows as no choice, so it is none, and its name goes with it.
// An empty code is left as it is.
template <class Record>
void forgetUnlistedLevels(Record& record, const AddressMembers<Record>& members, const std::array<bool, 3>& listed) {
    for (size_t index = 0; index < members.levels.size(); ++index) {
        const auto& level = members.levels[index];
        if (listed[index] || (record.*level.code).isEmpty()) continue;
        (record.*level.code).clear();
        (record.*level.name).clear();
    }
}

}  // namespace ekyc
