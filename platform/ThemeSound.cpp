#include "ThemeSound.h"

#include <QByteArray>
#include <QCoreApplication>
#include <canberra.h>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
// A sound plays until its end or this long at most; then its connection is closed.
constexpr auto LongestSound = std::chrono::seconds(30);

// What the finishing callback and the playing thread share. Held by both, so that a
// callback that comes after the thread stopped waiting finds it still there.
struct Finish {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

void finished(ca_context *, uint32_t, int, void *userdata)
{
    auto *shared = static_cast<std::shared_ptr<Finish> *>(userdata);
    {
        const std::lock_guard lock((*shared)->mutex);
        (*shared)->finished = true;
    }
    (*shared)->done.notify_all();
    delete shared;
}

void play(const QByteArray &application, const QByteArray &eventId, const QByteArray &description)
{
    ca_context *context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS)
        return;
    ca_context_change_props(context, CA_PROP_APPLICATION_NAME, application.constData(), nullptr);
    ca_proplist *props = nullptr;
    if (ca_proplist_create(&props) == CA_SUCCESS) {
        ca_proplist_sets(props, CA_PROP_EVENT_ID, eventId.constData());
        ca_proplist_sets(props, CA_PROP_EVENT_DESCRIPTION, description.constData());
        // Not cached in the server: played once per countdown, it need not stay there.
        ca_proplist_sets(props, CA_PROP_CANBERRA_CACHE_CONTROL, "never");
        auto shared = std::make_shared<Finish>();
        auto *forCallback = new std::shared_ptr<Finish>(shared);
        // Connects here, synchronously, then plays in the background.
        if (ca_context_play_full(context, 0, props, finished, forCallback) == CA_SUCCESS) {
            std::unique_lock lock(shared->mutex);
            shared->done.wait_for(lock, LongestSound, [&] { return shared->finished; });
        } else {
            // No callback comes for a sound that did not start.
            delete forCallback;
        }
        ca_proplist_destroy(props);
    }
    // Cancels what still plays, and runs any callback still due before it returns.
    ca_context_destroy(context);
}
} // namespace

void playThemeSound(const QString &eventId, const QString &description)
{
    std::thread(play, QCoreApplication::applicationName().toUtf8(), eventId.toUtf8(),
                description.toUtf8())
        .detach();
}
