/*
 * Drives the history page: it picks a period, reads that period from the local store and publishes
 * bars and view. A change of hub, span or date goes through reload(), which drops the old figures
 * before reading. A poll calls load() directly and keeps them up. Reads are asynchronous and may
 * overlap, so each takes a number and only the latest may deliver its result. Changes of plot size
 * or hidden series need no read and merely rebuild the page from the stored inputs.
 */
#include "features/history/history_model.h"

#include "features/common/energy_trace.h"

#include "app/auth_state.h"
#include "app/device_state.h"
#include "app/providers/history_providers.h"
#include "features/common/view_update.h"

#include <QCoroFuture>
#include <QSaveFile>

HistoryModel::HistoryModel(QObject *parent) : ScreenModel(parent)
{
    m_inputs.today = QDate::currentDate();
    m_inputs.anchor = m_inputs.today;
    m_store = read(historyStoreProvider);
    if (m_store)
        connect(m_store.get(), &HistoryStore::stateChanged, this, [this] { reload(); });
    // Shared by the session and hub watchers, since the key depends on both. When neither the key
    // nor the signed-in flag changes it returns early, so a mere session update does not clear the
    // figures.
    const auto keyChanged = [this] {
        const std::optional<HistoryKey> key =
            historyKeyOf(read(authControllerProvider), read(selectedDeviceProvider));
        if (key == m_key && m_inputs.signedInWithHub == key.has_value())
            return;
        m_key = key;
        m_inputs.signedInWithHub = key.has_value();
        m_inputs.hubId = key ? key->hub : QString();
        reload();
    };
    watch(authControllerProvider, [keyChanged](const AsyncValue<AuthSessionState> &) { keyChanged(); });
    watch(selectedDeviceProvider, [keyChanged](const QString &) { keyChanged(); });
    // Today grows with every poll: a shown period that holds today is read
    // again after each summary (written to the file before it is sent). Also
    // while a read is under way: it may have been asked before the write.
    watchHubSummary(FeedKeep::CurrentData,
                    [this](const std::optional<DeviceSummary> &summary, const SummaryFeedValue &) {
                        const history::Period period = history::periodOf(m_inputs.span, m_inputs.anchor);
                        // The sum is the first day after the period. Seven days from the 2nd give
                        // the 9th: on the 8th the period still holds today and is read again, on
                        // the 9th it is not.
                        if (summary && period.first.addDays(period.days) > QDate::currentDate())
                            load();
                    });
}

bool HistoryModel::storeIsOff() const
{
    return !m_store || m_store->state() == HistoryStore::State::Off;
}

void HistoryModel::reload()
{
    m_inputs.days.reset();
    m_inputs.range.reset();
    rebuild();
    load();
}

QCoro::Task<void> HistoryModel::load()
{
    // Raised before the early return below, so that losing the key or the store also discards a
    // read still under way.
    const quint64 run = ++m_loads;
    if (!m_key || storeIsOff()) {
        m_inputs.loading = false;
        rebuild();
        co_return;
    }
    // A re-read of the shown period (after a poll) keeps its figures up
    // until the new ones arrive: no busy flicker every ten seconds.
    if (!m_inputs.days) {
        m_inputs.loading = true;
        rebuild();
    }
    // A copy, because m_key may change while the coroutine is suspended.
    const HistoryKey key = *m_key;
    const history::Period period = history::periodOf(m_inputs.span, m_inputs.anchor);
    const QList<qint64> bounds = history::dayBounds(period);
    const bool day = m_inputs.span == history::Span::Day;
    const PageGuard<HistoryModel> self(this);
    // Both reads are requested before the first wait, so the second need not wait for the first to
    // finish. The detailed range is read for a single day only; longer spans show totals alone.
    QFuture<std::optional<QList<HistoryTotals>>> totals = m_store->totals(key, bounds);
    std::optional<QFuture<std::optional<HistoryRange>>> range;
    if (day)
        range = m_store->range(key, bounds.first(), bounds.last(), energy_chart::seriesKeys());
    const std::optional<QList<HistoryTotals>> days = co_await totals;
    std::optional<HistoryRange> points;
    if (range)
        points = co_await *range;
    // The guard is tested first, because m_loads is a member and must not be touched once the page
    // is gone. A newer run leaves the inputs to itself, the loading flag included.
    if (!self || run != m_loads)
        co_return;
    m_inputs.loading = false;
    // A failed read becomes one default entry per day of the period, so the rest of the page gets
    // a list of the expected length.
    m_inputs.days = days.value_or(QList<HistoryTotals>(period.days));
    m_inputs.range = points;
    rebuild();
}

void HistoryModel::rebuild()
{
    // Taken anew on each rebuild, so a page left open past midnight moves on to the new day.
    m_inputs.today = QDate::currentDate();
    // The store may turn off at any time; from then on the page says why.
    m_inputs.storeOff = storeIsOff();
    m_inputs.offReason = !m_store ? QStringLiteral("This computer offers no folder for the console's data, "
                                                   "so no history is kept.")
                                  : m_store->offReason();
    publish(history::buildView(m_inputs));
}

void HistoryModel::publish(history::HistoryPage next)
{
    m_bars.setRows(next.bars);
    // The export is not part of the inputs, so its busy state is added here; otherwise a rebuild
    // during an export would clear it.
    next.view.busy = next.view.busy || m_exporting;
    updateIfChanged(m_view, next.view, this, &HistoryModel::viewChanged);
}

void HistoryModel::setSpan(int span)
{
    // The range check guards the cast below, which would accept any number.
    if (span < 0 || span > 2 || span == int(m_inputs.span))
        return;
    m_inputs.span = history::Span(span);
    reload();
}

void HistoryModel::step(int direction)
{
    // Zero counts as a step back.
    const QDate next = history::stepped(m_inputs.span, m_inputs.anchor, direction > 0 ? 1 : -1);
    if (direction > 0 && history::periodOf(m_inputs.span, next).first > QDate::currentDate())
        return;
    // The next period may have begun while the stepped date still lies ahead: if today is
    // Wednesday and the step lands on Friday of the same week, the anchor becomes Wednesday.
    m_inputs.anchor = std::min(next, QDate::currentDate());
    reload();
}

void HistoryModel::showToday()
{
    if (m_inputs.anchor == QDate::currentDate())
        return;
    m_inputs.anchor = QDate::currentDate();
    reload();
}

bool HistoryModel::showDate(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), Qt::ISODate);
    // A rejected text changes nothing on the page. An accepted one also switches to the day span.
    if (!date.isValid() || date > QDate::currentDate())
        return false;
    m_inputs.span = history::Span::Day;
    m_inputs.anchor = date;
    reload();
    return true;
}

void HistoryModel::refresh()
{
    // Unlike the re-read after a poll, this clears the figures first, so the page shows that it is
    // loading.
    reload();
}

void HistoryModel::setPlotSize(qreal width, qreal height)
{
    const QSizeF size(width, height);
    if (size == m_inputs.plotSize)
        return;
    m_inputs.plotSize = size;
    rebuild();
}

void HistoryModel::toggle(const QString &key)
{
    // removeOne reports whether the key was there: a hidden series is shown again, any other is
    // hidden.
    if (!m_inputs.hidden.removeOne(key))
        m_inputs.hidden.append(key);
    rebuild();
}

void HistoryModel::exportCsv(const QUrl &file)
{
    if (!file.isLocalFile() || m_exporting || m_inputs.loading || !m_key || !m_store)
        return;
    const history::Period period = history::periodOf(m_inputs.span, m_inputs.anchor);
    const QList<qint64> bounds = history::dayBounds(period);
    // Set before the rebuild so that the page shows busy at once, and it also turns away a second
    // export until this one ends.
    m_exporting = true;
    rebuild();
    const PageGuard<HistoryModel> self(this);
    const QString path = file.toLocalFile();
    // The lambda captures nothing and takes everything as parameters. Those are kept in the
    // coroutine's own frame, whereas captures would vanish with the temporary lambda at its first
    // suspension.
    [](PageGuard<HistoryModel> self, QFuture<std::optional<HistoryRange>> pending, history::Period period,
       QString path) -> QCoro::Task<void> {
        const std::optional<HistoryRange> range = co_await pending;
        if (!self)
            co_return;
        // Cleared before the outcome is known, so a failed read or write does not leave the page
        // busy.
        self->m_exporting = false;
        self->rebuild();
        if (!range) {
            self->toast(QStringLiteral("Could not read the local history."));
            co_return;
        }
        QSaveFile out(path);
        const QByteArray csv = history::periodCsv(*range, period).toUtf8();
        // QSaveFile replaces the target only on commit, so after a failed open or a short write an
        // existing file keeps its content. The size compared is in bytes, after the UTF-8
        // conversion.
        if (out.open(QIODevice::WriteOnly) && out.write(csv) == csv.size() && out.commit())
            self->toast(QStringLiteral("Saved the history of %1").arg(self->m_view.periodLabel));
        else
            self->toast(QStringLiteral("Could not save the file: ") + out.errorString());
    }(self, m_store->range(*m_key, bounds.first(), bounds.last(), energy_chart::seriesKeys()), period, path);
}

void HistoryModel::back()
{
    navigateBack(QStringLiteral("/home"));
}
