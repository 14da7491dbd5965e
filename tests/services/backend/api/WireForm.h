#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "services/backend/api/RecordJson.h"

namespace backend {

// Reads the wire text into a value, checks it against the expected value, and writes the
// expected value back: the written JSON must be the wire text again (so field names and the
// omission of absent optionals are pinned, not only self-consistency).
template <typename T>
void ExpectWireForm(const std::string& wire, const T& expected) {
    const nlohmann::json parsed = nlohmann::json::parse(wire);
    std::string error;
    const auto read = FromJson<T>(parsed, &error);
    ASSERT_TRUE(read.has_value()) << error << "\n" << wire;
    EXPECT_EQ(*read, expected) << wire;
    EXPECT_EQ(nlohmann::json(expected), parsed) << nlohmann::json(expected).dump();
}

}  // namespace backend
