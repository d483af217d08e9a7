/*
 * Reads the status of many printers with a pool of threads and prints one table or one JSON line
 * per target. run_poll collects the targets, then workers draw indexes from a shared counter, call
 * poll_one without holding a lock, and store each Outcome at its target's index under a mutex. The
 * calling thread meanwhile waits on a condition variable, prints JSON lines that are due and draws
 * the progress bar. SIGINT sets a flag that workers test before each target, so polls already
 * begun still finish and are reported.
 */
#include "poll_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "error_text.h"
#include "exit_codes.h"
#include "json_output.h"
#include "open_printer.h"
#include "poll_targets.h"
#include "printer_address.h"
#include "printer_words.h"
#include "status_json.h"
#include "status_read.h"
#include "text_form.h"
#include "zil.h"

namespace zil_tool {

namespace {

constexpr std::int32_t kDevicePrinter = 5;  // hrDevicePrinter
constexpr int kLowPercent = 10;             // a tray at or below this is low

// Shared by the signal handler, the workers and run_poll. The handler does nothing but store to
// it, as little else is allowed inside a signal handler.
std::atomic<bool> g_interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

extern "C" void on_interrupt(int) { g_interrupted.store(true); }

bool stderr_is_terminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

// What one target came to: a table row and, with --json, its line.
struct Outcome {
    // Becomes true only when the printer was opened and first_failure found nothing in its report.
    bool ok = false;
    // The "-" stays in a column that summarize never fills, such as those of a printer that could
    // not be opened.
    std::string model = "-";
    std::string state = "-";
    std::string supply = "-";
    std::string trays = "-";
    std::string alerts = "-";
    std::string error;  // a sentence; empty when ok
    std::string json_line;
};

// The first part of the report that could not be read, if any.
bool first_failure(const StatusReport& r, std::string* what, std::int32_t* code) {
    // The order decides what is reported: if both the input trays and the alerts failed, the
    // sentence names the input trays. Options are looked at only when all of these parts were
    // read.
    const std::pair<const char*, std::int32_t> parts[] = {
        {"cannot read the printer status", r.printer_status},
        {"cannot read the input trays", r.inputs.status},
        {"cannot read the output trays", r.outputs.status},
        {"cannot read the toner levels", r.toners.status},
        {"cannot read the alerts", r.alerts.status},
        {"cannot read the storage table", r.storage.status},
        {"cannot read the device table", r.devices.status},
        {"cannot read the printer's options", r.options.refresh_status},
    };
    for (const auto& [text, status] : parts) {
        if (status != ZIL_OK) {
            *what = text;
            *code = status;
            return true;
        }
    }
    if (const OptionValue* bad = first_option_failure(r.options)) {
        *what = "cannot read the option " + bad->name;
        *code = bad->status;
        return true;
    }
    return false;
}

// The table's columns of a report that was read.
void summarize(const StatusReport& r, Outcome* o) {
    for (const ZilDeviceInfo& d : r.devices.records) {
        if (d.type == kDevicePrinter) {
            o->model = display_text(d.description);
            break;
        }
    }
    if (r.printer_status == ZIL_OK)
        o->state = word_or_number(printer_status_word(r.printer.printer_status), r.printer.printer_status);
    // The emptiest supply with a known level; "some" when levels are only
    // reported as "some remaining".
    int lowest = -1;
    // Level -3 carries no percentage, so it is remembered apart and used only if no supply gave a
    // number.
    bool some = false;
    for (const ZilTonerInfo& t : r.toners.records) {
        const int percent = level_percent(t.level, t.max_capacity);
        // A negative percent means no known level and is passed over. With 40, 5 and an unknown
        // level, lowest goes from -1 to 40 to 5 and the column reads "5%".
        if (percent >= 0 && (lowest < 0 || percent < lowest)) lowest = percent;
        some = some || t.level == -3;
    }
    if (lowest >= 0) o->supply = std::to_string(lowest) + "%";
    else if (some) o->supply = "some";
    if (r.inputs.status == ZIL_OK) {
        std::size_t low = 0;
        for (const ZilInputTrayInfo& t : r.inputs.records) {
            const int percent = level_percent(t.current_level, t.max_capacity);
            // Level 0 is tested by itself so that an empty tray counts even when no percentage can
            // be worked out. Of three trays at 0, 10 and 50 percent, two are low and the column
            // reads "2/3".
            if (t.current_level == 0 || (percent >= 0 && percent <= kLowPercent)) ++low;
        }
        o->trays = std::to_string(low) + "/" + std::to_string(r.inputs.records.size());
    }
    if (r.alerts.status == ZIL_OK) o->alerts = std::to_string(r.alerts.records.size());
}

// Runs on a worker thread and touches no shared state but its const arguments; failures come back
// in the Outcome, not as a return code. An empty `sentence` after the destination checks is what
// lets the printer be opened.
Outcome poll_one(const ToolOptions& options, const std::string& target) {
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;
    Json error = nullptr;
    StatusReport report;
    bool read = false;
    Destination destination;
    std::string sentence;
    const int rc = choose_destination(target, options.protocol, options.protocol_given, &destination, &sentence);
    // The protocol is looked at only after success, because a failed choose_destination leaves
    // `destination` unfilled.
    if (rc == kExitOk && destination.protocol == kProtocolIpx && ZilTransportAvailable(ZIL_PROTOCOL_IPX) == 0)
        sentence = "IPX is not available on this system";
    if (!sentence.empty()) {
        outcome.error = sentence + ".";
        error = Json{{"message", outcome.error}};
    } else {
        // The handle belongs to this call alone, so concurrent polls do not share one, and it goes
        // out of scope before the JSON line is built.
        LibraryHandle handle;
        std::string what;
        const std::int32_t status = open_printer(handle, options, &destination, destination.address, &what);
        if (status != ZIL_OK) {
            // The target stands beside the sentence; a name's address is news.
            if (target == destination.address && what.rfind("cannot open", 0) == 0) what = "cannot open the printer";
            outcome.error = failure_message(what, status);
            error = error_json(what, status);
        } else {
            report = read_status(handle.get());
            read = true;
            // Comes before the failure check, so a printer with one unreadable part still shows
            // the columns that were read, next to its error.
            summarize(report, &outcome);
            std::int32_t code = ZIL_OK;
            if (first_failure(report, &what, &code)) {
                outcome.error = failure_message(what, code);
                error = error_json(what, code);
            } else {
                outcome.ok = true;
            }
        }
    }
    if (options.json) {
        // Includes the name lookup and the opening of the printer, since `start` was taken at the
        // top.
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        Json line{{"address", display_text(target.c_str(), target.size() + 1)},
                  {"ok", outcome.ok},
                  {"error", std::move(error)},
                  {"elapsed_ms", elapsed.count()}};
        // The status members depend on `read`, not on `ok`: a partly failed report is still
        // written out along with its error.
        if (read) add_status_members(line, report);
        std::ostringstream text;
        write_json(text, line, -1);
        outcome.json_line = text.str();
    }
    return outcome;
}

void print_table(const std::vector<std::string>& targets, const std::vector<Outcome>& outcomes,
                 const std::vector<bool>& done, std::ostream& out) {
    // Must have as many entries, in the same order, as the row built by `cells`, because `widths`
    // gets one element per header and is indexed by cell.
    const char* headers[] = {"ADDRESS", "MODEL", "STATE", "SUPPLY", "TRAYS LOW", "ALERTS", "ERROR"};
    auto cells = [&](std::size_t i) {
        const Outcome& o = outcomes[i];
        return std::vector<std::string>{targets[i], o.model, o.state, o.supply, o.trays, o.alerts, o.error};
    };
    std::vector<std::size_t> widths;
    for (const char* h : headers) widths.push_back(display_width(h));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Targets that were never polled because of an interruption get no row and do not widen a
        // column.
        if (!done[i]) continue;
        const std::vector<std::string> row = cells(i);
        for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));
    }
    auto print_row = [&](const std::vector<std::string>& row) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c) {
            // Two extra columns separate the cells. The last cell is not padded, so a long error
            // sentence does not stretch the other rows.
            line += c + 1 < row.size() ? pad_to_width(row[c], widths[c] + 2) : row[c];
        }
        // Removes the padding left when the last cell is empty. For a line of blanks only, npos +
        // 1 is 0 and the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    };
    print_row(std::vector<std::string>(std::begin(headers), std::end(headers)));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (done[i]) print_row(cells(i));
    }
}

// Keeps a single line on the terminal up to date by returning to its start with '\r'. Call clear()
// before anything else is printed, or the text lands on the bar. It has no lock and is used from
// run_poll's thread only.
class ProgressBar {
public:
    ProgressBar(std::ostream& err, std::size_t total) : err_(err), total_(total), shown_(stderr_is_terminal()) {}
    void draw(std::size_t finished) {
        // run_poll wakes at least about every 100 ms, so an unchanged count is not drawn again.
        // kNone differs from every real count, which lets the first draw show 0.
        if (!shown_ || finished == drawn_) return;
        drawn_ = finished;
        const int percent = total_ == 0 ? 100 : static_cast<int>(finished * 100 / total_);
        err_ << '\r' << level_bar(percent, 30) << ' ' << finished << '/' << total_ << std::flush;
    }
    void clear() {
        // The blanks grow with the digits of the total, as the count beside the bar does: for 254
        // targets, 40 + 2 * 3 = 46.
        if (shown_ && drawn_ != kNone) err_ << '\r' << std::string(40 + 2 * std::to_string(total_).size(), ' ') << '\r' << std::flush;
        // Forgetting the count makes the next draw paint the bar again even if no further target
        // has finished.
        drawn_ = kNone;
    }

private:
    std::ostream& err_;
    std::size_t total_;
    bool shown_;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t drawn_ = kNone;
};

// SIGINT sets the flag for the time of the poll; the workers stop taking
// targets and the ones in flight finish.
class InterruptScope {
public:
    InterruptScope() {
        // Clears what an earlier poll may have left, before the handler can set it again.
        g_interrupted.store(false);
        previous_ = std::signal(SIGINT, on_interrupt);
    }
    // Puts the earlier handler back, or the default one when std::signal had reported an error
    // instead of a handler.
    ~InterruptScope() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
};

int usage(std::ostream& err, const std::string& sentence) {
    err << "zil: " << sentence << ".\n";
    return kExitUsage;
}

}  // namespace

int run_poll(const ToolOptions& options, std::ostream& out, std::ostream& err) {
    TargetList list(static_cast<std::size_t>(options.max_targets));
    std::string sentence;
    for (const std::string& operand : options.operands) {
        if (!list.add(operand, &sentence)) return usage(err, sentence);
    }
    if (!options.targets_file.empty()) {
        if (options.targets_file == "-") {
            if (!list.add_lines(std::cin, "standard input", &sentence)) return usage(err, sentence);
        } else {
            std::ifstream file(options.targets_file);
            if (!file) return usage(err, "cannot open the target file " + options.targets_file);
            if (!list.add_lines(file, options.targets_file, &sentence)) return usage(err, sentence);
        }
    }
    const std::vector<std::string>& targets = list.targets();
    if (targets.empty())
        return usage(err, "'zil poll' needs targets: addresses, host names, ranges like 10.1.2.0/24 or --targets FILE");

    // Both vectors get their full size here and never grow, so a worker can store at its own index
    // while others are still polling.
    std::vector<Outcome> outcomes(targets.size());
    std::vector<bool> done(targets.size(), false);
    std::atomic<std::size_t> next{0};
    std::size_t finished = 0;
    std::size_t running = 0;
    std::mutex mutex;
    std::condition_variable changed;

    InterruptScope interrupt;
    auto work = [&] {
        for (;;) {
            // Each index is handed out once. A worker that sees the interruption drops the index
            // it just took, and that target stays not done.
            const std::size_t i = next.fetch_add(1);
            if (i >= targets.size() || g_interrupted.load()) break;
            Outcome outcome = poll_one(options, targets[i]);
            // Taken only after the slow poll. The lock is needed for `done` even though indexes
            // differ, because std::vector<bool> packs several elements into one memory location.
            std::lock_guard<std::mutex> lock(mutex);
            outcomes[i] = std::move(outcome);
            done[i] = true;
            ++finished;
            changed.notify_one();
        }
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        changed.notify_one();
    };
    std::vector<std::thread> workers;
    const std::size_t wanted = std::min<std::size_t>(static_cast<std::size_t>(options.parallel), targets.size());
    for (std::size_t w = 0; w < wanted; ++w) {
        try {
            {
                // Counted before the thread exists: otherwise the wait loop could see 0 and end
                // early, or a quick worker could decrement first. The handler below takes the
                // count back if the thread does not start.
                std::lock_guard<std::mutex> lock(mutex);
                ++running;
            }
            workers.emplace_back(work);
        } catch (const std::exception&) {
            std::lock_guard<std::mutex> lock(mutex);
            --running;
            if (workers.empty()) return usage(err, "cannot start the poll's threads");
            break;  // fewer workers do the same work
        }
    }

    ProgressBar progress(err, targets.size());
    // JSON lines go out in target order as soon as their turn comes, so a
    // large poll holds only the lines that finished ahead of their turn.
    std::size_t printed = 0;
    // Call with the mutex held. If targets 0 and 2 are done, it prints 0 and stops; once 1 is
    // done, 1 and 2 go out together.
    auto print_ready_lines = [&] {
        bool any = false;
        for (; printed < targets.size() && done[printed]; ++printed) {
            if (!any) progress.clear();
            any = true;
            out << outcomes[printed].json_line;
            // Swapping with a temporary gives the memory back, whereas clear() may keep the
            // capacity.
            std::string().swap(outcomes[printed].json_line);
        }
        if (any) out.flush();
    };
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0) {
            if (options.json) print_ready_lines();
            progress.draw(finished);
            // The timeout or a spurious wake-up does no harm, since the loop tests `running` again
            // and both calls above do nothing when nothing is new.
            changed.wait_for(lock, std::chrono::milliseconds(100));
        }
        // The last worker may store its result and leave during the final wait, so the loop can
        // end with lines still unprinted.
        if (options.json) print_ready_lines();
        progress.draw(finished);
    }
    // `running` reaches 0 shortly before the threads really end. After the join the results can be
    // read without the lock.
    for (std::thread& t : workers) t.join();
    progress.clear();

    bool all_ok = true;
    // A target that was never polled counts as a failure.
    for (std::size_t i = 0; i < targets.size(); ++i) all_ok = all_ok && done[i] && outcomes[i].ok;
    if (options.json) {
        // After an interruption: the lines that finished past a gap.
        for (std::size_t i = printed; i < targets.size(); ++i) {
            if (done[i]) out << outcomes[i].json_line;
        }
    } else {
        print_table(targets, outcomes, done, out);
    }
    // Results are pushed out before the interruption message goes to the other stream.
    out.flush();
    if (g_interrupted.load()) {
        err << "zil: interrupted: " << finished << " of " << targets.size() << " targets polled.\n";
        return kExitInterrupted;
    }
    return all_ok ? kExitOk : kExitFailure;
}

}  // namespace zil_tool
