#pragma once
#include <QString>
#include <optional>
#include <span>

namespace ekyc {

// The members of the wire (the request and answer models) whose values the console may print: what
// tells what happened (statuses, codes, steps, flags), the bank's products and fees, and the public
// catalogue of provinces, districts, wards and branches. Any other member, and any member the module
// does not know, has its value masked. Names are matched exactly.
class PrintedMembers {
public:
    enum class Print {
        asIs,      // printed as it came
        freeText,  // a text written for people: printed through the free-text mask
        inner,     // a payload or a list: only what its own members print
    };
    struct Member {
        const char* name;
        Print print;
    };

    static std::span<const Member> all();
    // How the value of the member `name` is printed; nothing when it is masked.
    static std::optional<Print> of(const QString& name);
};

}  // namespace ekyc
