#pragma once

// The main() of a test class that builds the catalogue's windows: the catalogue's own application object (its
// handlers report errors as the program does), the program folder and the database module around the run.
#include "common/uGlobal.h"
#include "data/uPDB.h"
#include "widgets/KalveroApplication.h"

#include <QtTest>

namespace TestSupport {

// before runs ahead of the application object (a private mount namespace must be entered first).
template <class Test> int RunWindowTest(int argc, char** argv, void (*before)() = nullptr) {
    if (before)
        before();
    TKalveroApplication app(argc, argv);
    InitGlobals();
    InitDatabaseModule();
    Test test;
    const int rc = QTest::qExec(&test, argc, argv);
    ReleaseDatabaseModule();
    return rc;
}

} // namespace TestSupport

#define KALVERO_WINDOW_TEST_MAIN(Test)                                                                       \
    int main(int argc, char** argv) {                                                                        \
        return TestSupport::RunWindowTest<Test>(argc, argv);                                                 \
    }
