#pragma once
// Restates a loaded model as a writer network, so the hand-built XNNPACK graph can be made of any
// model file, the published one included.

#include "model_writer/Network.h"
#include "tflite_runner/Graph.h"

mw::Network replayGraph(const tflr::Graph& graph);
