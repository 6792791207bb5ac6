#pragma once
// Per-operator rules: read the options, check operand count, types and shapes, compute the
// output shape and compare it with the one the file declares, and fill the resolved parameters.

#include "tflite_runner/Graph.h"

#include <string>

namespace tflr {

namespace fb {
struct Operator;
}

// Sets op.kind and op.params; throws ModelError naming `where` and the fault.
void resolveOperator(Graph& graph, GraphOp& op, const fb::Operator& source, const std::string& where);

}  // namespace tflr
