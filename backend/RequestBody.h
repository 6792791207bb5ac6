#pragma once
// The body of the request being handled, read from its connection as its framing says: so many bytes,
// or chunks (strictly: hexadecimal sizes, each chunk followed by CRLF, a bounded line and trailer).
// The server goes on to a next request on the connection only once a body has been read whole.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "RequestHead.h"

namespace backend {

class Connection;

class RequestBody {
public:
    static constexpr std::size_t kMostChunkLineBytes = 1024;  // a size line with its extensions, or a trailer line
    static constexpr std::size_t kMostTrailerBytes = 8 * 1024;

    RequestBody(Connection& connection, Framing framing);

    // The length the head declared; none for a chunked body.
    std::optional<std::uint64_t> declaredLength() const;
    // How much of a declared length has not been read; none for a chunked body.
    std::optional<std::uint64_t> unread() const;

    enum class Step {
        piece,      // `piece` holds the next bytes (valid until the next call)
        end,        // the body is whole
        malformed,  // its chunks are not framed as they must be
        cut,        // the client closed, failed or fell behind before the body was whole
    };
    Step next(std::string_view& piece);

    // Whether it was read whole and taken: the connection may go on to a next request.
    bool whole() const { return state_ == State::whole; }
    // Its call refused it (for what it holds, or before reading it all): the connection ends after the answer.
    void refuse() { state_ = State::broken; }
    bool tooSlow() const;

private:
    enum class State { data, chunkSize, chunkEnd, trailer, whole, broken };
    // Takes bytes up to a line's CRLF into line_; true once the line is whole.
    bool takeLine(std::string_view bytes, std::size_t& taken);
    Step fail(Step step);

    Connection& connection_;
    Framing framing_;
    State state_;
    std::uint64_t left_ = 0;  // of the length, or of the chunk
    std::string line_;
    std::size_t trailerBytes_ = 0;
};

}  // namespace backend
