/*
 * Reads a request head and checks it. scan looks at the bytes one at a time, tracking the current
 * line's length, the line count and a pending CR, and stops at the empty line or at a bound. read
 * feeds scan whatever the connection holds and takes only what scan used. Once the head is
 * complete, parse splits it into the request line and fields, keeps them raw, and sets the body's
 * framing from Content-Length and Transfer-Encoding.
 */
#include "RequestHead.h"

#include <algorithm>
#include <limits>

#include "Connection.h"
#include "Text.h"

namespace backend {
namespace {

bool isTokenChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= '0' && u <= '9') return true;
    // Bit 0x20 folds upper-case letters into lower case for the range check.
    if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), isTokenChar); }

// Control characters other than a tab have no place in a target or a field value.
bool hasControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return (u < 0x20 && u != '\t') || u == 0x7F;
    });
}

// Decimal digits only; a value past what 64 bits hold stays at their largest, which is past any bound.
bool decimal(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        value = value > (most - digit) / 10 ? most : value * 10 + digit;
    }
    return true;
}

}  // namespace

RequestHead::Outcome RequestHead::read(Connection& connection) {
    while (scan_ == Scan::more) {
        const std::string_view bytes = connection.available();
        if (bytes.empty()) return Outcome::cut;
        // Only the bytes scan used are removed, so any body bytes that arrived with the head stay
        // in the connection for the body's reader.
        connection.take(scan(bytes));
    }
    switch (scan_) {
        case Scan::complete: return parse() ? Outcome::complete : Outcome::malformed;
        case Scan::tooLarge: return Outcome::tooLarge;
        default: return Outcome::malformed;
    }
}

std::size_t RequestHead::scan(std::string_view bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size() && scan_ == Scan::more) {
        // The check runs before each byte, so a head may reach exactly kMostBytes. If more bytes
        // are still needed after that, the head is tooLarge.
        if (text_.size() + taken >= kMostBytes) {
            scan_ = Scan::tooLarge;
            break;
        }
        const char c = bytes[taken++];
        if (carriageReturn_) {
            carriageReturn_ = false;
            if (c != '\n') {
                scan_ = Scan::malformed;
            } else if (lineBytes_ == 0) {
                // An empty line ends the head, unless no line came before it; a head that starts
                // with an empty line is malformed.
                scan_ = lines_ == 0 ? Scan::malformed : Scan::complete;
            } else if (++lines_ > kMostFields + 1) {  // the request line and the fields
                scan_ = Scan::tooLarge;
            }
            lineBytes_ = 0;
        } else if (c == '\r') {
            carriageReturn_ = true;
        } else if (c == '\n') {
            // An LF without a CR before it is malformed.
            scan_ = Scan::malformed;
        } else if (++lineBytes_ > kMostLineBytes) {
            scan_ = Scan::tooLarge;
        }
    }
    text_.append(bytes.data(), taken);
    return taken;
}

bool RequestHead::parse() {
    std::string_view rest(text_);
    // scan stops right after the final LF, so text_ ends in CRLF CRLF. After two bytes are
    // removed, every remaining line still ends in CRLF, which the searches below rely on.
    rest.remove_suffix(2);  // the empty line; every line left ends in CRLF
    const std::size_t requestLineEnd = rest.find("\r\n");
    const std::string_view requestLine = rest.substr(0, requestLineEnd);
    rest.remove_prefix(requestLineEnd + 2);

    // METHOD SP target SP version, with single spaces.
    const std::size_t a = requestLine.find(' ');
    const std::size_t b = a == std::string_view::npos ? a : requestLine.find(' ', a + 1);
    // Exactly two spaces are required. "GET / HTTP/1.1" splits into three parts. "GET  / HTTP/1.1"
    // leaves an empty target and is refused below. A third space is refused here.
    if (b == std::string_view::npos || requestLine.find(' ', b + 1) != std::string_view::npos) return false;
    const std::string_view method = requestLine.substr(0, a), target = requestLine.substr(a + 1, b - a - 1),
                           version = requestLine.substr(b + 1);
    if (!isToken(method) || target.empty() || hasControl(target) || (version != "HTTP/1.1" && version != "HTTP/1.0"))
        return false;
    raw_.requestLine = requestLine;
    raw_.target = target;

    int lengths = 0, encodings = 0;
    std::string_view length, encoding;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        // A name is a token right before its colon: no folded line, no space before the colon.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon))) return false;
        const std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
        if (hasControl(value)) return false;
        std::string_view kept = value;
        while (!kept.empty() && (kept.front() == ' ' || kept.front() == '\t')) kept.remove_prefix(1);
        raw_.headers.emplace_back(name, kept);
        if (sameName(name, "Content-Length")) {
            ++lengths;
            length = trimmed(value);
        } else if (sameName(name, "Transfer-Encoding")) {
            ++encodings;
            encoding = trimmed(value);
        }
    }

    if (encodings > 0) {
        // Chunked alone: any other coding, or a length beside it, leaves the body's end in doubt.
        if (encodings > 1 || lengths > 0 || !sameName(encoding, "chunked")) return false;
        framing_.kind = Framing::Kind::chunked;
        return true;
    }
    // Neither Content-Length nor Transfer-Encoding means the framing stays none: the request has
    // no body.
    if (lengths == 0) return true;
    framing_.kind = Framing::Kind::length;
    // Two Content-Length fields are refused even when they are equal. A value that is not all
    // digits, such as "+5" or "5, 5", is refused too.
    return lengths == 1 && decimal(length, framing_.length);
}

}  // namespace backend
