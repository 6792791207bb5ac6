#pragma once

namespace ekyc {

// Qt's own messages (its classes' warnings, its plugins' notes) go to the module's console like every
// other line: after Qt's category and level, through the mask as text of unknown shape, since a warning
// may quote anything it was handed (an address, a text typed by the customer).
class QtMessageConsole {
public:
    // Takes over Qt's message output for the process.
    static void install();
};

}  // namespace ekyc
