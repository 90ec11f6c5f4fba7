#include "platform/NotificationCenter.hpp"

#include "platform/ManualRunLoop.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class NotificationCenterTest : public ::testing::Test {
protected:
    ScopedManualRunLoop loop;
    NotificationCenter center;
    int senderA = 0, senderB = 0; // stable addresses that stand for senders
    std::vector<std::string> seen;

    NotificationCenter::Observer record(std::string label) {
        return [this, label](const Notification& n) {
            seen.push_back(label + ":" + n.userInfo["x"].stringOr("-"));
        };
    }
};

} // namespace

TEST_F(NotificationCenterTest, ObserversOfOneSenderOrAnySenderGetThePayload) {
    center.addObserver("changed", nullptr, record("any"));
    center.addObserver("changed", &senderA, record("a"));
    center.addObserver("other", nullptr, record("other"));

    center.post("changed", &senderA, Dictionary{{"x", "1"}});
    center.post("changed", &senderB, Dictionary{{"x", "2"}});
    center.post("changed", nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"any:1", "a:1", "any:2", "any:-"}));
}

TEST_F(NotificationCenterTest, RemoveByTokenByOwnerAndByOwnerNameAndSender) {
    const auto token = center.addObserver("n", nullptr, record("token"));
    int owner = 0;
    center.addObserverFor(&owner, "n", nullptr, record("ownerAny"));
    center.addObserverFor(&owner, "n", &senderA, record("ownerA"));
    center.addObserverFor(&owner, "m", nullptr, record("ownerM"));

    center.removeObserver(token);
    center.removeObserversOf(&owner, "n", &senderA);
    center.post("n", &senderA);
    center.post("m", nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"ownerAny:-", "ownerM:-"}));

    seen.clear();
    center.removeObserversOf(&owner, "", nullptr); // every name, every sender
    center.post("n", &senderA);
    center.post("m", nullptr);
    EXPECT_TRUE(seen.empty());

    center.addObserverFor(&owner, "n", nullptr, record("again"));
    center.removeObserversOf(&owner);
    center.removeObserver(9999); // unknown token: nothing happens
    center.post("n", nullptr);
    EXPECT_TRUE(seen.empty());
}

TEST_F(NotificationCenterTest, AnObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter::Token second = 0;
    center.addObserver("n", nullptr, [&](const Notification&) {
        seen.push_back("first");
        center.removeObserver(second);
        center.addObserver("n", nullptr, record("addedDuring"));
    });
    second = center.addObserver("n", nullptr, record("second"));
    center.post("n", nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

TEST_F(NotificationCenterTest, APostFromAnotherThreadIsDeliveredOnTheMainLoop) {
    bool onMain = false;
    center.addObserver("n", nullptr, [&](const Notification& n) {
        onMain = isMainThread();
        seen.push_back(n.userInfo["x"].stringOr());
    });
    std::thread([&] { center.post("n", &senderA, Dictionary{{"x", "from thread"}}); }).join();
    EXPECT_TRUE(seen.empty()); // not before the main loop runs
    EXPECT_EQ(loop->runUntilIdle(), 1u);
    EXPECT_EQ(seen, (std::vector<std::string>{"from thread"}));
    EXPECT_TRUE(onMain);
}

TEST_F(NotificationCenterTest, ACentreGoneBeforeTheLoopRunsDeliversNothing) {
    auto shortLived = std::make_unique<NotificationCenter>();
    shortLived->addObserver("n", nullptr, record("x"));
    std::thread([&] { shortLived->post("n", nullptr); }).join();
    shortLived.reset();
    loop->runUntilIdle();
    EXPECT_TRUE(seen.empty());
}

TEST(NotificationCenterShared, DefaultCenterIsOneInstance) {
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    ScopedManualRunLoop loop;
    int calls = 0;
    NotificationCenter::defaultCenter().addObserver("shared", nullptr, [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().removeAllObservers();
    NotificationCenter::defaultCenter().post("shared", nullptr);
    EXPECT_EQ(calls, 0);
}
