// The fuzz targets' properties on their seed corpora (the table of bad content too) and on
// every input that a fuzzer once failed on (findings/TARGET/), in the regular suite: a fix
// that comes undone shows here, in both builds, without a fuzzing run.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/properties.hpp"

namespace screens_reliability {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<fs::path> inputs_of(const std::string& target) {
    std::vector<fs::path> files;
    std::vector<fs::path> folders = {fs::path(FUZZ_CORPUS) / target, fs::path(FUZZ_FINDINGS) / target};
    if (target == "content") folders.emplace_back(BAD_CONTENT);
    for (const fs::path& folder : folders) {
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

void check_inputs(const std::string& target, screens_fuzz::Verdict (*property)(std::string_view)) {
    const std::vector<fs::path> files = inputs_of(target);
    ASSERT_FALSE(files.empty()) << "no seeds for " << target << " in " << FUZZ_CORPUS;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const screens_fuzz::Verdict broken = property(bytes_of(file));
        EXPECT_FALSE(broken) << *broken;
    }
}

TEST(FuzzInputs, CatalogueLookupAgreesWithThePlainSearch) { check_inputs("catalogue", &screens_fuzz::catalogue_property); }

TEST(FuzzInputs, ContentReadsBackRunsOrSaysWhyInPrintableText) {
    check_inputs("content", &screens_fuzz::content_property);
}

TEST(FuzzInputs, PicturesAreTakenOrRefusedAtTheirPlaceAndStayInTheirFolder) {
    check_inputs("picture", &screens_fuzz::picture_property);
}

TEST(FuzzInputs, ScriptLinesAreCommandsOrErrorsOnTheirLine) { check_inputs("script", &screens_fuzz::script_property); }

} // namespace
} // namespace screens_reliability
