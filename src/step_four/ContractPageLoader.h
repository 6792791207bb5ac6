#pragma once
#include "platform/BuildContext.h"

class QWidget;

namespace ekyc {

// The contract page (EKycContract) lives in the web library with Qt WebEngine, which the module loads
// when the contract is first opened. Null, with the reason printed, when the library cannot be loaded.
QWidget* createContractPage(const BuildContext& context);

// What the web library exports (step_four/ContractLibrary.cpp).
namespace contract_library {
inline constexpr const char* kName = "ekyc_web";
inline constexpr const char* kCreatePage = "ekyc_create_contract_page";
using CreatePage = QWidget* (*)(const BuildContext* context);
}  // namespace contract_library

}  // namespace ekyc
