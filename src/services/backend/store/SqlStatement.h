#pragma once

#include "services/backend/store/SqlValue.h"

#include <string_view>

namespace backend {

// One statement of a batch; the text must outlive the batch (string literals do).
struct SqlStatement {
    std::string_view sql;
    SqlParams params;
};

}  // namespace backend
