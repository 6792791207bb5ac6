#pragma once
// A multipart/form-data body read as it arrives, in whatever pieces: what may be the start of a
// delimiter is held back until the next piece says, so a form reads the same however its bytes are
// split. Holds at most one part's head and a delimiter's length of bytes, never the parts' contents.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace backend {

class FormParser {
public:
    static constexpr std::size_t kMostBoundaryBytes = 70;
    static constexpr std::size_t kMostPartHeadBytes = 8 * 1024;
    static constexpr int kMostParts = 64;

    struct Part {
        std::string name, fileName, contentType;
    };
    // Each returns false to stop the reading.
    using PartStarts = std::function<bool(Part)>;
    using ContentArrives = std::function<bool(std::string_view)>;

    // The boundary of a Content-Type "multipart/form-data; boundary=...", or none when it names no
    // usable one.
    static bool boundaryOf(std::string_view contentType, std::string& boundary);

    FormParser(std::string_view boundary, PartStarts partStarts, ContentArrives contentArrives);

    // Reads the next bytes of the body; false when the form is malformed or a callback stopped it.
    bool feed(std::string_view bytes);
    // Whether the closing delimiter has come (what follows it is ignored).
    bool finished() const { return state_ == State::epilogue; }

private:
    enum class State { preamble, afterDelimiter, partHead, content, epilogue, broken };
    // Works through held_; gives how many of its bytes are done with.
    std::size_t advance();
    bool startPart(std::string_view head);

    std::string delimiter_;  // CRLF "--" boundary
    PartStarts partStarts_;
    ContentArrives contentArrives_;
    State state_ = State::preamble;
    std::string held_;
    int parts_ = 0;
};

}  // namespace backend
