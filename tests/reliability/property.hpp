// Running a rapidcheck property as part of a GoogleTest, with this suite's own count of cases.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include "tests/reliability/scale.hpp"

namespace screens_reliability {

/// Runs the property for `successes` cases (a share of them under the sanitizers) of sizes up
/// to `max_size`, unless RC_PARAMS names its own: RC_PARAMS="max_success=100000" runs longer by
/// hand, and RC_PARAMS="seed=N" repeats the run that a failure names. A failure shows the
/// smallest case that rapidcheck shrank it to.
template <class Testable>
void check_property(const std::string& name, int successes, int max_size, Testable&& testable) {
    rc::detail::TestParams params = rc::detail::configuration().testParams;
    const char* given = std::getenv("RC_PARAMS");
    const std::string options = given != nullptr ? given : "";
    if (options.find("max_success") == std::string::npos) params.maxSuccess = scaled(successes);
    if (options.find("max_size") == std::string::npos) params.maxSize = max_size;
    rc::detail::TestMetadata metadata;
    metadata.id = name;
    metadata.description = name;
    const rc::detail::TestResult result =
        rc::detail::checkProperty(rc::detail::toProperty(std::forward<Testable>(testable)), metadata, params);
    if (!result.template is<rc::detail::SuccessResult>()) {
        std::ostringstream message;
        rc::detail::printResultMessage(result, message);
        ADD_FAILURE() << message.str() << "\nrun it again with RC_PARAMS=\"seed=" << params.seed << "\"";
    }
}

} // namespace screens_reliability
