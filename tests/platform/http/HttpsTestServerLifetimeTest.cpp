#include <gtest/gtest.h>

#include "support/https/HttpsTestServer.h"

namespace {

// A server destroyed before its thread has begun to listen must still stop (it used to hang in
// the join now and then, when the machine was busy).
TEST(HttpsTestServerLifetime, AServerDestroyedAtOnceStops) {
    for (int i = 0; i < 30; ++i) {
        testsupport::HttpsTestServer server;
        EXPECT_GT(server.port(), 0);
    }
}

}  // namespace
