/*
 * Decodes a body from the connection's buffered bytes as a small state machine. In data, left_
 * counts down the declared length or the current chunk. chunkSize, chunkEnd and trailer consume
 * CRLF lines collected in line_. whole and broken are final, and fail moves to broken. Each piece
 * returned is a view of the connection's bytes, taken from it as it is handed out.
 */
#include "RequestBody.h"

#include <algorithm>

#include "Connection.h"

namespace backend {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Setting bit 0x20 folds 'A' to 'F' into lower case, so both cases give 10 to 15.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    return -1;
}

// A chunk's size line: hexadecimal digits, then nothing or extensions after ';'.
bool chunkSize(std::string_view line, std::uint64_t& size) {
    size = 0;
    std::size_t i = 0;
    for (int digit; i < line.size() && (digit = hexValue(line[i])) >= 0; ++i) {
        // A further digit is refused once the top four bits are in use, so the shift cannot
        // overflow. Sixteen significant hex digits fit, and a seventeenth fails.
        if (size >> 60) return false;
        size = size << 4 | static_cast<std::uint64_t>(digit);
    }
    // "1a;ext" gives 26. An empty line, ";x" or "1a x" is refused.
    return i > 0 && (i == line.size() || line[i] == ';');
}

}  // namespace

RequestBody::RequestBody(Connection& connection, Framing framing)
    : connection_(connection), framing_(framing), left_(framing.length) {
    switch (framing.kind) {
        case Framing::Kind::none: state_ = State::whole; break;
        // A declared length of zero is already whole, so next answers end without touching the
        // connection.
        case Framing::Kind::length: state_ = framing.length == 0 ? State::whole : State::data; break;
        case Framing::Kind::chunked: state_ = State::chunkSize; break;
    }
}

std::optional<std::uint64_t> RequestBody::declaredLength() const {
    if (framing_.kind == Framing::Kind::chunked) return std::nullopt;
    return framing_.length;
}

std::optional<std::uint64_t> RequestBody::unread() const {
    if (framing_.kind == Framing::Kind::chunked) return std::nullopt;
    return left_;
}

bool RequestBody::tooSlow() const { return connection_.tooSlow(); }

RequestBody::Step RequestBody::next(std::string_view& piece) {
    for (;;) {
        if (state_ == State::whole) return Step::end;
        if (state_ == State::broken) return Step::malformed;
        const std::string_view bytes = connection_.available();
        if (bytes.empty()) return Step::cut;
        if (state_ == State::data) {
            // A piece is limited both by what is buffered and by what is left. For example, 100
            // buffered bytes with 30 left give a 30-byte piece, and the other 70 stay in the
            // connection.
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), left_));
            piece = bytes.substr(0, count);
            connection_.take(count);
            left_ -= count;
            // In a chunked body, the CRLF after each chunk's data is read as an empty chunkEnd
            // line.
            if (left_ == 0) state_ = framing_.kind == Framing::Kind::length ? State::whole : State::chunkEnd;
            return Step::piece;
        }
        std::size_t taken = 0;
        const bool lineWhole = takeLine(bytes, taken);
        connection_.take(taken);
        if (state_ == State::broken) return Step::malformed;
        // Trailer bytes are counted across lines as they are taken, so many short trailer lines
        // still reach the bound.
        if (state_ == State::trailer && (trailerBytes_ += taken) > kMostTrailerBytes) return fail(Step::malformed);
        if (!lineWhole) continue;
        switch (state_) {
            case State::chunkSize:
                if (!chunkSize(line_, left_)) return fail(Step::malformed);
                // A zero-size chunk is the last one: trailer lines follow it until an empty line.
                state_ = left_ == 0 ? State::trailer : State::data;
                break;
            case State::chunkEnd:
                if (!line_.empty()) return fail(Step::malformed);
                state_ = State::chunkSize;
                break;
            default:  // a trailer field, unread; the empty line ends the body
                if (line_.empty()) state_ = State::whole;
                break;
        }
        line_.clear();
    }
}

bool RequestBody::takeLine(std::string_view bytes, std::size_t& taken) {
    const std::size_t newline = bytes.find('\n');
    taken = newline == std::string_view::npos ? bytes.size() : newline + 1;
    line_.append(bytes.data(), taken);
    // The bound is kMostChunkLineBytes plus the line's CRLF.
    if (line_.size() > kMostChunkLineBytes + 2) {
        fail(Step::malformed);
        return false;
    }
    if (newline == std::string_view::npos) return false;
    // CRLF ends the line, and no other CR or LF is in it.
    if (line_.size() < 2 || line_[line_.size() - 2] != '\r' || line_.find('\r') != line_.size() - 2) {
        fail(Step::malformed);
        return false;
    }
    line_.resize(line_.size() - 2);
    return true;
}

RequestBody::Step RequestBody::fail(Step step) {
    state_ = State::broken;
    return step;
}

}  // namespace backend
