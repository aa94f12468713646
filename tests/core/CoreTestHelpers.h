// What the core tests share: the error an operation throws, and a core with
// its log captured.
#pragma once

#include "CZRCore.h"
#include "DeviceCodes.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

// The CZRError that the operation throws; a failed expectation and an error
// with code -1 when it throws nothing.
inline CZRError thrownBy(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const CZRError& error) {
        return error;
    }
    ADD_FAILURE() << "no CZRError thrown";
    return CZRError("nothing thrown", -1);
}

class CoreTest : public ::testing::Test {
protected:
    CZRCore core;
    LogCapture log{core};
};
