/*
 * Gives operators readable names. builtinOpName turns a raw code from the file into its format
 * name through a fixed table, as used in the error labels of the model reader and the operator
 * rules. opKindName names the internal kinds that the rules assign.
 */
#include "tflite_runner/Graph.h"

#include <array>

namespace tflr {

namespace {
// Builtin operator names of the file format, indexed by code.
constexpr std::array<const char*, 127> kBuiltinNames = {
    "ADD", "AVERAGE_POOL_2D", "CONCATENATION", "CONV_2D", "DEPTHWISE_CONV_2D", "DEPTH_TO_SPACE", "DEQUANTIZE",
    "EMBEDDING_LOOKUP", "FLOOR", "FULLY_CONNECTED", "HASHTABLE_LOOKUP", "L2_NORMALIZATION", "L2_POOL_2D",
    "LOCAL_RESPONSE_NORMALIZATION", "LOGISTIC", "LSH_PROJECTION", "LSTM", "MAX_POOL_2D", "MUL", "RELU",
    "RELU_N1_TO_1", "RELU6", "RESHAPE", "RESIZE_BILINEAR", "RNN", "SOFTMAX", "SPACE_TO_DEPTH", "SVDF", "TANH",
    "CONCAT_EMBEDDINGS", "SKIP_GRAM", "CALL", "CUSTOM", "EMBEDDING_LOOKUP_SPARSE", "PAD",
    "UNIDIRECTIONAL_SEQUENCE_RNN", "GATHER", "BATCH_TO_SPACE_ND", "SPACE_TO_BATCH_ND", "TRANSPOSE", "MEAN", "SUB",
    "DIV", "SQUEEZE", "UNIDIRECTIONAL_SEQUENCE_LSTM", "STRIDED_SLICE", "BIDIRECTIONAL_SEQUENCE_RNN", "EXP",
    "TOPK_V2", "SPLIT", "LOG_SOFTMAX", "DELEGATE", "BIDIRECTIONAL_SEQUENCE_LSTM", "CAST", "PRELU", "MAXIMUM",
    "ARG_MAX", "MINIMUM", "LESS", "NEG", "PADV2", "GREATER", "GREATER_EQUAL", "LESS_EQUAL", "SELECT", "SLICE",
    "SIN", "TRANSPOSE_CONV", "SPARSE_TO_DENSE", "TILE", "EXPAND_DIMS", "EQUAL", "NOT_EQUAL", "LOG", "SUM", "SQRT",
    "RSQRT", "SHAPE", "POW", "ARG_MIN", "FAKE_QUANT", "REDUCE_PROD", "REDUCE_MAX", "PACK", "LOGICAL_OR",
    "ONE_HOT", "LOGICAL_AND", "LOGICAL_NOT", "UNPACK", "REDUCE_MIN", "FLOOR_DIV", "REDUCE_ANY", "SQUARE",
    "ZEROS_LIKE", "FILL", "FLOOR_MOD", "RANGE", "RESIZE_NEAREST_NEIGHBOR", "LEAKY_RELU", "SQUARED_DIFFERENCE",
    "MIRROR_PAD", "ABS", "SPLIT_V", "UNIQUE", "CEIL", "REVERSE_V2", "ADD_N", "GATHER_ND", "COS", "WHERE", "RANK",
    "ELU", "REVERSE_SEQUENCE", "MATRIX_DIAG", "QUANTIZE", "MATRIX_SET_DIAG", "ROUND", "HARD_SWISH", "IF", "WHILE",
    "NON_MAX_SUPPRESSION_V4", "NON_MAX_SUPPRESSION_V5", "SCATTER_ND", "SELECT_V2", "DENSIFY", "SEGMENT_SUM",
    "BATCH_MATMUL",
};
}  // namespace

// The table holds exactly 127 names, one for each code from 0 to 126, so a code in range never
// reaches an empty slot. Any other value, negative included, is spelled out: 150 gives
// "BUILTIN_150" and -1 gives "BUILTIN_-1".
std::string builtinOpName(int code) {
    if (code >= 0 && static_cast<std::size_t>(code) < kBuiltinNames.size()) return kBuiltinNames[code];
    return "BUILTIN_" + std::to_string(code);
}

// Clamp has no single file operator of that name: RELU, RELU6 and RELU_N1_TO_1 all resolve to it,
// so this returns "CLAMP" for all three. Values outside the enum fall through to "?".
const char* opKindName(OpKind kind) {
    switch (kind) {
        case OpKind::Conv2D: return "CONV_2D";
        case OpKind::DepthwiseConv2D: return "DEPTHWISE_CONV_2D";
        case OpKind::Add: return "ADD";
        case OpKind::Mul: return "MUL";
        case OpKind::Pad: return "PAD";
        case OpKind::Clamp: return "CLAMP";
        case OpKind::MaxPool2D: return "MAX_POOL_2D";
        case OpKind::AveragePool2D: return "AVERAGE_POOL_2D";
        case OpKind::Mean: return "MEAN";
        case OpKind::FullyConnected: return "FULLY_CONNECTED";
        case OpKind::Softmax: return "SOFTMAX";
        case OpKind::Reshape: return "RESHAPE";
        case OpKind::ResizeBilinear: return "RESIZE_BILINEAR";
        case OpKind::Logistic: return "LOGISTIC";
        case OpKind::Concatenation: return "CONCATENATION";
    }
    return "?";
}

}  // namespace tflr
