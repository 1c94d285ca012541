#include "ExitRace.h"

#include <chrono>

namespace
{
bool sameEntries(const QList<IniEntry> &a, const QList<IniEntry> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].section != b[i].section || a[i].key != b[i].key || a[i].value != b[i].value)
            return false;
    return true;
}
} // namespace

void ExitRace::keep(RunBatch batch, const QList<IniEntry> &entries)
{
    const std::lock_guard lock(m_mutex);
    Batch &b = m_batches[int(batch)];
    if (b.kept && sameEntries(b.entries, entries))
        return;
    b.entries = entries;
    b.kept = true;
    b.written = false;
}

QList<IniEntry> ExitRace::kept(RunBatch batch) const
{
    const std::lock_guard lock(m_mutex);
    return m_batches[int(batch)].entries;
}

void ExitRace::arm(const SettingsPlace &place)
{
    const std::lock_guard lock(m_mutex);
    m_place = place;
    m_armed = true;
}

bool ExitRace::armed() const
{
    const std::lock_guard lock(m_mutex);
    return m_armed;
}

bool ExitRace::beginWrite(RunBatch batch)
{
    const std::lock_guard lock(m_mutex);
    if (m_claimed)
        return false;
    m_batches[int(batch)].writing = true;
    return true;
}

void ExitRace::endWrite(RunBatch batch, bool done)
{
    {
        const std::lock_guard lock(m_mutex);
        Batch &b = m_batches[int(batch)];
        b.writing = false;
        b.written = done;
    }
    m_changed.notify_all();
}

void ExitRace::noteExitBegun()
{
    const std::lock_guard lock(m_mutex);
    m_exitBegun = true;
}

bool ExitRace::exitBegun() const
{
    const std::lock_guard lock(m_mutex);
    return m_exitBegun;
}

bool ExitRace::finish()
{
    const std::lock_guard lock(m_mutex);
    if (m_claimed)
        return false;
    m_finished = true;
    return true;
}

ExitRace::Claim ExitRace::claim(QDeadlineTimer deadline)
{
    std::unique_lock lock(m_mutex);
    if (m_finished)
        return {};
    m_claimed = true;
    const auto writing = [this] {
        for (const Batch &b : m_batches)
            if (b.writing)
                return true;
        return false;
    };
    while (writing() && !deadline.hasExpired())
        m_changed.wait_for(lock, std::chrono::milliseconds(deadline.remainingTime()));
    Claim claim;
    if (!m_armed)
        return claim;
    claim.place = m_place;
    for (Batch &b : m_batches) {
        if (!b.kept || b.writing || b.written)
            continue;
        claim.batches.append(b.entries);
        b.written = true;
    }
    return claim;
}

bool ExitRace::claimed() const
{
    const std::lock_guard lock(m_mutex);
    return m_claimed;
}
