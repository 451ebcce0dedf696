#include "soa_common/monitor.hxx"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>

namespace {

using vl::platform::kMonitorLogMax;
using vl::platform::SpanEvent;

// The log names each label by its place in a table of the labels seen, so a
// full log holds no string of its own: a hundred thousand strings, each made
// with its event and left among the memory of the requests around it, slowed
// later large requests by a tenth.
struct MonitorState {
    struct Entry {
        SpanEvent::Kind kind;
        std::uint32_t label;
    };
    // The pipeline's labels are four per operation; past this many, the last
    // place stands for every further one.
    static constexpr std::size_t kMostLabels = 4096;
    static constexpr std::string_view kUnkept = "(a label past the monitor's table)";

    std::deque<std::string> labels;  // never moved: the index holds views of them
    std::unordered_map<std::string_view, std::uint32_t> labelIndex;
    std::vector<Entry> ring;  // at most kMonitorLogMax; once full, the oldest at `first`
    std::size_t first = 0;
    std::vector<std::string> open;

    std::uint32_t intern(std::string_view label) {
        if (const auto it = labelIndex.find(label); it != labelIndex.end()) return it->second;
        if (labels.size() + 1 >= kMostLabels && label != kUnkept) return intern(kUnkept);
        const auto at = static_cast<std::uint32_t>(labels.size());
        labelIndex.emplace(labels.emplace_back(label), at);
        return at;
    }
};

MonitorState& state() {
    static MonitorState s;
    return s;
}

void record(SpanEvent::Kind kind, const std::string& label) {
    MonitorState& s = state();
    const MonitorState::Entry e{kind, s.intern(label)};
    if (s.ring.size() < kMonitorLogMax) {
        s.ring.push_back(e);
        return;
    }
    s.ring[s.first] = e;
    s.first = (s.first + 1) % kMonitorLogMax;
}

}  // namespace

namespace Velmora::Soa::Internal::Common {

void Monitor::markStart(const std::string& label) {
    state().open.push_back(label);
    record(SpanEvent::Start, label);
}

void Monitor::markEnd(const std::string& label) {
    auto& open = state().open;
    auto it = std::find(open.rbegin(), open.rend(), label);
    if (it != open.rend()) open.erase(std::next(it).base());
    record(SpanEvent::End, label);
}

}  // namespace Velmora::Soa::Internal::Common

namespace vl::platform {

std::vector<SpanEvent> MONITOR_log() {
    const MonitorState& s = state();
    std::vector<SpanEvent> out;
    out.reserve(s.ring.size());
    for (std::size_t i = 0; i < s.ring.size(); ++i) {
        const MonitorState::Entry& e = s.ring[(s.first + i) % s.ring.size()];
        out.push_back({e.kind, s.labels[e.label]});
    }
    return out;
}

std::vector<std::string> MONITOR_open_spans() { return state().open; }

void MONITOR_clear() {
    MonitorState& s = state();
    s.ring.clear();
    s.first = 0;
    s.open.clear();
}

void MONITOR_end_request() {
    auto& open = state().open;
    for (auto it = open.rbegin(); it != open.rend(); ++it) record(SpanEvent::LeftOpen, *it);
    open.clear();
}

}  // namespace vl::platform
