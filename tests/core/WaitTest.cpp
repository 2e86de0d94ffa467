/*
 * Checks that platform::WaitForEvents returns on an event or at its limit and leaves no timer
 * behind in either case, by comparing the dispatcher's timers and children before and after.
 */
#include "platform/Platform.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

namespace {

// Timers the event dispatcher holds for objects of its own (where a timer
// that outlives its wait would sit).
int DispatcherTimers() {
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    int n = int(d->registeredTimers(d).size());
    for (QObject *child : d->children())
        n += int(d->registeredTimers(child).size());
    return n;
}

class Receiver : public QObject {
public:
    int events = 0;
    // Counts only the posted User events; others go to QObject as usual.
    bool event(QEvent *e) override {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++events;
        return true;
    }
};

} // namespace

TEST(Waits, ManyWaitsEndedByEventsLeaveNoTimerBehind) {
    Receiver receiver;
    // Events still queued from earlier are handled first, so they can neither end a wait early nor
    // disturb the counts taken next.
    QCoreApplication::processEvents();
    const int childrenBefore = int(QAbstractEventDispatcher::instance()->children().size());
    const int timersBefore = DispatcherTimers();
    for (int i = 0; i < 5000; ++i) {
        QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
        platform::WaitForEvents(60 * 60 * 1000);   // the event ends it long before its limit
    }
    EXPECT_EQ(receiver.events, 5000);
    EXPECT_EQ(DispatcherTimers(), timersBefore);
    EXPECT_EQ(int(QAbstractEventDispatcher::instance()->children().size()), childrenBefore);
    EXPECT_EQ(platform::WaitDepth(), 0);
}

TEST(Waits, AWaitWithoutEventsEndsAtItsLimit) {
    QCoreApplication::processEvents();
    const int timersBefore = DispatcherTimers();
    const qint64 start = platform::MonotonicMs();
    platform::WaitForEvents(30);
    // The 5 ms of slack below the limit of 30 allow for a timer that fires slightly early.
    EXPECT_GE(platform::MonotonicMs() - start, 25);
    EXPECT_EQ(DispatcherTimers(), timersBefore);
}
