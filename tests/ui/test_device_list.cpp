/*
 * Drives the device list screen through hooks the fixture installs. The search hook runs off the
 * GUI thread and is handed a cancel flag, while the release and connect hooks only record their
 * calls. Each test opens the list, waits with qWaitFor for the delayed search to fill the entries,
 * then clicks keys or types an address. It then checks what connect received and whether the list
 * stayed open. Setting hold keeps a search running, so the searching state or its cancellation can
 * be observed, and TearDown resets every hook so no lambda capturing a finished fixture survives.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <thread>
#include <vector>

#include "app/ui/pages/device_list.h"
#include "app/ui/toast.h"
#include "screen_fixture.h"

namespace {

// Upper bound in milliseconds for every qWaitFor on work that finishes asynchronously.
constexpr int WAIT_MS = 3000;

struct DeviceList : ScreenFixture {
    // Default search result: one named mixer and one with an empty name, which the screen shows by
    // address alone. Tests may replace it before a search starts, since the hook returns it only
    // once hold is clear.
    std::vector<discovery_entry> mixers{{0x0A4D0001, "FOH"}, {0x0A4D0002, ""}};
    // Incremented on the search thread, hence atomic; tests compare it to prove that an open or
    // refresh started exactly one search.
    std::atomic<int> searches{0};
    std::atomic<bool> hold{false};        // the search waits until this is cleared
    // Set only when the search hook gives up because the screen raised its cancel flag.
    std::atomic<bool> saw_cancel{false};
    // Number of release hook calls; each open of the list adds one.
    int releases = 0;
    std::vector<uint32_t> connected;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        device_hooks& h = device_list_hooks();
        h.release = [this] { ++releases; };
        // Polls every millisecond while hold is set. If the screen's cancel flag is raised it
        // returns an empty list, so closing mid-search ends the worker without waiting for hold to
        // clear.
        h.search = [this](const std::atomic<bool>& cancel) {
            ++searches;
            while (hold.load()) {
                if (cancel.load()) {
                    saw_cancel = true;
                    return std::vector<discovery_entry>{};
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return mixers;
        };
        h.connect = [this](uint32_t a) { connected.push_back(a); };
    }
    void TearDown() override
    {
        // Cleared before closing so a search still held can return instead of spinning after its
        // screen is gone.
        hold = false;
        device_list_close();
        // Delivers pending deferred deletes so the closed box is destroyed within this test, not
        // in the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Empties the hooks so no lambda capturing this fixture outlives it.
        device_list_hooks() = {};
        toast_hide();
    }

    device_list_box* box() const { return device_list_box_get(); }
    // Opens the list and waits for the search it starts.
    void open_and_list()
    {
        device_list_open();
        ASSERT_NE(box(), nullptr);
        // One entry per mixer means the delayed search has run and its results have been applied
        // to the box.
        ASSERT_TRUE(QTest::qWaitFor([this] { return box()->entries().size() == mixers.size(); }, WAIT_MS));
    }
    // Text colour as a #rrggbb name, so it compares directly with QColor::name().
    static QString colour(QLabel* l) { return l->palette().color(QPalette::WindowText).name(); }
};

TEST_F(DeviceList, OpeningLetsTheMixerGoAndSearchesALittleLater)
{
    device_list_open();
    // The mixer is released at once on open, before any search has begun.
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(device_list_is_open());
    EXPECT_EQ(searches, 0);   // the search starts 100 ms later
    ASSERT_TRUE(QTest::qWaitFor([this] { return box()->entries().size() == 2; }, WAIT_MS));
    EXPECT_EQ(searches, 1);
    // Over the whole screen, 80 % black, above what was there.
    EXPECT_NE(hit(QPoint(5, 5)), under);
    // The cover also takes hits over the middle of the page underneath, not only at the corner.
    EXPECT_NE(hit(under->geometry().center()), under);
}

TEST_F(DeviceList, EntriesShowNameAndGreyAddressOrTheAddressAloneInWhite)
{
    // The third name carries markup to show it is displayed as literal text.
    mixers = {{0x0A4D0001, "FOH"}, {0x0A4D0002, ""}, {0xC0A80114, "<b>Stage</b>"}};
    open_and_list();
    const auto& e = box()->entries();
    EXPECT_EQ(e[0]->name_label()->text(), "FOH");
    ASSERT_NE(e[0]->address_label(), nullptr);
    // The code shows 0x0A4D0001 as its dotted form in brackets after the name.
    EXPECT_EQ(e[0]->address_label()->text(), "(10.77.0.1)");
    EXPECT_EQ(colour(e[0]->address_label()), qcolor565(DEVICE_ADDRESS_GREY).name());
    EXPECT_LT(e[0]->address_label()->font().pixelSize(), e[0]->name_label()->font().pixelSize());
    // With an empty name, the dotted address becomes the name label and no separate address label
    // is made.
    EXPECT_EQ(e[1]->name_label()->text(), "10.77.0.2");
    EXPECT_EQ(e[1]->address_label(), nullptr);
    EXPECT_EQ(colour(e[1]->name_label()), QColor(Qt::white).name());
    EXPECT_EQ(e[0]->address(), 0x0A4D0001u);
    // A name from the network is text, never markup.
    EXPECT_EQ(e[2]->name_label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(e[2]->name_label()->text(), "<b>Stage</b>");
}

TEST_F(DeviceList, ShowsItIsSearchingWhileTheWindowRuns)
{
    // Keeps the search in its polling loop so the searching state can be observed.
    hold = true;
    device_list_open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return searches == 1; }, WAIT_MS));
    EXPECT_TRUE(box()->searching());
    EXPECT_EQ(box()->status_label()->text(), "SEARCHING...");
    EXPECT_FALSE(box()->refresh_key()->isEnabled());
    // The window answers meanwhile: typing reaches the address field.
    QTest::keyClicks(box()->address_edit(), "10.7");
    EXPECT_EQ(box()->address_edit()->text(), "10.7");
    QTest::mouseClick(box()->refresh_key(), Qt::LeftButton);   // no second search meanwhile
    hold = false;
    // Once released, the same single search finishes with the two default mixers.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !box()->searching(); }, WAIT_MS));
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(box()->entries().size(), 2u);
    EXPECT_TRUE(box()->refresh_key()->isEnabled());
    EXPECT_EQ(box()->status_label()->text(), "");
}

TEST_F(DeviceList, RefreshEmptiesTheListAndSearchesAgain)
{
    open_and_list();
    mixers = {};
    // The entries are emptied on the click itself, before the new search returns.
    QTest::mouseClick(box()->refresh_key(), Qt::LeftButton);
    EXPECT_TRUE(box()->entries().empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !box()->searching(); }, WAIT_MS));
    EXPECT_EQ(searches, 2);
    EXPECT_TRUE(box()->entries().empty());
    EXPECT_EQ(box()->status_label()->text(), "NO DEVICE FOUND");
}

TEST_F(DeviceList, ConnectUsesTheOneChosenEntry)
{
    open_and_list();
    QTest::mouseClick(box()->connect_key(), Qt::LeftButton);   // nothing chosen
    EXPECT_TRUE(connected.empty());
    EXPECT_TRUE(device_list_is_open());

    const auto& e = box()->entries();
    // Entries behave as exclusive checkable buttons: choosing the second and then the first leaves
    // only the first checked.
    QTest::mouseClick(e[1], Qt::LeftButton);
    QTest::mouseClick(e[0], Qt::LeftButton);
    EXPECT_TRUE(e[0]->isChecked());
    EXPECT_FALSE(e[1]->isChecked());
    QTest::mouseClick(box()->connect_key(), Qt::LeftButton);
    EXPECT_EQ(connected, std::vector<uint32_t>{0x0A4D0001});
    // A successful connect closes the list.
    EXPECT_FALSE(device_list_is_open());
}

TEST_F(DeviceList, ATypedAddressConnectsLikeAFoundMixer)
{
    open_and_list();
    QTest::mouseClick(box()->entries()[1], Qt::LeftButton);
    QTest::keyClicks(box()->address_edit(), "10.77.0.9");
    EXPECT_EQ(box()->checked_entry(), nullptr);   // typing chooses the typed address
    QTest::keyClick(box()->address_edit(), Qt::Key_Return);
    EXPECT_EQ(connected, std::vector<uint32_t>{0x0A4D0009});
    EXPECT_FALSE(device_list_is_open());
}

TEST_F(DeviceList, ATypedTextThatIsNoAddressIsRefused)
{
    open_and_list();
    // An octet above 255, an empty octet, the all-ones broadcast address and a plain word must
    // each be refused.
    for (const char* text : {"192.168.1.256", "1..2.3.4", "255.255.255.255", "mixer"}) {
        // Clearing first keeps each text from being appended to the previous one.
        box()->address_edit()->clear();
        QTest::keyClicks(box()->address_edit(), text);
        QTest::mouseClick(box()->connect_key(), Qt::LeftButton);
        EXPECT_TRUE(connected.empty()) << text;
        EXPECT_TRUE(device_list_is_open()) << text;
        EXPECT_TRUE(toast_visible()) << text;
        EXPECT_EQ(toast_text(), "Invalid address");
    }
    // Choosing an entry afterwards clears the field.
    QTest::mouseClick(box()->entries()[0], Qt::LeftButton);
    EXPECT_TRUE(box()->address_edit()->text().isEmpty());
}

TEST_F(DeviceList, DemoClosesWithoutAMixerAndReopeningStartsAgain)
{
    open_and_list();
    QTest::mouseClick(box()->demo_key(), Qt::LeftButton);
    EXPECT_TRUE(connected.empty());
    EXPECT_FALSE(device_list_is_open());
    EXPECT_EQ(hit(under->geometry().center()), under);   // the cover is gone at once

    mixers = {{0x0A4D0003, "Monitor"}};
    device_list_open();
    // Reopening releases the mixer again, the second release in this test.
    EXPECT_EQ(releases, 2);
    // Waits for the new search's single entry, so entries from the first search must not remain.
    ASSERT_TRUE(QTest::qWaitFor([this] { return box()->entries().size() == 1; }, WAIT_MS));
    EXPECT_EQ(box()->entries()[0]->name_label()->text(), "Monitor");
}

TEST_F(DeviceList, ClosingDuringASearchStopsIt)
{
    hold = true;
    device_list_open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return searches == 1; }, WAIT_MS));
    // Demo closes the list while hold keeps the search looping, so only the cancel flag can let it
    // return.
    QTest::mouseClick(box()->demo_key(), Qt::LeftButton);
    EXPECT_FALSE(device_list_is_open());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(saw_cancel);
}

}  // namespace
