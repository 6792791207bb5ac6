/*
 * Hands out the one AppData, made on first use and kept for the whole run.
 */
#include "helpers/app_data.h"

namespace ekyc {

AppData& AppData::instance() {
    static AppData data;
    return data;
}

}  // namespace ekyc
