#pragma once
// A request's head, read within fixed bounds and checked strictly before the HTTP library parses it:
// lines end in CRLF, field names are tokens, no folded lines, and the body's framing is beyond doubt
// (one Content-Length of digits only, or chunked alone), so that no two readers could disagree on
// where a request ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

class Connection;

struct RawHead {
    std::string requestLine;
    std::string target;  // as sent, before any decoding or normalising
    std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
    bool noDelay = false;  // the connection's socket sends each write at once (TCP_NODELAY)
};

// How the body that follows a head ends.
struct Framing {
    enum class Kind { none, length, chunked };
    Kind kind = Kind::none;
    std::uint64_t length = 0;  // for `length`; a length past 2^64 - 1 reads as 2^64 - 1
};

class RequestHead {
public:
    static constexpr std::size_t kMostLineBytes = 8 * 1024 - 2;  // a line: 8 KiB with its CRLF
    static constexpr std::size_t kMostFields = 100;
    static constexpr std::size_t kMostBytes = 32 * 1024;  // the whole head

    enum class Outcome {
        complete,
        tooLarge,   // past a bound: 431
        malformed,  // 400
        cut,        // the client closed, failed or fell behind before the head was whole
    };

    // Reads the head from `connection`, no further than its end (what follows stays there), and no
    // further than a bound.
    Outcome read(Connection& connection);

    // The head as it came, CRLF CRLF included; when complete.
    const std::string& text() const { return text_; }
    const RawHead& raw() const { return raw_; }
    const Framing& framing() const { return framing_; }
    // Whether any of it came.
    bool started() const { return !text_.empty(); }

private:
    // Takes bytes of the head up to its end or a bound; gives how many it took.
    std::size_t scan(std::string_view bytes);
    // Parses the complete head; false when it is malformed.
    bool parse();

    enum class Scan { more, complete, tooLarge, malformed };
    Scan scan_ = Scan::more;
    std::size_t lineBytes_ = 0, lines_ = 0;
    bool carriageReturn_ = false;
    std::string text_;
    RawHead raw_;
    Framing framing_;
};

}  // namespace backend
