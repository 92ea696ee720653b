/*
 * Tests the widget's address line against a real eth0 that exists only in a private network
 * namespace, so the test alone decides what eth0 carries. PrivateNetwork enters the namespace on
 * construction and returns on destruction. setAddress changes the address through ip, and then
 * refresh(), a direct timeout() call or the main loop makes the widget read it again. Tests skip
 * when the namespace or the veth pair cannot be made.
 */
#include "terminal/NetworkSettingWidget.h"

#include "harness/MainLoop.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using dorovozez::NetworkSettingWidget;

namespace {

// Namespaces are compared by the inode behind their /proc handle; 0 stands for a failed fstat.
ino_t namespaceInode(int fd)
{
    struct stat info { };
    return fstat(fd, &info) == 0 ? info.st_ino : 0;
}

// A network namespace of this thread's own for the length of a test, with
// eth0 as one end of a veth pair inside it. The host's interfaces are never
// seen: everything the widget and the ip commands do happens in here, and
// the thread returns to the host's namespace at the end.
class PrivateNetwork {
public:
    PrivateNetwork()
    {
        // The host namespace is opened first because the destructor's setns() needs this
        // descriptor to get back.
        hostNamespace_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (hostNamespace_ < 0) {
            reason_
                = std::string("cannot open this thread's network namespace: ") + strerror(errno);
            return;
        }
        // Only this thread moves, which is why thread-self, not self, names the namespace.
        if (unshare(CLONE_NEWNET) != 0) {
            reason_ = std::string("cannot create a network namespace: ") + strerror(errno);
            return;
        }
        const int own = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const bool separate = own >= 0 && namespaceInode(own) != namespaceInode(hostNamespace_);
        if (own >= 0)
            close(own);
        // This is set as soon as unshare succeeded, even if later steps fail, because the thread
        // has already left the host namespace and must return.
        entered_ = true;
        if (!separate) {
            reason_ = "the new network namespace is not a separate one";
            return;
        }
        // A veth pair gives an eth0 without hardware; its peer eth0p stays in the same namespace.
        if (!ip({ "link", "add", "eth0", "type", "veth", "peer", "name", "eth0p" })) {
            reason_ = "cannot create eth0 with ip: " + lastError_;
            return;
        }
        ready_ = true;
    }

    ~PrivateNetwork()
    {
        if (entered_ && setns(hostNamespace_, CLONE_NEWNET) != 0)
            std::abort(); // the rest of the test run must not go on in here
        if (hostNamespace_ >= 0)
            close(hostNamespace_);
    }

    PrivateNetwork(const PrivateNetwork&) = delete;
    PrivateNetwork& operator=(const PrivateNetwork&) = delete;

    bool ready() const { return ready_; }
    const std::string& reason() const { return reason_; }

    // eth0's only IPv4 address becomes `address` (with prefix); empty: none.
    bool setAddress(const std::string& address)
    {
        // Flushing first makes the new address eth0's only IPv4 one.
        if (!ready_ || !ip({ "-4", "addr", "flush", "dev", "eth0" }))
            return false;
        return address.empty() || ip({ "addr", "add", address, "dev", "eth0" });
    }

private:
    bool ip(const std::vector<std::string>& arguments)
    {
        // g_spawn_sync needs a null-terminated argv; the strings stay owned by arguments, which
        // outlives the call.
        std::vector<char*> argv { const_cast<char*>("ip") };
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        gchar* errors = nullptr;
        gint status = 0;
        GError* error = nullptr;
        const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
            nullptr, nullptr, &errors, &status, &error);
        // This holds ip's stderr when it ran, or the spawn error's message when it did not; the
        // constructor quotes it in its reason.
        lastError_ = ran ? (errors ? errors : "") : error->message;
        if (error != nullptr)
            g_error_free(error);
        g_free(errors);
        // Success needs a normal exit with status 0, so an ip killed by a signal counts as a
        // failure.
        return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    int hostNamespace_ = -1;
    bool entered_ = false;
    bool ready_ = false;
    std::string reason_;
    std::string lastError_;
};

} // namespace

TEST(NetworkAddress, LabelFollowsTheIpv4AddressOfEth0)
{
    PrivateNetwork network;
    if (!network.ready())
        GTEST_SKIP() << network.reason();
    QelK::QelGeneralMM context(false, false);
    NetworkSettingWidget widget(&context, 1);
    EXPECT_EQ(widget.getLabel().get_text(), "") << "eth0 has no address yet";

    ASSERT_TRUE(network.setAddress("192.168.1.5/24"));
    widget.refresh();
    EXPECT_EQ(widget.getLabel().get_text(), "IP: 192.168.1.5");

    ASSERT_TRUE(network.setAddress("169.254.3.7/16"));
    widget.refresh();
    EXPECT_EQ(widget.getLabel().get_text(), "IP: 192.168.1.5")
        << "a link-local address leaves the line as it was";

    // With no address at all the line is cleared, unlike the link-local case just before.
    ASSERT_TRUE(network.setAddress(""));
    widget.refresh();
    EXPECT_EQ(widget.getLabel().get_text(), "");

    ASSERT_TRUE(network.setAddress("10.20.30.40/8"));
    widget.refresh();
    EXPECT_EQ(widget.getLabel().get_text(), "IP: 10.20.30.40");
}

TEST(NetworkAddress, RefreshesEveryFiveSecondsUnlessToldOtherwise)
{
    QelK::QelGeneralMM context(false, false);
    EXPECT_EQ(NetworkSettingWidget(&context, 0).getRefreshMs(), 5000u);
    EXPECT_EQ(NetworkSettingWidget(&context, 0, 40).getRefreshMs(), 40u);
}

TEST(NetworkAddress, EveryTickRefreshesTheLineAndKeepsTheTimer)
{
    PrivateNetwork network;
    if (!network.ready())
        GTEST_SKIP() << network.reason();
    ASSERT_TRUE(network.setAddress("192.168.1.5/24"));
    QelK::QelGeneralMM context(false, false);
    NetworkSettingWidget widget(&context, 1);
    EXPECT_EQ(widget.getLabel().get_text(), "IP: 192.168.1.5") << "read once at once";

    ASSERT_TRUE(network.setAddress("192.168.7.9/24"));
    // timeout is the timer callback with the widget as its data; returning true keeps the source
    // alive.
    EXPECT_TRUE(NetworkSettingWidget::timeout(&widget)) << "the timer repeats";
    EXPECT_EQ(widget.getLabel().get_text(), "IP: 192.168.7.9");
}

TEST(NetworkAddress, TimerKeepsTheLineFollowingTheAddress)
{
    PrivateNetwork network;
    if (!network.ready())
        GTEST_SKIP() << network.reason();
    ASSERT_TRUE(network.setAddress("192.168.1.5/24"));
    QelK::QelGeneralMM context(false, false);
    // A 20 ms period gives the main loop many ticks well inside the 10-second wait.
    auto widget = std::make_unique<NetworkSettingWidget>(&context, 1, 20);
    EXPECT_EQ(widget->getLabel().get_text(), "IP: 192.168.1.5") << "read once at once";
    EXPECT_TRUE(widget->isRefreshing());

    // Only the timer reads the address here; it follows every change.
    for (const char* address : { "192.168.7.9", "10.20.30.40" }) {
        ASSERT_TRUE(network.setAddress(std::string(address) + "/24"));
        const std::string expected = std::string("IP: ") + address;
        EXPECT_TRUE(testing_harness::runMainLoopUntil(
            [&] { return widget->getLabel().get_text() == expected; }, 10000))
            << "the line still shows " << widget->getLabel().get_text();
    }

    // Gone with the widget: the timer must not call into it afterwards.
    NetworkSettingWidget* gone = widget.get();
    // The timeout source is found by the widget pointer as its user data. After reset() it must be
    // gone, so destroying the widget removes its timer.
    EXPECT_NE(
        g_main_context_find_source_by_funcs_user_data(nullptr, &g_timeout_funcs, gone), nullptr);
    widget.reset();
    EXPECT_EQ(
        g_main_context_find_source_by_funcs_user_data(nullptr, &g_timeout_funcs, gone), nullptr);
}

TEST(NetworkAddress, DisabledLineStaysEmptyWithoutATimer)
{
    QelK::QelGeneralMM context(false, false);
    // With 0 the line is empty and no timer runs; no private network is needed for that.
    NetworkSettingWidget widget(&context, 0);
    EXPECT_EQ(widget.getLabel().get_text(), "");
    EXPECT_FALSE(widget.isRefreshing());
}
