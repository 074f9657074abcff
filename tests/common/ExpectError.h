#pragma once

#include "core/common/Error.h"

#include <QTest>

// Runs the callable and fails the test unless it throws RanvekoError with
// exactly the given message. A macro, so a failure names the caller's line.
#define EXPECT_ERROR(callable, expected)                                                                      \
    do {                                                                                                      \
        bool ranvekoThrew = false;                                                                            \
        try {                                                                                                 \
            (callable)();                                                                                     \
        } catch (const RanvekoError &ranvekoError) {                                                          \
            ranvekoThrew = true;                                                                              \
            QCOMPARE(ranvekoError.message(), QString(expected));                                              \
        }                                                                                                     \
        if (!ranvekoThrew)                                                                                    \
            QFAIL("no RanvekoError was thrown");                                                              \
    } while (false)
