/*
 * Parses a multipart/form-data body incrementally. feed appends each piece to held_, and advance
 * consumes what it can from the front, moving from preamble to delimiter, part head and content
 * until a closing "--" reaches the epilogue. startPart parses each part's head and passes it to
 * the PartStarts callback. Content bytes go to ContentArrives as they are found, never stored. A
 * false callback, a malformed line, an oversized head or too many parts puts the parser in the
 * broken state, and every later feed returns false. boundaryOf vets a Content-Type's boundary
 * before a parser is built.
 */
#include "FormParser.h"

#include <algorithm>

#include "Text.h"

namespace backend {
namespace {

// Calls `found(name, value)` for each parameter after the first ';' of a header value: name=value or
// name="quoted value" (a backslash takes the next character as it is).
template <typename Found>
void forEachParameter(std::string_view value, Found found) {
    // Parameters begin after the first ';'; with none, i is npos and the loop never runs.
    std::size_t i = value.find(';');
    while (i < value.size()) {
        ++i;
        // A name ends at '=', or at the next ';' when it has no value.
        const std::size_t equals = value.find_first_of("=;", i);
        const std::string_view name = trimmed(value.substr(i, equals - i));
        // A name without '=' is skipped: "form-data; x; name=a" yields only name.
        if (equals == std::string_view::npos || value[equals] == ';') {
            i = equals;
            continue;
        }
        i = equals + 1;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        std::string text;
        if (i < value.size() && value[i] == '"') {
            // Inside quotes, a backslash keeps the next character; an unterminated quote runs to
            // the end of the value.
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                text += value[i];
            }
            // Anything between the closing quote and the next ';' is dropped, so name="a"b gives
            // "a".
            i = value.find(';', i);
        } else {
            const std::size_t end = value.find(';', i);
            // For example, "boundary= abc ;" gives "abc".
            text = trimmed(value.substr(i, end - i));
            i = end;
        }
        found(name, std::move(text));
    }
}

}  // namespace

bool FormParser::boundaryOf(std::string_view contentType, std::string& boundary) {
    boundary.clear();
    forEachParameter(contentType, [&](std::string_view name, std::string value) {
        // Every boundary parameter overwrites the last, so the last one found wins.
        if (sameName(name, "boundary")) boundary = std::move(value);
    });
    const bool control = std::any_of(boundary.begin(), boundary.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
    // An empty boundary, one longer than 70 bytes or one with control characters is refused.
    return !boundary.empty() && boundary.size() <= kMostBoundaryBytes && !control;
}

FormParser::FormParser(std::string_view boundary, PartStarts partStarts, ContentArrives contentArrives)
    : delimiter_("\r\n--" + std::string(boundary)),
      partStarts_(std::move(partStarts)),
      contentArrives_(std::move(contentArrives)),
      // The body reads as if a line break came before it, so its first delimiter is found like any other.
      held_("\r\n") {}

bool FormParser::feed(std::string_view bytes) {
    // Bytes after the closing delimiter are accepted and ignored.
    if (state_ == State::epilogue) return true;
    if (state_ == State::broken) return false;
    held_.append(bytes);
    for (;;) {
        const State before = state_;
        // Repeats while a step consumes bytes or changes state; a content step may consume bytes
        // without changing state.
        const std::size_t done = advance();
        held_.erase(0, done);
        if (state_ == State::broken) return false;
        // Nothing consumed and no state change means the held bytes cannot be decided yet.
        if (done == 0 && state_ == before) return true;  // needs the next bytes
    }
}

std::size_t FormParser::advance() {
    const std::string_view held(held_);
    switch (state_) {
        case State::preamble:
        case State::content: {
            const std::size_t at = held.find(delimiter_);
            // Bytes that may start a delimiter stay held until the next piece says.
            const std::size_t clear =
                at != std::string_view::npos ? at
                                             : held.size() - std::min(held.size(), delimiter_.size() - 1);
            // Preamble bytes are dropped without a callback; only content reaches ContentArrives,
            // never the CRLF that belongs to the delimiter.
            if (state_ == State::content && clear > 0 && !contentArrives_(held.substr(0, clear))) {
                state_ = State::broken;
                return 0;
            }
            if (at == std::string_view::npos) return clear;
            state_ = State::afterDelimiter;
            return at + delimiter_.size();
        }
        case State::afterDelimiter: {
            if (held.size() < 2) return 0;
            // A "--" right after a delimiter closes the form; everything after it is discarded.
            if (held.substr(0, 2) == "--") {
                state_ = State::epilogue;
                return held.size();
            }
            // Nothing but spaces before the line break, and no more of them than a part's head may hold,
            // whether the line break has come yet or not.
            const std::size_t at = held.find_first_not_of(" \t");
            // Caps the run of blanks even before the line break arrives, so endless spaces cannot
            // grow held_.
            const std::size_t blanks = at == std::string_view::npos ? held.size() : at;
            if (blanks > kMostPartHeadBytes) {
                state_ = State::broken;
                return 0;
            }
            if (at == std::string_view::npos) return 0;
            // After the blanks only CRLF is allowed; a CR as the last held byte waits for the next
            // piece.
            if (held[at] != '\r' || (at + 1 < held.size() && held[at + 1] != '\n')) {
                state_ = State::broken;
                return 0;
            }
            if (at + 1 == held.size()) return 0;
            // Counted before the head is parsed, so the 65th part breaks the form.
            if (++parts_ > kMostParts) {
                state_ = State::broken;
                return 0;
            }
            state_ = State::partHead;
            return at + 2;
        }
        case State::partHead: {
            // The part's fields, up to an empty line (at once when it has none).
            const std::size_t end = held.substr(0, 2) == "\r\n" ? 0 : held.find("\r\n\r\n");
            if (end == std::string_view::npos) {
                // The 3 extra bytes let a head of exactly the limit keep its first three
                // terminator bytes while it waits for the fourth.
                if (held.size() > kMostPartHeadBytes + 3) state_ = State::broken;
                return 0;
            }
            if (end > kMostPartHeadBytes || !startPart(held.substr(0, end))) {
                state_ = State::broken;
                return 0;
            }
            state_ = State::content;
            // Skips the head and its blank line; with no fields, only the 2-byte CRLF.
            return end == 0 ? 2 : end + 4;
        }
        case State::epilogue: return held.size();
        case State::broken: return 0;
    }
    return 0;
}

bool FormParser::startPart(std::string_view head) {
    Part part;
    while (!head.empty()) {
        // The last line has no CRLF because the head stops before the terminator; npos takes it
        // whole.
        const std::size_t end = head.find("\r\n");
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(end == std::string_view::npos ? head.size() : end + 2);
        const std::size_t colon = line.find(':');
        // Every line must be "name: value"; headers other than the two below are ignored.
        if (colon == std::string_view::npos) return false;
        const std::string_view name = trimmed(line.substr(0, colon)), value = trimmed(line.substr(colon + 1));
        if (sameName(name, "Content-Type")) {
            part.contentType = value;
        } else if (sameName(name, "Content-Disposition")) {
            forEachParameter(value, [&part](std::string_view parameter, std::string text) {
                if (sameName(parameter, "name")) part.name = std::move(text);
                else if (sameName(parameter, "filename")) part.fileName = std::move(text);
            });
        }
    }
    // The callback may refuse the part, which breaks the form.
    return partStarts_(std::move(part));
}

}  // namespace backend
