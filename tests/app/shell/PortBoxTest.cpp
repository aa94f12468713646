// The port box of the real main window with three board simulators: how
// virtual ports are shown, and which port is chosen when the window opens.
#include "Eventually.h"
#include "MainWindowFixture.h"

#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using testsupport::EventuallyMs;

// The boards are started once and run for the whole class, while each test opens a window of its
// own. The tests read the box through currentPort() and the open popup through popupEntries(), and
// compare both with the link paths in m_links.
class PortBoxTest : public QObject, private MainWindowFixture {
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs after every test, a failed one too, so a window left open by a failed check is gone
    // before the next open().
    void cleanup();

    void firstStart_preselectsAVirtualPortOverMachinePorts();
    void popup_showsFullPathsWideEnoughAndTheBoxTheLinkName();
    void nextStart_preselectsThePortOfTheLastConnection();

private:
    QString currentPort() const;
    QList<QQuickItem*> popupEntries() const;

    // In the order of starting: 0 and 2 are LED boards, 1 is the laser board.
    // nextStart_preselectsThePortOfTheLastConnection() picks by these positions.
    QStringList m_links;
};

void PortBoxTest::initTestCase()
{
    QVERIFY(isValid());
    // Only the first entry names std::pair; the bare braces after it take their type from that
    // one.
    for (const auto& [kind, name] : {std::pair{boardsim::BoardKind::Led, "led-sim"},
                                     {boardsim::BoardKind::Laser, "laser-sim"},
                                     {boardsim::BoardKind::Led, "led-4"}})
        m_links << QString::fromStdString(simulators().start(kind, 4, name).linkPath());
}

void PortBoxTest::cleanup()
{
    close();
}

QString PortBoxTest::currentPort() const
{
    return item("serialComboBox")->property("currentText").toString();
}

// The entries of the open popup, as their texts show.
QList<QQuickItem*> PortBoxTest::popupEntries() const
{
    auto* popup = item("serialComboBox")->property("popup").value<QObject*>();
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    auto* content = list->property("contentItem").value<QQuickItem*>();
    QList<QQuickItem*> entries;
    for (QQuickItem* delegate : content->childItems()) {
        // What is returned is the text item inside each delegate, not the delegate. Children
        // without a content item are left out.
        if (auto* text = delegate->property("contentItem").value<QQuickItem*>())
            entries << text;
    }
    return entries;
}

void PortBoxTest::firstStart_preselectsAVirtualPortOverMachinePorts()
{
    QVERIFY(open());
    QVERIFY2(m_links.contains(currentPort()), qPrintable(currentPort()));
}

void PortBoxTest::popup_showsFullPathsWideEnoughAndTheBoxTheLinkName()
{
    QVERIFY(open());
    QQuickItem* box = item("serialComboBox");
    // The part after the last slash: "/x/led-4" gives index 2, so mid(3) is "led-4".
    QCOMPARE(box->property("displayText").toString(),
             currentPort().mid(currentPort().lastIndexOf(QLatin1Char('/')) + 1));
    // ToolTip.text is an attached property, which property() cannot read by name, so it is
    // evaluated as an expression on the box.
    QQmlExpression toolTip(qmlContext(box), box, QStringLiteral("ToolTip.text"));
    QCOMPARE(toolTip.evaluate().toString(), currentPort());

    click(box);
    auto* popup = box->property("popup").value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(popup->property("opened").toBool(), EventuallyMs);
    // At least as many, not exactly: the machine's own ports may be listed too.
    QTRY_VERIFY_WITH_TIMEOUT(popupEntries().size() >= m_links.size(), EventuallyMs);
    QStringList shown;
    for (QQuickItem* entry : popupEntries()) {
        shown << entry->property("text").toString();
        // An elided text still returns its full path as "text", so the comparison below would not
        // notice a popup that is too narrow.
        QVERIFY2(!entry->property("truncated").toBool(), qPrintable(shown.last()));
    }
    for (const QString& link : m_links)
        QVERIFY2(shown.contains(link), qPrintable(shown.join(QLatin1Char(' '))));
    saveScreenshot(QStringLiteral("port-popup"));
}

void PortBoxTest::nextStart_preselectsThePortOfTheLastConnection()
{
    QVERIFY(open());
    // An LED board other than the one preselected, chosen in the popup with the mouse.
    const QString chosen = m_links.at(2) == currentPort() ? m_links.at(0) : m_links.at(2);
    QQuickItem* box = item("serialComboBox");
    click(box);
    QQuickItem* entry = nullptr;
    // The entries are looked up afresh at each poll, until the chosen one exists and can be
    // clicked.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (QQuickItem* text : popupEntries()) {
                if (text->property("text").toString() == chosen)
                    entry = text;
            }
            return entry && entry->isVisible();
        }(),
        EventuallyMs);
    click(entry);
    QTRY_COMPARE_WITH_TIMEOUT(currentPort(), chosen, EventuallyMs);
    click(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("断开"), EventuallyMs);
    // Disconnected before closing, so the next start must recall a connection that has already
    // ended.
    click(item("serialControl"));
    QTRY_COMPARE_WITH_TIMEOUT(item("serialControl")->property("text").toString(),
                              QStringLiteral("连接"), EventuallyMs);
    close();

    QVERIFY(open());
    QTRY_COMPARE_WITH_TIMEOUT(currentPort(), chosen, EventuallyMs);
}

QTEST_MAIN(PortBoxTest)
#include "PortBoxTest.moc"
