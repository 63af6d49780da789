/*
 * Tests device_link_release and device_link_choose, which drop and pick the mixer a UDP link talks
 * to. The fixture starts from a live UDP link to one address, over a fake transport that counts
 * opens and closes. Releasing acts only on a UDP link. Choosing switches the link to UDP and
 * queues every parameter for reading, unless the link is blocked.
 */
#include <gtest/gtest.h>

#include "app/core/app_core.h"
#include "app/core/device_link.h"
#include "tests/support/link_peer.h"

namespace {

struct DeviceLink : ::testing::Test {
    manual_clock clock;
    app_core app{clock};
    fake_transport port;

    void SetUp() override
    {
        param_store_init(app.store, nullptr);
        app.engine.transport = &port;
        app.options.transport = TRANSPORT_UDP;
        app.options.udp_peer = 0x0A4D0001;
        // The link starts alive so that release clearing it can be observed.
        app.shell.link_alive = true;
    }
};

TEST_F(DeviceLink, OpeningTheListLetsTheUdpMixerGo)
{
    // One pending write and one pending read, which release must both drop.
    param_set(app.store, 100, 5);   // a write waiting to go out
    param_request(app.store, 200);
    device_link_release(app);
    EXPECT_EQ(app.options.udp_peer, 0u);
    EXPECT_FALSE(app.shell.link_alive);
    // A new socket: nothing still on its way from the old mixer gets in.
    EXPECT_EQ(port.closes, 1);
    EXPECT_EQ(port.opens, 1);
    EXPECT_FALSE(app.store.write_set.is_pending(100));
    EXPECT_FALSE(app.store.read_set.is_pending(200));
    EXPECT_EQ(param_get(app.store, 100), 5);   // the local copy stays
}

TEST_F(DeviceLink, LinksWithAFixedFarEndStayAsTheyAre)
{
    // None of these kinds is UDP, so the peer, the liveness flag, the pending write and the socket
    // all survive the release.
    for (int kind : {TRANSPORT_TCP, TRANSPORT_SERIAL, TRANSPORT_NONE, TRANSPORT_BLOCKED}) {
        app.options.transport = kind;
        param_set(app.store, 100, 5);
        device_link_release(app);
        EXPECT_EQ(app.options.udp_peer, 0x0A4D0001u) << kind;
        EXPECT_TRUE(app.shell.link_alive) << kind;
        EXPECT_TRUE(app.store.write_set.is_pending(100)) << kind;
        EXPECT_EQ(port.closes, 0) << kind;
    }
}

TEST_F(DeviceLink, ConnectSetsTheMixerAndReadsEverything)
{
    // Releasing first leaves the peer at 0 and the socket reopened once, so the choose below
    // brings opens to 2.
    device_link_release(app);
    param_set(app.store, 100, 5);
    ASSERT_TRUE(device_link_choose(app, 0x0A4D0002));
    EXPECT_EQ(app.options.transport, TRANSPORT_UDP);
    EXPECT_EQ(app.options.udp_peer, 0x0A4D0002u);
    EXPECT_EQ(port.opens, 2);
    // Spot checks at the first id, a middle one and 2833 show the whole range queued for reading.
    for (param_id id : {param_id{0}, param_id{100}, param_id{2833}})
        EXPECT_TRUE(app.store.read_set.is_pending(id)) << id;
    // What the mixer holds wins over changes made without it.
    EXPECT_FALSE(app.store.write_set.is_pending(100));
}

TEST_F(DeviceLink, ConnectSwitchesAFixedLinkToUdp)
{
    app.options.transport = TRANSPORT_TCP;
    // From TCP, choosing closes the old socket once and opens a UDP one once.
    ASSERT_TRUE(device_link_choose(app, 0x0A4D0002));
    EXPECT_EQ(app.options.transport, TRANSPORT_UDP);
    EXPECT_EQ(port.closes, 1);
    EXPECT_EQ(port.opens, 1);
}

TEST_F(DeviceLink, ABlockedLinkStaysBlocked)
{
    app.options.transport = TRANSPORT_BLOCKED;
    app.options.udp_peer = 0;
    // On a blocked link choose returns false and changes nothing: no socket is opened and nothing
    // is queued for reading.
    EXPECT_FALSE(device_link_choose(app, 0x0A4D0002));
    EXPECT_EQ(app.options.transport, TRANSPORT_BLOCKED);
    EXPECT_EQ(app.options.udp_peer, 0u);
    EXPECT_EQ(port.opens, 0);
    EXPECT_FALSE(app.store.read_set.is_pending(0));
}

}  // namespace
