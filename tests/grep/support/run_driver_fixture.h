// A run driver over the search program's settings as it loads them, a fresh dialog state and result
// list, and a worker pool: what the tests that run whole searches start from.
#pragma once

#include <gtest/gtest.h>

#include "grep/run_driver.h"
#include "grep_fixtures.h"

namespace grep::testing {

class RunDriverFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpGrepPaths(u"\"" + program.U16File("kibGrep") + u"\"", settings);
        LoadGrepSettings(settings, 96);
        ConstructSearchDialogState(state);
        ConstructResultList(list);
        list.style.ascent = 12;
        list.style.descent = 4;
        driver.settings = &settings;
        driver.state = &state;
        driver.list = &list;
        driver.pool = &pool;
    }
    void TearDown() override { DestroyResultList(list); }

    TempFolder program;
    GrepSettings settings;
    SearchDialogState state;
    ResultList list;
    SearchWorkerPool pool;
    RunDriver driver;
};

} // namespace grep::testing
