// Decodes arbitrary bytes as a host message, a method call and a result envelope. Only
// CodecError (and PlatformException for an error envelope) may come out; a decoded value must
// encode, and its encoding must decode and encode again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <optional>

#include "platform/StandardCodec.h"

namespace {

using namespace ekyc;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_standard_codec: %s\n", what);
    std::abort();
}

// The canonical encoding of `value`, checked to be a fixed point of decode + encode.
QByteArray canonical(const QVariant& value) {
    const QByteArray once = StandardMessageCodec::encode(value);
    const QByteArray twice = StandardMessageCodec::encode(StandardMessageCodec::decode(once));
    if (once != twice) fault("a decoded message does not re-encode to the same bytes");
    return once;
}

void message(const QByteArray& bytes) {
    QVariant value;
    try {
        value = StandardMessageCodec::decode(bytes);
    } catch (const CodecError&) {
        return;
    }
    canonical(value);
}

void methodCall(const QByteArray& bytes) {
    MethodCall call;
    try {
        call = StandardMethodCodec::decodeMethodCall(bytes);
    } catch (const CodecError&) {
        return;
    }
    const MethodCall again = StandardMethodCodec::decodeMethodCall(StandardMethodCodec::encodeMethodCall(call));
    if (again.method != call.method) fault("a method call's name changes through encode and decode");
    if (canonical(again.arguments) != canonical(call.arguments)) fault("a method call's arguments change");
}

void envelope(const QByteArray& bytes) {
    std::optional<QVariant> result;
    std::optional<PlatformException> error;
    try {
        result = StandardMethodCodec::decodeEnvelope(bytes);
    } catch (const CodecError&) {
        return;
    } catch (const PlatformException& e) {
        error = e;
    }
    if (result) {
        const QVariant again = StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(*result));
        if (canonical(again) != canonical(*result)) fault("a success envelope's result changes");
        return;
    }
    try {
        StandardMethodCodec::decodeEnvelope(
            StandardMethodCodec::encodeErrorEnvelope(error->code(), error->message(), error->details()));
    } catch (const PlatformException& again) {
        if (again.code() != error->code() || again.message() != error->message())
            fault("an error envelope's code or message changes");
        if (canonical(again.details()) != canonical(error->details())) fault("an error envelope's details change");
        return;
    }
    fault("a re-encoded error envelope decodes as a success");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    message(bytes);
    methodCall(bytes);
    envelope(bytes);
    return 0;
}
