/*
 * Runs an HTTP server that probes printers on request and answers with Prometheus metrics.
 * run_serve checks the options, loads the configuration, binds the socket and then blocks in the
 * accept loop until a watcher thread stops it. Connections run on ConnectionQueue threads; a probe
 * request is checked there, handed to a ProbePool thread and waited for until its deadline. The
 * request and the worker share the job through shared pointers, so a probe that runs late can
 * finish after its request was answered. The counters of ExporterMetrics are updated by the
 * request threads under a mutex and shown on the metrics page.
 */
#include "serve.h"

#include <httplib.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "exposition.h"
#include "option_limits.h"
#include "printer_address.h"
#include "serve_config.h"
#include "serve_platform.h"
#include "serve_probe.h"
#include "serve_tls.h"
#include "text_form.h"
#include "zil.h"
#include "version_text.h"

namespace zil_tool {

namespace {

constexpr char kExpositionType[] = "text/plain; version=0.0.4; charset=utf-8";
constexpr char kSentenceType[] = "text/plain; charset=utf-8";
constexpr char kTimeoutHeader[] = "X-Prometheus-Scrape-Timeout-Seconds";
constexpr double kDefaultBudgetSeconds = 10;  // Prometheus' own default scrape time-out
// A timeout parameter above this is refused, while a larger scrape time-out from the header is cut
// down to it.
constexpr double kMaxBudgetSeconds = 120;
// Connections are read on threads of their own, up to this many beyond the
// probe workers (whose requests hold one each while they wait): idle or slow
// clients hold these, never a probe worker, each for at most
// kRequestHeaderSeconds at a time. More connections wait for a thread.
constexpr std::size_t kConnectionThreads = 512;

// ------------------------------------------------------------- listen address

bool parse_listen(const std::string& text, std::string* host, int* port, std::string* error) {
    // A bracketed address is split at "]:", so "[::1]:9100" gives the host "::1" and the port text
    // "9100". Other text is split at its single colon.
    std::string port_text;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string::npos) {
            *error = "--listen takes ADDRESS:PORT or [IPV6-ADDRESS]:PORT, not \"" + text + "\"";
            return false;
        }
        *host = text.substr(1, close - 1);
        port_text = text.substr(close + 2);
    } else {
        // The last colon must also be the first. A bare IPv6 address such as "::1:80" is refused,
        // since its port could not be told from its last group.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string::npos || text.find(':') != colon) {
            *error = "--listen takes ADDRESS:PORT or [IPV6-ADDRESS]:PORT, not \"" + text + "\"";
            return false;
        }
        *host = text.substr(0, colon);
        port_text = text.substr(colon + 1);
    }
    if (host->empty()) {
        *error = "--listen needs an address before the port (0.0.0.0 for every IPv4 address)";
        return false;
    }
    // from_chars accepts a minus sign and stops at the first character that is no digit, hence the
    // checks for a negative value and for unread text: "80x" leaves the x unread and is refused.
    // Port 0 is valid and makes run_serve bind to a free port.
    int value = -1;
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (port_text.empty() || ec != std::errc() || end != port_text.data() + port_text.size() || value < 0 ||
        value > 65535) {
        *error = "the port of --listen must be a number from 0 to 65535";
        return false;
    }
    *port = value;
    return true;
}

// ------------------------------------------------------------- own metrics

class ExporterMetrics {
public:
    // Upper bounds in seconds, in ascending order; page() writes them as the "le" labels.
    static constexpr std::array<double, 13> kBuckets = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5,
                                                        1,     2.5,  5,     10,   30,  60};
    // These strings are the map keys and the label values. The reasons chosen in probe() and
    // refuse() must match them, because a new spelling would silently start another series.
    static constexpr const char* kErrorReasons[] = {"resolve", "open", "read", "time_budget"};
    static constexpr const char* kRefusalReasons[] = {"bad_request", "busy"};

    ExporterMetrics() {
        // Starting each reason at zero puts its series on the page before the first failure, so a
        // rate over it has a point to start from.
        for (const char* r : kErrorReasons) errors_[r] = 0;
        for (const char* r : kRefusalReasons) refusals_[r] = 0;
    }

    // `error_reason` is null for a probe that was up.
    void probe_done(double seconds, const char* error_reason) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++probes_;
        if (error_reason != nullptr) ++errors_[error_reason];
        // The buckets are cumulative, as Prometheus histograms are: a probe of 0.3 seconds raises
        // the seven buckets from 0.5 to 60. One slower than 60 seconds raises none of them and
        // shows up in "+Inf", for which page() uses probes_.
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            if (seconds <= kBuckets[i]) ++bucket_counts_[i];
        sum_ += seconds;
    }
    void refused(const char* reason) {
        std::lock_guard<std::mutex> lock(mutex_);
        ++refusals_[reason];
    }

    std::string page(int in_progress, int workers) {
        // Held while the whole page is built, so that the buckets, the sum and the count describe
        // the same set of probes.
        std::lock_guard<std::mutex> lock(mutex_);
        ExpositionWriter w;
        w.single("zil_exporter_probes_total", "counter", "Probes of printers run, whatever their result.",
                 static_cast<double>(probes_));
        w.family("zil_exporter_probe_errors_total", "counter",
                 "Probes that were not up, by reason: resolve (the host name), open (no answer, another model), "
                 "read (a read failed) or time_budget (time ran out).");
        for (const auto& [reason, count] : errors_) w.sample({{"reason", reason}}, static_cast<double>(count));
        w.family("zil_exporter_requests_refused_total", "counter",
                 "Probe requests answered without a probe: bad_request (400) or busy (503, every worker busy).");
        for (const auto& [reason, count] : refusals_) w.sample({{"reason", reason}}, static_cast<double>(count));
        w.family("zil_exporter_probe_duration_seconds", "histogram", "How long the probes took.");
        for (std::size_t i = 0; i < kBuckets.size(); ++i)
            w.sample({{"le", sample_value(kBuckets[i])}}, static_cast<double>(bucket_counts_[i]), "_bucket");
        w.sample({{"le", "+Inf"}}, static_cast<double>(probes_), "_bucket");
        w.sample({}, sum_, "_sum");
        w.sample({}, static_cast<double>(probes_), "_count");
        w.single("zil_exporter_probes_in_progress", "gauge", "Probes running now.", in_progress);
        w.single("zil_exporter_workers", "gauge", "Probes that may run at once.", workers);
        return w.text();
    }

private:
    // Guards the counters below; request threads update them while another may be building the
    // page.
    std::mutex mutex_;
    std::uint64_t probes_ = 0;
    std::map<std::string, std::uint64_t> errors_, refusals_;
    std::array<std::uint64_t, kBuckets.size()> bucket_counts_{};
    double sum_ = 0;
};

// ------------------------------------------------------------- requests

void answer_sentence(httplib::Response& res, int status, const std::string& sentence) {
    res.status = status;
    res.set_content(sentence + "\n", kSentenceType);
}

// Seconds from a query parameter or header; false when not a number in range.
bool parse_seconds(const std::string& text, double* out) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) so that NaN, which from_chars can parse, is refused as well.
    // Infinity passes here, and probe_budget limits it: the parameter is checked against the
    // maximum and the header is clamped.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(value > 0)) return false;
    *out = value;
    return true;
}

// The time a probe may take: the smaller of the timeout parameter and the
// scrape time-out Prometheus sends, less a margin for the answer to travel.
bool probe_budget(const httplib::Request& req, double* seconds, std::string* sentence) {
    double budget = kDefaultBudgetSeconds;
    // Tells a timeout that was asked for from the default, which must not shorten a longer scrape
    // time-out.
    bool given = false;
    if (req.has_param("timeout")) {
        if (!parse_seconds(req.get_param_value("timeout"), &budget) || budget > kMaxBudgetSeconds) {
            *sentence = "The timeout parameter must be a number of seconds above 0 and at most " +
                        sample_value(kMaxBudgetSeconds) + ".";
            return false;
        }
        given = true;
    }
    if (req.has_header(kTimeoutHeader)) {
        double scrape = 0;
        if (!parse_seconds(req.get_header_value(kTimeoutHeader), &scrape)) {
            *sentence = std::string("The ") + kTimeoutHeader + " header must be a number of seconds above 0.";
            return false;
        }
        // With timeout=5 and a scrape time-out of 15 the budget is 5; without the parameter it is
        // 15, although the default is 10.
        budget = given ? std::min(budget, scrape) : scrape;
    }
    // The margin is a tenth of the budget, at most half a second: 10 seconds become 9.5 and 2
    // seconds become 1.8. Taking a share keeps the result above zero for short budgets.
    budget = std::min(budget, kMaxBudgetSeconds);
    *seconds = budget - std::min(0.5, budget / 10);
    return true;
}

// Texts from the request in log lines and answers: no control characters.
std::string shown_text(const std::string& text) { return display_text(text.c_str(), text.size() + 1); }

bool has_control_character(const std::string& text) {
    // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be negative
    // there and pass for control characters.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// Standard base64 with padding; false for anything else.
bool base64_decode(const std::string& text, std::string* out) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Padded base64 comes in groups of four characters. Empty text passes and decodes to an empty
    // string.
    if (text.size() % 4 != 0) return false;
    out->clear();
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding may stand in the last two places alone; the check of padding below refuses a
            // letter after it, as in "AB=C".
            if (i + 2 < text.size()) return false;
            ++padding;
            continue;
        }
        if (padding > 0) return false;
        const char* at = std::strchr(kAlphabet, c);
        // strchr also finds the terminating NUL of the alphabet, so a NUL in the text has to be
        // ruled out separately.
        if (c == '\0' || at == nullptr) return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(at - kAlphabet);
        // Four characters of six bits make three bytes: "TWFu" becomes "Man". The accumulator is
        // then cleared, so it holds at most 24 bits.
        if (++count == 4) {
            out->push_back(static_cast<char>(bits >> 16));
            out->push_back(static_cast<char>((bits >> 8) & 0xff));
            out->push_back(static_cast<char>(bits & 0xff));
            bits = 0;
            count = 0;
        }
    }
    // A padded last group leaves 18 or 12 bits. Three characters give two bytes and drop the two
    // low bits ("TWE=" is "Ma"); two give one byte and drop four ("TQ==" is "M").
    if (count == 3) {
        out->push_back(static_cast<char>(bits >> 10));
        out->push_back(static_cast<char>((bits >> 2) & 0xff));
    } else if (count == 2) {
        out->push_back(static_cast<char>(bits >> 4));
    } else if (count != 0) {
        return false;
    }
    return true;
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped again.
std::string html_escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The links and the form action are relative, so the page also works below a path prefix. The
// field names must stay the parameter names that Exporter::probe reads.
std::string index_page(const ServeConfig& config) {
    std::string options;
    for (const SnmpModule& m : config.modules)
        options += "<option>" + html_escape(m.name) + "</option>";
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>zil exporter</title></head>\n<body>\n"
           "<h1>zil exporter</h1>\n<p>Reads printers over SNMP for Prometheus.</p>\n"
           "<form action=\"probe\" method=\"get\">\n"
           "<label>Target <input type=\"text\" name=\"target\" placeholder=\"192.0.2.10\" required></label>\n"
           "<label>Module <select name=\"module\">" +
           options +
           "</select></label>\n"
           "<input type=\"submit\" value=\"Probe\">\n</form>\n"
           "<ul>\n<li><code>probe?target=ADDRESS&amp;module=NAME&amp;timeout=SECONDS</code>: one printer's "
           "metrics</li>\n"
           "<li><a href=\"metrics\">metrics</a>: the exporter's own metrics</li>\n</ul>\n</body></html>\n";
}

// ------------------------------------------------------------- connections

// The HTTP library's task queue: each accepted connection runs on a thread
// of its own, started when none is free, up to `max_threads`.
class ConnectionQueue : public httplib::TaskQueue {
public:
    explicit ConnectionQueue(std::size_t max_threads) : max_threads_(max_threads) {}
    // Calling shutdown() a second time does no harm: the first call took the threads away, so
    // nothing is left to join.
    ~ConnectionQueue() override { shutdown(); }

    void enqueue(std::function<void()> fn) override {
        {
            // With one idle thread and one job already queued, a second job makes two jobs against
            // one idle thread and starts another. At max_threads_ the job stays queued until a
            // running thread comes back for it.
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back(std::move(fn));
            // Every waiting connection needs a free thread: one that is idle
            // but already promised to an earlier connection does not count.
            if (jobs_.size() > idle_ && threads_.size() < max_threads_) {
                try {
                    threads_.emplace_back([this] { work(); });
                } catch (const std::system_error&) {
                    // Out of threads: the ones running take the job.
                }
            }
        }
        wake_.notify_one();
    }

    void shutdown() override {
        // The threads are moved out under the lock but joined without it, because work() needs the
        // mutex to take the remaining jobs and to return.
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            threads.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread& t : threads) t.join();
    }

private:
    void work() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            // idle_ changes with the mutex held, and a notified thread still counts as idle until
            // it has the mutex again. This is why enqueue() compares it with the length of the
            // queue instead of with zero.
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            // Jobs left at the stop are run: each closes its connection.
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            // The job serves a whole connection, so it runs unlocked; otherwise enqueue() and the
            // other threads would stand still meanwhile.
            lock.unlock();
            job();
            lock.lock();
        }
    }

    const std::size_t max_threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

// ------------------------------------------------------------- the pool

// A fixed set of probe threads that takes a job only when one of them is
// idle: nothing waits in a queue.
class ProbePool {
public:
    explicit ProbePool(int size) : size_(size) {
        for (int i = 0; i < size; ++i) threads_.emplace_back([this] { work(); });
    }
    // Waits for the jobs already taken, since work() returns only when the queue is empty. A stop
    // can therefore last as long as the longest probe still running.
    ~ProbePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    ProbePool(const ProbePool&) = delete;
    ProbePool& operator=(const ProbePool&) = delete;

    // False when every thread is busy. `then` runs once the thread counts as
    // free again, so whoever it tells can start the next job at once.
    bool try_run(std::function<void()> job, std::function<void()> then) {
        {
            // busy_ is raised here, in the same locked step as the test, and not when a thread
            // picks up the job. Two requests thus cannot both claim the last thread, and jobs_
            // holds no more entries than there are threads to take them.
            std::lock_guard<std::mutex> lock(mutex_);
            if (busy_ >= size_) return false;
            ++busy_;
            jobs_.push_back({std::move(job), std::move(then)});
        }
        wake_.notify_one();
        return true;
    }
    // Includes a job that was accepted but not yet picked up by its thread.
    int busy() {
        std::lock_guard<std::mutex> lock(mutex_);
        return busy_;
    }

private:
    void work() {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job.run();
            {
                // The order is the promise of try_run: busy_ goes down first, then `then` tells
                // the waiting request. The other way round, a client that got its page and asked
                // again at once could be told that the workers are busy.
                std::lock_guard<std::mutex> lock(mutex_);
                --busy_;
            }
            job.then();
        }
    }

    // `run` is the work that occupies the thread; `then` reports it and should be short, as the
    // thread is already counted as free.
    struct Job {
        std::function<void()> run;
        std::function<void()> then;
    };

    const int size_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    int busy_ = 0;  // jobs taken and not finished
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// One probe handed to the pool; the request waits for it until the deadline.
struct ProbeJob {
    // Guards `done` and `result`. The request holds it except while it waits, so the worker can
    // publish only during the wait or after the request has let go.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    ProbeResult result;
};

// ------------------------------------------------------------- the server

class Exporter {
public:
    // config and web are kept as references and must outlive the exporter; run_serve declares them
    // before it.
    Exporter(const ServeConfig& config, const WebConfig& web, int workers, std::ostream& err)
        : config_(config), web_(web), workers_(workers), err_(err), pool_(workers) {}

    // The handlers capture this exporter, so it must stay alive while the server handles requests.
    void install(httplib::Server& server) {
        // Before any page: the password, then parameters a printer address or
        // a module name never holds.
        server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            // Without configured users the pages are open. This test comes first, so that a client
            // without a valid password learns nothing about the parameters or modules.
            if (!web_.users.empty() && !authorized(req)) {
                answer_sentence(res, 401, "This exporter needs a user name and password.");
                res.set_header("WWW-Authenticate", "Basic realm=\"zil exporter\", charset=\"UTF-8\"");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Names are checked as well as values, since a name is repeated in the answer. Such a
            // request counts as a bad_request on the metrics page, a failed login does not.
            for (const auto& [name, value] : req.params) {
                if (!has_control_character(name) && !has_control_character(value)) continue;
                refuse(res, 400, "The " + shown_text(name) +
                                     " parameter holds a control character (a NUL or another below space), which "
                                     "no target, module or timeout has.");
                return httplib::Server::HandlerResponse::Handled;
            }
            // Unhandled passes the request on to the page handlers below.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        server.Get("/", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(index_page(config_), "text/html; charset=utf-8");
        });
        server.Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(build_info_ + metrics_.page(pool_.busy(), workers_), kExpositionType);
        });
        server.Get("/probe", [this](const httplib::Request& req, httplib::Response& res) { probe(req, res); });
        server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
            // The library calls this for the other error statuses too. Those set by this class
            // already carry their own sentence, which must not be replaced.
            if (res.status == 404) answer_sentence(res, 404, "Not found: the pages are /, /probe and /metrics.");
        });
        server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            // The client gets a fixed sentence; the text of the exception stays out of the answer.
            answer_sentence(res, 500, "The exporter failed on this request.");
        });
    }

    void log(const std::string& line) {
        // Request threads log at the same time; the lock keeps their lines from mixing.
        std::lock_guard<std::mutex> lock(log_mutex_);
        err_ << "zil serve: " << line << '\n' << std::flush;
    }

private:
    // Basic authentication against the bcrypt hashes of the web configuration.
    // An unknown user costs a hash as well, so that the time of the answer
    // does not tell which users exist.
    bool authorized(const httplib::Request& req) const {
        const std::string header = req.get_header_value("Authorization");
        constexpr char kScheme[] = "basic ";  // any case, as HTTP's schemes
        std::string credentials;
        // sizeof counts the terminating NUL, so the scheme with its space is 6 characters. The
        // length test also keeps the loop inside the header.
        if (header.size() < sizeof kScheme - 1) return false;
        for (std::size_t i = 0; i < sizeof kScheme - 1; ++i)
            if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return false;
        if (!base64_decode(header.substr(sizeof kScheme - 1), &credentials)) return false;
        // The first colon divides the two parts, so a password may hold colons: "user:a:b" is the
        // password "a:b".
        const std::size_t colon = credentials.find(':');
        if (colon == std::string::npos || credentials.find('\0') != std::string::npos) return false;
        const auto user = web_.users.find(credentials.substr(0, colon));
        // begin() requires at least one user, which the caller has tested. For an unknown name
        // this hash serves just to spend the time.
        const std::string& hash = user != web_.users.end() ? user->second : web_.users.begin()->second;
        const bool matches = password_matches(hash, credentials.substr(colon + 1));
        std::fill(credentials.begin(), credentials.end(), '\0');
        // A password that happens to fit the substitute hash must not let an unknown user in,
        // hence the second test.
        return matches && user != web_.users.end();
    }

    void refuse(httplib::Response& res, int status, const std::string& sentence) {
        // 503 is the status for a full pool; other refusals count as bad requests.
        metrics_.refused(status == 503 ? "busy" : "bad_request");
        answer_sentence(res, status, sentence);
    }

    void probe(const httplib::Request& req, httplib::Response& res) {
        // Taken before the checks, so that the time they need counts against the budget.
        const auto start = ProbeClock::now();
        const std::string target = req.has_param("target") ? req.get_param_value("target") : std::string();
        // An absent and an empty target are treated alike.
        if (target.empty())
            return refuse(res, 400, "The target parameter is missing: ask for /probe?target=ADDRESS.");
        const std::string module_name = req.has_param("module") ? req.get_param_value("module") : std::string();
        // The worker uses this pointer after the request may have ended, so the configuration must
        // not change while probes run.
        const SnmpModule* module = config_.find(module_name);
        if (module == nullptr)
            return refuse(res, 400, "There is no module \"" + shown_text(module_name) +
                                        "\": the modules are " + config_.module_names() + ".");
        double budget = 0;
        std::string sentence;
        if (!probe_budget(req, &budget, &sentence)) return refuse(res, 400, sentence);
        // Read here, looked up on the worker: a slow resolver takes a worker
        // and counts against the budget, a malformed target neither.
        PrinterTarget printer(target, kProtocolUdp, false);
        if (printer.code() != kExitOk) return refuse(res, 400, "Bad target: " + printer.sentence() + ".");

        // With timeout=10 the budget is 9.5, so the deadline lies 9.5 seconds after the request
        // reached this method.
        const auto deadline =
            start + std::chrono::duration_cast<ProbeClock::duration>(std::chrono::duration<double>(budget));
        const std::string shown = shown_text(target);
        // Two objects keep the locking simple: the worker fills `read` without a lock, as the
        // request does not look at it, and then moves it into `job` under the mutex.
        auto job = std::make_shared<ProbeJob>();
        auto read = std::make_shared<ProbeResult>();
        // The lambdas capture copies and shared pointers, no references to locals: after a missed
        // deadline this method returns while the worker goes on.
        const bool taken = pool_.try_run(
            [read, printer, shown, module, start, deadline]() mutable {
                printer.look_up();
                if (printer.code() != kExitOk) {
                    read->unresolved = true;
                    read->failure = printer.sentence() + ".";
                    // run_probe is not reached on this path, so the time has to be filled in here
                    // for the histogram.
                    read->seconds = std::chrono::duration<double>(ProbeClock::now() - start).count();
                } else {
                    *read = run_probe(shown, printer.destination(), *module, start, deadline);
                }
            },
            // The page goes out only once the worker is free for the next probe.
            [job, read] {
                std::lock_guard<std::mutex> lock(job->mutex);
                job->result = std::move(*read);
                job->done = true;
                job->finished.notify_all();
            });
        // Nothing was started in this case, so it counts as a refusal and not as a probe.
        if (!taken)
            return refuse(res, 503, "All " + std::to_string(workers_) +
                                        " probe workers are busy: try again later, or start the exporter with more.");

        // The page comes by the deadline: a read that runs over (a slow
        // printer answering a long table) goes on, holding its worker.
        std::unique_lock<std::mutex> lock(job->mutex);
        // The predicate covers a probe that finished before the wait began as well as spurious
        // wake-ups. Afterwards the lock is held to the end of the method, so `job->result` cannot
        // change while the page is made from it.
        job->finished.wait_until(lock, deadline, [&] { return job->done; });
        ProbeResult late;
        const ProbeResult* result = &job->result;
        const char* reason = nullptr;
        if (!job->done) {
            // The worker may still be writing its own result, so the answer is made from a fresh
            // one that says the time ran out.
            late.out_of_time = true;
            late.failure = "the time budget ran out while reading the printer at " + shown + ".";
            late.seconds = std::chrono::duration<double>(ProbeClock::now() - start).count();
            result = &late;
            reason = "time_budget";
        } else if (!probe_up(result->outcome())) {
            // The first match wins: a probe that opened the printer and then ran out of time
            // counts as time_budget, not as read.
            reason = result->unresolved     ? "resolve"
                     : result->out_of_time ? "time_budget"
                     : result->opened      ? "read"
                                           : "open";
        }
        // Runs once for each probe the pool took. When a late probe ends, its real result is not
        // counted again.
        metrics_.probe_done(result->seconds, reason);
        if (reason != nullptr) log("probe of " + shown + " (module " + module->name + "): " + result->failure);
        // A probe that failed still gets a metrics page and not an HTTP error; the log line above
        // holds the reason.
        res.set_content(probe_page(result->outcome()), kExpositionType);
    }

    const ServeConfig& config_;
    const WebConfig& web_;
    const int workers_;
    std::ostream& err_;
    std::mutex log_mutex_;
    ExporterMetrics metrics_;
    // Its destructor joins the workers, including those whose request has given up. They use the
    // module configuration, which run_serve therefore keeps alive longer than the exporter.
    ProbePool pool_;
    const std::string build_info_ = build_info_text(build_versions());
};

}  // namespace

// Returns 2 for an option value out of range, 1 when loading, binding or serving fails and 0 after
// an orderly stop. Blocks until the server has stopped.
int run_serve(const ServeOptions& options, std::ostream& err) {
    std::string host, error;
    int port = 0;
    if (!parse_listen(options.listen, &host, &port, &error)) {
        err << "zil: " << error << ".\n";
        return 2;
    }
    if (options.workers < 1 || options.workers > kMaxServeWorkers) {
        err << "zil: the number of workers must be from 1 to " << kMaxServeWorkers << ".\n";
        return 2;
    }
    // The defaults stay in force when no configuration file is named.
    ServeConfig config = default_serve_config();
    if (!options.config_path.empty() && !load_serve_config(options.config_path, &config, &error)) {
        err << "zil: " << error << ".\n";
        return 1;
    }

    WebConfig web;
    if (!options.web_config_path.empty() && !load_web_config(options.web_config_path, &web, &error)) {
        err << "zil: " << error << ".\n";
        return 1;
    }

    ServePlatform platform;
    if (!platform.ok()) {
        err << "zil: " << platform.error() << ".\n";
        return 1;
    }
    const std::unique_ptr<httplib::Server> made = make_http_server(web, &error);
    if (!made) {
        err << "zil: " << options.web_config_path << ": " << error << ".\n";
        return 1;
    }
    httplib::Server& server = *made;
    // A waiting probe request occupies a connection thread as well as a worker. With 4 workers the
    // limit is 516, so 512 threads remain for other clients even when the pool is full.
    const std::size_t connection_threads = static_cast<std::size_t>(options.workers) + kConnectionThreads;
    // The library takes ownership of the queue and deletes it.
    server.new_task_queue = [connection_threads] { return new ConnectionQueue(connection_threads); };
    // One request per connection, which has kRequestHeaderSeconds to start
    // it and to send each further part.
    server.set_keep_alive_max_count(1);
    server.set_keep_alive_timeout(kRequestHeaderSeconds);
    std::intptr_t listen_socket = -1;
    // Called while the server binds, so listen_socket holds a usable value only after the bind
    // below.
    server.set_socket_options([&listen_socket](socket_t sock) {
        listen_socket = static_cast<std::intptr_t>(sock);
        prepare_listen_socket(listen_socket);
    });
    server.set_read_timeout(kRequestHeaderSeconds);
    server.set_write_timeout(5);
    Exporter exporter(config, web, options.workers, err);
    exporter.install(server);

    // `bound` is the real port, which matters for port 0: the log line then shows the port that
    // was chosen.
    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        err << "zil: cannot listen on " << options.listen
            << ": the address is not on this machine, or the port is taken or needs privileges.\n";
        return 1;
    }
    // Taken, not refused: configurations written for other exporters say 2c,
    // and a printer that answers SNMPv2c answers SNMPv1 too.
    for (const SnmpModule& m : config.modules) {
        if (m.version == ZIL_SNMP_V2C)
            exporter.log("module " + m.name + ": version 2c: its requests go out as SNMPv1, as the library sends "
                         "every community request");
    }
    // Must follow the bind, which stored the socket.
    widen_listen_backlog(listen_socket);
    // Puts back the brackets that parse_listen removed, so that "::1" can stand before a port in
    // the URL.
    const std::string shown_host = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    exporter.log(std::string("listening on ") + (web.tls() ? "https" : "http") + "://" + shown_host + ":" +
                 std::to_string(bound) + "/ (" + std::to_string(options.workers) + " workers; modules " +
                 config.module_names() + (web.users.empty() ? "" : "; basic authentication") + ")");
    if (!web.users.empty() && !web.tls())
        exporter.log("basic authentication without TLS: passwords cross the network in clear");

    // Tells the watcher that the accept loop has ended, so it does not go on waiting for a server
    // that will not run again.
    std::atomic<bool> listen_done{false};
    // The thread refers to locals of this function and must be joined before they go away.
    std::thread watcher([&] {
        // A false result ends the thread without stopping the server. Otherwise the loop below
        // waits up to 500 times 10 ms, 5 seconds in all, for the server to run.
        if (!ServePlatform::wait()) return;
        // A signal may come before the accept loop runs: stop() only acts on a running server.
        for (int i = 0; i < 500 && !server.is_running() && !listen_done.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        server.stop();
    });
    // Blocks here until stop() is called or the accept loop fails.
    const bool served = server.listen_after_bind();
    // The flag is set before the wake-up, so a watcher released by it sees that there is nothing
    // to wait for. Without wake(), join() would hang when the server ended without a signal.
    listen_done = true;
    ServePlatform::wake();
    watcher.join();
    if (!served) {
        err << "zil: the server on " << options.listen << " stopped on an error.\n";
        return 1;
    }
    exporter.log("stopped");
    return 0;
}

}  // namespace zil_tool
