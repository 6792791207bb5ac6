// The web library's entry point, looked up by name when the module loads it (step_four/ContractPageLoader).
#include <type_traits>

#include "step_four/ContractPageLoader.h"
#include "step_four/EKycContract.h"

extern "C" QWidget* ekyc_create_contract_page(const ekyc::BuildContext* context) {
    return new ekyc::EKycContract(*context);
}

// The module calls it through this type.
static_assert(std::is_same_v<decltype(&ekyc_create_contract_page), ekyc::contract_library::CreatePage>);
