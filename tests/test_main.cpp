// The test program's entry point. Beyond what GoogleTest's own does, it tells
// CTest why each skipped test was skipped: as a label, which ctest lists with
// its count under "Label Time Summary" at the end of a run, so the reasons
// show without -V.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class SkipReasons : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        const testing::TestResult& result = *test.result();
        for (int i = 0; i < result.total_part_count(); ++i) {
            const testing::TestPartResult& part = result.GetTestPartResult(i);
            if (part.skipped()) {
                std::string reason = part.message();
                reason = reason.substr(0, reason.find('\n'));
                std::printf("<CTestLabel>skipped: %s</CTestLabel>\n", reason.empty() ? "no reason given" : reason.c_str());
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SkipReasons);
    return RUN_ALL_TESTS();
}
