#pragma once
// The PostgreSQL cluster the backend suites run their PostgreSQL cases on: scripts/test starts a
// throwaway one and names it in ZEPHURRA_TEST_POSTGRES_URL. Without one those cases skip on a
// developer's machine, but fail in CI (CI=true) or when the variable names a cluster that cannot
// be used: there a skip would hide that the cases never ran.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace backend::testing {

// The cluster's address, or empty when none is named.
inline std::string PostgresTestClusterUrl() {
    const char* url = std::getenv("ZEPHURRA_TEST_POSTGRES_URL");
    return url == nullptr ? std::string() : std::string(url);
}

inline bool PostgresTestClusterRequired() {
    const char* ci = std::getenv("CI");
    const std::string_view value = ci == nullptr ? "" : ci;
    return !PostgresTestClusterUrl().empty() ||
           (!value.empty() && value != "false" && value != "0");
}

}  // namespace backend::testing

// Ends the current test or fixture set-up for want of a usable cluster: a failure where one is
// required, a skip elsewhere.
#define ZEPHURRA_WITHOUT_POSTGRES_TEST_CLUSTER()                                         \
    do {                                                                                 \
        if (::backend::testing::PostgresTestClusterRequired())                           \
            FAIL() << "no usable PostgreSQL test cluster (ZEPHURRA_TEST_POSTGRES_URL=\"" \
                   << ::backend::testing::PostgresTestClusterUrl()                       \
                   << "\"); one is required in CI and wherever the variable is set";     \
        GTEST_SKIP() << "no PostgreSQL test cluster (ZEPHURRA_TEST_POSTGRES_URL)";       \
    } while (false)
